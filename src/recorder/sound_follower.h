#pragma once

#include <cstdint>
#include <optional>

namespace velmora {

// Where on the pacer's clock a run's show time 0 falls, as the sound says
// it: the listener hears show time h at pacer time `now`, so time 0 was
// heard at now - h. Playback's schedule keeps that as its base, so a device
// clock a little fast or slow drags the ticks along instead of drifting
// away from them.
//
// The heard position comes in steps (the device reports it per period) and
// wobbles by a few milliseconds; the base follows the part of each change
// within that wobble slowly and the part beyond it at once, so a stall of
// the sound holds the servos within a few milliseconds while a fast or slow
// clock still leaves no lag building up. A change beyond 100 ms (a restart,
// a jump) is taken whole. A sound that stops moving for about a second
// while it says it plays has stalled for good: the schedule goes on by the
// pacer until it moves again.
class SoundFollower {
  public:
    static constexpr std::int32_t kWobbleMs = 8;
    static constexpr std::int32_t kJumpMs = 100;
    static constexpr std::uint32_t kStallGiveUpMs = 1000;

    // A run starts: nothing heard yet.
    void reset();
    // The base for `now`, given the schedule's `base` and what is heard
    // (show time in ms); `base` itself when the sound says nothing or has
    // stalled too long.
    std::uint32_t follow(std::uint32_t base, std::uint32_t now,
                         std::optional<std::int64_t> heardMs);
    // The sound has not moved for so long that the pacer leads.
    bool gaveUp() const { return gaveUp_; }
    // The last follow() went by the sound.
    bool leading() const { return leading_; }

  private:
    std::optional<std::int64_t> lastHeard_;
    std::uint32_t heardMovedAt_ = 0;
    bool gaveUp_ = false;
    bool leading_ = false;
};

}  // namespace velmora
