// WindowManager: the program's one top-level window and its message pump.
//
// One process-wide instance (Singleton). The graphics device draws into the
// window, the input devices bind to it and the Flash host lays its movie
// rectangle over it. The frame loop calls PumpMessages once per frame; true
// means the quit message was taken and the loop ends.
//
// The active flag is true from construction. The platform window manager
// sets it on the first activation of the window; while it is clear the pump
// does not return except with the quit message, so the frame loop waits, and
// the input manager does not poll.
//
// The quit flag is process-wide and sticky: once a pump has taken the quit
// message (window closed, SIGINT, SIGTERM) every later pump reports quit at
// once, and the world stack asks IsQuitReceived before it starts another
// world, so a quit that arrives while a world request is pending ends the
// program instead of loading the next world into a window being torn down.
//
// Handles are opaque here: the window is the platform's native window
// (an SDL_Window* for PCWindowManager), the instance the program's module
// handle (GetProgramInstance). Neither is owned by the caller.
#pragma once

#include "Foundation/Singleton.h"
#include "Foundation/String.h"

namespace velmar
{

class WindowManager : public Singleton<WindowManager>
{
public:
    WindowManager();
    virtual ~WindowManager();

    // The base window manager has no window and never quits.
    virtual bool PumpMessages();

    void* GetNativeWindow() const { return window; }
    void* GetInstanceHandle() const { return instanceHandle; }
    const String& GetTitle() const { return title; }
    bool IsActive() const { return active; }
    void SetActive(bool on) { active = on; }

    static bool IsQuitReceived() { return quitReceived; }
    // For tests that run several windows in one process.
    static void ClearQuitReceived() { quitReceived = false; }

    // The main program's module handle, what the entry point passes as the
    // instance; null only when the dynamic loader cannot name the program.
    static void* GetProgramInstance();

protected:
    void* window = nullptr;
    void* instanceHandle = nullptr;
    String title;
    bool active = true;

    static void SetQuitReceived() { quitReceived = true; }

private:
    static inline bool quitReceived = false;
};

} // namespace velmar
