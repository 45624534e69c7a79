#pragma once

#include <QObject>
#include <QTimer>

#include "core/channels.h"
#include "motion/frame_road.h"
#include "recorder/recorder.h"

namespace velmora {

// The eight sliders' values and REC flags, the panel's controls only show
// them. A move goes from here into the current record (with its REC box
// ticked) and, as a frame of all eight values, onto the frame road; while a
// loop holds the table it goes nowhere. Loading a record moves the sliders
// here first, one by one, each change as a move of its own.
class LiveSliders : public QObject, public MotionDesk {
    Q_OBJECT
  public:
    // The recorder is only kept here: it may be built after the sliders.
    LiveSliders(FrameRoad& road, Recorder& recorder);

    // The user moved a slider to `value` (channel 1..8). Also a move to the
    // value it holds sends its frame.
    void move(int channel, int value);
    void setRecTicked(int channel, bool ticked);
    // Every slider to its channel's home pulse, sent as one live frame.
    // Positioning, not editing: no record is written. Nothing while a loop
    // holds the table.
    void goHome();

    // The next frame of a ramp under way (a channel with a speed has not yet
    // arrived where the sliders, or playback's last record, sent it). The
    // ramp's timer calls it every tick; during playback, whose ticks send
    // their own frames, it waits.
    void continueRamp();

    // MotionDesk: the recorder's side.
    ChannelValues sliderValues() const override { return values_; }
    RecFlags recFlags() const override { return rec_; }
    void loadSliderValue(int channel, int value) override;
    bool portOpen() const override { return road_.portOpen(); }
    void sendPlaybackFrame(const ChannelValues& values, std::uint32_t until) override;
    bool frameReached(const ChannelValues& values) const override { return road_.reached(values); }
    bool frameRampsTo(const ChannelValues& values) const override { return road_.rampsTo(values); }
    void sendSliderPositions() override;
    void sendLiveFrame(const ChannelValues& values) override;

  signals:
    // A record loaded a new value into a slider: the panel shows it.
    void valueLoaded(int channel, int value);

  private:
    void writeAndSend(int channel, int value);
    void keepRamping();

    FrameRoad& road_;
    Recorder& recorder_;
    ChannelValues values_;
    RecFlags rec_{};
    QTimer rampTimer_;
};

}  // namespace velmora
