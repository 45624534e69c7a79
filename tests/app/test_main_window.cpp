// The main window: start state, menus, sliders, connect, clock, recorder
// toggle, and the port released when the window goes.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app_fixture.h"

using namespace velmora;
using namespace velmora::test;

namespace {
// Only used for the About action, which is a bare action on the bar and not a menu.
QString caption(const QAction* a) {
    return a->text();
}
}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test. sliderReadout switches to Polish, so the English default has to be
    // set again before the next test.
    void init() { QLocale::setDefault(QLocale(QLocale::English)); }

    // With the timeline hidden, the window is the one it always was.
    void startState() {
        // The fixture argument is false here, so the geometry below is that of the window without
        // the timeline.
        WindowFixture f(false);
        MainWindow& w = *f.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Program obsługi Velmora"));
        QCOMPARE(w.pos(), QPoint(154, 109));
        QCOMPARE(w.centralWidget()->size(), QSize(624, 380));
        QCOMPARE(w.outerHeight(), 426);
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes fix the window size, which fits the missing maximize
        // button.
        QCOMPARE(w.minimumSize(), w.maximumSize());

        struct Control {
            QWidget* widget;
            QRect geometry;
            bool enabled;
        };
        // Geometries are relative to each widget's parent. Paste, playback, navigation and the
        // record count start disabled on an empty table, while Record is already usable. Download
        // and upload wait for a connection.
        const Control controls[] = {
            {&w.clockPanel(), {490, 5, 133, 36}, true},
            {clockLabel(w), {16, 3, 101, 25}, true},  // at (506, 8) in the window
            {&w.sliderPanel(), {0, 0, 487, 247}, true},
            {&w.connectionPanel(), {490, 42, 133, 127}, true},
            {portButton(w, 1), {16, 40, 57, 17}, true},
            {portButton(w, 4), {72, 64, 57, 17}, true},
            {button(w, "connectButton"), {10, 88, 113, 29}, true},
            {&w.recorderPanel(), {0, 248, 623, 131}, true},
            {recordView(w), {8, 16, 430, 105}, true},
            {button(w, "newButton"), {444, 74, 41, 21}, true},
            {button(w, "deleteButton"), {444, 100, 41, 21}, true},
            {button(w, "copyButton"), {488, 74, 41, 21}, true},
            {button(w, "pasteButton"), {576, 74, 41, 21}, false},
            {button(w, "cutButton"), {532, 74, 41, 21}, true},
            {button(w, "playButton"), {572, 100, 19, 21}, false},
            {button(w, "stopButton"), {546, 100, 21, 21}, false},
            {button(w, "beginButton"), {494, 100, 21, 21}, false},
            {button(w, "recordButton"), {596, 100, 21, 21}, true},
            {button(w, "endButton"), {520, 100, 21, 21}, false},
            {delayField(w), {508, 24, 67, 22}, true},
            {recordCountField(w), {558, 52, 57, 21}, false},
            {loopBox(w), {444, 56, 53, 13}, true},
            {&w.boardPanel(), {490, 168, 133, 79}, true},
            {button(w, "recorderToggleButton"), {10, 12, 113, 29}, true},
            {button(w, "downloadButton"), {8, 48, 57, 25}, false},
            {button(w, "uploadButton"), {72, 48, 51, 23}, false},
        };
        for (const auto& c : controls) {
            QCOMPARE(c.widget->geometry(), c.geometry);
            QCOMPARE(c.widget->isEnabled(), c.enabled);
        }
        QCOMPARE(clockLabel(w)->text(), QStringLiteral("Zegar"));
        QCOMPARE(button(w, "connectButton")->text(), QStringLiteral("Połącz"));
        QCOMPARE(button(w, "recorderToggleButton")->text(), QStringLiteral("Ukryj rejestrator"));
        QCOMPARE(button(w, "uploadButton")->text(), QStringLiteral("Ładuj"));
        QVERIFY(portButton(w, 1)->isChecked());
        QCOMPARE(recordCountField(w)->text(), QStringLiteral("0"));
        QCOMPARE(delayField(w)->value(), 1);
        QVERIFY(!loopBox(w)->isChecked());
        QCOMPARE(button(w, "cutButton")->toolTip(), QStringLiteral("Ctrl+T"));
        QCOMPARE(button(w, "recordButton")->toolTip(), QStringLiteral("Record"));
        // Sliders stand 60 pixels apart. Their readouts start empty even though the position is
        // 160, which shows 1.5ms once it is set.
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(slider(w, i + 1)->position(), 160);
            QCOMPARE(slider(w, i + 1)->geometry(), QRect(24 + 60 * i, 40, 19, 152));
            QVERIFY(readout(w, i + 1)->text().isEmpty());
            QVERIFY(!recBox(w, i + 1)->isChecked());
        }
        QCOMPARE(w.link().portName(), std::string("COM1"));
        QVERIFY(!w.link().connected());
        QCOMPARE(w.recorder().grid().recordCount(), 0);
        QCOMPARE(w.recorder().grid().row(), 1);
        // The view shows one row with no records, the table's spare row. Its columns count from 0,
        // so column 8 is DELAY, while table cells count from 1 and keep the delay in column 9.
        QCOMPARE(recordView(w)->model()->rowCount(), 1);
        QCOMPARE(recordView(w)->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("CH1"));
        QCOMPARE(recordView(w)->model()->headerData(8, Qt::Horizontal).toString(),
                 QStringLiteral("DELAY"));
    }

    void menus() {
        WindowFixture f;
        MainWindow& w = *f.window;
        const QList<QAction*> bar = w.menuBar()->actions();
        // Six menus plus the About action, which sits on the bar as an action of its own.
        QCOMPARE(bar.size(), 7);
        QCOMPARE(bar[0]->text(), QStringLiteral("Plik"));
        QCOMPARE(bar[1]->text(), QStringLiteral("Edytuj"));
        QCOMPARE(bar[2]->text(), QStringLiteral("Kanały"));
        QCOMPARE(bar[3]->text(), QStringLiteral("Ruch"));
        QCOMPARE(bar[4]->text(), QStringLiteral("Dźwięk"));
        QCOMPARE(bar[5]->text(), QStringLiteral("Pomoc"));
        QVERIFY(!bar[5]->isVisible());
        QCOMPARE(bar[6], w.menus().aboutAction);
        QCOMPARE(caption(w.menus().aboutAction), QStringLiteral("O programie..."));
        QVERIFY(!w.menus().aboutAction->menu());

        struct Item {
            QAction* action;
            const char* caption;
            const char* shortcut;
            bool enabled;
        };
        // The shortcut strings go through QKeySequence, so an empty string means no shortcut. The
        // popup actions have English captions and their own state: popup Paste is enabled while
        // Edit's Paste is not.
        const Item items[] = {
            {w.menus().openAction, "&Otwórz", "Ctrl+O", true},
            {w.menus().saveAsAction, "Zapisz &Jako...", "Ctrl+S", true},
            {w.menus().importCsvAction, "Importuj CSV...", "", true},
            {w.menus().exportCsvAction, "Eksportuj CSV...", "", true},
            {w.menus().exitAction, "Koniec", "Alt+X", true},
            {w.menus().newAction, "&Nowy rekord", "Ctrl+N", true},
            {w.menus().cutAction, "Wytnij", "Ctrl+X", true},
            {w.menus().copyAction, "Kopiuj", "Ctrl+C", true},
            {w.menus().pasteAction, "Wk&lej", "Ctrl+V", false},
            {w.menus().deleteAction, "Kasuj", "Ctrl+D", true},
            {w.menus().deleteAllAction, "Kasuj wszystkie", "Ctrl+A", true},
            {w.menus().addFromFileAction, "Dodaj z pliku", "Ctrl+F", true},
            {w.menus().channelSettingsAction, "Ustawienia kanałów...", "", true},
            {w.menus().homeAction, "Pozycja spoczynkowa", "", true},
            // Without records there is no transition to set.
            {w.menus().recordJumpAction, "Skok", "", false},
            {w.menus().recordLinearAction, "Liniowo", "", false},
            {w.menus().recordEaseAction, "Łagodnie", "", false},
            {w.menus().allJumpAction, "Skok", "", false},
            {w.menus().allLinearAction, "Liniowo", "", false},
            {w.menus().allEaseAction, "Łagodnie", "", false},
            {w.menus().bakeTransitionsAction, "Wypal przejścia", "", false},
            // Without a sound only attaching one and recording along are offered.
            {w.menus().attachSoundAction, "Dźwięk...", "", true},
            {w.menus().removeSoundAction, "Usuń dźwięk", "", false},
            {w.menus().voiceChannelAction, "Generuj kanał z dźwięku...", "", false},
            {w.menus().recordAlongAction, "Nagrywanie z podglądem", "", true},
            {w.menus().timelineJumpAction, "Skok", "", false},
            {w.menus().timelineLinearAction, "Liniowo", "", false},
            {w.menus().timelineEaseAction, "Łagodnie", "", false},
            {w.menus().popupNewAction, "New part", "Ctrl+N", true},
            {w.menus().popupCutAction, "Cut", "Ctrl+X", true},
            {w.menus().popupCopyAction, "Copy", "Ctrl+C", true},
            {w.menus().popupPasteAction, "Paste", "Ctrl+V", true},
            {w.menus().popupDeleteAction, "Delete", "Ctrl+D", true},
            {w.menus().popupDeleteAllAction, "Deleta All", "Ctrl+A", true},
            {w.menus().popupAddFromFileAction, "Add from file", "Ctrl+F", true},
        };
        for (const auto& item : items) {
            QCOMPARE(item.action->text(), QString::fromUtf8(item.caption));
            QCOMPARE(item.action->shortcut(), QKeySequence(QString::fromUtf8(item.shortcut)));
            QCOMPARE(item.action->isEnabled(), item.enabled);
        }
        // Recording along is off until the user ticks it.
        QVERIFY(w.menus().recordAlongAction->isCheckable());
        QVERIFY(!w.menus().recordAlongAction->isChecked());
    }

    // The readout shows (310 − position) / 100 ms. For example, 159 gives 151 and so 1.51ms. Red
    // marks only the two ends and the 2, 1.5 and 1 ms steps.
    void sliderReadout_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("polish");
        QTest::addColumn<bool>("red");
        QTest::newRow("top") << 90 << "2.2ms"
                             << "2,2ms" << true;
        QTest::newRow("2 ms") << 110 << "2ms"
                              << "2ms" << true;
        QTest::newRow("1.99") << 111 << "1.99ms"
                              << "1,99ms" << false;
        QTest::newRow("1.51") << 159 << "1.51ms"
                              << "1,51ms" << false;
        QTest::newRow("start 1.5") << 160 << "1.5ms"
                                   << "1,5ms" << true;
        QTest::newRow("1.49") << 161 << "1.49ms"
                              << "1,49ms" << false;
        QTest::newRow("1.01") << 209 << "1.01ms"
                              << "1,01ms" << false;
        QTest::newRow("1 ms") << 210 << "1ms"
                              << "1ms" << true;
        QTest::newRow("bottom 0.9") << 220 << "0.9ms"
                                    << "0,9ms" << true;
    }

    void sliderReadout() {
        QFETCH(int, position);
        QFETCH(QString, english);
        QFETCH(QString, polish);
        QFETCH(bool, red);
        // Each locale gets its own window, since the readout's decimal separator follows the
        // default locale in force when the window is built.
        for (const bool comma : {false, true}) {
            QLocale::setDefault(QLocale(comma ? QLocale::Polish : QLocale::English));
            WindowFixture f;
            MainWindow& w = *f.window;
            // Setting a position the slider already has runs nothing, so the slider first goes to
            // a neighbouring value and the next line is then a real change.
            slider(w, 3)->setPosition(position == 160 ? 161 : 160);
            slider(w, 3)->setPosition(position);
            if (position == 160) QCOMPARE(readout(w, 3)->text(), comma ? polish : english);
            QCOMPARE(readout(w, 3)->text(), comma ? polish : english);
            const QColor colour = readout(w, 3)->palette().color(QPalette::Text);
            QCOMPARE(colour == QColor(Qt::red), red);
        }
    }

    void sliderSendsAllEightChannels() {
        WindowFixture f;
        MainWindow& w = *f.window;
        slider(w, 2)->setPosition(150);  // before connecting: nothing to send
        f.connect();
        QVERIFY(w.link().connected());
        // This clears whatever connecting wrote, so only the frame from the next slider move is
        // compared.
        f.takeWritten();
        slider(w, 3)->setPosition(90);  // channel 3 to the top: 2.2 ms
        QCOMPARE(f.takeWritten(),
                 (std::vector<std::uint8_t>{0x4B, 0xD0, 0xEE, 0xCB, 0xCB, 0xCB, 0xCB, 0xCB, 0xBE}));
        QCOMPARE(readout(w, 3)->text(), QStringLiteral("2.2ms"));
    }

    void sliderRepeatsAtEndOfDrag() {
        WindowFixture f;
        MainWindow& w = *f.window;
        f.connect();
        f.takeWritten();
        w.show();
        // Key events only reach the slider once the window is actually shown on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A key press moves the thumb and its release repeats the position:
        // two notifications, two frames.
        slider(w, 1)->setFocus();
        QTest::keyClick(slider(w, 1), Qt::Key_Up);
        QCOMPARE(slider(w, 1)->position(), 159);
        // 18 bytes are two nine-byte frames, one for the key press and one for its release.
        QCOMPARE(f.takeWritten().size(), 18u);
        // Setting the position it already has runs nothing.
        slider(w, 1)->setPosition(159);
        QCOMPARE(f.takeWritten().size(), 0u);
    }

    void sliderDuringLoopOnlyShowsReadout() {
        WindowFixture f;
        MainWindow& w = *f.window;
        f.connect();
        // The new record's channel 2 holds 150, which is 310 − 160 from the default slider
        // position.
        w.newRecord();
        recBox(w, 2)->setChecked(true);
        duringPlayback(f, 1, [&] {
            f.takeWritten();
            slider(w, 2)->setPosition(100);
            QCOMPARE(readout(w, 2)->text(), QStringLiteral("2.1ms"));
            // During playback the slider neither sends a frame nor writes the REC channel into the
            // record.
            QCOMPARE(f.takeWritten().size(), 0u);
            QCOMPARE(w.recorder().grid().table().cellText(1, 2), std::string("150"));
        });
        f.takeWritten();
        slider(w, 2)->setPosition(101);
        // Once the loop is over, REC writes 310 − 101 = 209 into record 1 and sends one frame.
        QCOMPARE(w.recorder().grid().table().cellText(1, 2), std::string("209"));
        QCOMPARE(f.takeWritten().size(), 9u);
    }

    void recWithoutRecordsWritesNothing() {
        WindowFixture f;
        MainWindow& w = *f.window;
        recBox(w, 2)->setChecked(true);
        slider(w, 2)->setPosition(100);
        QCOMPARE(w.recorder().grid().recordCount(), 0);
        // REC has no record to write into, so the spare row stays blank.
        QVERIFY(w.recorder().grid().table().cellText(1, 2).empty());
    }

    void connectAndDisconnect() {
        WindowFixture f;
        MainWindow& w = *f.window;
        portButton(w, 3)->setChecked(true);
        w.toggleConnection();
        // The third port button maps to the fake's third device, and opening it is logged in the
        // fixture.
        QCOMPARE(f.opened, std::vector<std::string>{"/dev/fake3"});
        QCOMPARE(w.link().portName(), std::string("COM3"));
        QCOMPARE(button(w, "connectButton")->text(), QStringLiteral("Rozłącz"));
        for (auto* c : portButtons(w)) QVERIFY(!c->isEnabled());
        QVERIFY(button(w, "uploadButton")->isEnabled() && button(w, "downloadButton")->isEnabled());
        QVERIFY(f.dialogs.messages.empty());
        auto* port = static_cast<FakePort*>(w.link().port());
        QVERIFY(port->written().empty());
        // After connecting, the port holds DTR low and RTS high and has been sent nothing.
        QVERIFY(!port->lineState().dtr);
        QVERIFY(port->lineState().rts);

        w.toggleConnection();
        QVERIFY(!w.link().connected());
        QCOMPARE(button(w, "connectButton")->text(), QStringLiteral("Połącz"));
        for (auto* c : portButtons(w)) QVERIFY(c->isEnabled());
        QVERIFY(!button(w, "uploadButton")->isEnabled() &&
                !button(w, "downloadButton")->isEnabled());
    }

    void portToolTipsNameTheirDevices() {
        WindowFixture f;
        MainWindow& w = *f.window;
        QCOMPARE(portButton(w, 2)->toolTipText(), QStringLiteral("COM2: /dev/fake2"));
        // Every open fails from here on. The next line tries the port that is checked at start,
        // port 1.
        f.failOpen = true;
        w.toggleConnection();
        // After a failed open the chosen port's tip also says why.
        QCOMPARE(portButton(w, 1)->toolTipText(),
                 QStringLiteral("COM1: /dev/fake1\n/dev/fake1: brak uprawnień do portu; użytkownik "
                                "musi należeć do grupy „dialout”"));
        QCOMPARE(portButton(w, 2)->toolTipText(), QStringLiteral("COM2: /dev/fake2"));
    }

    void connectFailure() {
        WindowFixture f;
        MainWindow& w = *f.window;
        f.failOpen = true;
        w.toggleConnection();
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("Nie można otworzyć wybranego portu komunikacyjnego"));
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Błąd portu szeregowego"));
        // The error dialog has no icon. The connect button, port buttons and board buttons stay in
        // their disconnected state.
        QVERIFY(f.dialogs.messages[0].icon == DialogService::Icon::None);
        QCOMPARE(button(w, "connectButton")->text(), QStringLiteral("Połącz"));
        for (auto* c : portButtons(w)) QVERIFY(c->isEnabled());
        QVERIFY(!button(w, "uploadButton")->isEnabled() &&
                !button(w, "downloadButton")->isEnabled());
        QVERIFY(!w.link().connected());
    }

    void clock_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        // Hours below ten are padded with a leading space, so every time string is eight
        // characters wide.
        QTest::newRow("9:05:07") << QTime(9, 5, 7) << " 9:05:07";
        QTest::newRow("midnight") << QTime(0, 0, 0) << " 0:00:00";
        QTest::newRow("17:45:30") << QTime(17, 45, 30) << "17:45:30";
    }

    void clock() {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        WindowFixture f;
        MainWindow& w = *f.window;
        QCOMPARE(clockLabel(w)->text(), QStringLiteral("Zegar"));
        QCOMPARE(clockTimer(w)->interval(), 50);
        QVERIFY(clockTimer(w)->isActive());
        // The clock reads the time from the fixture, so the test sets it and calls updateClock()
        // directly instead of waiting for the 50 ms timer.
        f.now = time;
        w.updateClock();
        QCOMPARE(clockLabel(w)->text(), text);
    }

    void recorderToggle() {
        WindowFixture f(false);
        MainWindow& w = *f.window;
        w.toggleRecorderPanel();
        QCOMPARE(button(w, "recorderToggleButton")->text(), QStringLiteral("Pokaż rejestrator"));
        QVERIFY(!w.recorderPanel().isEnabled());
        // Hiding the recorder takes 134 pixels off the outer height (426 to 292). The central
        // widget ends above y = 248, where the recorder panel starts.
        QCOMPARE(w.outerHeight(), 292);
        QVERIFY(w.centralWidget()->height() < 248);  // the recorder panel is cut off
        w.toggleRecorderPanel();
        QCOMPARE(button(w, "recorderToggleButton")->text(), QStringLiteral("Ukryj rejestrator"));
        QVERIFY(w.recorderPanel().isEnabled());
        QCOMPARE(w.outerHeight(), 426);
        QCOMPARE(w.centralWidget()->height(), 380);
    }

    // The window is as tall as its menu bar and client area: at start as
    // after hiding and showing the recorder. The window sets the program's
    // font as it is built, so the bar takes its height only once shown.
    void theHeightAtStartIsTheHeightAfterHidingTheRecorder() {
        // This sets the application font before the window is built, so the menu bar's height
        // matches the one the window gets at start.
        QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));  // as at the start
        WindowFixture f(false);
        MainWindow& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        const int atStart = w.height();
        // Once shown, the height is the menu bar plus the 380-pixel client area, with the client
        // area directly below the bar.
        QCOMPARE(atStart, w.menuBar()->height() + 380);
        QCOMPARE(w.centralWidget()->y(), w.menuBar()->height());
        w.toggleRecorderPanel();
        // The shown height changes by the same 134 pixels as outerHeight().
        QCOMPARE(w.height(), atStart - (426 - 292));
        w.toggleRecorderPanel();
        QCOMPARE(w.height(), atStart);
    }

    void hiddenRecorderKeepsStopFlag() {
        // Hiding the panel greys its buttons, but a running loop still holds
        // the sliders back.
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 1);
        f.connect();
        duringPlayback(f, 1, [&] {
            f.takeWritten();
            // Hiding the panel disables its buttons, but the slider must still stay silent while
            // the loop runs.
            w.toggleRecorderPanel();
            slider(w, 1)->setPosition(100);
            QCOMPARE(f.takeWritten().size(), 0u);
        });
    }

    void destroyClosesPort() {
        WindowFixture f;
        f.connect();
        QVERIFY(f.window->link().connected());
        bool closed = false;
        f.port().onDestroyed = [&] { closed = true; };
        // Destroying the window must destroy the port, which the FakePort's onDestroyed hook
        // reports.
        f.window.reset();
        QVERIFY(closed);
    }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
