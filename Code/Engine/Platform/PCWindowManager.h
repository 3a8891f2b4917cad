// PCWindowManager: the main window on SDL, its message pump and its icons.
//
// The constructor starts SDL's video system and creates one window, centred
// on the primary screen, whose client area is exactly width by height,
// titled with the player's title. Windowed it has a title bar and a sizing
// border; full screen it covers the desktop without changing the display
// mode (the graphics device draws its back buffer into it). The window is
// made for OpenGL with a 24-bit depth and 8-bit stencil default framebuffer,
// so the graphics device creates its context on it (GetNativeWindow is the
// SDL_Window*). Creation can fail (no display): it is logged and
// IsWindowCreated is false; the engine then ends start-up.
//
// PumpMessages is the window procedure's loop: it takes every waiting event
// and dispatches it, and returns true when the quit message was among them
// (SDL_QUIT, which SDL also sends on SIGINT and SIGTERM, or the window's
// close). Key, button, motion, wheel and focus events go to the input
// devices' record (InputDeviceState). Only the first activation is acted on:
// the first focus gain sets the active flag, acquires the input devices and
// asks the Flash manager for one redraw; later ones change nothing. A focus
// loss that comes before any gain (X servers without a window manager send
// one) is not a deactivation: it never clears the active flag, so the pump
// cannot wait for an activation that might never come.
//
// The destructor destroys the window and stops the video system.
#pragma once

#include "Foundation/String.h"
#include "Platform/IconFile.h"
#include "Platform/WindowManager.h"

#include <cstdint>

namespace velmar
{

class PCWindowManager : public WindowManager
{
public:
    PCWindowManager(const String& title, void* instance, bool fullscreen, int width, int height);
    ~PCWindowManager() override;

    bool PumpMessages() override;

    bool IsWindowCreated() const { return window != nullptr; }
    bool IsFullscreen() const { return fullscreen; }
    // The client area in pixels; 0 by 0 while minimised or without a window.
    void GetClientSize(int& width, int& height) const;

    // The entry point's icon step: the built-in icons (107 big, 108 small),
    // each replaced by the named icon file when the name is not empty and the
    // file can be read (a failure is logged and the built-in icon stays);
    // then both are given to the window.
    void SetIcons(const String& bigIconFile, const String& smallIconFile);
    const IconImage& GetBigIcon() const { return bigIcon; }
    const IconImage& GetSmallIcon() const { return smallIcon; }

    // The current PCWindowManager, or null.
    static PCWindowManager* GetPCInstance();

private:
    bool videoStarted = false;
    bool fullscreen = false;
    uint32_t windowId = 0;
    bool firstWindowActivationSeen = false;
    bool firstApplicationActivationSeen = false;
    bool quitPosted = false;
    IconImage bigIcon;
    IconImage smallIcon;

    // event: an SDL_Event.
    void WindowProc(const void* event);
    void OnFocusGained();
    void OnFocusLost();
    void ApplyIcons();
};

} // namespace velmar
