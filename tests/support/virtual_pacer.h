#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "core/pacer.h"

namespace velmora::test {

// A clock that moves only when someone sleeps (or a fake port waits), so
// timing is exact and a test of a 20-minute wait takes no time at all.
class VirtualPacer final : public Pacer {
  public:
    std::uint32_t tickCount() override { return now_; }
    void sleep(std::uint32_t ms) override;
    void pump() override;

    void advance(std::uint32_t ms) { now_ += ms; }
    // Runs `action` in the first pump at or after tick `when`.
    void at(std::uint32_t when, std::function<void()> action);
    // Runs `action` in every pump.
    std::function<void()> onPump;

    std::vector<std::uint32_t> sleeps;  // every sleep asked for, in order
    int pumps = 0;

  private:
    std::uint32_t now_ = 1000;
    std::multimap<std::uint32_t, std::function<void()>> scheduled_;
};

}  // namespace velmora::test
