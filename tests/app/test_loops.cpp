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
#include "app/controls.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// The first byte of every frame written: channel 1 / 2, one frame each.
std::vector<int> framesByChannel1(const FakePort& port) {
    std::vector<int> firsts;
    for (const auto& e : port.events)
        if (e.kind == FakePort::Event::Write && e.bytes.size() == 9)
            firsts.push_back(e.bytes[0] * 2);
    return firsts;
}

std::vector<std::uint32_t> frameTimes(const FakePort& port) {
    std::vector<std::uint32_t> times;
    for (const auto& e : port.events)
        if (e.kind == FakePort::Event::Write) times.push_back(e.time);
    return times;
}

FakePort& portOf(TForm1& w) {
    return *static_cast<FakePort*>(w.link.port.get());
}

// "Pomoc" is never shown, and Qt counts a hidden action as disabled, so
// only the two visible menus tell.
bool menusEnabled(const TForm1& w) {
    return w.File1->menuAction()->isEnabled() && w.Edit1->menuAction()->isEnabled();
}

// Idle: Play, Begin, End and Record enabled, Stop not, no loop.
void verifyIdle(const TForm1& w) {
    QVERIFY(!w.LoopActive);
    QVERIFY(w.BitBtn1->isEnabled());
    QVERIFY(!w.BitBtn2->isEnabled());
    QVERIFY(w.BitBtn3->isEnabled());
    QVERIFY(w.BitBtn4->isEnabled());
    QVERIFY(w.BitBtn5->isEnabled());
    QVERIFY(menusEnabled(w));
}

}  // namespace

class LoopsTest : public QObject {
    Q_OBJECT

  private slots:
    void oneRecordPlaysOnce() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 1);
        f.connect();
        const auto start = f.pacer.tickCount();
        w.BitBtn1Click();
        QCOMPARE(framesByChannel1(portOf(w)), std::vector<int>{110});
        QCOMPARE(f.pacer.tickCount() - start, 20u);
        verifyIdle(w);
    }

    void loopRepeatsUntilStop() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 1);
        w.PlayLoop->setChecked(true);
        f.connect();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 100, [&] { w.BitBtn2Click(); });
        w.BitBtn1Click();
        const auto times = frameTimes(portOf(w));
        QCOMPARE(times.size(), 5u);
        for (std::size_t i = 0; i < times.size(); ++i) QCOMPARE(times[i], start + 20 * i);
        verifyIdle(w);
    }

    void delayHoldsTheRecordForItsTicks() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 2, 3);
        f.connect();
        const auto start = f.pacer.tickCount();
        w.BitBtn1Click();
        QCOMPARE(frameTimes(portOf(w)), (std::vector<std::uint32_t>{start, start + 60}));
        QCOMPARE(f.pacer.sleeps, (std::vector<std::uint32_t>(6, 20)));
        QCOMPARE(f.pacer.tickCount() - start, 120u);
    }

    void delayBelowOnePlaysAsOne() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 2, 0);
        w.grid.table().write(2, 9, -5);
        const auto start = f.pacer.tickCount();
        w.BitBtn1Click();
        QCOMPARE(f.pacer.tickCount() - start, 40u);
    }

    void inputNeverWaitsLongerThanOneTick() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 3, 5);
        f.connect();
        std::vector<std::uint32_t> pumps{f.pacer.tickCount()};
        f.pacer.onPump = [&] { pumps.push_back(f.pacer.tickCount()); };
        w.BitBtn1Click();
        for (std::size_t i = 1; i < pumps.size(); ++i) QVERIFY(pumps[i] - pumps[i - 1] <= 20);
        QCOMPARE(pumps.back() - pumps.front(), 300u);
    }

    void playStartsAtRecordOne() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 5);
        w.grid.setRow(5);
        f.connect();
        std::vector<int> highlighted;  // the current row as each frame goes out
        portOf(w).onWrite = [&](const std::vector<std::uint8_t>&) {
            highlighted.push_back(w.grid.row());
        };
        const int slider = w.ChannelSliders[0]->Position();
        w.BitBtn1Click();
        QCOMPARE(framesByChannel1(portOf(w)), (std::vector<int>{110, 120, 130, 140, 150}));
        QCOMPARE(highlighted, (std::vector<int>{1, 2, 3, 4, 5}));
        QCOMPARE(w.ChannelSliders[0]->Position(), slider);  // the sliders do not follow
    }

    void clicksInTheGridDoNotCutPlaybackShort() {
        // A click during playback moves only the highlight: the record played
        // is the next by count, and the highlight goes back to it.
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 4, 3);
        w.PlayLoop->setChecked(true);
        f.connect();
        auto click = [&](int row) {
            w.grid.userPress(row);
            w.grid.userRelease();
        };
        std::vector<int> highlighted;  // the current row as each frame goes out
        portOf(w).onWrite = [&](const std::vector<std::uint8_t>&) {
            highlighted.push_back(w.grid.row());
        };
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 20, [&] { click(2); });   // during record 1
        f.pacer.at(start + 80, [&] { click(4); });   // the last row, during record 2
        f.pacer.at(start + 260, [&] { click(4); });  // the last row, during record 1 again
        f.pacer.at(start + 470, [&] { w.BitBtn2Click(); });
        w.BitBtn1Click();
        QCOMPARE(framesByChannel1(portOf(w)),
                 (std::vector<int>{110, 120, 130, 140, 110, 120, 130, 140}));
        QCOMPARE(highlighted, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
        QCOMPARE(f.pacer.tickCount() - start, 480u);  // ran until Stop, at its pace
        verifyIdle(w);
    }

    void withoutPortSamePaceNothingSent() {
        std::vector<std::uint32_t> sleepsWith, sleepsWithout;
        for (const bool connected : {true, false}) {
            FormFixture f;
            TForm1& w = *f.form;
            fillRecords(w, 3, 2);
            if (connected) f.connect();
            w.BitBtn1Click();
            (connected ? sleepsWith : sleepsWithout) = f.pacer.sleeps;
            if (connected) QCOMPARE(framesByChannel1(portOf(w)).size(), 3u);
        }
        QCOMPARE(sleepsWithout, sleepsWith);
    }

    void connectAndDisconnectDuringPlayback() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 4, 2);
        const auto start = f.pacer.tickCount();
        std::vector<std::vector<std::uint8_t>> written;
        f.pacer.at(start + 50, [&] { w.Button1Click(); });  // connect during record 2
        f.pacer.at(start + 130, [&] {
            written.push_back(portOf(w).written());
            w.Button1Click();  // and away again during record 4
        });
        w.BitBtn1Click();
        QCOMPARE(written.size(), 1u);
        QCOMPARE(written[0].size(), 18u);  // records 3 and 4
        QCOMPARE(written[0][0], std::uint8_t(130 / 2));
    }

    void stopDuringALongDelay() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 3, 50);
        f.connect();
        const auto start = f.pacer.tickCount();
        bool checked = false;
        f.pacer.at(start + 200, [&] {
            w.BitBtn2Click();
            // The buttons change at once; the menus wait for the loop.
            QVERIFY(w.BitBtn1->isEnabled() && w.BitBtn4->isEnabled());
            QVERIFY(!w.BitBtn2->isEnabled());
            QVERIFY(!menusEnabled(w));
            checked = true;
        });
        w.BitBtn1Click();
        QVERIFY(checked);
        QCOMPARE(framesByChannel1(portOf(w)).size(), 1u);
        QCOMPARE(f.pacer.tickCount() - start, 1000u);  // record 1's delay ran out
        verifyIdle(w);
    }

    void untickingLoopMakesTheRunTheLast() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 3);
        w.PlayLoop->setChecked(true);
        f.connect();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 100, [&] { w.PlayLoop->setChecked(false); });
        w.BitBtn1Click();
        QCOMPARE(framesByChannel1(portOf(w)), (std::vector<int>{110, 120, 130, 110, 120, 130}));
        verifyIdle(w);
    }

    void delayChangedDuringAWait() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 2, 5);
        f.connect();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 40, [&] { w.DELAY->setValue(2); });
        w.BitBtn1Click();
        QCOMPARE(w.grid.table().cellText(1, 9), std::string("2"));  // the highlighted record
        QCOMPARE(frameTimes(portOf(w))[1], start + 100);  // the running wait kept its length
    }

    void stopThenPlayNests() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 2, 10);
        f.connect();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 60, [&] {
            w.BitBtn2Click();
            w.BitBtn1Click();  // a new loop inside the old one's pump
        });
        w.BitBtn1Click();
        // Old loop: record 1; new loop: records 1 and 2; then the old one
        // finishes its record and sends nothing more.
        QCOMPARE(framesByChannel1(portOf(w)), (std::vector<int>{110, 110, 120}));
        verifyIdle(w);
    }

    void closingDuringPlayback() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 3, 10);
        w.PlayLoop->setChecked(true);
        f.connect();
        w.show();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 30, [&] { w.close(); });
        w.BitBtn1Click();
        QVERIFY(!w.isVisible());
        QCOMPARE(framesByChannel1(portOf(w)).size(), 1u);
        QCOMPARE(f.pacer.tickCount() - start, 200u);
    }

    void badCellEndsPlayback() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 3);
        w.grid.table().write(2, 4, kBlankCell);
        f.connect();
        w.guarded([&] { w.BitBtn1Click(); });
        QCOMPARE(framesByChannel1(portOf(w)), std::vector<int>{110});
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("'' is not a valid integer value."));
        verifyIdle(w);
    }

    void recordOnAnEmptyTable() {
        FormFixture f;
        TForm1& w = *f.form;
        f.connect();
        w.ChannelSliders[3]->setPosition(100);
        f.takeWritten();
        w.DELAY->setValue(5);
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 250, [&] { w.BitBtn2Click(); });
        w.BitBtn4Click();
        QCOMPARE(w.grid.recordCount(), 3);  // captures at 0, 100 and 200 ms
        QCOMPARE(w.grid.table().rowCount(), 4);
        QCOMPARE(w.Ed->text(), QStringLiteral("3"));
        for (int k = 1; k <= 3; ++k) {
            QCOMPARE(w.grid.table().cell(k, 4), 210);
            QCOMPARE(w.grid.table().cell(k, 9), 5);
        }
        QCOMPARE(f.takeWritten().size(), 27u);  // a frame after each append
        QCOMPARE(f.pacer.tickCount() - start, 300u);
        verifyIdle(w);
    }

    void recordOverwritesThenAppends() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 3, 7);
        f.connect();
        f.takeWritten();
        w.ChannelRecBoxes[1]->setChecked(true);
        w.ChannelSliders[1]->setPosition(200);  // 110; sends one frame
        w.ChannelSliders[0]->setPosition(210);  // 100, no REC
        f.takeWritten();
        w.DELAY->setValue(2);  // also rewrites record 1's delay
        const auto start = f.pacer.tickCount();
        const std::size_t before = portOf(w).written().size();
        std::vector<std::size_t> sentAfterPass;
        f.pacer.onPump = [&] { sentAfterPass.push_back(portOf(w).written().size()); };
        f.pacer.at(start + 130, [&] { w.BitBtn2Click(); });  // during the wait after the append
        w.BitBtn4Click();
        QCOMPARE(w.grid.recordCount(), 4);
        for (int k = 1; k <= 3; ++k) {
            QCOMPARE(w.grid.table().cell(k, 1), 100 + 10 * k + 1);  // untouched
            QCOMPARE(w.grid.table().cell(k, 2), 110);
            QCOMPARE(w.grid.table().cell(k, 9), 2);
        }
        // The appended record: REC channels from the sliders, the rest from record 3.
        QCOMPARE(w.grid.table().cell(4, 1), 131);
        QCOMPARE(w.grid.table().cell(4, 2), 110);
        QCOMPARE(w.grid.table().cell(4, 8), 138);
        // Nothing was sent while overwriting; the append sent all eight sliders.
        QCOMPARE(sentAfterPass[5], before);
        const auto frame = f.takeWritten();
        QCOMPARE(frame.size(), 9u);
        QCOMPARE(frame[0], std::uint8_t(100 / 2));
    }

    void recordFromTheLastRowAppends() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 3);
        w.grid.setRow(3);
        const auto start = f.pacer.tickCount();
        f.pacer.at(start, [&] { w.BitBtn2Click(); });  // in the first pass's wait
        w.BitBtn4Click();
        QCOMPARE(w.grid.recordCount(), 4);
        QCOMPARE(w.grid.row(), 4);
    }

    void recorderButtonsWhileRecording() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 2);
        const auto start = f.pacer.tickCount();
        bool checked = false;
        f.pacer.at(start, [&] {
            // Overwriting record 1: Play, Begin, End wait for the first append.
            QVERIFY(!w.BitBtn1->isEnabled() && !w.BitBtn4->isEnabled());
            QVERIFY(w.BitBtn2->isEnabled());
            QVERIFY(menusEnabled(w));
        });
        f.pacer.at(start + 40, [&] {
            QVERIFY(w.BitBtn1->isEnabled());  // after the append
            w.BitBtn2Click();
            checked = true;
        });
        w.BitBtn4Click();
        QVERIFY(checked);
        verifyIdle(w);
    }

    void addFromFileDuringPlaybackJoinsTheRun() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("one.vlm"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("\xC8\xC8\xC8\xC8\xC8\xC8\xC8\xC8\x01\x00", 10));
        }
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 2, 3);
        f.connect();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 20, [&] {
            f.dialogs.fileNames.push_back(path);
            w.Addfromfile1->trigger();
            // Playback keeps its buttons off while it runs.
            QVERIFY(!w.BitBtn1->isEnabled() && !w.BitBtn3->isEnabled() && !w.BitBtn5->isEnabled());
        });
        w.BitBtn1Click();
        QCOMPARE(framesByChannel1(portOf(w)), (std::vector<int>{110, 120, 200}));
        verifyIdle(w);
    }

    void closingDuringRecording() {
        FormFixture f;
        TForm1& w = *f.form;
        f.connect();
        w.show();
        w.DELAY->setValue(10);
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 50, [&] { w.close(); });
        w.BitBtn4Click();
        QVERIFY(!w.isVisible());
        QVERIFY(!w.LoopActive);
        QCOMPARE(w.grid.recordCount(), 1);  // the capture at once, none after the close
        QCOMPARE(portOf(w).written().size(), 9u);
        QCOMPARE(f.pacer.tickCount() - start, 200u);  // the running wait ran out
    }
};

QTEST_MAIN(LoopsTest)
#include "test_loops.moc"
