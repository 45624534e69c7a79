/*
 * A fake clock: sleep() advances time and records the request, and pump() runs the actions
 * scheduled by at() once their tick is reached.
 */
#include "support/virtual_pacer.h"

#include <utility>

namespace velmora::test {

void VirtualPacer::sleep(std::uint32_t ms) {
    sleeps.push_back(ms);
    now_ += ms;
}

void VirtualPacer::pump() {
    ++pumps;
    // Each action is removed before it runs, so it can schedule more; any already due run in this
    // same pump.
    while (!scheduled_.empty() && scheduled_.begin()->first <= now_) {
        auto action = std::move(scheduled_.begin()->second);
        scheduled_.erase(scheduled_.begin());
        action();
    }
    if (onPump) onPump();
}

void VirtualPacer::at(std::uint32_t when, std::function<void()> action) {
    scheduled_.emplace(when, std::move(action));
}

}  // namespace velmora::test
