// InputManager: owns the keyboard and the mouse and polls them once a frame.
//
// One process-wide instance (Singleton). The engine creates the platform
// manager (PCInputManager) after the graphics device and initialises it;
// Initialise creates the keyboard and the mouse, and Update polls the keyboard
// first, then the mouse, with the frame time. Everything else reads the state
// through GetKeyboard and GetMouse (null until initialised) and never changes
// it; only the frame loop's code sets the keyboard's repeat.
//
// RegisterVariables publishes the mouse smoothing time as the console
// variable mouseSmoothTime; the engine calls it while registering its own
// variables.
#pragma once

#include "Foundation/Singleton.h"
#include "Platform/Keyboard.h"
#include "Platform/Mouse.h"

#include <memory>

namespace velmar
{

class InputManager : public Singleton<InputManager>
{
public:
    InputManager();
    virtual ~InputManager();

    // dt: the frame time in seconds. Keyboard, then mouse.
    virtual void Update(float dt);
    // Keyboard, then mouse.
    virtual void Acquire(bool acquire) = 0;
    virtual bool Initialise() = 0;
    // Deletes the mouse, then the keyboard.
    virtual void Release();

    Keyboard* GetKeyboard() const { return keyboard.get(); }
    Mouse* GetMouse() const { return mouse.get(); }

    // The process's keyboard and mouse; null while no manager exists or it
    // is not initialised, as in tools and tests without input.
    static Keyboard* CurrentKeyboard()
    {
        const InputManager* manager = GetInstance();
        return manager != nullptr ? manager->GetKeyboard() : nullptr;
    }
    static Mouse* CurrentMouse()
    {
        const InputManager* manager = GetInstance();
        return manager != nullptr ? manager->GetMouse() : nullptr;
    }

    // Creates the ConsoleVariable mouseSmoothTime (float, "Mouse movement
    // smooth time", bound to the smoothing time, range 0 to 0.5) in the
    // global variable container. Logs an error when there is no container or
    // the name is taken.
    static void RegisterVariables();

protected:
    std::unique_ptr<Keyboard> keyboard;
    std::unique_ptr<Mouse> mouse;
};

} // namespace velmar
