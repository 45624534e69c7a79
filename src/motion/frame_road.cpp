#include "motion/frame_road.h"

namespace velmora {

FrameRoad::FrameRoad(SerialLink& link) : link_(link) {}

ChannelValues FrameRoad::limited(const ChannelValues& values) const {
    ChannelValues frame = values;
    for (std::size_t ch = 0; ch < frame.size(); ++ch) frame[ch] = channels_[ch].limited(frame[ch]);
    return frame;
}

ChannelValues FrameRoad::nextFrame(const ChannelValues& target) const {
    const std::optional<ChannelValues> from = lastSent();
    return from ? steppedToward(channels_, *from, target) : target;
}

void FrameRoad::sendLive(const ChannelValues& values) {
    if (!link_.connected()) return;
    const ChannelValues target = limited(values);
    target_ = target;
    const std::optional<ChannelValues> from = lastSent();
    if (from && anySpeedLimit(channels_)) {
        // A channel with a speed moves at most a step a tick: a move that
        // comes sooner, or while a ramp is under way, waits for the ramp.
        bool slowChannelMoves = false;
        for (std::size_t ch = 0; ch < target.size(); ++ch)
            slowChannelMoves |= channels_[ch].maxStep > 0 && target[ch] != (*from)[ch];
        const auto since = static_cast<std::int32_t>(link_.pacer().tickCount() - lastAt_);
        if (slowChannelMoves && since < kTickMs) return;
    }
    send(nextFrame(target), Pace::Live);
}

bool FrameRoad::ramping() const {
    const std::optional<ChannelValues> from = lastSent();
    return from && target_ && *from != *target_;
}

bool FrameRoad::continueRamp() {
    if (!ramping()) return false;
    const auto since = static_cast<std::int32_t>(link_.pacer().tickCount() - lastAt_);
    if (since >= kTickMs) send(nextFrame(*target_), Pace::Live);
    return ramping();
}

void FrameRoad::sendPacedUntil(const ChannelValues& values, std::uint32_t until) {
    target_ = limited(values);
    send(nextFrame(*target_), Pace::Until, until);
}

bool FrameRoad::reached(const ChannelValues& values) const {
    const std::optional<ChannelValues> from = lastSent();
    return !from || *from == limited(values);
}

bool FrameRoad::rampsTo(const ChannelValues& values) const {
    const std::optional<ChannelValues> from = lastSent();
    if (!from) return false;
    const ChannelValues target = limited(values);
    return steppedToward(channels_, *from, target) != target;
}

void FrameRoad::send(const ChannelValues& frame, Pace pace, std::uint32_t until) {
    // Whatever asked for the frame, a servo is never driven past its limits
    // nor faster than its speed: `frame` keeps both. The only calls of the
    // line's frame senders in the program.
    const std::uint32_t at = link_.pacer().tickCount();
    switch (pace) {
        case Pace::Live:
            link_.sendPositions(frame);
            break;
        case Pace::Until:
            link_.sendFrameUntil(frame, until);
            break;
    }
    if (link_.connected()) {
        last_ = frame;
        lastAt_ = at;
    }
}

std::optional<ChannelValues> FrameRoad::lastSent() const {
    // A port closed behind the road's back (a failed open) sent nothing.
    return link_.connected() ? last_ : std::nullopt;
}

void FrameRoad::closePort() {
    link_.close();
    last_.reset();
    target_.reset();
}

}  // namespace velmora
