// Channels with a speed: every frame moves them at most their largest step
// towards where they were sent, live or in playback, a tick apart.
#include <QtTest>

#include "motion_fixture.h"

using namespace velmora;
using namespace velmora::test;

namespace {

struct Sent {
    std::uint32_t time;
    int channel1;
    int channel2;
};

// Channel 1 moves at most `step` a frame; the others as fast as they can.
void limitChannel1(MotionFixture& f, int step) {
    ChannelSettings settings = defaultChannelSettings();
    settings[0].maxStep = step;
    f.recorder.changeChannelSettings(settings);
    f.road.setChannelSettings(settings);  // as the window forwards them
}

// Every frame on the line with its time from `start`, the odd unit dropped.
std::vector<Sent> sent(MotionFixture& f, std::uint32_t start) {
    std::vector<Sent> out;
    for (const FakePort::Event& e : f.port().events) {
        if (e.kind != FakePort::Event::Write) continue;
        for (std::size_t at = 0; at + 9 <= e.bytes.size(); at += 9)
            out.push_back({e.time - start, (e.bytes[at] & 0x7F) * 2, (e.bytes[at + 1] & 0x7F) * 2});
    }
    return out;
}

std::vector<int> channel1s(const std::vector<Sent>& frames) {
    std::vector<int> out;
    for (const Sent& s : frames) out.push_back(s.channel1);
    return out;
}

std::vector<std::uint32_t> times(const std::vector<Sent>& frames) {
    std::vector<std::uint32_t> out;
    for (const Sent& s : frames) out.push_back(s.time);
    return out;
}

// Records of channel 1 = each value (the rest at 150), each for `ticks`.
void fillChannel1(MotionFixture& f, const std::vector<int>& values, int ticks) {
    std::vector<RecordCells> records;
    for (const int v : values)
        records.push_back(RecordCells{v, 150, 150, 150, 150, 150, 150, 150, ticks});
    f.recorder.appendRecords(records);
}

}  // namespace

class TestSpeedLimits : public QObject {
    Q_OBJECT

  private slots:
    // A slider moved far: the first frame goes as it always did (nothing is
    // known of where the servo stands); after it the channel ramps a step a
    // tick, and a channel without a speed jumps at once.
    void liveFramesRamp() {
        MotionFixture f;
        limitChannel1(f, 10);
        f.connect();
        const std::uint32_t start = f.pacer.tickCount();
        f.sliders.move(1, 100);
        f.pacer.advance(20);
        f.sliders.move(1, 150);
        f.sliders.move(2, 200);  // within the same tick: waits for the ramp
        QCOMPARE(sent(f, start).size(), 2u);
        f.sliders.continueRamp();  // not due within the tick
        QCOMPARE(sent(f, start).size(), 2u);
        while (f.road.ramping()) {
            f.pacer.advance(20);
            f.sliders.continueRamp();
        }
        const std::vector<Sent> frames = sent(f, start);
        QCOMPARE(channel1s(frames), (std::vector<int>{100, 110, 120, 130, 140, 150}));
        QCOMPARE(frames[1].channel2, 150);
        QCOMPARE(frames[2].channel2, 200);  // no speed: there with the next frame
        QCOMPARE(times(frames), (std::vector<std::uint32_t>{0, 20, 40, 60, 80, 100}));
    }

    // Without a speed set, every move goes at once, as it always did.
    void withoutASpeedEveryMoveGoesAtOnce() {
        MotionFixture f;
        f.connect();
        const std::uint32_t start = f.pacer.tickCount();
        for (const int v : {100, 200, 120}) f.sliders.move(1, v);
        QCOMPARE(channel1s(sent(f, start)), (std::vector<int>{100, 200, 120}));
        QVERIFY(!f.road.ramping());
    }

    // Play starts far from record 1: the servo is ramped there first, a
    // frame a tick, and then record 1 plays. Right after connecting nothing
    // is known of the servo: record 1 goes at once.
    void playRampsToRecordOneFirst_data() {
        QTest::addColumn<bool>("frameBefore");
        QTest::addColumn<std::vector<int>>("channel1");
        QTest::newRow("after a frame at 100")
            << true << std::vector<int>{100, 110, 120, 130, 140, 150};
        QTest::newRow("nothing sent since connecting") << false << std::vector<int>{150};
    }
    void playRampsToRecordOneFirst() {
        QFETCH(bool, frameBefore);
        QFETCH(std::vector<int>, channel1);
        MotionFixture f;
        limitChannel1(f, 10);
        fillChannel1(f, {150}, 2);
        f.connect();
        const std::uint32_t start = f.pacer.tickCount();
        if (frameBefore) {
            f.sliders.move(1, 100);
            f.pacer.advance(20);
        }
        f.recorder.play();
        const std::vector<Sent> frames = sent(f, start);
        QCOMPARE(channel1s(frames), channel1);
        for (std::size_t i = 1; i < frames.size(); ++i)
            QCOMPARE(frames[i].time - frames[i - 1].time, 20u);
    }

    // A jump between records ramps over the next record's ticks, then waits.
    void playbackRampsAJump() {
        MotionFixture f;
        limitChannel1(f, 25);
        fillChannel1(f, {100, 200}, 6);
        f.connect();
        const std::uint32_t start = f.pacer.tickCount();
        f.recorder.play();
        const std::vector<Sent> frames = sent(f, start);
        QCOMPARE(channel1s(frames), (std::vector<int>{100, 124, 150, 174, 200}));
        QCOMPARE(times(frames), (std::vector<std::uint32_t>{0, 120, 140, 160, 180}));
        QCOMPARE(f.pacer.tickCount() - start, 240u);
    }

    // Playback that ends before a slow channel arrived leaves the rest of
    // the ramp to the live ramp.
    void aRampGoesOnAfterPlayback() {
        MotionFixture f;
        limitChannel1(f, 25);
        fillChannel1(f, {100, 200}, 1);
        f.connect();
        const std::uint32_t start = f.pacer.tickCount();
        f.recorder.play();
        QCOMPARE(channel1s(sent(f, start)), (std::vector<int>{100, 124}));
        QVERIFY(f.road.ramping());
        while (f.road.ramping()) {
            f.pacer.advance(20);
            f.sliders.continueRamp();
        }
        QCOMPARE(channel1s(sent(f, start)), (std::vector<int>{100, 124, 150, 174, 200}));
    }
};

QTEST_GUILESS_MAIN(TestSpeedLimits)
#include "test_speed_limits.moc"
