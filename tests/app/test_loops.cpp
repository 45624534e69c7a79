// Playback and recording: the nested loops on the virtual clock against the
// fake port.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app_fixture.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// The first byte of every frame written: channel 1 / 2, one frame each.
std::vector<int> framesByChannel1(const FakePort& port) {
    // Only nine-byte writes count as frames. Doubling the first byte lets the expected values be
    // written as channel 1's tens: record 1's first byte 55 reads as 110. The halving drops the
    // low bit, so a cell of 111 also reads as 110.
    std::vector<int> firsts;
    for (const auto& e : port.events)
        if (e.kind == FakePort::Event::Write && e.bytes.size() == 9)
            firsts.push_back(e.bytes[0] * 2);
    return firsts;
}

// Unlike framesByChannel1, this keeps the virtual-clock time of every write, whatever its length.
std::vector<std::uint32_t> frameTimes(const FakePort& port) {
    std::vector<std::uint32_t> times;
    for (const auto& e : port.events)
        if (e.kind == FakePort::Event::Write) times.push_back(e.time);
    return times;
}

// The static_cast is unchecked, so this only works while the link's port is the FakePort the
// fixture installed.
FakePort& portOf(MainWindow& w) {
    return *static_cast<FakePort*>(w.link().port.get());
}

// "Pomoc" is never shown, and Qt counts a hidden action as disabled, so
// only the two visible menus tell.
bool menusEnabled(const MainWindow& w) {
    // stopDuringALongDelay relies on this being false right after stop() while the old loop is
    // still waiting.
    return w.menus().fileMenu->menuAction()->isEnabled() && w.menus().editMenu->menuAction()->isEnabled();
}

// Idle: Play, Begin, End and Record enabled, Stop not, no loop.
void verifyIdle(const MainWindow& w) {
    // The loop flag is checked before the widgets, so a failure here points at the recorder's
    // state rather than at a button.
    QVERIFY(!w.recorder().loopState().loopActive);
    QVERIFY(w.recorderPanel().playButton->isEnabled());
    QVERIFY(!w.recorderPanel().stopButton->isEnabled());
    QVERIFY(w.recorderPanel().beginButton->isEnabled());
    QVERIFY(w.recorderPanel().recordButton->isEnabled());
    QVERIFY(w.recorderPanel().endButton->isEnabled());
    QVERIFY(menusEnabled(w));
}

}  // namespace

class LoopsTest : public QObject {
    Q_OBJECT

  private slots:
    // The single record's frame goes out at once, and its wait accounts for all 20 ticks of the
    // virtual clock before play() returns.
    void oneRecordPlaysOnce() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 1);
        f.connect();
        const auto start = f.pacer.tickCount();
        w.play();
        QCOMPARE(framesByChannel1(portOf(w)), std::vector<int>{110});
        QCOMPARE(f.pacer.tickCount() - start, 20u);
        verifyIdle(w);
    }

    // With Loop ticked, play() only returns after the callback scheduled on the pacer calls stop()
    // from inside the loop's pump.
    void loopRepeatsUntilStop() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 1);
        w.recorderPanel().loopBox->setChecked(true);
        f.connect();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 100, [&] { w.stop(); });
        w.play();
        const auto times = frameTimes(portOf(w));
        // Frames go out every 20 ticks. Stop at tick 100 lands before the sixth frame, which
        // leaves the frames at 0, 20, 40, 60 and 80: five in all.
        QCOMPARE(times.size(), 5u);
        for (std::size_t i = 0; i < times.size(); ++i) QCOMPARE(times[i], start + 20 * i);
        verifyIdle(w);
    }

    // A delay of 3 gives frames 60 ticks apart, and the second record's wait makes the total 2 × 3
    // × 20 = 120.
    void delayHoldsTheRecordForItsTicks() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2, 3);
        f.connect();
        const auto start = f.pacer.tickCount();
        w.play();
        QCOMPARE(frameTimes(portOf(w)), (std::vector<std::uint32_t>{start, start + 60}));
        // Each delay is waited out in 20-tick sleeps, so two records of delay 3 give six sleeps,
        // not two long ones.
        QCOMPARE(f.pacer.sleeps, (std::vector<std::uint32_t>(6, 20)));
        QCOMPARE(f.pacer.tickCount() - start, 120u);
    }

    // Record 1 has delay 0 and record 2 is set to -5 in column 9. Each plays as 1 (20 ticks), so
    // the run takes 40. No port is connected, which shows that pacing does not depend on one.
    void delayBelowOnePlaysAsOne() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2, 0);
        w.recorder().grid().table().write(2, 9, -5);
        const auto start = f.pacer.tickCount();
        w.play();
        QCOMPARE(f.pacer.tickCount() - start, 40u);
    }

    void inputNeverWaitsLongerThanOneTick() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3, 5);
        f.connect();
        // The list starts with the tick at play(), so the first gap is measured from the start and
        // not from the first pump.
        std::vector<std::uint32_t> pumps{f.pacer.tickCount()};
        f.pacer.onPump = [&] { pumps.push_back(f.pacer.tickCount()); };
        w.play();
        for (std::size_t i = 1; i < pumps.size(); ++i) QVERIFY(pumps[i] - pumps[i - 1] <= 20);
        // Three records of delay 5 at 20 ticks per unit give 3 × 5 × 20 = 300 ticks between the
        // first and last pump.
        QCOMPARE(pumps.back() - pumps.front(), 300u);
    }

    void playStartsAtRecordOne() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 5);
        // Selecting row 5 first shows that play() ignores the current row.
        w.recorder().grid().setRow(5);
        f.connect();
        std::vector<int> highlighted;  // the current row as each frame goes out
        // The hook records the highlighted row at the moment each frame is written.
        portOf(w).onWrite = [&](const std::vector<std::uint8_t>&) {
            highlighted.push_back(w.recorder().grid().row());
        };
        const int slider = w.sliderPanel().sliders[0]->position();
        w.play();
        QCOMPARE(framesByChannel1(portOf(w)), (std::vector<int>{110, 120, 130, 140, 150}));
        QCOMPARE(highlighted, (std::vector<int>{1, 2, 3, 4, 5}));
        QCOMPARE(w.sliderPanel().sliders[0]->position(), slider);  // the sliders do not follow
    }

    void clicksInTheGridDoNotCutPlaybackShort() {
        // A click during playback moves only the highlight: the record played
        // is the next by count, and the highlight goes back to it.
        WindowFixture f;
        MainWindow& w = *f.window;
        // With delay 3 each record lasts 60 ticks, so one pass takes 240 and the scheduled clicks
        // fall inside records 1, 2 and then record 1 of the second pass.
        fillRecords(w, 4, 3);
        w.recorderPanel().loopBox->setChecked(true);
        f.connect();
        auto click = [&](int row) {
            w.recorder().grid().userPress(row);
            w.recorder().grid().userRelease();
        };
        std::vector<int> highlighted;  // the current row as each frame goes out
        portOf(w).onWrite = [&](const std::vector<std::uint8_t>&) {
            highlighted.push_back(w.recorder().grid().row());
        };
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 20, [&] { click(2); });   // during record 1
        f.pacer.at(start + 80, [&] { click(4); });   // the last row, during record 2
        f.pacer.at(start + 260, [&] { click(4); });  // the last row, during record 1 again
        f.pacer.at(start + 470, [&] { w.stop(); });
        w.play();
        QCOMPARE(framesByChannel1(portOf(w)),
                 (std::vector<int>{110, 120, 130, 140, 110, 120, 130, 140}));
        QCOMPARE(highlighted, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
        // Stop at 470 falls in record 4's second wait (420 to 480). That wait runs out, which
        // gives 480.
        QCOMPARE(f.pacer.tickCount() - start, 480u);  // ran until Stop, at its pace
        verifyIdle(w);
    }

    void withoutPortSamePaceNothingSent() {
        std::vector<std::uint32_t> sleepsWith, sleepsWithout;
        // The same table is played twice, once with a port and once without, and the sleep lists
        // of the two runs are compared.
        for (const bool connected : {true, false}) {
            WindowFixture f;
            MainWindow& w = *f.window;
            fillRecords(w, 3, 2);
            if (connected) f.connect();
            w.play();
            (connected ? sleepsWith : sleepsWithout) = f.pacer.sleeps;
            if (connected) QCOMPARE(framesByChannel1(portOf(w)).size(), 3u);
        }
        QCOMPARE(sleepsWithout, sleepsWith);
    }

    void connectAndDisconnectDuringPlayback() {
        WindowFixture f;
        MainWindow& w = *f.window;
        // With delay 2 each record lasts 40 ticks: record 2 spans 40 to 80 and record 4 spans 120
        // to 160.
        fillRecords(w, 4, 2);
        const auto start = f.pacer.tickCount();
        std::vector<std::vector<std::uint8_t>> written;
        f.pacer.at(start + 50, [&] { w.toggleConnection(); });  // connect during record 2
        f.pacer.at(start + 130, [&] {
            // The bytes are read before toggleConnection(), because disconnecting goes through the
            // port that holds them.
            written.push_back(portOf(w).written());
            w.toggleConnection();  // and away again during record 4
        });
        w.play();
        QCOMPARE(written.size(), 1u);
        // Record 2's frame fell due at 40, before the connection at 50, so only records 3 and 4
        // (two nine-byte frames) reach the port.
        QCOMPARE(written[0].size(), 18u);  // records 3 and 4
        // Record 3's channel 1 is sent halved: its first byte is 65.
        QCOMPARE(written[0][0], std::uint8_t(130 / 2));
    }

    void stopDuringALongDelay() {
        WindowFixture f;
        MainWindow& w = *f.window;
        // Delay 50 makes each record last 1000 ticks, so stop() at 200 arrives well inside record
        // 1's wait.
        fillRecords(w, 3, 50);
        f.connect();
        const auto start = f.pacer.tickCount();
        bool checked = false;
        f.pacer.at(start + 200, [&] {
            w.stop();
            // The buttons change at once; the menus wait for the loop.
            QVERIFY(w.recorderPanel().playButton->isEnabled() && w.recorderPanel().recordButton->isEnabled());
            QVERIFY(!w.recorderPanel().stopButton->isEnabled());
            QVERIFY(!menusEnabled(w));
            checked = true;
        });
        w.play();
        QVERIFY(checked);
        QCOMPARE(framesByChannel1(portOf(w)).size(), 1u);
        // Stop does not cut the running wait short: the loop only notices once record 1's 1000
        // ticks are over.
        QCOMPARE(f.pacer.tickCount() - start, 1000u);  // record 1's delay ran out
        verifyIdle(w);
    }

    void untickingLoopMakesTheRunTheLast() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3);
        w.recorderPanel().loopBox->setChecked(true);
        f.connect();
        const auto start = f.pacer.tickCount();
        // At 100 the second pass (60 to 120) is under way. Unticking lets that pass finish and
        // then ends the run, which gives six frames.
        f.pacer.at(start + 100, [&] { w.recorderPanel().loopBox->setChecked(false); });
        w.play();
        QCOMPARE(framesByChannel1(portOf(w)), (std::vector<int>{110, 120, 130, 110, 120, 130}));
        verifyIdle(w);
    }

    void delayChangedDuringAWait() {
        WindowFixture f;
        MainWindow& w = *f.window;
        // With delay 5 each record lasts 100 ticks, and the change at 40 lands inside record 1's
        // wait.
        fillRecords(w, 2, 5);
        f.connect();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 40, [&] { w.recorderPanel().delayField->setValue(2); });
        w.play();
        QCOMPARE(w.recorder().grid().table().cellText(1, 9), std::string("2"));  // the highlighted record
        // Record 1's wait had already begun with 100 ticks, so the second frame still leaves at
        // 100, not at 40.
        QCOMPARE(frameTimes(portOf(w))[1], start + 100);  // the running wait kept its length
    }

    void stopThenPlayNests() {
        WindowFixture f;
        MainWindow& w = *f.window;
        // Delay 10 gives 200 ticks per record. The stop and replay at 60 happen inside record 1's
        // first wait.
        fillRecords(w, 2, 10);
        f.connect();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 60, [&] {
            w.stop();
            w.play();  // a new loop inside the old one's pump
        });
        w.play();
        // Old loop: record 1; new loop: records 1 and 2; then the old one
        // finishes its record and sends nothing more.
        QCOMPARE(framesByChannel1(portOf(w)), (std::vector<int>{110, 110, 120}));
        verifyIdle(w);
    }

    void closingDuringPlayback() {
        WindowFixture f;
        MainWindow& w = *f.window;
        // Loop is ticked, so only the close can end this run. Each record waits 200 ticks.
        fillRecords(w, 3, 10);
        w.recorderPanel().loopBox->setChecked(true);
        f.connect();
        w.show();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 30, [&] { w.close(); });
        w.play();
        QVERIFY(!w.isVisible());
        QCOMPARE(framesByChannel1(portOf(w)).size(), 1u);
        // The close at 30 ends the run, but record 1's 200-tick wait still runs out before play()
        // returns.
        QCOMPARE(f.pacer.tickCount() - start, 200u);
    }

    void badCellEndsPlayback() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3);
        // Record 2's channel 4 cell is blanked, so the run fails when it reaches record 2, after
        // record 1's frame has gone out.
        w.recorder().grid().table().write(2, 4, kBlankCell);
        f.connect();
        // runGuarded turns the failure into a single dialog message instead of letting it leave
        // the test.
        w.runGuarded([&] { w.play(); });
        QCOMPARE(framesByChannel1(portOf(w)), std::vector<int>{110});
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("'' is not a valid integer value."));
        verifyIdle(w);
    }

    void recordOnAnEmptyTable() {
        WindowFixture f;
        MainWindow& w = *f.window;
        f.connect();
        // The stored value is 310 minus the slider position (elsewhere position 101 is stored as
        // 209), so position 100 is captured as 210 in column 4.
        w.sliderPanel().sliders[3]->setPosition(100);
        // This clears the frame the slider move sent, so only the recording's writes are counted
        // later.
        f.takeWritten();
        w.recorderPanel().delayField->setValue(5);
        const auto start = f.pacer.tickCount();
        // Delay 5 gives 100 ticks per capture. Stop at 250 falls in the third wait, so captures
        // happen at 0, 100 and 200.
        f.pacer.at(start + 250, [&] { w.stop(); });
        w.record();
        QCOMPARE(w.recorder().grid().recordCount(), 3);  // captures at 0, 100 and 200 ms
        // The table holds one more row than there are records: four rows for three records.
        QCOMPARE(w.recorder().grid().table().rowCount(), 4);
        QCOMPARE(w.recorderPanel().recordCountField->text(), QStringLiteral("3"));
        for (int k = 1; k <= 3; ++k) {
            QCOMPARE(w.recorder().grid().table().cell(k, 4), 210);
            QCOMPARE(w.recorder().grid().table().cell(k, 9), 5);
        }
        QCOMPARE(f.takeWritten().size(), 27u);  // a frame after each append
        // The third wait (200 to 300) runs out before record() returns.
        QCOMPARE(f.pacer.tickCount() - start, 300u);
        verifyIdle(w);
    }

    void recordOverwritesThenAppends() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3, 7);
        f.connect();
        f.takeWritten();
        // Only channel 2 is REC. Channel 1 is moved without REC, so passes over existing records
        // leave column 1 alone.
        w.sliderPanel().recBoxes[1]->setChecked(true);
        w.sliderPanel().sliders[1]->setPosition(200);  // 110; sends one frame
        w.sliderPanel().sliders[0]->setPosition(210);  // 100, no REC
        f.takeWritten();
        // This runs while row 1 is current, so record 1's delay cell changes before recording
        // starts.
        w.recorderPanel().delayField->setValue(2);  // also rewrites record 1's delay
        const auto start = f.pacer.tickCount();
        const std::size_t before = portOf(w).written().size();
        std::vector<std::size_t> sentAfterPass;
        // The hook notes how many bytes the port holds at each pump.
        f.pacer.onPump = [&] { sentAfterPass.push_back(portOf(w).written().size()); };
        // Three overwrite passes of delay 2 take 120 ticks. The append follows, and the stop at
        // 130 falls in its wait.
        f.pacer.at(start + 130, [&] { w.stop(); });  // during the wait after the append
        w.record();
        QCOMPARE(w.recorder().grid().recordCount(), 4);
        for (int k = 1; k <= 3; ++k) {
            QCOMPARE(w.recorder().grid().table().cell(k, 1), 100 + 10 * k + 1);  // untouched
            QCOMPARE(w.recorder().grid().table().cell(k, 2), 110);
            QCOMPARE(w.recorder().grid().table().cell(k, 9), 2);
        }
        // The appended record: REC channels from the sliders, the rest from record 3.
        QCOMPARE(w.recorder().grid().table().cell(4, 1), 131);
        QCOMPARE(w.recorder().grid().table().cell(4, 2), 110);
        QCOMPARE(w.recorder().grid().table().cell(4, 8), 138);
        // Nothing was sent while overwriting; the append sent all eight sliders.
        QCOMPARE(sentAfterPass[5], before);
        const auto frame = f.takeWritten();
        QCOMPARE(frame.size(), 9u);
        // The appended frame carries the sliders' state: channel 1 sends its 100 halved, not
        // record 3's 131.
        QCOMPARE(frame[0], std::uint8_t(100 / 2));
    }

    void recordFromTheLastRowAppends() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3);
        w.recorder().grid().setRow(3);
        const auto start = f.pacer.tickCount();
        // Stopping in the first wait leaves exactly one pass. That pass added record 4 instead of
        // rewriting record 3.
        f.pacer.at(start, [&] { w.stop(); });  // in the first pass's wait
        w.record();
        QCOMPARE(w.recorder().grid().recordCount(), 4);
        QCOMPARE(w.recorder().grid().row(), 4);
    }

    void recorderButtonsWhileRecording() {
        WindowFixture f;
        MainWindow& w = *f.window;
        // Two records at 20 ticks each: they are rewritten at 0 and 20, and the append comes at
        // 40.
        fillRecords(w, 2);
        const auto start = f.pacer.tickCount();
        bool checked = false;
        f.pacer.at(start, [&] {
            // Overwriting record 1: Play, Begin, End wait for the first append.
            QVERIFY(!w.recorderPanel().playButton->isEnabled() && !w.recorderPanel().recordButton->isEnabled());
            QVERIFY(w.recorderPanel().stopButton->isEnabled());
            QVERIFY(menusEnabled(w));
        });
        f.pacer.at(start + 40, [&] {
            QVERIFY(w.recorderPanel().playButton->isEnabled());  // after the append
            w.stop();
            checked = true;
        });
        w.record();
        QVERIFY(checked);
        verifyIdle(w);
    }

    void addFromFileDuringPlaybackJoinsTheRun() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("one.vlm"));
        {
            // The inner scope closes the file, so its bytes are on disk before Add from file reads
            // it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("\xC8\xC8\xC8\xC8\xC8\xC8\xC8\xC8\x01\x00", 10));
        }
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2, 3);
        f.connect();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 20, [&] {
            // The fake dialog service hands this path back as the chosen file name.
            f.dialogs.fileNames.push_back(path);
            w.menus().popupAddFromFileAction->trigger();
            // Playback keeps its buttons off while it runs.
            QVERIFY(!w.recorderPanel().playButton->isEnabled() && !w.recorderPanel().beginButton->isEnabled() && !w.recorderPanel().endButton->isEnabled());
        });
        w.play();
        // The added record is played in the same run, after records 1 and 2.
        QCOMPARE(framesByChannel1(portOf(w)), (std::vector<int>{110, 120, 200}));
        verifyIdle(w);
    }

    void closingDuringRecording() {
        WindowFixture f;
        MainWindow& w = *f.window;
        f.connect();
        w.show();
        // Delay 10 gives 200 ticks per capture, so the close at 50 lands inside the first wait.
        w.recorderPanel().delayField->setValue(10);
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 50, [&] { w.close(); });
        w.record();
        QVERIFY(!w.isVisible());
        QVERIFY(!w.recorder().loopState().loopActive);
        QCOMPARE(w.recorder().grid().recordCount(), 1);  // the capture at once, none after the close
        // One capture means one nine-byte frame. No capture follows the close.
        QCOMPARE(portOf(w).written().size(), 9u);
        QCOMPARE(f.pacer.tickCount() - start, 200u);  // the running wait ran out
    }
};

QTEST_MAIN(LoopsTest)
#include "test_loops.moc"
