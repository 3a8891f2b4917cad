// QuitOnEscape: the process-wide quit-on-Escape switch.
//
// While it is on, Escape pressed in a frame ends the frame loop. A script
// error switches it on (so a broken world can always be left), as does a
// script function; an interaction that closes restores the value it saw
// when it opened. The engine reads it each frame. Off at start-up.
#pragma once

namespace velmar
{

void SetQuitOnEscape(bool on);
bool GetQuitOnEscape();

} // namespace velmar
