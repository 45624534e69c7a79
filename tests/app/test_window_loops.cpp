// The loops as the window runs them: its buttons and menus follow the loop
// state, its menus and its close act on the running loop.
#include <QAction>
#include <QApplication>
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
    std::vector<int> firsts;
    for (const auto& e : port.events)
        if (e.kind == FakePort::Event::Write && e.bytes.size() == 9)
            firsts.push_back(e.bytes[0] * 2);
    return firsts;
}

FakePort& portOf(MainWindow& w) {
    return *static_cast<FakePort*>(w.link().port());
}

// "Pomoc" is never shown, and Qt counts a hidden action as disabled, so
// only the two visible menus tell.
bool menusEnabled(const MainWindow& w) {
    return w.menus().fileMenu->menuAction()->isEnabled() &&
           w.menus().editMenu->menuAction()->isEnabled();
}

// Idle: Play, Begin, End and Record enabled, Stop not, no loop.
void verifyIdle(const MainWindow& w) {
    QVERIFY(!w.recorder().loopState().loopActive);
    QVERIFY(button(w, "playButton")->isEnabled());
    QVERIFY(!button(w, "stopButton")->isEnabled());
    QVERIFY(button(w, "beginButton")->isEnabled());
    QVERIFY(button(w, "recordButton")->isEnabled());
    QVERIFY(button(w, "endButton")->isEnabled());
    QVERIFY(menusEnabled(w));
}

}  // namespace

class WindowLoopsTest : public QObject {
    Q_OBJECT

  private slots:
    void buttonsAndMenusFollowTheLoops() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2, 50);
        const auto start = f.pacer.tickCount();
        auto shown = [&] {
            return std::vector<bool>{
                button(w, "playButton")->isEnabled(),   button(w, "stopButton")->isEnabled(),
                button(w, "beginButton")->isEnabled(),  button(w, "endButton")->isEnabled(),
                button(w, "recordButton")->isEnabled(), menusEnabled(w)};
        };
        std::vector<std::vector<bool>> seen;
        bool popupLive = false;
        f.pacer.at(start + 20, [&] {
            seen.push_back(shown());  // playing
            popupLive =
                w.menus().popupMenu->isEnabled() && w.menus().popupAddFromFileAction->isEnabled();
            w.stop();
            seen.push_back(shown());  // stopping: the menus wait for the loop
        });
        w.play();
        seen.push_back(shown());  // idle
        QCOMPARE(seen, (std::vector<std::vector<bool>>{{false, true, false, false, false, false},
                                                       {true, false, true, true, true, false},
                                                       {true, false, true, true, true, true}}));
        QVERIFY(popupLive);  // the pop-up menu stays live while playing
    }

    void stoppingPlaybackThenDeleteAllAndAddFromFile() {
        // After Stop the old loop still waits, with the menus off; Delete all
        // and "Add from file" from the pop-up menu then leave records with
        // Play, Begin and End enabled, as after any load.
        QTemporaryDir dir;
        const QString path = oneRecordFile(dir);
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2, 50);
        const auto start = f.pacer.tickCount();
        bool checked = false;
        f.pacer.at(start + 20, [&] {
            w.stop();
            w.menus().popupDeleteAllAction->trigger();
            QCOMPARE(w.recorder().recordCount(), 0);
            f.dialogs.fileNames.push_back(path);
            w.menus().popupAddFromFileAction->trigger();
            QCOMPARE(w.recorder().recordCount(), 1);
            QVERIFY(!menusEnabled(w));  // still stopping
            QVERIFY(button(w, "playButton")->isEnabled());
            QVERIFY(button(w, "beginButton")->isEnabled());
            QVERIFY(button(w, "endButton")->isEnabled());
            checked = true;
        });
        w.play();
        QVERIFY(checked);
        verifyIdle(w);
    }

    void closingDuringPlayback() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3, 10);
        loopBox(w)->setChecked(true);
        f.connect();
        w.show();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 30, [&] { w.close(); });
        w.play();
        QVERIFY(!w.isVisible());
        QCOMPARE(framesByChannel1(portOf(w)).size(), 1u);
        QCOMPARE(f.pacer.tickCount() - start, 200u);
    }

    void addFromFileDuringPlaybackJoinsTheRun() {
        QTemporaryDir dir;
        const QString path = oneRecordFile(dir);
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2, 3);
        f.connect();
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 20, [&] {
            f.dialogs.fileNames.push_back(path);
            w.menus().popupAddFromFileAction->trigger();
            // Playback keeps its buttons off while it runs.
            QVERIFY(!button(w, "playButton")->isEnabled() &&
                    !button(w, "beginButton")->isEnabled() && !button(w, "endButton")->isEnabled());
        });
        w.play();
        QCOMPARE(framesByChannel1(portOf(w)), (std::vector<int>{110, 120, 200}));
        verifyIdle(w);
    }

    // Paste after a Copy is offered only where it would paste: a loop that
    // holds the table (until Stop is pressed) shows the button and the item
    // off, and after Stop they come back while the loop still waits.
    void pasteFollowsTheLoop_data() {
        QTest::addColumn<bool>("record");
        QTest::newRow("playing") << false;
        QTest::newRow("recording") << true;
    }
    void pasteFollowsTheLoop() {
        QFETCH(bool, record);
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2, 5);
        w.copyRecord();
        auto offered = [&] {
            return std::pair{button(w, "pasteButton")->isEnabled(),
                             w.menus().pasteAction->isEnabled()};
        };
        QCOMPARE(offered(), std::pair(true, true));
        std::pair<bool, bool> whileRunning{}, whileStopping{};
        int pasted = -1;
        f.pacer.at(f.pacer.tickCount() + 20, [&] {
            whileRunning = offered();
            const int before = w.recorder().recordCount();
            w.pasteRecord();
            pasted = w.recorder().recordCount() - before;
            w.stop();
            whileStopping = offered();
        });
        if (record)
            w.record();
        else
            w.play();
        QCOMPARE(pasted, 0);  // the command holds back meanwhile
        QCOMPARE(whileRunning, std::pair(false, false));
        QCOMPARE(whileStopping, std::pair(true, true));
        QCOMPARE(offered(), std::pair(true, true));
    }

    // Play or Record, pressed by key or mouse, disables itself; the focus it
    // has goes to Stop, not on along the tab order to the delay field, where
    // a stray arrow key would rewrite the current record's delay.
    void theFocusGoesToStop_data() {
        QTest::addColumn<bool>("record");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Play, clicked") << false << false;
        QTest::newRow("Play, by its key") << false << true;
        QTest::newRow("Record, clicked") << true << false;
    }
    void theFocusGoesToStop() {
        QFETCH(bool, record);
        QFETCH(bool, byKey);
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2, 5);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QPushButton* start = record ? button(w, "recordButton") : button(w, "playButton");
        QWidget* focused = nullptr;
        int delay = 0;
        f.pacer.at(f.pacer.tickCount() + 40, [&] {
            focused = QApplication::focusWidget();
            QTest::keyClick(focused, Qt::Key_Up);  // a stray arrow
            delay = delayField(w)->value();
            w.stop();
        });
        if (byKey) {
            start->setFocus();
            QTest::keyClick(start, Qt::Key_Space);
        } else {
            QTest::mouseClick(start, Qt::LeftButton);
        }
        QCOMPARE(focused, static_cast<QWidget*>(button(w, "stopButton")));
        QCOMPARE(delay, 1);
    }

    void closingDuringRecording() {
        WindowFixture f;
        MainWindow& w = *f.window;
        f.connect();
        w.show();
        delayField(w)->setValue(10);
        // The record captured so far is unsaved: the user closes without saving.
        f.dialogs.answers.push_back(DialogService::Answer::No);
        const auto start = f.pacer.tickCount();
        f.pacer.at(start + 50, [&] { w.close(); });
        w.record();
        QVERIFY(!w.isVisible());
        QVERIFY(!w.recorder().loopState().loopActive);
        QCOMPARE(w.recorder().grid().recordCount(),
                 1);  // the capture at once, none after the close
        QCOMPARE(portOf(w).written().size(), 9u);
        QCOMPARE(f.pacer.tickCount() - start, 200u);  // the running wait ran out
    }
};

QTEST_MAIN(WindowLoopsTest)
#include "test_window_loops.moc"
