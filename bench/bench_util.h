// Timing and memory figures shared by the benchmarks.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <utility>

namespace velmora::bench {

// Wall-clock time of one call of `work`, on the monotonic clock.
template <typename F>
double timeMs(F&& work) {
    const auto t0 = std::chrono::steady_clock::now();
    std::forward<F>(work)();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The process's peak resident set size so far.
inline long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace velmora::bench
