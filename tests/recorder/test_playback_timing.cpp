// Playback's schedule and its transitions on the virtual clock: which frames
// go out at which tick, and what happens when the machine falls behind.
#include <QtTest>

#include "recorder/transitions.h"
#include "recorder_fixture.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Two records on every channel: `first` then `second`, record 1 with
// `transition` and `ticks` ticks, record 2 held for one tick.
void fillTwo(RecorderFixture& f, int first, int second, Transition transition, int ticks) {
    RecordCells a{}, b{};
    for (int ch = 0; ch < kChannelCount; ++ch) {
        a[std::size_t(ch)] = first;
        b[std::size_t(ch)] = second;
    }
    a[kDelayCell] = ticks;
    a[kTransitionCell] = std::int32_t(transition);
    b[kDelayCell] = 1;
    f.recorder.appendRecords({a, b});
}

std::vector<int> channel1sAsSent(const FakeRecorderHost& host) {
    std::vector<int> out;
    for (const auto& frame : host.frames) out.push_back(frame.values[0]);
    return out;
}

std::vector<std::uint32_t> offsets(const std::vector<std::uint32_t>& times, std::uint32_t start) {
    std::vector<std::uint32_t> out;
    for (const std::uint32_t t : times) out.push_back(t - start);
    return out;
}

}  // namespace

class TestPlaybackTiming : public QObject {
    Q_OBJECT

  private slots:
    // The values in between, rounded to the nearest unit, halves away from
    // zero; a record's own value at its first tick.
    void transitionValues_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<Transition>("transition");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<std::vector<int>>("values");
        QTest::newRow("jump holds")
            << 100 << 200 << Transition::Jump << 4 << std::vector<int>{100, 100, 100, 100};
        QTest::newRow("linear") << 100 << 200 << Transition::Linear << 4
                                << std::vector<int>{100, 125, 150, 175};
        QTest::newRow("linear down, halves away from zero")
            << 101 << 100 << Transition::Linear << 2 << std::vector<int>{101, 101};
        QTest::newRow("linear up, halves away from zero")
            << 100 << 101 << Transition::Linear << 2 << std::vector<int>{100, 101};
        QTest::newRow("linear in thirds")
            << 90 << 100 << Transition::Linear << 3 << std::vector<int>{90, 93, 97};
        // Smoothstep u²(3 − 2u): 0, 0.15625, 0.5, 0.84375 at quarters.
        QTest::newRow("ease") << 100 << 260 << Transition::Ease << 4
                              << std::vector<int>{100, 125, 180, 235};
        QTest::newRow("ease down")
            << 260 << 100 << Transition::Ease << 4 << std::vector<int>{260, 235, 180, 125};
        QTest::newRow("one tick is the record")
            << 100 << 200 << Transition::Ease << 1 << std::vector<int>{100};
    }
    void transitionValues() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(Transition, transition);
        QFETCH(int, ticks);
        QFETCH(std::vector<int>, values);
        std::vector<int> got;
        for (int tick = 0; tick < ticks; ++tick)
            got.push_back(transitionValue(from, to, transition, tick, ticks));
        QCOMPARE(got, values);
    }

    // On the line: a frame every tick of a record with a transition, each on
    // its tick; a jump sends one frame and waits, as it always has.
    void framesOfATransition_data() {
        QTest::addColumn<Transition>("transition");
        QTest::addColumn<std::vector<int>>("sent");
        QTest::addColumn<std::vector<std::uint32_t>>("times");
        QTest::newRow("jump") << Transition::Jump << std::vector<int>{100, 200}
                              << std::vector<std::uint32_t>{0, 80};
        QTest::newRow("linear") << Transition::Linear << std::vector<int>{100, 125, 150, 175, 200}
                                << std::vector<std::uint32_t>{0, 20, 40, 60, 80};
        QTest::newRow("ease") << Transition::Ease << std::vector<int>{100, 116, 150, 184, 200}
                              << std::vector<std::uint32_t>{0, 20, 40, 60, 80};
    }
    void framesOfATransition() {
        QFETCH(Transition, transition);
        QFETCH(std::vector<int>, sent);
        QFETCH(std::vector<std::uint32_t>, times);
        RecorderFixture f;
        fillTwo(f, 100, 200, transition, 4);
        f.connect();
        const std::uint32_t start = f.pacer.tickCount();
        f.recorder.play();
        QCOMPARE(channel1sAsSent(f.host), sent);
        QCOMPARE(offsets(f.host.frameTimes(), start), times);
        QCOMPARE(f.pacer.tickCount() - start, 100u);  // 5 ticks, whatever the transition
    }

    // The last record goes on to the first when the loop box is ticked, and
    // holds when it is not.
    void lastRecordWrapsOnlyWhenLooping_data() {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<std::vector<int>>("sent");
        QTest::newRow("no loop: holds") << false << std::vector<int>{100, 200};
        QTest::newRow("loop: back to record 1")
            << true << std::vector<int>{100, 200, 150, 100, 200, 150};
    }
    void lastRecordWrapsOnlyWhenLooping() {
        QFETCH(bool, loop);
        QFETCH(std::vector<int>, sent);
        RecorderFixture f;
        fillTwo(f, 100, 200, Transition::Jump, 1);
        f.recorder.table().write(2, kDelayColumn, 2);
        f.recorder.table().setTransition(2, Transition::Linear);
        f.host.loopBox = loop;
        f.connect();
        const std::uint32_t start = f.pacer.tickCount();
        if (loop) f.pacer.at(start + 100, [&] { f.recorder.stop(); });
        f.recorder.play();
        QCOMPARE(channel1sAsSent(f.host), sent);
    }

    // A busy machine: every pump takes 7 ms. The run keeps its schedule,
    // where sleeping a tick after each step would take a third longer.
    void slowPumpsDoNotStretchTheRun() {
        RecorderFixture f;
        f.fill(10, 5);
        f.connect();
        f.pacer.onPump = [&] { f.pacer.advance(7); };
        const std::uint32_t start = f.pacer.tickCount();
        f.recorder.play();
        const std::vector<std::uint32_t> times = f.host.frameTimes();
        QCOMPARE(times.size(), 10u);
        // Late by at most the two pumps between records, never by more.
        for (std::size_t i = 0; i < times.size(); ++i)
            QVERIFY2(times[i] - start <= 100 * i + 2 * 7,
                     qPrintable(QString::number(times[i] - start)));
        // The schedule's 1000 ms, then the pumps that close the run.
        QCOMPARE(f.pacer.tickCount() - start, 1000u + 3 * 7);
    }

    // Behind by more than a tick, playback drops frames in between, never a
    // record's, and never sends two frames within one tick.
    void fallingBehindDropsOnlyFramesInBetween() {
        RecorderFixture f;
        fillTwo(f, 100, 200, Transition::Linear, 10);
        f.connect();
        const std::uint32_t start = f.pacer.tickCount();
        // A pump during tick 2 takes 50 ms.
        f.pacer.at(start + 40, [&] { f.pacer.advance(50); });
        f.recorder.play();
        const std::vector<std::uint32_t> times = offsets(f.host.frameTimes(), start);
        for (std::size_t i = 1; i < times.size(); ++i) QVERIFY(times[i] - times[i - 1] >= 20);
        const std::vector<int> sent = channel1sAsSent(f.host);
        QCOMPARE(sent.front(), 100);
        QCOMPARE(sent.back(), 200);  // record 2's frame is never dropped
        QVERIFY(sent.size() < 11u);  // some in between went
        // Every frame that went carries its own tick's value.
        for (std::size_t i = 0; i + 1 < times.size(); ++i)
            QCOMPARE(sent[i],
                     transitionValue(100, 200, Transition::Linear, int(times[i] / 20), 10));
        QCOMPARE(f.pacer.tickCount() - start, 220u);  // on schedule again
    }

    // A stall beyond 100 ms moves the clock on: the record keeps the rest
    // of its wait, and nothing rushes to catch up.
    void aLongStallMovesTheClockOn() {
        RecorderFixture f;
        f.fill(2, 10);
        f.connect();
        const std::uint32_t start = f.pacer.tickCount();
        f.pacer.at(start + 60, [&] { f.pacer.advance(5000); });  // a modal box
        f.recorder.play();
        const std::vector<std::uint32_t> times = offsets(f.host.frameTimes(), start);
        QCOMPARE(times, (std::vector<std::uint32_t>{0, 5200}));
        QCOMPARE(f.pacer.tickCount() - start, 5400u);
    }

    // The same stall in a transition: the frames go on a tick apart from
    // where the stall ended, none bunched.
    void aStallInATransitionSendsNoBurst() {
        RecorderFixture f;
        fillTwo(f, 100, 200, Transition::Linear, 10);
        f.connect();
        const std::uint32_t start = f.pacer.tickCount();
        f.pacer.at(start + 60, [&] { f.pacer.advance(1000); });
        f.recorder.play();
        const std::vector<std::uint32_t> times = offsets(f.host.frameTimes(), start);
        QCOMPARE(times.size(), 11u);
        for (std::size_t i = 1; i < times.size(); ++i) QVERIFY(times[i] - times[i - 1] >= 20);
        QCOMPARE(f.pacer.tickCount() - start, 1220u);
    }
};

QTEST_GUILESS_MAIN(TestPlaybackTiming)
#include "test_playback_timing.moc"
