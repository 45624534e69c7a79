#pragma once

#include <cstdint>

namespace velmora {

// Time as the serial exchanges and the recorder loops see it: a millisecond
// tick count, a sleep, and a pump that runs every pending UI event to
// completion. Tests swap in a virtual clock so timing is exact and instant.
class Pacer {
  public:
    virtual ~Pacer() = default;
    virtual std::uint32_t tickCount() = 0;
    virtual void sleep(std::uint32_t ms) = 0;
    virtual void pump() = 0;

    // Sleeps until tickCount() reaches `tick`; at once when it has. Ticks
    // wrap: a tick up to 24 days behind counts as reached.
    void sleepUntil(std::uint32_t tick) {
        const auto left = static_cast<std::int32_t>(tick - tickCount());
        if (left > 0) sleep(static_cast<std::uint32_t>(left));
    }
};

// The real thing: a monotonic clock, a thread sleep and the Qt event loop.
class SystemPacer final : public Pacer {
  public:
    SystemPacer();
    std::uint32_t tickCount() override;
    void sleep(std::uint32_t ms) override;
    void pump() override;

  private:
    std::int64_t start_ns_;
};

}  // namespace velmora
