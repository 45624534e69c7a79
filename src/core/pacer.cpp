#include "core/pacer.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace velmora {

namespace {
std::int64_t monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

SystemPacer::SystemPacer() : start_ns_(monotonicNs()) {}

std::uint32_t SystemPacer::tickCount() {
    return static_cast<std::uint32_t>((monotonicNs() - start_ns_) / 1'000'000);
}

void SystemPacer::sleep(std::uint32_t ms) {
    // The system's timer wakes a sleeper a little late (0.1 to 0.2 ms on a
    // virtual machine), and playback's pace is nothing but these sleeps added
    // up: sleep short of the deadline, then yield the last fraction away.
    using namespace std::chrono;
    constexpr auto kWakeEarly = microseconds(300);
    const auto deadline = steady_clock::now() + milliseconds(ms);
    if (milliseconds(ms) > kWakeEarly) std::this_thread::sleep_until(deadline - kWakeEarly);
    while (steady_clock::now() < deadline) std::this_thread::yield();
}

void SystemPacer::pump() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace velmora
