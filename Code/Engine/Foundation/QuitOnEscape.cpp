// QuitOnEscape: the switch itself. See QuitOnEscape.h.
#include "Foundation/QuitOnEscape.h"

namespace velmar
{

namespace
{

bool quitOnEscape = false;
bool rememberedSetting = true;

} // namespace

void SetQuitOnEscape(bool on)
{
    quitOnEscape = on;
    rememberedSetting = on;
}

bool GetQuitOnEscape()
{
    return quitOnEscape;
}

void SwitchQuitOnEscape(bool on)
{
    quitOnEscape = on;
}

void RestoreQuitOnEscape()
{
    quitOnEscape = rememberedSetting;
}

} // namespace velmar
