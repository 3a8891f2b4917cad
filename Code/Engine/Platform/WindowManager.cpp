// WindowManager: the base window manager. See WindowManager.h.
#include "Platform/WindowManager.h"

#include <dlfcn.h>

namespace velmar
{

WindowManager::WindowManager() = default;

WindowManager::~WindowManager() = default;

bool WindowManager::PumpMessages()
{
    return false;
}

void* WindowManager::GetProgramInstance()
{
    // dlopen of no file names the main program itself, which is what a
    // module instance handle names on Windows. It is loaded for the whole
    // run, so the extra reference is never given back.
    static void* const program = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    return program;
}

} // namespace velmar
