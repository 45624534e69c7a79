#include "motion/frame_road.h"

namespace velmora {

FrameRoad::FrameRoad(SerialLink& link) : link_(link) {}

void FrameRoad::sendLive(const ChannelValues& values) {
    send(values, false);
}

void FrameRoad::sendPaced(const ChannelValues& values) {
    send(values, true);
}

ChannelValues FrameRoad::limited(const ChannelValues& values) const {
    ChannelValues frame = values;
    for (std::size_t ch = 0; ch < frame.size(); ++ch) frame[ch] = channels_[ch].limited(frame[ch]);
    return frame;
}

void FrameRoad::send(const ChannelValues& values, bool paced) {
    // Whatever asked for the frame, a servo is never driven past its limits.
    const ChannelValues frame = limited(values);
    // The only calls of the line's frame senders in the program.
    if (paced)
        link_.sendRecordFrame(frame);
    else
        link_.sendPositions(frame);
    if (link_.connected()) last_ = frame;
}

std::optional<ChannelValues> FrameRoad::lastSent() const {
    // A port closed behind the road's back (a failed open) sent nothing.
    return link_.connected() ? last_ : std::nullopt;
}

void FrameRoad::closePort() {
    link_.close();
    last_.reset();
}

}  // namespace velmora
