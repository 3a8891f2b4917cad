// QuitOnEscape: the switch itself. See QuitOnEscape.h.
#include "Foundation/QuitOnEscape.h"

namespace velmar
{

namespace
{

bool quitOnEscape = false;

} // namespace

void SetQuitOnEscape(bool on)
{
    quitOnEscape = on;
}

bool GetQuitOnEscape()
{
    return quitOnEscape;
}

} // namespace velmar
