// QuitOnEscape: the process-wide quit-on-Escape switch.
//
// While it is on, Escape pressed in a frame ends the frame loop. A script
// error switches it on (so a broken world can always be left), as does a
// script function; an interaction that closes restores the value it saw
// when it opened. The engine reads it each frame. Off at start-up.
//
// Beside the engine's flag the switch remembers the world's own setting, the
// value last given to SetQuitOnEscape (on until something says otherwise).
// A window that takes Escape for itself while it is open (the inventory)
// switches the engine's flag alone and restores it from that setting when
// it closes.
#pragma once

namespace velmar
{

// Both the engine's flag and the remembered setting.
void SetQuitOnEscape(bool on);
bool GetQuitOnEscape();
// The engine's flag only; the remembered setting stays.
void SwitchQuitOnEscape(bool on);
// The engine's flag := the remembered setting.
void RestoreQuitOnEscape();

} // namespace velmar
