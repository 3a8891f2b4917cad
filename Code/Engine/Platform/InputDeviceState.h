// InputDeviceState: the keyboard and the mouse as the message pump saw them.
//
// DirectInput read the devices directly; here the window's event queue is the
// only source, so the message pump (PCWindowManager::PumpMessages) writes every
// key, button, motion, wheel and focus event into this one process-wide record
// and the input devices (DIKeyboard, DIMouse) take it once per frame. Events
// pushed by a program (SDL_PushEvent) and events from the X server travel the
// same road.
//
// A key or button that goes down and up again between two reads (a tap faster
// than a frame, as xdotool sends them) still reads as down in the next frame:
// each one keeps a "went down since the last read" latch beside its state.
//
// Foreground rule: while the window lacks keyboard focus nothing is reported.
// A focus loss clears every state, latch and accumulated movement and ends
// every acquisition, so a device must be acquired again (which succeeds only
// with focus) before it reads anything.
//
//     DeviceAcquisition keyboard;
//     InputDeviceState& state = InputDeviceState::Get();
//     if (state.IsAcquired(keyboard) || state.Acquire(keyboard)) ...
#pragma once

#include <cstdint>

namespace velmar
{

// One device's hold on the input: valid until the next focus loss.
struct DeviceAcquisition
{
    bool acquired = false;
    uint32_t focusEpoch = 0;
};

// What the mouse reads in one frame.
struct MouseReading
{
    int32_t deltaX = 0;
    int32_t deltaY = 0;
    int32_t wheel = 0;        // DirectInput units: 120 per notch
    bool buttons[4] = {};     // DirectInput order: left, right, middle, fourth
    int32_t cursorX = 0;      // window client coordinates
    int32_t cursorY = 0;
};

class InputDeviceState
{
public:
    static constexpr int KeyCount = 256;
    static constexpr int ButtonCount = 4;
    static constexpr int WheelUnitsPerNotch = 120;

    static InputDeviceState& Get();

    // All up, nothing moved, no focus; acquisitions made before stay invalid.
    void Clear();

    // Written by the message pump.
    void SetFocus(bool hasFocus);
    void KeyEvent(int code, bool down);
    void ButtonEvent(int button, bool down);
    void MotionEvent(int32_t x, int32_t y, int32_t deltaX, int32_t deltaY);
    void WheelEvent(int32_t notches);

    bool HasFocus() const { return focus; }

    // Succeeds only while the window has focus.
    bool Acquire(DeviceAcquisition& device) const;
    void Unacquire(DeviceAcquisition& device) const { device.acquired = false; }
    // Acquired and no focus loss since.
    bool IsAcquired(const DeviceAcquisition& device) const;

    // The 256 key bytes (1: down now or went down since the last read); the
    // latches are cleared. False, and all up, when the device is not acquired.
    bool ReadKeys(const DeviceAcquisition& device, uint8_t keys[KeyCount]);
    // The movement and wheel since the last read, the buttons as ReadKeys
    // reads keys, and the last cursor position; the movement, wheel and
    // latches are cleared. False, and a zero reading, when not acquired.
    bool ReadMouse(const DeviceAcquisition& device, MouseReading& reading);

private:
    bool focus = false;
    uint32_t focusEpoch = 1;
    uint8_t keysDown[KeyCount] = {};
    uint8_t keysLatched[KeyCount] = {};
    bool buttonsDown[ButtonCount] = {};
    bool buttonsLatched[ButtonCount] = {};
    int32_t deltaX = 0;
    int32_t deltaY = 0;
    int32_t wheel = 0;
    int32_t cursorX = 0;
    int32_t cursorY = 0;

    void ClearInput();
};

} // namespace velmar
