#pragma once

#include <cstdint>
#include <optional>

#include "core/channel_settings.h"
#include "core/channels.h"
#include "serial/serial_link.h"

namespace velmora {

// The one way position frames leave the program: the sliders' live frames,
// playback's paced ones and recording's. It knows the last frame that went
// to the open port, which is where limits and speeds take their start.
//
// Every frame keeps the channels' limits. A channel with a speed moves at
// most its largest step a frame towards where it was asked to go; the road
// remembers that target, and until every channel has arrived it is ramping:
// whoever sends frames (playback's ticks, or the live ramp's timer) keeps
// sending them. No two ramped live frames go out within one 20 ms tick.
class FrameRoad {
  public:
    explicit FrameRoad(SerialLink& link);
    FrameRoad(const FrameRoad&) = delete;
    FrameRoad& operator=(const FrameRoad&) = delete;

    bool portOpen() const { return link_.connected(); }

    // The limits and speeds every frame keeps from now on.
    void setChannelSettings(const ChannelSettings& settings) { channels_ = settings; }
    // `values` as a frame carries them, limits applied.
    ChannelValues limited(const ChannelValues& values) const;

    // A live frame: nothing at all without a port; otherwise it returns once
    // the frame has left the host. While a ramp is under way, or a channel
    // with a speed changes within a tick of the last frame, only the target
    // changes and continueRamp() sends it on.
    void sendLive(const ChannelValues& values);
    // Playback's frame on its schedule: returns once the pacer's clock has
    // reached `until`, also without a port.
    void sendPacedUntil(const ChannelValues& values, std::uint32_t until);

    // The last frame is where `values` asked it to be (always without a
    // frame sent on this port: nothing is known to ramp from).
    bool reached(const ChannelValues& values) const;
    // More than one frame is needed to get from the last frame to `values`.
    bool rampsTo(const ChannelValues& values) const;

    // A live ramp is under way: a channel has not arrived at its target.
    bool ramping() const;
    // The next frame of the live ramp, when one is due (a tick after the
    // last frame); nothing when none is under way. True while one still is.
    bool continueRamp();

    // The last frame sent to the port that is open now; none before the
    // first, and none once it closed.
    std::optional<ChannelValues> lastSent() const;

    // Closes the port; the next port starts with no frame sent.
    void closePort();

  private:
    enum class Pace { Live, Until };
    // The frame the next send carries on the way to `target`.
    ChannelValues nextFrame(const ChannelValues& target) const;
    void send(const ChannelValues& frame, Pace pace, std::uint32_t until = 0);

    SerialLink& link_;
    std::optional<ChannelValues> last_;
    std::optional<ChannelValues> target_;  // limits applied
    std::uint32_t lastAt_ = 0;             // the pacer's tick of the last frame
    ChannelSettings channels_ = defaultChannelSettings();
};

}  // namespace velmora
