// QuitOnEscape: the process-wide quit-on-Escape switch.
//
// While the engine's flag is on, Escape pressed in a frame ends the frame
// loop. SetQuitOnEscape writes both the flag and the remembered setting: a
// script error switches it on (so a broken world can always be left), as
// does a script function. An interaction that opens switches only the flag
// off (Escape then belongs to its pages) and, when it closes, puts the flag
// back to the remembered setting. The engine reads the flag each frame. The
// flag is off at start-up, the remembered setting on.
#pragma once

namespace velmar
{

void SetQuitOnEscape(bool on);
bool GetQuitOnEscape();

// The engine's flag alone; the remembered setting stays.
void SetEngineQuitOnEscape(bool on);
bool GetRememberedQuitOnEscape();

} // namespace velmar
