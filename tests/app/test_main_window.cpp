// The main window: start state, sliders, connect, clock, recorder toggle,
// About box, error box and shortcut routing.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include "app/about_box.h"
#include "app_fixture.h"
#include "app/application_setup.h"
#include "app/controls.h"

using namespace velmora;
using namespace velmora::test;

namespace {
QString caption(const QAction* a) {
    return a->text();
}
}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English)); }

    void startState() {
        FormFixture f;
        TForm1& w = *f.form;
        QCOMPARE(w.windowTitle(), QStringLiteral("Program obsługi Velmora"));
        QCOMPARE(w.pos(), QPoint(154, 109));
        QCOMPARE(w.centralWidget()->size(), QSize(624, 380));
        QCOMPARE(w.outerHeight(), 426);
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(w.minimumSize(), w.maximumSize());

        struct Control {
            QWidget* widget;
            QRect geometry;
            bool enabled;
        };
        const Control controls[] = {
            {w.Zegar, {506, 8, 101, 25}, true},       {w.Suwaki, {0, 0, 487, 247}, true},
            {w.GroupBox1, {490, 42, 133, 127}, true}, {w.COM[0], {16, 40, 57, 17}, true},
            {w.COM[3], {72, 64, 57, 17}, true},       {w.Button1, {10, 88, 113, 29}, true},
            {w.GroupBox2, {0, 248, 623, 131}, true},  {w.Lista, {8, 16, 430, 105}, true},
            {w.NewEl, {444, 74, 41, 21}, true},       {w.DeleteEl, {444, 100, 41, 21}, true},
            {w.CopyEl, {488, 74, 41, 21}, true},      {w.PasteEl, {576, 74, 41, 21}, false},
            {w.CutEl, {532, 74, 41, 21}, true},       {w.BitBtn1, {572, 100, 19, 21}, false},
            {w.BitBtn2, {546, 100, 21, 21}, false},   {w.BitBtn3, {494, 100, 21, 21}, false},
            {w.BitBtn4, {596, 100, 21, 21}, true},    {w.BitBtn5, {520, 100, 21, 21}, false},
            {w.DELAY, {508, 24, 67, 22}, true},       {w.Ed, {558, 52, 57, 21}, false},
            {w.PlayLoop, {444, 56, 53, 13}, true},    {w.GroupBox3, {490, 168, 133, 79}, true},
            {w.ButtonReg, {10, 12, 113, 29}, true},   {w.Wczytaj, {8, 48, 57, 25}, false},
            {w.Laduj, {72, 48, 51, 23}, false},
        };
        for (const auto& c : controls) {
            QCOMPARE(c.widget->geometry(), c.geometry);
            QCOMPARE(c.widget->isEnabled(), c.enabled);
        }
        QCOMPARE(w.Zegar->text(), QStringLiteral("Zegar"));
        QCOMPARE(w.Button1->text(), QStringLiteral("Połącz"));
        QCOMPARE(w.ButtonReg->text(), QStringLiteral("Ukryj rejestrator"));
        QCOMPARE(w.Laduj->text(), QStringLiteral("Ładuj"));
        QVERIFY(w.COM[0]->isChecked());
        QCOMPARE(w.Ed->text(), QStringLiteral("0"));
        QCOMPARE(w.DELAY->value(), 1);
        QVERIFY(!w.PlayLoop->isChecked());
        QCOMPARE(w.CutEl->toolTip(), QStringLiteral("Ctrl+T"));
        QCOMPARE(w.BitBtn4->toolTip(), QStringLiteral("Record"));
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(w.ChannelSliders[i]->Position(), 160);
            QCOMPARE(w.ChannelSliders[i]->geometry(), QRect(24 + 60 * i, 40, 19, 152));
            QVERIFY(w.CzasK[i]->text().isEmpty());
            QVERIFY(!w.ChannelRecBoxes[i]->isChecked());
        }
        QCOMPARE(w.link.portName, std::string("COM1"));
        QVERIFY(!w.link.connected());
        QCOMPARE(w.grid.recordCount(), 0);
        QCOMPARE(w.grid.row(), 1);
        QCOMPARE(w.Lista->model()->rowCount(), 1);
        QCOMPARE(w.Lista->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("CH1"));
        QCOMPARE(w.Lista->model()->headerData(8, Qt::Horizontal).toString(),
                 QStringLiteral("DELAY"));
    }

    void menus() {
        FormFixture f;
        TForm1& w = *f.form;
        const QList<QAction*> bar = w.menuBar()->actions();
        QCOMPARE(bar.size(), 4);
        QCOMPARE(bar[0]->text(), QStringLiteral("Plik"));
        QCOMPARE(bar[1]->text(), QStringLiteral("Edytuj"));
        QCOMPARE(bar[2]->text(), QStringLiteral("Pomoc"));
        QVERIFY(!bar[2]->isVisible());
        QCOMPARE(bar[3], w.About1);
        QCOMPARE(caption(w.About1), QStringLiteral("O programie..."));
        QVERIFY(!w.About1->menu());

        struct Item {
            QAction* action;
            const char* caption;
            const char* shortcut;
            bool enabled;
        };
        const Item items[] = {
            {w.Open, "&Otwórz", "Ctrl+O", true},
            {w.SaveAs, "Zapisz &Jako...", "Ctrl+S", true},
            {w.Exit, "Koniec", "Alt+X", true},
            {w.NewPart1, "&Nowy rekord", "Ctrl+N", true},
            {w.Cut1, "Wytnij", "Ctrl+X", true},
            {w.Copu1, "Kopiuj", "Ctrl+C", true},
            {w.Paste1, "Wk&lej", "Ctrl+V", false},
            {w.Delete1, "Kasuj", "Ctrl+D", true},
            {w.DeleteAll1, "Kasuj wszystkie", "Ctrl+A", true},
            {w.Insertff, "Dodaj z pliku", "Ctrl+F", true},
            {w.Copy1, "New part", "Ctrl+N", true},
            {w.Paste2, "Cut", "Ctrl+X", true},
            {w.Delete2, "Copy", "Ctrl+C", true},
            {w.Paste3, "Paste", "Ctrl+V", true},
            {w.Delete3, "Delete", "Ctrl+D", true},
            {w.Deletaall1, "Deleta All", "Ctrl+A", true},
            {w.Addfromfile1, "Add from file", "Ctrl+F", true},
        };
        for (const auto& item : items) {
            QCOMPARE(item.action->text(), QString::fromUtf8(item.caption));
            QCOMPARE(item.action->shortcut(), QKeySequence(QString::fromUtf8(item.shortcut)));
            QCOMPARE(item.action->isEnabled(), item.enabled);
        }
    }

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
        for (const bool comma : {false, true}) {
            QLocale::setDefault(QLocale(comma ? QLocale::Polish : QLocale::English));
            FormFixture f;
            TForm1& w = *f.form;
            w.ChannelSliders[2]->setPosition(position == 160 ? 161 : 160);
            w.ChannelSliders[2]->setPosition(position);
            if (position == 160) QCOMPARE(w.CzasK[2]->text(), comma ? polish : english);
            QCOMPARE(w.CzasK[2]->text(), comma ? polish : english);
            const QColor colour = w.CzasK[2]->palette().color(QPalette::Text);
            QCOMPARE(colour == QColor(Qt::red), red);
        }
    }

    void sliderSendsAllEightChannels() {
        FormFixture f;
        TForm1& w = *f.form;
        w.ChannelSliders[1]->setPosition(150);  // before connecting: nothing to send
        f.connect();
        QVERIFY(w.link.connected());
        f.takeWritten();
        w.ChannelSliders[2]->setPosition(90);  // Suwak3 to the top: 2.2 ms
        QCOMPARE(f.takeWritten(),
                 (std::vector<std::uint8_t>{0x4B, 0xD0, 0xEE, 0xCB, 0xCB, 0xCB, 0xCB, 0xCB, 0xBE}));
        QCOMPARE(w.CzasK[2]->text(), QStringLiteral("2.2ms"));
    }

    void sliderRepeatsAtEndOfDrag() {
        FormFixture f;
        TForm1& w = *f.form;
        f.connect();
        f.takeWritten();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A key press moves the thumb and its release repeats the position:
        // two notifications, two frames.
        w.ChannelSliders[0]->setFocus();
        QTest::keyClick(w.ChannelSliders[0], Qt::Key_Up);
        QCOMPARE(w.ChannelSliders[0]->Position(), 159);
        QCOMPARE(f.takeWritten().size(), 18u);
        // Setting the position it already has runs nothing.
        w.ChannelSliders[0]->setPosition(159);
        QCOMPARE(f.takeWritten().size(), 0u);
    }

    void sliderDuringLoopOnlyShowsReadout() {
        FormFixture f;
        TForm1& w = *f.form;
        f.connect();
        w.NewElClick();
        w.ChannelRecBoxes[1]->setChecked(true);
        f.takeWritten();
        w.BitBtn2->setEnabled(true);  // a loop runs
        w.ChannelSliders[1]->setPosition(100);
        QCOMPARE(w.CzasK[1]->text(), QStringLiteral("2.1ms"));
        QCOMPARE(f.takeWritten().size(), 0u);
        QCOMPARE(w.grid.table().cellText(1, 2), std::string("150"));
        w.BitBtn2->setEnabled(false);
        w.ChannelSliders[1]->setPosition(101);
        QCOMPARE(w.grid.table().cellText(1, 2), std::string("209"));
        QCOMPARE(f.takeWritten().size(), 9u);
    }

    void recWithoutRecordsWritesNothing() {
        FormFixture f;
        TForm1& w = *f.form;
        w.ChannelRecBoxes[1]->setChecked(true);
        w.ChannelSliders[1]->setPosition(100);
        QCOMPARE(w.grid.recordCount(), 0);
        QVERIFY(w.grid.table().cellText(1, 2).empty());
    }

    void connectAndDisconnect() {
        FormFixture f;
        TForm1& w = *f.form;
        w.COM[2]->setChecked(true);
        w.Button1Click();
        QCOMPARE(f.opened, std::vector<std::string>{"/dev/fake3"});
        QCOMPARE(w.link.portName, std::string("COM3"));
        QCOMPARE(w.Button1->text(), QStringLiteral("Rozłącz"));
        for (auto* c : w.COM) QVERIFY(!c->isEnabled());
        QVERIFY(w.Laduj->isEnabled() && w.Wczytaj->isEnabled());
        QVERIFY(f.dialogs.messages.empty());
        auto* port = static_cast<FakePort*>(w.link.port.get());
        QVERIFY(port->written().empty());
        QCOMPARE(port->lineState().dtrControl, int(LineState::kDtrDisable));
        QCOMPARE(port->lineState().rtsControl, int(LineState::kRtsEnable));

        w.Button1Click();
        QVERIFY(!w.link.connected());
        QCOMPARE(w.Button1->text(), QStringLiteral("Połącz"));
        for (auto* c : w.COM) QVERIFY(c->isEnabled());
        QVERIFY(!w.Laduj->isEnabled() && !w.Wczytaj->isEnabled());
    }

    void portToolTipsNameTheirDevices() {
        FormFixture f;
        TForm1& w = *f.form;
        QCOMPARE(w.COM[1]->toolTipText(), QStringLiteral("COM2: /dev/fake2"));
        f.failOpen = true;
        w.Button1Click();
        // After a failed open the chosen port's tip also says why.
        QCOMPARE(w.COM[0]->toolTipText(), QStringLiteral("COM1: /dev/fake1\nPermission denied"));
        QCOMPARE(w.COM[1]->toolTipText(), QStringLiteral("COM2: /dev/fake2"));
    }

    void connectFailure() {
        FormFixture f;
        TForm1& w = *f.form;
        f.failOpen = true;
        w.Button1Click();
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("Nie można otworzyć wybranego portu komunikacyjnego"));
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Błąd portu szeregowego"));
        QVERIFY(f.dialogs.messages[0].icon == DialogService::Icon::None);
        QCOMPARE(w.Button1->text(), QStringLiteral("Połącz"));
        for (auto* c : w.COM) QVERIFY(c->isEnabled());
        QVERIFY(!w.Laduj->isEnabled() && !w.Wczytaj->isEnabled());
        QVERIFY(!w.link.connected());
    }

    void errorBoxEndsWithAFullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "'x' is not a valid integer value"
                                << "'x' is not a valid integer value.";
        QTest::newRow("digit") << "Error 5"
                               << "Error 5.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("closing paren") << "Failed (read)"
                                       << "Failed (read)";
        QTest::newRow("quote") << "Bad 'x'"
                               << "Bad 'x'";
        QTest::newRow("Polish letter") << "Błąd zapisu"
                                       << "Błąd zapisu.";
        QTest::newRow("empty") << ""
                               << "";
    }

    void errorBoxEndsWithAFullStop() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(message), shown);
    }

    void escapedErrorShowsErrorBox() {
        FormFixture f;
        TForm1& w = *f.form;
        w.guarded([] { throw CommandError("'abc' is not a valid integer value"); });
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Velmora"));
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("'abc' is not a valid integer value."));
        QVERIFY(f.dialogs.messages[0].icon == DialogService::Icon::Error);
        QVERIFY(f.dialogs.messages[0].buttons == DialogService::Buttons::Ok);
    }

    void clock_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("9:05:07") << QTime(9, 5, 7) << " 9:05:07";
        QTest::newRow("midnight") << QTime(0, 0, 0) << " 0:00:00";
        QTest::newRow("17:45:30") << QTime(17, 45, 30) << "17:45:30";
    }

    void clock() {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        FormFixture f;
        TForm1& w = *f.form;
        QCOMPARE(w.Zegar->text(), QStringLiteral("Zegar"));
        QCOMPARE(w.Timer1->interval(), 50);
        QVERIFY(w.Timer1->isActive());
        f.now = time;
        w.Timer1Timer();
        QCOMPARE(w.Zegar->text(), text);
    }

    void recorderToggle() {
        FormFixture f;
        TForm1& w = *f.form;
        w.ButtonRegClick();
        QCOMPARE(w.ButtonReg->text(), QStringLiteral("Pokaż rejestrator"));
        QVERIFY(!w.GroupBox2->isEnabled());
        QCOMPARE(w.outerHeight(), 292);
        QVERIFY(w.centralWidget()->height() < 248);  // the recorder panel is cut off
        w.ButtonRegClick();
        QCOMPARE(w.ButtonReg->text(), QStringLiteral("Ukryj rejestrator"));
        QVERIFY(w.GroupBox2->isEnabled());
        QCOMPARE(w.outerHeight(), 426);
        QCOMPARE(w.centralWidget()->height(), 380);
    }

    void hiddenRecorderKeepsStopFlag() {
        // Hiding the panel greys its buttons, but a running loop still holds
        // the sliders back: the flag of Stop itself counts.
        FormFixture f;
        TForm1& w = *f.form;
        f.connect();
        f.takeWritten();
        w.BitBtn2->setEnabled(true);
        w.ButtonRegClick();
        w.ChannelSliders[0]->setPosition(100);
        QCOMPARE(f.takeWritten().size(), 0u);
    }

    void aboutBox() {
        FormFixture f;
        TForm1& w = *f.form;
        QDialog* shown = nullptr;
        f.dialogs.onExec = [&](QDialog& d) { shown = &d; };
        w.About1Click();
        w.About1Click();
        QCOMPARE(f.dialogs.dialogsShown, 2);
        QCOMPARE(shown, static_cast<QDialog*>(w.AboutBox));
        TAboutBox& box = *w.AboutBox;
        QCOMPARE(box.windowTitle(), QStringLiteral("O programie"));
        QCOMPARE(box.size(), QSize(310, 187));
        QCOMPARE(box.Button1->geometry(), QRect(112, 156, 81, 25));
        QCOMPARE(box.Button1->text(), QStringLiteral("OK"));
        const QStringList lines = box.Memo1->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines[0], QStringLiteral("Program obsługi Velmora"));
        QCOMPARE(lines[1], QStringLiteral("wersja:       1.01"));
        QCOMPARE(lines.count(QString()), 1);
    }

    void aboutTextFitsWithoutScrolling() {
        FormFixture f;
        TAboutBox& box = *f.form->AboutBox;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.Memo1->verticalScrollBar()->maximum(), 0);
        QTextCursor end(box.Memo1->document());
        end.movePosition(QTextCursor::End);
        QVERIFY(box.Memo1->cursorRect(end).bottom() < box.Memo1->viewport()->height());
        box.hide();
    }

    void windowsOfTheirOwnLookLikeTheMainWindow() {
        // Menus, the About box and message boxes are windows of their own,
        // which inherit nothing from the main window.
        FormFixture f;
        TForm1& w = *f.form;
        QMessageBox message(&w);
        const std::vector<QWidget*> windows{w.File1, w.Edit1, w.PopupMenu1, w.AboutBox, &message};
        for (QWidget* other : windows) {
            QCOMPARE(other->font().pixelSize(), 11);
            QCOMPARE(other->font().family(), w.font().family());
            QCOMPARE(other->palette().color(QPalette::Window), QColor(0xD4, 0xD0, 0xC8));
        }
    }

    void qtsOwnTextsArePolish() {
        // Without the catalogue the program still runs, in Qt's English.
        QVERIFY(!InstallQtTranslations(QStringLiteral("/nonexistent")));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        QVERIFY2(InstallQtTranslations(), qPrintable(QtTranslationsDirectory()));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Anuluj"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("Otwórz"));
    }

    void shortcutRouting() {
        FormFixture f;
        TForm1& w = *f.form;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.NewElClick();
        const auto ctrlV = QKeySequence(Qt::CTRL | Qt::Key_V);

        // Grid focused: the pop-up's Paste is always enabled, so the key runs.
        w.Lista->setFocus();
        QVERIFY(w.Lista->hasFocus());
        QSignalSpy popupPaste(w.Paste3, &QAction::triggered);
        QSignalSpy menuPaste(w.Paste1, &QAction::triggered);
        QTest::keyClick(w.Lista, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(popupPaste.size(), 1);
        QCOMPARE(menuPaste.size(), 0);
        QCOMPARE(w.grid.recordCount(), 1);  // nothing copied yet: Paste did nothing

        // Elsewhere the main menu's Paste runs only once Copy enabled it.
        w.PlayLoop->setFocus();
        QVERIFY(!w.routeShortcut(ctrlV));
        QTest::keyClick(w.PlayLoop, Qt::Key_C, Qt::ControlModifier);  // Copy
        QVERIFY(w.ClipboardFilled);
        QTest::keyClick(w.PlayLoop, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(menuPaste.size(), 1);
        QCOMPARE(w.grid.recordCount(), 2);

        // A disabled menu blocks the shortcuts under it.
        w.Edit1->menuAction()->setEnabled(false);
        QVERIFY(!w.routeShortcut(QKeySequence(Qt::CTRL | Qt::Key_N)));
        w.Lista->setFocus();
        QVERIFY(w.routeShortcut(QKeySequence(Qt::CTRL | Qt::Key_N)));  // the pop-up's New
        QCOMPARE(w.grid.recordCount(), 3);
    }

    void openMenuTakesTheKeys() {
        // While a menu is dropped down, keys belong to it: a shortcut must not
        // run its command behind the open menu.
        FormFixture f;
        TForm1& w = *f.form;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        for (QMenu* menu : {w.Edit1, w.File1, w.PopupMenu1}) {
            if (menu == w.PopupMenu1) {
                w.Lista->setFocus();
                menu->popup(w.mapToGlobal(QPoint(20, 20)));
            } else {
                w.menuBar()->setActiveAction(menu->menuAction());  // as a click on the bar
            }
            QTRY_VERIFY(menu->isVisible());
            QTest::keyClick(menu, Qt::Key_N, Qt::ControlModifier);
            QTest::keyClick(menu, Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(w.grid.recordCount(), 0);
            QVERIFY(f.dialogs.fileDialogFilters.empty());
            menu->close();
            QTRY_VERIFY(!menu->isVisible());
        }
        // Closed again, the same key runs as before.
        QTest::keyClick(w.Button1, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w.grid.recordCount(), 1);
    }

    void altXClosesAndReleasesPort() {
        FormFixture f;
        TForm1& w = *f.form;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        f.connect();
        QVERIFY(w.link.connected());
        QTest::keyClick(w.Button1, Qt::Key_X, Qt::AltModifier);
        QVERIFY(!w.isVisible());
        auto* port = static_cast<FakePort*>(w.link.port.get());
        QVERIFY(port);
        f.form.reset();  // the program ends: the window is destroyed, the port closed
    }

    void destroyClosesPort() {
        FormFixture f;
        f.connect();
        QVERIFY(f.form->link.connected());
        f.form->FormDestroy();
        QVERIFY(!f.form->link.connected());
    }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
