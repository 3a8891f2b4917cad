// Mouse: the state rules shared by every mouse. See Mouse.h.
#include "Platform/Mouse.h"

namespace velmar
{
namespace
{

constexpr float DefaultFrameTime = 1.0f / 60.0f;

} // namespace

Mouse::Mouse()
{
    Reset();
}

Mouse::~Mouse() = default;

void Mouse::Reset()
{
    for (int b = 0; b < ButtonCount; ++b)
    {
        buttons[b] = previousButtons[b] = buttonsPressed[b] = false;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        position[axis] = previousPosition[axis] = 0;
        movement[axis] = 0.0f;
    }
    historyIndex = 0;
    for (int i = 0; i < HistorySize; ++i)
    {
        movementHistory[i][0] = movementHistory[i][1] = movementHistory[i][2] = 0.0f;
        // Unused slots carry a plausible frame time rather than 0, so they still count towards the
        // smoothing window when the sum reaches them.
        frameTimeHistory[i] = DefaultFrameTime;
    }
}

void Mouse::SmoothDeltas(float dt)
{
    // The index is ours, but it is public state: keep it in the ring.
    int index = historyIndex % HistorySize;
    // The remainder keeps the sign of a negative index: -1 becomes HistorySize - 1.
    if (index < 0)
    {
        index += HistorySize;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        // The raw movement is stored before the average overwrites it, so smoothed values never
        // feed back into the history.
        movementHistory[index][axis] = movement[axis];
    }
    frameTimeHistory[index] = dt;

    float sum[3] = {0.0f, 0.0f, 0.0f};
    float totalTime = 0.0f;
    int taken = 0;
    int slot = index;
    // The newest frame is taken before the test, so taken is at least 1 for the division, even
    // with a smoothing time of 0. With smoothTime 0.05 and frames of 0.02 the total runs 0.02,
    // 0.04, 0.06 and three frames are averaged, if the ring holds that many.
    do
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            sum[axis] += movementHistory[slot][axis];
        }
        totalTime += frameTimeHistory[slot];
        ++taken;
        // Steps back to the older frame; adding HistorySize first keeps slot 0 from going
        // negative.
        slot = (slot + HistorySize - 1) % HistorySize;
    } while (totalTime < smoothTime && taken < HistorySize);

    for (int axis = 0; axis < 3; ++axis)
    {
        movement[axis] = sum[axis] / static_cast<float>(taken);
    }
    historyIndex = (index + 1) % HistorySize;
}

bool Mouse::IsButtonDown(int button) const
{
    return button >= 0 && button < ButtonCount && buttons[button];
}

bool Mouse::WasButtonPressed(int button) const
{
    return button >= 0 && button < ButtonCount && buttonsPressed[button];
}

} // namespace velmar
