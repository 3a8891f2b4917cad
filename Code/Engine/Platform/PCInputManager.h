// PCInputManager: the input manager on SDL, with the DirectInput-named devices.
//
// Initialise binds to the main window of the window manager (Singleton) and
// creates a DIKeyboard and a DIMouse on it. It fails only when the input
// system itself cannot start (logged as the DirectInput creation failure);
// a device that cannot bind is logged and reads as nothing pressed, and
// Initialise still succeeds. Update polls only while the window manager's
// active flag is set; otherwise the last polled frame's state stays.
//
//     PCInputManager input;
//     if (!input.Initialise()) ... start-up fails
//     input.SetBackBufferSize(device width, device height);
//     each frame, after the message pump: input.Update(dt);
#pragma once

#include "Platform/InputManager.h"

namespace velmar
{

class PCInputManager : public InputManager
{
public:
    PCInputManager();
    ~PCInputManager() override;

    void Update(float dt) override;
    void Acquire(bool acquire) override;
    bool Initialise() override;
    // Deletes the devices, then lets go of the input system.
    void Release() override;

    // The back buffer's size, for the mouse's cursor scaling (DIMouse). Kept
    // for a mouse created later.
    void SetBackBufferSize(int width, int height);

private:
    void* window = nullptr;
    bool inputStarted = false;
    int backBufferWidth = 0;
    int backBufferHeight = 0;
};

} // namespace velmar
