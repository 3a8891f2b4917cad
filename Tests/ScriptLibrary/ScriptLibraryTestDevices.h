// ScriptLibraryTestDevices: the input devices and the screen that the input
// and projection natives read, without a window.
//
// PumpRecordInput is an input manager with the platform's own keyboard and
// mouse (DIKeyboard, DIMouse) bound to a window handle of its own: they read
// the record that the window's message pump fills (InputDeviceState), so a
// test delivers keys, buttons and motion there, as the pump would, and polls
// with Update. With no real window there is no client area to scale the
// cursor by, so the cursor position stays 0, 0.
//
//     InputDeviceState& state = InputDeviceState::Get();
//     state.Clear();
//     state.SetFocus(true);
//     PumpRecordInput input;          // the InputManager singleton
//     input.Initialise();
//     state.KeyEvent(0x39, true);
//     input.Update(1.0f / 60.0f);     // the frame's poll
//
// InstalledViewport is an 800 x 600 screen, the cameras' viewport while it
// lives (Camera::SetViewport).
#pragma once

#include "Platform/DIKeyboard.h"
#include "Platform/DIMouse.h"
#include "Platform/InputManager.h"
#include "World/Camera.h"
#include "World/IViewport.h"

#include <memory>

namespace velmar::test
{

class PumpRecordInput : public InputManager
{
public:
    bool Initialise() override
    {
        keyboard = std::make_unique<DIKeyboard>(&window);
        mouse = std::make_unique<DIMouse>(&window);
        return true;
    }

    void Acquire(bool acquire) override
    {
        keyboard->Acquire(acquire);
        mouse->Acquire(acquire);
    }

private:
    int window = 0;
};

class InstalledViewport : public IViewport
{
public:
    InstalledViewport() { Camera::SetViewport(this); }
    ~InstalledViewport() override { Camera::SetViewport(nullptr); }
    InstalledViewport(const InstalledViewport&) = delete;
    InstalledViewport& operator=(const InstalledViewport&) = delete;

    float GetAspectRatio() const override { return 800.0f / 600.0f; }
    float GetBackBufferWidth() const override { return 800.0f; }
    float GetBackBufferHeight() const override { return 600.0f; }
};

} // namespace velmar::test
