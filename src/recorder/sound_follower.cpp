#include "recorder/sound_follower.h"

#include <algorithm>

namespace velmora {

void SoundFollower::reset() {
    lastHeard_.reset();
    heardMovedAt_ = 0;
    gaveUp_ = false;
    leading_ = false;
}

std::uint32_t SoundFollower::follow(std::uint32_t base, std::uint32_t now,
                                    std::optional<std::int64_t> heardMs) {
    leading_ = false;
    if (!heardMs) {
        // Ended or gone: whatever it said before no longer counts as a stall.
        lastHeard_.reset();
        gaveUp_ = false;
        return base;
    }
    if (!lastHeard_ || *lastHeard_ != *heardMs) {
        lastHeard_ = heardMs;
        heardMovedAt_ = now;
        gaveUp_ = false;
    } else if (now - heardMovedAt_ >= kStallGiveUpMs) {
        gaveUp_ = true;
    }
    if (gaveUp_) return base;
    leading_ = true;

    const auto heardBase = static_cast<std::uint32_t>(std::int64_t(now) - *heardMs);
    const auto error = static_cast<std::int32_t>(heardBase - base);
    if (error > kJumpMs || error < -kJumpMs) return heardBase;
    const std::int32_t within = std::clamp(error, -kWobbleMs, kWobbleMs);
    // Eighth steps of the wobble: a 1 % clock moves the base 0.2 ms a tick,
    // which this follows with about 2 ms of lag and no more. A step is at
    // least a millisecond, so a steady remainder is still taken up; one of
    // a millisecond is the position's own rounding and stays.
    std::int32_t step = 0;
    if (within > 1) step = std::max(1, within / 8);
    if (within < -1) step = std::min(-1, within / 8);
    return base + static_cast<std::uint32_t>(error - within + step);
}

}  // namespace velmora
