// InputDeviceState: the record the message pump fills. See InputDeviceState.h.
#include "Platform/InputDeviceState.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace velmar
{
namespace
{

// Sums of motion stay inside 32 bits however long nobody reads them.
int32_t SaturatingAdd(int32_t a, int32_t b)
{
    // Two 32-bit values cannot overflow a 64-bit sum, so the clamp sees the true total: 2147483647
    // + 5 stays at 2147483647 instead of wrapping to a negative movement.
    int64_t sum = static_cast<int64_t>(a) + b;
    sum = std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(sum);
}

} // namespace

InputDeviceState& InputDeviceState::Get()
{
    static InputDeviceState state;
    return state;
}

void InputDeviceState::Clear()
{
    focus = false;
    // Advanced even when focus was already false, so that no acquisition made before Clear matches
    // again once focus returns.
    ++focusEpoch;
    ClearInput();
    cursorX = 0;
    cursorY = 0;
}

void InputDeviceState::ClearInput()
{
    std::memset(keysDown, 0, sizeof(keysDown));
    std::memset(keysLatched, 0, sizeof(keysLatched));
    std::fill(std::begin(buttonsDown), std::end(buttonsDown), false);
    std::fill(std::begin(buttonsLatched), std::end(buttonsLatched), false);
    deltaX = 0;
    deltaY = 0;
    wheel = 0;
}

void InputDeviceState::SetFocus(bool hasFocus)
{
    // Only the step from focused to unfocused ends acquisitions; a repeated notice of the same
    // state changes nothing. A device acquired at epoch 1 stays invalid after a loss and regain,
    // because the epoch is then 2.
    if (focus && !hasFocus)
    {
        ++focusEpoch;
        ClearInput();
    }
    focus = hasFocus;
}

void InputDeviceState::KeyEvent(int code, bool down)
{
    // Code 0 is refused along with the codes outside the table. Releases arriving without focus
    // are dropped too, which leaves no key stuck because the focus loss has already cleared them
    // all.
    if (!focus || code <= 0 || code >= KeyCount)
    {
        return;
    }
    keysDown[code] = down ? 1 : 0;
    if (down)
    {
        // A release leaves the latch alone. Down then up before a read gives keysDown 0 and
        // keysLatched 1, so ReadKeys reports 1 once and 0 the next time.
        keysLatched[code] = 1;
    }
}

void InputDeviceState::ButtonEvent(int button, bool down)
{
    if (!focus || button < 0 || button >= ButtonCount)
    {
        return;
    }
    buttonsDown[button] = down;
    if (down)
    {
        buttonsLatched[button] = true;
    }
}

void InputDeviceState::MotionEvent(int32_t x, int32_t y, int32_t moveX, int32_t moveY)
{
    // The cursor position is known with or without focus, as the system
    // cursor is; movement counts only for the foreground window.
    cursorX = x;
    cursorY = y;
    if (focus)
    {
        deltaX = SaturatingAdd(deltaX, moveX);
        deltaY = SaturatingAdd(deltaY, moveY);
    }
}

void InputDeviceState::WheelEvent(int32_t notches)
{
    if (focus)
    {
        // The product is widened before the clamp: 20000000 notches make 2400000000 units, more
        // than 32 bits can hold.
        int64_t units = static_cast<int64_t>(notches) * WheelUnitsPerNotch;
        units = std::clamp<int64_t>(units, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        wheel = SaturatingAdd(wheel, static_cast<int32_t>(units));
    }
}

bool InputDeviceState::Acquire(DeviceAcquisition& device) const
{
    if (!focus)
    {
        // A failed attempt also drops any hold the device had.
        device.acquired = false;
        return false;
    }
    device.acquired = true;
    device.focusEpoch = focusEpoch;
    return true;
}

bool InputDeviceState::IsAcquired(const DeviceAcquisition& device) const
{
    return device.acquired && focus && device.focusEpoch == focusEpoch;
}

bool InputDeviceState::ReadKeys(const DeviceAcquisition& device, uint8_t keys[KeyCount])
{
    if (!IsAcquired(device))
    {
        std::memset(keys, 0, KeyCount);
        return false;
    }
    for (int k = 0; k < KeyCount; ++k)
    {
        keys[k] = (keysDown[k] | keysLatched[k]) != 0 ? 1 : 0;
    }
    std::memset(keysLatched, 0, sizeof(keysLatched));
    return true;
}

bool InputDeviceState::ReadMouse(const DeviceAcquisition& device, MouseReading& reading)
{
    // Zeroed before the check, so a failed read leaves no values from an earlier frame in the
    // caller's record.
    reading = MouseReading{};
    if (!IsAcquired(device))
    {
        return false;
    }
    reading.deltaX = deltaX;
    reading.deltaY = deltaY;
    reading.wheel = wheel;
    for (int b = 0; b < ButtonCount; ++b)
    {
        reading.buttons[b] = buttonsDown[b] || buttonsLatched[b];
        buttonsLatched[b] = false;
    }
    reading.cursorX = cursorX;
    reading.cursorY = cursorY;
    // Reading consumes the movement: a second read before new events gets zero deltas and wheel,
    // while held buttons and the cursor position remain.
    deltaX = 0;
    deltaY = 0;
    wheel = 0;
    return true;
}

} // namespace velmar
