// FrameTimer: the monotonic counter. See FrameTimer.h.
#include "Foundation/Engine/FrameTimer.h"

#include <chrono>

namespace velmar
{

namespace
{

using Clock = std::chrono::steady_clock;

} // namespace

// The clock's period is seconds per tick, so its inverse is ticks per second: a period of
// 1/1000000000 gives 1000000000.
FrameTimer::FrameTimer()
    : frequency(static_cast<int64_t>(Clock::period::den / Clock::period::num)), previous(ReadCounter())
{
}

float FrameTimer::Tick()
{
    const int64_t counter = ReadCounter();
    // Subtracting as integers first keeps the small difference exact, however large the two
    // counters are.
    frameTime = static_cast<float>(static_cast<double>(counter - previous) / static_cast<double>(frequency));
    previous = counter;
    return frameTime;
}

int64_t FrameTimer::ReadCounter()
{
    return static_cast<int64_t>(Clock::now().time_since_epoch().count());
}

} // namespace velmar
