#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// The clock and the figure the benchmark programs print their times with.
namespace BenchTiming {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

/// The middle of the runs: one slow run (a cold cache) does not move it.
inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace BenchTiming
