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
    // record's, and never sends two frames within one tick nor within half
    // a tick of each other; the frames after are on time again.
    void fallingBehindDropsOnlyFramesInBetween() {
        RecorderFixture f;
        fillTwo(f, 100, 200, Transition::Linear, 10);
        f.connect();
        const std::uint32_t start = f.pacer.tickCount();
        // A pump during tick 2 takes 50 ms.
        f.pacer.at(start + 40, [&] { f.pacer.advance(50); });
        f.recorder.play();
        const std::vector<std::uint32_t> times = offsets(f.host.frameTimes(), start);
        for (std::size_t i = 1; i < times.size(); ++i) {
            QVERIFY(times[i] / 20 > times[i - 1] / 20);
            QVERIFY(times[i] - times[i - 1] >= 10);
        }
        QCOMPARE(times.back(), 200u);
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

    // Records of one tick cannot drop anything: a late one comes half a
    // tick before the next, and the ones after are on their ticks again,
    // not late for good.
    void aLateRecordDoesNotPushTheNextOnes() {
        RecorderFixture f;
        f.fill(6, 1);
        f.connect();
        const std::uint32_t start = f.pacer.tickCount();
        f.pacer.at(start + 40, [&] { f.pacer.advance(15); });
        f.recorder.play();
        QCOMPARE(offsets(f.host.frameTimes(), start),
                 (std::vector<std::uint32_t>{0, 20, 55, 65, 80, 100}));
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
