// BenchTiming: what the benchmark programs share: the process's CPU clock,
// the median of a round's times, and the "--repeat N" argument of the
// programs that take nothing else.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace velmar::bench
{

// Seconds of CPU time this process has used.
inline double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The rounds asked for by "--repeat N" (1 to 1000), or repeat as given when
// there are no arguments; false for anything else.
inline bool ParseRepeat(int argc, char** argv, int& repeat)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument != "--repeat" || i + 1 >= argc)
        {
            return false;
        }
        char* end = nullptr;
        const long value = std::strtol(argv[++i], &end, 10);
        if (*end != 0 || value < 1 || value > 1000)
        {
            return false;
        }
        repeat = static_cast<int>(value);
    }
    return true;
}

} // namespace velmar::bench
