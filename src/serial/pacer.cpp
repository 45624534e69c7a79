/*
 * Supplies the pacer's clock, sleep and event pumping from the steady clock and Qt, measuring time
 * from the moment of construction.
 */
#include "pacer.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>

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
    // Whole milliseconds since construction; the cast to 32 bits wraps after about 49.7 days.
    return static_cast<std::uint32_t>((monotonicNs() - start_ns_) / 1'000'000);
}

void SystemPacer::sleep(std::uint32_t ms) { QThread::msleep(ms); }

// Handles pending Qt events once and returns without waiting.
void SystemPacer::pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace velmora
