// DIMouse: the mouse read from the main window's input events.
//
// Keeps the DirectInput name and behaviour: set up on the main window in
// non-exclusive foreground mode, acquired at once, polled once per frame from
// the state the message pump collected (InputDeviceState). Movement is the
// relative motion since the last frame in mouse units and the wheel is 120
// per notch; the cursor position is the pointer's place in the window's
// client area scaled to the back buffer, so the 2D interface can compare it
// with what it draws.
//
// Scaling: x := truncate(back-buffer width x cursor x / client width), the
// same for y. The back buffer's size is the graphics device's; until it is
// given (SetBackBufferSize) the client size is used, so positions are client
// pixels. A client area of zero width or height (a minimised window) keeps the
// previous position instead of dividing by zero. In full screen the window
// covers the screen and the same scaling applies.
//
// A frame whose reading fails (focus lost) reads all buttons up, no movement
// and the last cursor position, and the device is acquired again: one try
// per frame, never a loop.
#pragma once

#include "Platform/InputDeviceState.h"
#include "Platform/Mouse.h"

#include <cstdint>

namespace velmar
{

class DIMouse : public Mouse
{
public:
    // window: the main window's native handle (PCWindowManager::GetNativeWindow).
    explicit DIMouse(void* window);
    ~DIMouse() override;

    void Update(float dt) override;
    // true: acquire and Reset. false: let go.
    void Acquire(bool acquire) override;

    // The graphics device's back-buffer size; 0 by 0: use the client size.
    void SetBackBufferSize(int width, int height);

    // Scales the pointer's client position by the main window's client size
    // (PCWindowManager::GetClientSize) into the cursor point.
    void UpdateCursorPosition(int32_t clientX, int32_t clientY);

    // The scaling rule. False, and x and y untouched, when the client area
    // has no width or height.
    static bool ScaleToBackBuffer(int32_t clientX, int32_t clientY, int clientWidth, int clientHeight,
                                  int backBufferWidth, int backBufferHeight, int32_t& x, int32_t& y);

    bool HasDevice() const { return device != nullptr; }
    int32_t GetCursorX() const { return cursorX; }
    int32_t GetCursorY() const { return cursorY; }

private:
    InputDeviceState* device = nullptr;
    DeviceAcquisition acquisition;
    void* window = nullptr;
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
};

} // namespace velmar
