#pragma once

#include <optional>

#include "core/channel_settings.h"
#include "core/channels.h"
#include "serial/serial_link.h"

namespace velmora {

// The one way position frames leave the program: the sliders' live frames,
// playback's paced ones and recording's. It knows the last frame that went
// to the open port, which is where limits and ramps will take their start.
class FrameRoad {
  public:
    explicit FrameRoad(SerialLink& link);
    FrameRoad(const FrameRoad&) = delete;
    FrameRoad& operator=(const FrameRoad&) = delete;

    bool portOpen() const { return link_.connected(); }

    // The limits every frame keeps from now on: a value outside its
    // channel's limits goes out as the nearest limit.
    void setChannelSettings(const ChannelSettings& settings) { channels_ = settings; }
    // `values` as a frame carries them.
    ChannelValues limited(const ChannelValues& values) const;

    // A live frame: nothing at all without a port; otherwise it returns once
    // the frame has left the host.
    void sendLive(const ChannelValues& values);
    // Playback's frame: lasts at least one 20 ms tick, also without a port,
    // so that playback keeps its pace.
    void sendPaced(const ChannelValues& values);

    // The last frame sent to the port that is open now; none before the
    // first, and none once it closed.
    std::optional<ChannelValues> lastSent() const;

    // Closes the port; the next port starts with no frame sent.
    void closePort();

  private:
    void send(const ChannelValues& values, bool paced);

    SerialLink& link_;
    std::optional<ChannelValues> last_;
    ChannelSettings channels_ = defaultChannelSettings();
};

}  // namespace velmora
