// FrameTimer: measures the time between two frames.
//
// The counter is the monotonic clock (std::chrono::steady_clock), read in
// its own ticks; the frequency is its ticks per second. Each Tick returns
// the seconds since the previous Tick, the first one measuring from
// construction. The engine owns one and ticks it once per frame; the frame
// loop clamps what it measured (CodeSection::FrameStep), the timer does not.
#pragma once

#include <cstdint>

namespace velmar
{

class FrameTimer
{
public:
    FrameTimer();

    // Seconds since the previous tick (or construction), also kept as the
    // last frame time.
    float Tick();

    float GetFrameTime() const { return frameTime; }
    int64_t GetFrequency() const { return frequency; }

    // The monotonic counter in its ticks.
    static int64_t ReadCounter();

private:
    int64_t frequency;
    int64_t previous;
    float frameTime = 1.0f / 60.0f;
};

} // namespace velmar
