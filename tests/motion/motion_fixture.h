// The motion library on the virtual clock: a link to a scripted port, the
// frame road over it, the sliders' state and a recorder.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "motion/frame_road.h"
#include "motion/live_sliders.h"
#include "recorder/recorder.h"
#include "serial/serial_link.h"
#include "support/fake_port.h"
#include "support/numbered_records.h"
#include "support/virtual_pacer.h"

namespace velmora::test {

// The delay field and the loop box.
struct FakeDelayAndLoop final : RecorderHost {
    int delay = 1;
    bool loop = false;
    int delayTicks() const override { return delay; }
    bool loopBoxTicked() const override { return loop; }
    void setLoopBoxTicked(bool ticked) override { loop = ticked; }
    void setDelayTicks(int ticks) override {
        delay = std::clamp(ticks, kMinDelayTicks, kMaxDelayTicks);
    }
};

struct MotionFixture {
    VirtualPacer pacer;
    SerialLink link{pacer};
    FakeDelayAndLoop host;
    FrameRoad road{link};
    LiveSliders sliders{road, recorder};  // built in the window's order
    Recorder recorder{pacer, host, sliders};

    // Opens a fresh scripted port.
    FakePort& connect() {
        auto port = std::make_unique<FakePort>(pacer);
        FakePort& opened = *port;
        link.attach(std::move(port));
        return opened;
    }
    FakePort& port() { return *static_cast<FakePort*>(link.port()); }

    // The frames written to the port so far, each as the values it encodes
    // (the odd unit dropped).
    std::vector<ChannelValues> frames() {
        std::vector<ChannelValues> out;
        if (!link.port()) return out;
        const std::vector<std::uint8_t> bytes = port().written();
        for (std::size_t at = 0; at + 9 <= bytes.size(); at += 9) {
            ChannelValues values{};
            for (std::size_t i = 0; i < values.size(); ++i) values[i] = (bytes[at + i] & 0x7F) * 2;
            out.push_back(values);
        }
        return out;
    }
};

// Values as a frame carries them: the odd unit dropped.
inline ChannelValues onTheLine(ChannelValues values) {
    for (int& v : values) v = v / 2 * 2;
    return values;
}

}  // namespace velmora::test
