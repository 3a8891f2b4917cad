// Keyboard: the state rules shared by every keyboard. See Keyboard.h.
#include "Platform/Keyboard.h"

#include <cstring>

namespace velmar
{

Keyboard::~Keyboard() = default;

void Keyboard::Reset()
{
    std::memset(current, 0, sizeof(current));
    std::memset(previous, 0, sizeof(previous));
    std::memset(pressed, 0, sizeof(pressed));
    for (float& timer : repeatTimers)
    {
        timer = 0.0f;
    }
    shift = leftShift = rightShift = false;
    control = leftControl = rightControl = false;
    alt = leftAlt = rightAlt = false;
    capsLock = false;
}

bool Keyboard::IsKeyDown(int code) const
{
    return code >= 0 && code < KeyCount && current[code] != 0;
}

bool Keyboard::WasKeyPressed(int code) const
{
    return code >= 0 && code < KeyCount && pressed[code] != 0;
}

void Keyboard::BeginFrame()
{
    // Must run before ApplyState, which finds new presses by comparing with previous; without this
    // copy a held key would not be recognised as held.
    std::memcpy(previous, current, sizeof(current));
    std::memset(current, 0, sizeof(current));
}

void Keyboard::ApplyState(const uint8_t state[KeyCount], float dt)
{
    for (int k = 0; k < KeyCount; ++k)
    {
        const bool down = state[k] != 0;
        current[k] = down ? 1 : 0;
        pressed[k] = (down && previous[k] == 0) ? 1 : 0;
        if (!repeatEnabled)
        {
            continue;
        }
        // The timer already counts in the frame of the press. With delay 0.25, interval 0.03 and
        // dt 0.1 it goes 0.15, 0.05, -0.05 and fires in the third frame. It then restarts at 0.03
        // with the overshoot dropped, so a key repeats at most once per frame.
        if (down && repeatTimers[k] >= 0.0f)
        {
            repeatTimers[k] -= dt;
            if (repeatTimers[k] <= 0.0f)
            {
                repeatTimers[k] = repeatInterval;
                if (k != CapsLockCode)
                {
                    pressed[k] = 1;
                }
            }
        }
        else
        {
            // A key that is up is rearmed with the full delay for its next press.
            repeatTimers[k] = repeatDelay;
        }
    }

    leftShift = current[0x2A] != 0;
    rightShift = current[0x36] != 0;
    shift = leftShift || rightShift;
    leftControl = current[0x1D] != 0;
    rightControl = current[0x9D] != 0;
    control = leftControl || rightControl;
    leftAlt = current[0x38] != 0;
    rightAlt = current[0xB8] != 0;
    alt = leftAlt || rightAlt;
    // The inequality acts as an exclusive or: a press flips the toggle, no press keeps it. A
    // repeat would flip it again, hence the exception above.
    capsLock = capsLock != (pressed[CapsLockCode] != 0);
}

void Keyboard::ClearFrame()
{
    // The next BeginFrame copies these zeros into previous, so a key held through a failed reading
    // counts as newly pressed when readings resume.
    std::memset(current, 0, sizeof(current));
    std::memset(pressed, 0, sizeof(pressed));
    shift = leftShift = rightShift = false;
    control = leftControl = rightControl = false;
    alt = leftAlt = rightAlt = false;
}

} // namespace velmar
