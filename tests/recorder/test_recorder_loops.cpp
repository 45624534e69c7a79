// Playback and recording: the nested loops of the recorder on the virtual
// clock, without a window.
#include <QtTest>

#include "recorder_fixture.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Idle: Play, Begin, End and Record enabled, Stop not, the menus back, no loop.
void verifyIdle(const Recorder& r) {
    QVERIFY(!r.loopState().loopActive);
    QCOMPARE(r.loopState().phase(), LoopPhase::Idle);
    const ControlStates c = r.controls();
    QVERIFY(c.play);
    QVERIFY(!c.stop);
    QVERIFY(c.begin);
    QVERIFY(c.record);
    QVERIFY(c.end);
    QVERIFY(c.menus);
}

}  // namespace

class TestRecorderLoops : public QObject {
    Q_OBJECT

  private slots:
    void oneRecordPlaysOnce() {
        RecorderFixture f;
        f.fill(1);
        f.connect();
        const auto start = f.pacer.tickCount();
        f.recorder.play();
        QCOMPARE(f.host.channel1s(), std::vector<int>{110});
        QCOMPARE(f.pacer.tickCount() - start, 20u);
        verifyIdle(f.recorder);
    }

    void loopRepeatsUntilStop() {
        RecorderFixture f;
        f.fill(1);
        f.host.loopBox = true;
        f.connect();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 100, [&] { f.recorder.stop(); });
        f.recorder.play();
        const auto times = f.host.frameTimes();
        QCOMPARE(times.size(), 5u);
        for (std::size_t i = 0; i < times.size(); ++i) QCOMPARE(times[i], start + 20 * i);
        verifyIdle(f.recorder);
    }

    void delayHoldsTheRecordForItsTicks() {
        RecorderFixture f;
        f.fill(2, 3);
        f.connect();
        const auto start = f.pacer.tickCount();
        f.recorder.play();
        QCOMPARE(f.host.frameTimes(), (std::vector<std::uint32_t>{start, start + 60}));
        QCOMPARE(f.pacer.sleeps, (std::vector<std::uint32_t>(6, 20)));
        QCOMPARE(f.pacer.tickCount() - start, 120u);
    }

    void delayBelowOnePlaysAsOne() {
        RecorderFixture f;
        f.fill(2, 0);
        f.recorder.table().write(2, kDelayColumn, -5);
        const auto start = f.pacer.tickCount();
        f.recorder.play();
        QCOMPARE(f.pacer.tickCount() - start, 40u);
    }

    void inputNeverWaitsLongerThanOneTick() {
        RecorderFixture f;
        f.fill(3, 5);
        f.connect();
        std::vector<std::uint32_t> pumps{f.pacer.tickCount()};
        f.pacer.onPump = [&] { pumps.push_back(f.pacer.tickCount()); };
        f.recorder.play();
        for (std::size_t i = 1; i < pumps.size(); ++i) QVERIFY(pumps[i] - pumps[i - 1] <= 20);
        QCOMPARE(pumps.back() - pumps.front(), 300u);
    }

    void playStartsAtRecordOne() {
        RecorderFixture f;
        f.fill(5);
        f.recorder.grid().setRow(5);
        const int loadsBefore = f.host.sliderPositionsSet;
        f.connect();
        f.recorder.play();
        QCOMPARE(f.host.channel1s(), (std::vector<int>{110, 120, 130, 140, 150}));
        std::vector<int> highlighted;  // the current row as each frame went out
        for (const auto& frame : f.host.frames) highlighted.push_back(frame.row);
        QCOMPARE(highlighted, (std::vector<int>{1, 2, 3, 4, 5}));
        QCOMPARE(f.host.sliderPositionsSet, loadsBefore);  // the sliders do not follow
    }

    void clicksInTheGridDoNotCutPlaybackShort() {
        // A click during playback moves only the highlight: the record played
        // is the next by count, and the highlight goes back to it.
        RecorderFixture f;
        f.fill(4, 3);
        f.host.loopBox = true;
        f.connect();
        auto click = [&](int row) {
            f.recorder.grid().userPress(row);
            f.recorder.grid().userRelease();
        };
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 20, [&] { click(2); });   // during record 1
        f.pacer.at(start + 80, [&] { click(4); });   // the last row, during record 2
        f.pacer.at(start + 260, [&] { click(4); });  // the last row, during record 1 again
        f.pacer.at(start + 470, [&] { f.recorder.stop(); });
        f.recorder.play();
        QCOMPARE(f.host.channel1s(), (std::vector<int>{110, 120, 130, 140, 110, 120, 130, 140}));
        std::vector<int> highlighted;
        for (const auto& frame : f.host.frames) highlighted.push_back(frame.row);
        QCOMPARE(highlighted, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
        QCOMPARE(f.pacer.tickCount() - start, 480u);  // ran until Stop, at its pace
        verifyIdle(f.recorder);
    }

    void withoutPortSamePaceNothingSent() {
        std::vector<std::uint32_t> sleepsWith, sleepsWithout;
        for (const bool connected : {true, false}) {
            RecorderFixture f;
            f.fill(3, 2);
            if (connected) f.connect();
            f.recorder.play();
            (connected ? sleepsWith : sleepsWithout) = f.pacer.sleeps;
            QCOMPARE(f.host.frames.size(), connected ? 3u : 0u);
        }
        QCOMPARE(sleepsWithout, sleepsWith);
    }

    void connectAndDisconnectDuringPlayback() {
        // The port is looked at for each record, never in the middle of one.
        RecorderFixture f;
        f.fill(4, 2);
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 50, [&] { f.host.port = true; });    // during record 2
        f.pacer.at(start + 130, [&] { f.host.port = false; });  // during record 4
        f.recorder.play();
        QCOMPARE(f.host.channel1s(), (std::vector<int>{130, 140}));  // records 3 and 4
    }

    void stopDuringALongDelay() {
        RecorderFixture f;
        f.fill(3, 50);
        f.connect();
        const auto start = f.pacer.tickCount();
        bool checked = false;
        f.pacer.at(start + 200, [&] {
            f.recorder.stop();
            // The buttons change at once; the menus wait for the loop.
            const ControlStates c = f.recorder.controls();
            QVERIFY(c.play && c.record);
            QVERIFY(!c.stop);
            QVERIFY(!c.menus);
            QVERIFY(!c.editingLocked);
            QCOMPARE(f.recorder.loopState().phase(), LoopPhase::Stopping);
            checked = true;
        });
        f.recorder.play();
        QVERIFY(checked);
        QCOMPARE(f.host.frames.size(), 1u);
        QCOMPARE(f.pacer.tickCount() - start, 1000u);  // record 1's delay ran out
        verifyIdle(f.recorder);
    }

    void untickingLoopMakesTheRunTheLast() {
        RecorderFixture f;
        f.fill(3);
        f.host.loopBox = true;
        f.connect();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 100, [&] { f.host.loopBox = false; });
        f.recorder.play();
        QCOMPARE(f.host.channel1s(), (std::vector<int>{110, 120, 130, 110, 120, 130}));
        verifyIdle(f.recorder);
    }

    void delayChangedDuringAWait() {
        RecorderFixture f;
        f.fill(2, 5);
        f.connect();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 40, [&] { f.host.setDelayTicks(2); });  // the user steps the field
        f.recorder.play();
        QCOMPARE(f.recorder.table().cellText(1, kDelayColumn), std::string("2"));  // highlighted
        QCOMPARE(f.host.frameTimes()[1], start + 100);  // the running wait kept its length
    }

    void stopThenPlayNests() {
        RecorderFixture f;
        f.fill(2, 10);
        f.connect();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 60, [&] {
            f.recorder.stop();
            f.recorder.play();  // a new loop inside the old one's pump
        });
        f.recorder.play();
        // Old loop: record 1; new loop: records 1 and 2; then the old one
        // finishes its record and sends nothing more.
        QCOMPARE(f.host.channel1s(), (std::vector<int>{110, 110, 120}));
        verifyIdle(f.recorder);
    }

    void stoppedForCloseEndsAfterTheWait() {
        RecorderFixture f;
        f.fill(3, 10);
        f.host.loopBox = true;
        f.connect();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 30, [&] { f.recorder.stopForClose(); });
        f.recorder.play();
        QCOMPARE(f.host.frames.size(), 1u);
        QCOMPARE(f.pacer.tickCount() - start, 200u);
    }

    void badCellEndsPlayback() {
        RecorderFixture f;
        f.fill(3);
        f.recorder.table().write(2, 4, kBlankCell);
        f.connect();
        QString error;
        try {
            f.recorder.play();
        } catch (const CommandError& e) {
            error = QString::fromUtf8(e.what());
        }
        QCOMPARE(error, QStringLiteral("'' is not a valid integer value"));
        QCOMPARE(f.host.channel1s(), std::vector<int>{110});
        verifyIdle(f.recorder);
    }

    void recordOnAnEmptyTable() {
        RecorderFixture f;
        f.connect();
        f.host.sliders[3] = valueOfPosition(100);
        f.host.setDelayTicks(5);
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 250, [&] { f.recorder.stop(); });
        f.recorder.record();
        QCOMPARE(f.recorder.recordCount(), 3);  // captures at 0, 100 and 200 ms
        QCOMPARE(f.recorder.table().rowCount(), 4);
        for (int k = 1; k <= 3; ++k) {
            QCOMPARE(f.recorder.table().cell(k, 4), 210);
            QCOMPARE(f.recorder.table().cell(k, kDelayColumn), 5);
        }
        QCOMPARE(f.host.frames.size(), 3u);  // a frame after each append
        QCOMPARE(f.host.frameTimes(),
                 (std::vector<std::uint32_t>{start, start + 100, start + 200}));
        QCOMPARE(f.pacer.tickCount() - start, 300u);
        verifyIdle(f.recorder);
    }

    void recordOverwritesThenAppends() {
        RecorderFixture f;
        f.fill(3, 7);
        f.connect();
        f.host.rec[1] = true;
        f.host.sliders[1] = 110;
        f.host.sliders[0] = 100;  // no REC
        f.host.setDelayTicks(2);  // also rewrites record 1's delay
        const auto start = f.pacer.tickCount();
        std::vector<std::size_t> sentAfterPass;
        f.pacer.onPump = [&] { sentAfterPass.push_back(f.host.frames.size()); };
        f.pacer.at(start + 130, [&] { f.recorder.stop(); });  // during the wait after the append
        f.recorder.record();
        QCOMPARE(f.recorder.recordCount(), 4);
        for (int k = 1; k <= 3; ++k) {
            QCOMPARE(f.recorder.table().cell(k, 1), 100 + 10 * k + 1);  // untouched
            QCOMPARE(f.recorder.table().cell(k, 2), 110);
            QCOMPARE(f.recorder.table().cell(k, kDelayColumn), 2);
        }
        // The appended record: REC channels from the sliders, the rest from record 3.
        QCOMPARE(f.recorder.table().cell(4, 1), 131);
        QCOMPARE(f.recorder.table().cell(4, 2), 110);
        QCOMPARE(f.recorder.table().cell(4, 8), 138);
        // Nothing was sent while overwriting; the append sent all eight sliders.
        QCOMPARE(sentAfterPass[5], 0u);
        QCOMPARE(f.host.frames.size(), 1u);
        QVERIFY(!f.host.frames[0].paced);
        QCOMPARE(f.host.frames[0].values[0], 100);
    }

    void recordFromTheLastRowAppends() {
        RecorderFixture f;
        f.fill(3);
        f.recorder.grid().setRow(3);
        const auto start = f.pacer.tickCount();
        f.pacer.at(start, [&] { f.recorder.stop(); });  // in the first pass's wait
        f.recorder.record();
        QCOMPARE(f.recorder.recordCount(), 4);
        QCOMPARE(f.recorder.grid().row(), 4);
    }

    void recorderButtonsWhileRecording() {
        RecorderFixture f;
        f.fill(2);
        const auto start = f.pacer.tickCount();
        bool checked = false;
        f.pacer.at(start, [&] {
            // Overwriting record 1: Play, Begin, End wait for the first append.
            const ControlStates c = f.recorder.controls();
            QVERIFY(!c.play && !c.begin && !c.end && !c.record);
            QVERIFY(c.stop);
            QVERIFY(c.menus);
            QVERIFY(c.editingLocked);
        });
        f.pacer.at(start + 40, [&] {
            QVERIFY(f.recorder.controls().play);  // after the append
            f.recorder.stop();
            checked = true;
        });
        f.recorder.record();
        QVERIFY(checked);
        verifyIdle(f.recorder);
    }

    void recordsAddedDuringALoop_data() {
        QTest::addColumn<bool>("recording");
        QTest::newRow("playback") << false;
        QTest::newRow("recording") << true;
    }
    void recordsAddedDuringALoop() {
        // Records from a file join a running playback without bringing Play,
        // Begin and End back; while recording they do, as an append would.
        QFETCH(bool, recording);
        RecorderFixture f;
        f.fill(2, 3);
        const auto start = f.pacer.tickCount();
        bool checked = false;
        f.pacer.at(start + 20, [&] {
            f.recorder.appendRecords({RecordCells{200, 200, 200, 200, 200, 200, 200, 200, 1}});
            QCOMPARE(f.recorder.controls().play, recording);
            f.recorder.stop();
            checked = true;
        });
        if (recording)
            f.recorder.record();
        else
            f.recorder.play();
        QVERIFY(checked);
        QCOMPARE(f.recorder.recordCount(), 3);
    }
};

QTEST_GUILESS_MAIN(TestRecorderLoops)
#include "test_recorder_loops.moc"
