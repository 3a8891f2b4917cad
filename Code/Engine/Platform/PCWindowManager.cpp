// PCWindowManager: window creation, the message pump and the icons.
// See PCWindowManager.h.
#include "Platform/PCWindowManager.h"

#include "Foundation/LogFile.h"
#include "Platform/BuiltInIcons.h"
#include "Platform/FlashManager.h"
#include "Platform/InputDeviceState.h"
#include "Platform/InputManager.h"
#include "Platform/LoadedLibraries.h"
#include "Platform/ScanCodeTable.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <memory>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace velmar
{
namespace
{

// SDL's buttons to DirectInput's: left 0, right 1, middle 2, then the fourth.
int DirectInputButton(uint8_t sdlButton)
{
    switch (sdlButton)
    {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    default:
        return -1;
    }
}

struct SurfaceDeleter
{
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

} // namespace

PCWindowManager::PCWindowManager(const String& newTitle, void* newInstance, bool isFullscreen, int width,
                                 int height)
    : fullscreen(isFullscreen)
{
    title = newTitle;
    instanceHandle = newInstance;

    // Without a session bus, libdbus (which SDL asks about the screen saver
    // and input methods) tries to launch one and leaks what it read; there is
    // nothing on such a bus for the player, so it is told there is none.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
    {
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        LogLine("Error: PCWindowManager::PCWindowManager(), couldn't start the video system, %s\r\n",
                SDL_GetError());
        return;
    }
    videoStarted = true;

    // The default framebuffer the graphics device draws into: these must be
    // chosen before the window exists, as they select its visual.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    flags |= fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE;
    SDL_Window* created = SDL_CreateWindow(title.GetText(), SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                                           SDL_WINDOWPOS_CENTERED_DISPLAY(0), width, height, flags);
    if (created == nullptr)
    {
        LogLine("Error: PCWindowManager::PCWindowManager(), couldn't create the window, %s\r\n", SDL_GetError());
        return;
    }
    window = created;
    windowId = SDL_GetWindowID(created);
    // The GL window has loaded the GL driver (see LoadedLibraries.h).
    KeepLoadedLibraries();
    // Keys are read as keys; text input would only start input methods.
    SDL_StopTextInput();

    InputDeviceState& input = InputDeviceState::Get();
    input.Clear();
    input.SetFocus((SDL_GetWindowFlags(created) & SDL_WINDOW_INPUT_FOCUS) != 0);
}

PCWindowManager::~PCWindowManager()
{
    if (window != nullptr)
    {
        SDL_DestroyWindow(static_cast<SDL_Window*>(window));
        window = nullptr;
        InputDeviceState::Get().Clear();
    }
    if (videoStarted)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted = false;
    }
    if (SDL_WasInit(0) == 0)
    {
        SDL_Quit();
    }
}

PCWindowManager* PCWindowManager::GetPCInstance()
{
    return dynamic_cast<PCWindowManager*>(WindowManager::GetInstance());
}

void PCWindowManager::GetClientSize(int& width, int& height) const
{
    width = 0;
    height = 0;
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
    if (sdlWindow == nullptr || (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_MINIMIZED) != 0)
    {
        return;
    }
    SDL_GetWindowSize(sdlWindow, &width, &height);
}

bool PCWindowManager::PumpMessages()
{
    if (IsQuitReceived())
    {
        return true;
    }
    if (!videoStarted)
    {
        return false;
    }
    for (;;)
    {
        SDL_Event event;
        // While inactive the frame loop waits here for the next event.
        const int got = active ? SDL_PollEvent(&event) : SDL_WaitEvent(&event);
        if (got == 0)
        {
            // Polling found the queue empty, or waiting failed (the event
            // system is gone): either way there is nothing to wait for.
            return false;
        }
        WindowProc(&event);
        if (event.type == SDL_QUIT || quitPosted)
        {
            SetQuitReceived();
            return true;
        }
    }
}

void PCWindowManager::WindowProc(const void* rawEvent)
{
    const SDL_Event& event = *static_cast<const SDL_Event*>(rawEvent);
    InputDeviceState& input = InputDeviceState::Get();
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        if (event.window.windowID != windowId)
        {
            break;
        }
        switch (event.window.event)
        {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            OnFocusGained();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            OnFocusLost();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // Closing destroys the window, and its destruction posts the quit.
            quitPosted = true;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.key.repeat == 0)
        {
            input.KeyEvent(DirectInputCodeFromScancode(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        input.ButtonEvent(DirectInputButton(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEMOTION:
        input.MotionEvent(event.motion.x, event.motion.y, event.motion.xrel, event.motion.yrel);
        break;
    case SDL_MOUSEWHEEL:
        input.WheelEvent(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
        break;
    default:
        break;
    }
}

void PCWindowManager::OnFocusGained()
{
    InputDeviceState::Get().SetFocus(true);
    InputManager* inputManager = InputManager::GetInstance();

    // The window's own activation.
    if (!firstWindowActivationSeen)
    {
        firstWindowActivationSeen = true;
        active = true;
        if (inputManager != nullptr)
        {
            inputManager->Acquire(true);
        }
    }
    // The application's activation.
    if (!firstApplicationActivationSeen)
    {
        firstApplicationActivationSeen = true;
        active = true;
        if (inputManager != nullptr)
        {
            inputManager->Acquire(true);
        }
        if (FlashManager* flash = FlashManager::GetInstance())
        {
            flash->SetRedrawRequest(true);
        }
    }
}

void PCWindowManager::OnFocusLost()
{
    // The devices lose their input; the active flag stays (see the header).
    InputDeviceState::Get().SetFocus(false);
}

void PCWindowManager::SetIcons(const String& bigIconFile, const String& smallIconFile)
{
    bigIcon = GetBuiltInIcon(BigIconResource);
    smallIcon = GetBuiltInIcon(SmallIconResource);
    IconImage loaded;
    if (!bigIconFile.IsEmpty() && IconFile::Load(bigIconFile.GetText(), 32, loaded))
    {
        bigIcon = std::move(loaded);
    }
    if (!smallIconFile.IsEmpty() && IconFile::Load(smallIconFile.GetText(), 16, loaded))
    {
        smallIcon = std::move(loaded);
    }
    ApplyIcons();
}

void PCWindowManager::ApplyIcons()
{
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
    if (sdlWindow == nullptr || bigIcon.IsEmpty())
    {
        return;
    }
    // SDL gives a window one icon: the big one, which every backend shows.
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(SDL_CreateRGBSurfaceWithFormatFrom(
        bigIcon.rgba.data(), bigIcon.width, bigIcon.height, 32, bigIcon.width * 4, SDL_PIXELFORMAT_RGBA32));
    if (surface == nullptr)
    {
        LogLine("Error: PCWindowManager::SetIcons(), couldn't make the icon surface, %s\r\n", SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(sdlWindow, surface.get());

#if defined(SDL_VIDEO_DRIVER_X11)
    // On X the window's icon property holds a list of sizes: put both there,
    // so the window manager has the small icon where it draws a small one.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdlWindow, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        smallIcon.IsEmpty())
    {
        return;
    }
    // Format-32 properties are arrays of long: width, height, then ARGB pixels.
    std::vector<unsigned long> data;
    for (const IconImage* image : {&bigIcon, &smallIcon})
    {
        data.push_back(static_cast<unsigned long>(image->width));
        data.push_back(static_cast<unsigned long>(image->height));
        const uint8_t* p = image->rgba.data();
        for (size_t i = 0; i < image->rgba.size(); i += 4)
        {
            data.push_back((static_cast<unsigned long>(p[i + 3]) << 24) | (static_cast<unsigned long>(p[i]) << 16) |
                           (static_cast<unsigned long>(p[i + 1]) << 8) | static_cast<unsigned long>(p[i + 2]));
        }
    }
    Display* display = info.info.x11.display;
    const Atom iconAtom = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, info.info.x11.window, iconAtom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    XFlush(display);
#endif
}

} // namespace velmar
