// Timing, memory and the headline figures shared by the benchmarks.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

namespace velmora::bench {

// Wall-clock time of one call of `work`, on the monotonic clock.
template <typename F>
double timeMs(F&& work) {
    const auto t0 = std::chrono::steady_clock::now();
    std::forward<F>(work)();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// A field of /proc/self/status in kB: "VmRSS" (resident now), "VmHWM" (the
// peak resident set since start or since the last resetPeak()).
inline long statusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}

inline long residentKb() {
    return statusKb("VmRSS");
}

inline long peakRssKb() {
    return statusKb("VmHWM");
}

// Starts the peak resident set afresh from the current one, so that a step's
// peak is its own and not one an earlier step left.
inline void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline double kbToMb(long kb) {
    return double(kb) / 1024.0;
}

inline double bytesToMb(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

// "1M", "20M", or the plain count, for figure names.
inline std::string countLabel(long count) {
    return count % 1'000'000 == 0 ? std::to_string(count / 1'000'000) + "M" : std::to_string(count);
}

// Runs `step` in a child process, whose peak resident set is then its own
// alone; false when it failed.
inline bool inChild(const std::function<bool()>& step) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const bool ok = step();
        std::fflush(stdout);
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One headline figure against its target, which is always an upper bound.
// scripts/bench.sh collects these lines from every benchmark into one table
// and bench-results.json, so the format is fixed: tab-separated, after the
// prefix "FIGURE",
//   name  value  unit  target  value/target  within|over
// Names stay the same from run to run so that runs can be compared; units
// are ASCII so that the table lines up.
inline void figure(const std::string& name, double value, const std::string& unit, double target) {
    const double ratio = value / target;
    std::printf("FIGURE\t%s\t%.6g\t%s\t%.6g\t%.4f\t%s\n", name.c_str(), value, unit.c_str(), target,
                ratio, ratio <= 1.0 ? "within" : "over");
    std::fflush(stdout);
}

}  // namespace velmora::bench
