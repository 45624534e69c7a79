#include "motion/frame_road.h"

namespace velmora {

FrameRoad::FrameRoad(SerialLink& link) : link_(link) {}

void FrameRoad::sendLive(const ChannelValues& values) {
    send(values, false);
}

void FrameRoad::sendPaced(const ChannelValues& values) {
    send(values, true);
}

void FrameRoad::send(const ChannelValues& values, bool paced) {
    // The only calls of the line's frame senders in the program.
    if (paced)
        link_.sendRecordFrame(values);
    else
        link_.sendPositions(values);
    if (link_.connected()) last_ = values;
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
