// Playback and recording led by the show's sound, on the virtual clock with
// a sound whose heard time runs fast, slow, in steps, stalls or ends.
#include <QtTest>
#include <cmath>
#include <limits>

#include "core/sound_clock.h"
#include "recorder/sound_follower.h"
#include "recorder_fixture.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// A sound on the virtual clock: what it has played runs at `rate` of the
// pacer's time, is reported in steps of `stepMs` (a device's period), says
// nothing for its first `silentMs` (a device starting late), can stall for a
// while of the pacer's time, and ends at show time `endMs`.
class FakeSoundClock final : public SoundClock {
  public:
    explicit FakeSoundClock(VirtualPacer& pacer) : pacer_(pacer) {}

    double rate = 1.0;
    std::int64_t stepMs = 1;
    std::uint32_t silentMs = 0;
    std::int64_t endMs = std::numeric_limits<std::int64_t>::max();
    bool startWorks = true;
    // A stall from `stallAfterMs` after a start, lasting `stallMs`.
    std::uint32_t stallAfterMs = 0;
    std::uint32_t stallMs = 0;

    std::vector<std::int64_t> starts;
    int stops = 0;
    bool playing = false;

    bool start(std::int64_t fromMs) override {
        starts.push_back(fromMs);
        if (!startWorks) return false;
        from_ = fromMs;
        startedAt_ = pacer_.tickCount();
        playing = true;
        return true;
    }
    void stop() override {
        ++stops;
        playing = false;
    }
    std::optional<std::int64_t> heardMs() override {
        if (!playing) return {};
        return heardAt(pacer_.tickCount());
    }
    // The show time heard at pacer time `t` of the last start.
    std::optional<std::int64_t> heardAt(std::uint32_t t) const {
        if (t - startedAt_ < silentMs) return {};
        const std::uint32_t since = t - startedAt_ - silentMs;
        std::uint32_t stalled = 0;
        if (stallMs > 0 && since > stallAfterMs) stalled = std::min(since - stallAfterMs, stallMs);
        const double played = double(since - stalled) * rate;
        const std::int64_t heard = from_ + std::int64_t(played) / stepMs * stepMs;
        if (heard >= endMs) return {};
        return heard;
    }
    std::uint32_t startedAt() const { return startedAt_; }

  private:
    VirtualPacer& pacer_;
    std::int64_t from_ = 0;
    std::uint32_t startedAt_ = 0;
};

struct SoundFixture : RecorderFixture {
    FakeSoundClock sound{pacer};
    SoundFixture() { recorder.setSoundClock(&sound); }
};

// The playback frames, as sent.
std::vector<FakeRecorderHost::Frame> playbackFrames(const FakeRecorderHost& host) {
    std::vector<FakeRecorderHost::Frame> out;
    for (const auto& frame : host.frames)
        if (frame.paced) out.push_back(frame);
    return out;
}

// For numbered records of delay `delay`: the show time of each frame's
// record (channel 1 tells the record) against what the sound says was
// heard when the frame went; the largest gap.
std::int64_t worstOffset(const FakeRecorderHost& host, const FakeSoundClock& sound, int delay,
                         std::int64_t* firstOffset = nullptr, std::int64_t* lastOffset = nullptr) {
    std::int64_t worst = 0;
    bool first = true;
    for (const auto& frame : playbackFrames(host)) {
        const int record = (frame.values[0] - 101) / 10;
        const std::int64_t showMs = std::int64_t(record - 1) * delay * kTickMs;
        const std::optional<std::int64_t> heard = sound.heardAt(frame.time);
        if (!heard) continue;
        const std::int64_t offset = showMs - *heard;
        if (first && firstOffset) *firstOffset = offset;
        first = false;
        if (lastOffset) *lastOffset = offset;
        worst = std::max(worst, std::abs(offset));
    }
    return worst;
}

}  // namespace

class TestSoundSync : public QObject {
    Q_OBJECT

  private slots:
    // The follower alone: a steady clock is kept, a granular one smoothed,
    // a jump taken whole, a stall given up after a second.
    void followerKeepsJumpsAndGivesUp() {
        SoundFollower follower;
        std::uint32_t base = 1000;
        // Heard exactly on the pacer: the base stays.
        for (std::uint32_t now = 1000; now < 2000; now += 20)
            base = follower.follow(base, now, std::int64_t(now - 1000));
        QCOMPARE(base, 1000u);
        // The sound is 150 ms behind: taken at once.
        base = follower.follow(base, 2000, 850);
        QCOMPARE(base, 1150u);
        // 5 ms of wobble is not taken at once.
        base = follower.follow(base, 2020, 865);
        QVERIFY(base > 1150u && base < 1155u);
        // Nothing heard: the base as it was.
        QCOMPARE(follower.follow(base, 2040, std::nullopt), base);
        // A stall: held, then given up after a second.
        std::uint32_t now = 3000;
        base = follower.follow(base, now, 1000);
        for (; now < 3900; now += 20) base = follower.follow(base, now, 1000);
        QVERIFY(follower.leading());
        // Within the wobble (and a millisecond of rounding) of where it stalled.
        QVERIFY(base + 1 >= now - 20 - 1000 - SoundFollower::kWobbleMs && base <= now - 20 - 1000);
        const std::uint32_t held = follower.follow(base, 4000, 1000);
        QVERIFY(follower.gaveUp());
        QCOMPARE(held, base);
        // It moves again: followed again.
        follower.follow(base, 4020, 1020);
        QVERIFY(follower.leading());
    }

    // A long show against a sound that runs fast or slow, starts late or
    // reports in steps: every record's frame within a tick of when its time
    // is heard, and the offset at the end no larger than at the start.
    void framesFollowTheSound_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<int>("silentMs");
        QTest::newRow("fast 1.01") << 1.01 << 1 << 0;
        QTest::newRow("slow 0.99") << 0.99 << 1 << 0;
        QTest::newRow("fast, 10 ms steps, late start") << 1.01 << 10 << 150;
        QTest::newRow("slow, 5 ms steps") << 0.99 << 5 << 0;
    }
    void framesFollowTheSound() {
        QFETCH(double, rate);
        QFETCH(int, stepMs);
        QFETCH(int, silentMs);
        SoundFixture f;
        f.sound.rate = rate;
        f.sound.stepMs = stepMs;
        f.sound.silentMs = std::uint32_t(silentMs);
        constexpr int kDelay = 5;
        constexpr int kRecords = 1800;  // 3 minutes
        f.fill(kRecords, kDelay);
        f.connect();
        f.recorder.play();
        QCOMPARE(int(playbackFrames(f.host).size()), kRecords);
        QCOMPARE(f.sound.starts, (std::vector<std::int64_t>{0}));
        // Record 1 waited for the device to begin.
        QVERIFY(f.sound.heardAt(playbackFrames(f.host).front().time));
        std::int64_t first = 0, last = 0;
        QVERIFY2(worstOffset(f.host, f.sound, kDelay, &first, &last) <= kTickMs,
                 qPrintable(QString::number(worstOffset(f.host, f.sound, kDelay))));
        QVERIFY2(std::abs(last) <= 10, qPrintable(QString::number(last)));
        // The run lasts as long as the sound takes for the show.
        const double soundMs = double(kRecords * kDelay * kTickMs) / rate;
        const double took = double(f.pacer.tickCount() - f.sound.startedAt());
        QVERIFY2(std::abs(took - soundMs - silentMs) <= 3 * kTickMs,
                 qPrintable(QString::number(took - soundMs)));
        QCOMPARE(f.sound.stops, 1);
        QVERIFY(!f.sound.playing);
    }

    // The sound stalls half a second: the servos hold with it and go on
    // with it, each frame still within a tick of what is heard; the pump
    // runs on meanwhile.
    void aStallHoldsTheServos() {
        SoundFixture f;
        f.sound.stallAfterMs = 1000;
        f.sound.stallMs = 500;
        f.fill(100, 2);
        f.connect();
        std::vector<std::uint32_t> pumpsInStall;
        f.pacer.onPump = [&] {
            const std::uint32_t since = f.pacer.tickCount() - f.sound.startedAt();
            if (since > 1000 && since < 1500) pumpsInStall.push_back(since);
        };
        f.recorder.play();
        QVERIFY2(worstOffset(f.host, f.sound, 2) <= kTickMs,
                 qPrintable(QString::number(worstOffset(f.host, f.sound, 2))));
        const std::uint32_t took = f.pacer.tickCount() - f.sound.startedAt();
        QVERIFY2(took + 2 >= 100u * 2 * kTickMs + 500 && took <= 100u * 2 * kTickMs + 500 + 2,
                 qPrintable(QString::number(took)));
        QVERIFY(pumpsInStall.size() >= 20);
        for (std::size_t i = 1; i < pumpsInStall.size(); ++i)
            QVERIFY(pumpsInStall[i] - pumpsInStall[i - 1] <= std::uint32_t(kTickMs));
    }

    // A sound that never moves again: after about a second the show goes
    // on by the pacer, at its own pace.
    void anEndlessStallIsLeftBehind() {
        SoundFixture f;
        f.sound.stallAfterMs = 1000;
        f.sound.stallMs = std::numeric_limits<std::uint32_t>::max() / 2;
        f.fill(100, 2);
        f.connect();
        f.recorder.play();
        const auto frames = playbackFrames(f.host);
        QCOMPARE(frames.size(), 100u);
        const std::uint32_t took = f.pacer.tickCount() - f.sound.startedAt();
        QVERIFY2(took >= 4000 + 900 && took <= 4000 + 1100, qPrintable(QString::number(took)));
        // After the wait, a record every 40 ms again.
        for (std::size_t i = frames.size() - 50; i < frames.size(); ++i)
            QCOMPARE(frames[i].time - frames[i - 1].time, 40u);
    }

    // The sound ends before the show: the rest plays by the pacer, on from
    // where the sound left it.
    void theRestPlaysByThePacerWhenTheSoundEnds() {
        SoundFixture f;
        f.sound.rate = 1.01;
        f.sound.endMs = 2000;
        f.fill(100, 2);
        f.connect();
        f.recorder.play();
        const auto frames = playbackFrames(f.host);
        QCOMPARE(frames.size(), 100u);
        for (std::size_t i = 60; i < frames.size(); ++i)
            QCOMPARE(frames[i].time - frames[i - 1].time, 40u);
        // Up to its end the sound led: a little faster than the pacer.
        const std::uint32_t took = f.pacer.tickCount() - f.sound.startedAt();
        QVERIFY2(took < 4000 && took >= 3970, qPrintable(QString::number(took)));
    }

    // Each run of the loop starts the sound at show time 0 again; Stop
    // stops it.
    void loopRestartsAndStopStops() {
        SoundFixture f;
        f.fill(5, 2);
        f.host.loopBox = true;
        f.connect();
        const std::uint32_t start = f.pacer.tickCount();
        f.pacer.at(start + 500, [&] { f.recorder.stop(); });
        f.recorder.play();
        QCOMPARE(f.sound.starts, (std::vector<std::int64_t>{0, 0, 0}));
        QCOMPARE(f.sound.stops, 1);
        QVERIFY(!f.sound.playing);
        // Each start came with record 1's frame.
        std::vector<std::uint32_t> record1At;
        for (const auto& frame : playbackFrames(f.host))
            if (frame.values[0] == 111) record1At.push_back(frame.time - start);
        QCOMPARE(record1At, (std::vector<std::uint32_t>{0, 200, 400}));
    }

    // No sound, or one that cannot start: playback's frames exactly as
    // without a clock, transitions, late pumps and a long stall included.
    void withoutASoundFramesAreToday_data() {
        QTest::addColumn<bool>("clockSet");
        QTest::newRow("clock, start fails") << true;
        QTest::newRow("clock removed again") << false;
    }
    void withoutASoundFramesAreToday() {
        QFETCH(bool, clockSet);
        auto run = [](SoundClock* clock) {
            RecorderFixture f;
            f.fill(30, 4);
            for (int r = 1; r <= 30; r += 3)
                f.recorder.table().setTransition(r, Transition::Linear);
            f.recorder.setSoundClock(clock);
            f.host.loopBox = true;
            f.connect();
            const std::uint32_t start = f.pacer.tickCount();
            f.pacer.onPump = [&] { f.pacer.advance(f.pacer.pumps % 7 == 0 ? 13 : 2); };
            f.pacer.at(start + 777, [&] { f.pacer.advance(400); });
            f.pacer.at(start + 5000, [&] { f.recorder.stop(); });
            f.recorder.play();
            std::vector<std::pair<std::uint32_t, int>> out;
            for (const auto& frame : f.host.frames)
                out.emplace_back(frame.time - start, frame.values[0]);
            return out;
        };
        VirtualPacer other;
        FakeSoundClock failing(other);
        failing.startWorks = false;
        const auto with = run(clockSet ? static_cast<SoundClock*>(&failing) : nullptr);
        QCOMPARE(with, run(nullptr));
        QCOMPARE(failing.stops, 0);
        if (clockSet) QVERIFY(!failing.starts.empty());
    }

    // Recording along: the sound starts where the record the first pass
    // writes begins; passes that overwrite show that record with the REC
    // channels from the sliders; passes that append send the sliders.
    void recordingAlongShowsTheRecords_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<std::int64_t>("startMs");
        QTest::newRow("from record 3") << 3 << std::int64_t(2 * 3 * kTickMs);
        QTest::newRow("from the last: appends") << 5 << std::int64_t(5 * 3 * kTickMs);
    }
    void recordingAlongShowsTheRecords() {
        QFETCH(int, row);
        QFETCH(std::int64_t, startMs);
        SoundFixture f;
        f.fill(5, 3);
        f.recorder.setRecordAlong(true);
        QVERIFY(f.recorder.recordAlong());
        f.recorder.grid().setRow(row);
        f.host.rec[0] = true;
        f.host.rec[2] = true;
        f.host.sliders = {200, 201, 202, 203, 204, 205, 206, 207};
        f.host.delay = 3;
        f.connect();
        const std::uint32_t start = f.pacer.tickCount();
        f.pacer.at(start + 7 * 60 - 30, [&] { f.recorder.stop(); });
        f.recorder.record();
        QCOMPARE(f.sound.starts, (std::vector<std::int64_t>{startMs}));
        QCOMPARE(f.sound.stops, 1);
        QCOMPARE(int(f.host.frames.size()), 7);
        for (std::size_t i = 0; i < f.host.frames.size(); ++i) {
            const auto& frame = f.host.frames[i];
            QCOMPARE(frame.time - start, std::uint32_t(i * 60));
            const int written = row + int(i);
            ChannelValues expected = f.host.sliders;
            if (row < 5 && written <= 5) {
                // Overwritten: the unticked channels as the record has them.
                for (int c : {2, 4, 5, 6, 7, 8})
                    expected[std::size_t(c - 1)] = 100 + 10 * written + c;
            }
            QCOMPARE(frame.values, expected);
        }
    }

    // The passes keep the sound's time, so what is recorded lines up with
    // what was heard.
    void recordingAlongKeepsTheSoundsTime() {
        SoundFixture f;
        f.sound.rate = 0.97;
        f.recorder.setRecordAlong(true);
        f.fill(200, 5);
        f.recorder.grid().setRow(1);
        f.host.delay = 5;
        f.connect();
        const std::uint32_t start = f.pacer.tickCount();
        f.pacer.at(start + 150 * 100 + 50, [&] { f.recorder.stop(); });
        f.recorder.record();
        QVERIFY(f.host.frames.size() >= 140);
        for (std::size_t i = 0; i < f.host.frames.size(); ++i) {
            const std::optional<std::int64_t> heard = f.sound.heardAt(f.host.frames[i].time);
            QVERIFY(heard);
            QVERIFY2(std::abs(*heard - std::int64_t(i) * 100) <= kTickMs,
                     qPrintable(QString::number(*heard - std::int64_t(i) * 100)));
        }
    }

    // Off, recording is today's, clock or not: no sound, the same frames.
    void recordingWithoutAlongIsToday() {
        auto run = [](bool withClock) {
            SoundFixture f;
            if (!withClock) f.recorder.setSoundClock(nullptr);
            f.fill(5, 3);
            f.recorder.grid().setRow(2);
            f.host.rec[1] = true;
            f.host.delay = 2;
            f.connect();
            const std::uint32_t start = f.pacer.tickCount();
            f.pacer.at(start + 300, [&] { f.recorder.stop(); });
            f.recorder.record();
            if (withClock) {
                QTest::qVerify(f.sound.starts.empty(), "starts", "", __FILE__, __LINE__);
            }
            std::vector<std::pair<std::uint32_t, ChannelValues>> out;
            for (const auto& frame : f.host.frames)
                out.emplace_back(frame.time - start, frame.values);
            return out;
        };
        QCOMPARE(run(true), run(false));
    }
};

QTEST_GUILESS_MAIN(TestSoundSync)
#include "test_sound_sync.moc"
