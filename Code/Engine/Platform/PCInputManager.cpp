// PCInputManager: start-up, polling and release. See PCInputManager.h.
#include "Platform/PCInputManager.h"

#include "Foundation/LogFile.h"
#include "Platform/DIKeyboard.h"
#include "Platform/DIMouse.h"
#include "Platform/WindowManager.h"

#include <SDL.h>

namespace velmar
{

PCInputManager::PCInputManager() = default;

PCInputManager::~PCInputManager()
{
    PCInputManager::Release();
}

bool PCInputManager::Initialise()
{
    // A repeated Initialise starts over: the old devices go and the earlier SDL_InitSubSystem is
    // paired with its quit, which keeps SDL's reference count balanced.
    PCInputManager::Release();

    WindowManager* windows = WindowManager::GetInstance();
    window = windows != nullptr ? windows->GetNativeWindow() : nullptr;

    // The event system stands where DirectInput stood: without it nothing
    // can be read at all.
    int result = SDL_InitSubSystem(SDL_INIT_EVENTS);
    if (result != 0)
    {
        LogLine("Error: DirectInput8Create() failed (HR = %d)\r\n", result);
        LogLine("Error: PCInputManager::Initialise(), %s\r\n", SDL_GetError());
        return false;
    }
    // Set only after SDL started, so Release after a failed start does not quit a subsystem this
    // object never held.
    inputStarted = true;

    keyboard = std::make_unique<DIKeyboard>(window);
    auto diMouse = std::make_unique<DIMouse>(window);
    // Passes on a size set before the mouse existed; it is 0 by 0 if none was set yet.
    diMouse->SetBackBufferSize(backBufferWidth, backBufferHeight);
    mouse = std::move(diMouse);
    return true;
}

void PCInputManager::Update(float dt)
{
    WindowManager* windows = WindowManager::GetInstance();
    // Without a window manager there is no active flag to check, so polling goes on.
    if (windows != nullptr && !windows->IsActive())
    {
        return;
    }
    InputManager::Update(dt);
}

void PCInputManager::Acquire(bool acquire)
{
    if (keyboard)
    {
        keyboard->Acquire(acquire);
    }
    if (mouse)
    {
        mouse->Acquire(acquire);
    }
}

void PCInputManager::Release()
{
    // The devices go first, while the event subsystem they read from is still up.
    InputManager::Release();
    if (inputStarted)
    {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        inputStarted = false;
        // A mask of 0 asks for all subsystems; SDL_Quit runs only when none is left, so one
        // started elsewhere keeps working.
        if (SDL_WasInit(0) == 0)
        {
            SDL_Quit();
        }
    }
    window = nullptr;
}

void PCInputManager::SetBackBufferSize(int width, int height)
{
    backBufferWidth = width;
    backBufferHeight = height;
    // The cast gives null while no mouse exists; the stored size then waits for Initialise.
    if (DIMouse* diMouse = dynamic_cast<DIMouse*>(mouse.get()))
    {
        diMouse->SetBackBufferSize(width, height);
    }
}

} // namespace velmar
