// DIMouse: set-up, acquisition, the per-frame read and cursor scaling.
// See DIMouse.h.
#include "Platform/DIMouse.h"

#include "Foundation/LogFile.h"

#include "Platform/PCWindowManager.h"

#include <algorithm>

namespace velmar
{
namespace
{

// Turns the shared input state into one frame of mouse position, movement and buttons. Each Update
// moves the current values into the previous ones, reads the device, scales the pointer to the
// back buffer and derives the newly pressed buttons by comparing both sets. The device pointer
// stays null when there was no window to bind to, and the other methods test it before use. The
// cursor fields outlive a frame, so a failed reading or an unusable client size falls back on the
// last known place.
int32_t TruncateToInt(float value)
{
    // Only NaN differs from itself, and converting NaN to an integer is undefined in C++.
    if (!(value == value))
    {
        return 0;
    }
    // 2147483520 is the largest float below 2^31. The int32_t maximum would round up to 2^31 as a
    // float and overflow the cast.
    value = std::clamp(value, -2147483520.0f, 2147483520.0f);
    return static_cast<int32_t>(value);
}

} // namespace

DIMouse::DIMouse(void* mainWindow) : window(mainWindow)
{
    InputDeviceState* candidate = &InputDeviceState::Get();
    if (window == nullptr)
    {
        LogLine("Error: DirectInput8 SetCooperativeLevel() failed (Mouse) (err = %s)\r\n", "E_HANDLE");
        return;
    }
    device = candidate;
    device->Acquire(acquisition);
}

DIMouse::~DIMouse()
{
    // The device is the shared record and is not owned here, so only this object's acquisition is
    // given back.
    if (device != nullptr)
    {
        device->Unacquire(acquisition);
        device = nullptr;
    }
}

void DIMouse::Acquire(bool acquire)
{
    if (device == nullptr)
    {
        return;
    }
    if (!acquire)
    {
        device->Unacquire(acquisition);
        return;
    }
    device->Acquire(acquisition);
    Reset();
}

void DIMouse::SetBackBufferSize(int width, int height)
{
    // Negative sizes become 0, which ScaleToBackBuffer takes as "use the client size".
    backBufferWidth = std::max(width, 0);
    backBufferHeight = std::max(height, 0);
}

bool DIMouse::ScaleToBackBuffer(int32_t clientX, int32_t clientY, int clientWidth, int clientHeight,
                                int targetWidth, int targetHeight, int32_t& x, int32_t& y)
{
    if (clientWidth <= 0 || clientHeight <= 0)
    {
        return false;
    }
    // If either side is missing both are replaced, so the two axes never mix back-buffer and
    // client units.
    if (targetWidth <= 0 || targetHeight <= 0)
    {
        targetWidth = clientWidth;
        targetHeight = clientHeight;
    }
    // The product is formed in float, so large sizes cannot overflow an integer. For a target 640
    // wide, a client 1000 wide and a pointer at 333 this gives 213.12, cut to 213.
    x = TruncateToInt(static_cast<float>(targetWidth) * static_cast<float>(clientX) / static_cast<float>(clientWidth));
    y = TruncateToInt(static_cast<float>(targetHeight) * static_cast<float>(clientY) /
                      static_cast<float>(clientHeight));
    return true;
}

void DIMouse::UpdateCursorPosition(int32_t clientX, int32_t clientY)
{
    int clientWidth = 0;
    int clientHeight = 0;
    PCWindowManager* windows = PCWindowManager::GetPCInstance();
    // The size stays 0 by 0 unless the window manager's window is the one this mouse was bound to;
    // the scaling then returns false and the cursor keeps its old place.
    if (windows != nullptr && window != nullptr && windows->GetNativeWindow() == window)
    {
        windows->GetClientSize(clientWidth, clientHeight);
    }
    ScaleToBackBuffer(clientX, clientY, clientWidth, clientHeight, backBufferWidth, backBufferHeight, cursorX,
                      cursorY);
}

void DIMouse::Update(float dt)
{
    // This comes before the device check and the reading, because buttonsPressed below needs last
    // frame's buttons.
    for (int axis = 0; axis < 3; ++axis)
    {
        previousPosition[axis] = position[axis];
        position[axis] = 0;
    }
    for (int b = 0; b < ButtonCount; ++b)
    {
        previousButtons[b] = buttons[b];
        buttons[b] = false;
    }
    if (device == nullptr)
    {
        return;
    }

    MouseReading reading;
    if (!device->ReadMouse(acquisition, reading))
    {
        // Nothing moved and nothing was pressed while the input was away; the
        // cursor is where it was last seen.
        for (int axis = 0; axis < 3; ++axis)
        {
            movement[axis] = 0.0f;
        }
        for (bool& pressed : buttonsPressed)
        {
            pressed = false;
        }
        position[0] = cursorX;
        position[1] = cursorY;
        device->Acquire(acquisition);
        return;
    }

    UpdateCursorPosition(reading.cursorX, reading.cursorY);
    position[0] = cursorX;
    position[1] = cursorY;
    // The wheel has no position; its turn is reported only through movement[2].
    position[2] = 0;

    movement[0] = static_cast<float>(reading.deltaX);
    movement[1] = static_cast<float>(reading.deltaY);
    movement[2] = static_cast<float>(reading.wheel);
    SmoothDeltas(dt);

    for (int b = 0; b < ButtonCount; ++b)
    {
        buttons[b] = reading.buttons[b];
        // True only in the frame a button goes down: up then down gives true, down then down gives
        // false. A failed frame stores all buttons as up, so one that is down in the next good
        // reading counts as pressed again.
        buttonsPressed[b] = buttons[b] && !previousButtons[b];
    }
}

} // namespace velmar
