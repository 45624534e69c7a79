// A recorder on the virtual clock, with a host that stands for the window's
// controls and the line to the board.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "recorder/recorder.h"
#include "support/numbered_records.h"
#include "support/virtual_pacer.h"

namespace velmora::test {

class FakeRecorderHost final : public RecorderHost, public MotionDesk {
  public:
    explicit FakeRecorderHost(VirtualPacer& pacer) : pacer_(pacer) {}

    struct Frame {
        std::uint32_t time;
        ChannelValues values;
        bool paced;  // playback's frame, or false: the sliders' frame
        int row;     // the current row as it went out
    };

    // The controls, as the window would show them.
    ChannelValues sliders{150, 150, 150, 150, 150, 150, 150, 150};
    RecFlags rec{};
    int delay = 1;
    bool loopBox = false;
    bool port = false;
    std::vector<Frame> frames;
    int sliderPositionsSet = 0;
    int statesShown = 0;
    Recorder* recorder = nullptr;  // told of the delay field's changes, as the window does

    ChannelValues sliderValues() const override { return sliders; }
    RecFlags recFlags() const override { return rec; }
    int delayTicks() const override { return delay; }
    bool loopBoxTicked() const override { return loopBox; }
    void setLoopBoxTicked(bool ticked) override { loopBox = ticked; }
    // The delay field limits its value and, when its text changes, writes
    // it back into the current record.
    void setDelayTicks(int ticks) override {
        const int limited = std::clamp(ticks, kMinDelayTicks, kMaxDelayTicks);
        if (limited == delay) return;
        delay = limited;
        if (recorder) recorder->writeDelayBack(delay);
    }
    void loadSliderValue(int channel, int value) override {
        ++sliderPositionsSet;
        sliders[std::size_t(channel - 1)] = value;
    }
    bool portOpen() const override { return port; }
    void sendPlaybackFrame(const ChannelValues& values, std::uint32_t until) override {
        frames.push_back({pacer_.tickCount(), values, true, currentRow()});
        pacer_.sleepUntil(until);
    }
    void sendSliderPositions() override {
        if (port) frames.push_back({pacer_.tickCount(), sliders, false, currentRow()});
    }
    void sendLiveFrame(const ChannelValues& values) override {
        if (port) frames.push_back({pacer_.tickCount(), values, false, currentRow()});
    }

    // Channel 1 of every frame as the frame carries it: the odd unit dropped.
    std::vector<int> channel1s() const {
        std::vector<int> out;
        for (const auto& f : frames) out.push_back(f.values[0] / 2 * 2);
        return out;
    }
    std::vector<std::uint32_t> frameTimes() const {
        std::vector<std::uint32_t> out;
        for (const auto& f : frames) out.push_back(f.time);
        return out;
    }

  private:
    int currentRow() const { return recorder ? recorder->grid().row() : 0; }

    VirtualPacer& pacer_;
};

struct RecorderFixture {
    VirtualPacer pacer;
    FakeRecorderHost host{pacer};
    Recorder recorder{pacer, host, host};

    RecorderFixture() {
        host.recorder = &recorder;
        QObject::connect(&recorder, &Recorder::stateChanged, [this] { ++host.statesShown; });
    }

    void connect() { host.port = true; }
    // n records as a loaded file would bring them: channel c of record k is
    // 100 + 10k + c, the delay `delay`.
    void fill(int n, int delay = 1) { recorder.appendRecords(numberedRecords(n, delay)); }
};

}  // namespace velmora::test
