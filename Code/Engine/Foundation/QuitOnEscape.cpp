// QuitOnEscape: the switch itself. See QuitOnEscape.h.
#include "Foundation/QuitOnEscape.h"

namespace velmar
{

namespace
{

bool quitOnEscape = false;
bool rememberedQuitOnEscape = true;

} // namespace

void SetQuitOnEscape(bool on)
{
    quitOnEscape = on;
    rememberedQuitOnEscape = on;
}

bool GetQuitOnEscape()
{
    return quitOnEscape;
}

void SetEngineQuitOnEscape(bool on)
{
    quitOnEscape = on;
}

bool GetRememberedQuitOnEscape()
{
    return rememberedQuitOnEscape;
}

} // namespace velmar
