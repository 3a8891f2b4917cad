// KeepLoadedLibraries: every shared library loaded so far stays loaded
// until the process ends.
//
// Creating a GL window loads the window system's GL driver. Mesa's software
// renderer keeps memory that only its own libraries point at; when the
// window system shuts down the driver is unloaded and that memory can no
// longer be reached, which leak checkers report as lost on every run. A
// driver is loaded for as long as a window exists anyway, so keeping it
// changes nothing that would otherwise have gone before the end.
#pragma once

namespace velmar
{

void KeepLoadedLibraries();

} // namespace velmar
