// The keys: the shortcut router between the grid's pop-up and the main menu,
// an open menu taking the keys, the menu bar holding them, and Alt+X.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/shortcut_router.h"
#include "app_fixture.h"

using namespace velmora;
using namespace velmora::test;

class WindowKeysTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English)); }

    void shortcutRouting() {
        WindowFixture f;
        MainWindow& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.newRecord();
        const auto ctrlV = QKeySequence(Qt::CTRL | Qt::Key_V);

        // Grid focused: the pop-up's Paste is always enabled, so the key runs.
        recordView(w)->setFocus();
        QVERIFY(recordView(w)->hasFocus());
        QSignalSpy popupPaste(w.menus().popupPasteAction, &QAction::triggered);
        QSignalSpy menuPaste(w.menus().pasteAction, &QAction::triggered);
        QTest::keyClick(recordView(w), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(popupPaste.size(), 1);
        QCOMPARE(menuPaste.size(), 0);
        QCOMPARE(w.recorder().grid().recordCount(), 1);  // nothing copied yet: Paste did nothing

        // Elsewhere the main menu's Paste runs only once Copy enabled it.
        loopBox(w)->setFocus();
        QVERIFY(!w.shortcutRouter().route(ctrlV));
        QTest::keyClick(loopBox(w), Qt::Key_C, Qt::ControlModifier);  // Copy
        QVERIFY(w.recorder().clipboard().filled);
        QTest::keyClick(loopBox(w), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(menuPaste.size(), 1);
        QCOMPARE(w.recorder().grid().recordCount(), 2);

        // A disabled menu blocks the shortcuts under it.
        w.menus().editMenu->menuAction()->setEnabled(false);
        QVERIFY(!w.shortcutRouter().route(QKeySequence(Qt::CTRL | Qt::Key_N)));
        recordView(w)->setFocus();
        QVERIFY(w.shortcutRouter().route(QKeySequence(Qt::CTRL | Qt::Key_N)));  // the pop-up's New
        QCOMPARE(w.recorder().grid().recordCount(), 3);
    }

    void openMenuTakesTheKeys() {
        // While a menu is dropped down, keys belong to it: a shortcut must not
        // run its command behind the open menu.
        WindowFixture f;
        MainWindow& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        for (QMenu* menu : {w.menus().editMenu, w.menus().fileMenu, w.menus().popupMenu}) {
            if (menu == w.menus().popupMenu) {
                recordView(w)->setFocus();
                menu->popup(w.mapToGlobal(QPoint(20, 20)));
            } else {
                w.menuBar()->setActiveAction(menu->menuAction());  // as a click on the bar
            }
            QTRY_VERIFY(menu->isVisible());
            QTest::keyClick(menu, Qt::Key_N, Qt::ControlModifier);
            QTest::keyClick(menu, Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(w.recorder().grid().recordCount(), 0);
            QVERIFY(f.dialogs.fileDialogFilters.empty());
            menu->close();
            QTRY_VERIFY(!menu->isVisible());
        }
        // Closed again, the same key runs as before.
        QTest::keyClick(button(w, "connectButton"), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w.recorder().grid().recordCount(), 1);
    }

    // Alt, or Escape out of a menu, leaves the keyboard with the menu bar.
    // Qt then counts the keys of the bar's items as its own (the item's
    // menu has its title on the focused bar): they must still go through
    // the router, and under an open menu nowhere.
    void keysWhileTheMenuBarHoldsTheKeyboard_data() {
        QTest::addColumn<bool>("viaAlt");
        QTest::newRow("Escape out of a menu") << false;
        QTest::newRow("Alt") << true;
    }
    void keysWhileTheMenuBarHoldsTheKeyboard() {
        QFETCH(bool, viaAlt);
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QMenuBar* bar = w.menuBar();
        QMenu* file = w.menus().fileMenu;
        const QPoint plik = bar->actionGeometry(file->menuAction()).center();
        QWidget* loopBox = velmora::test::loopBox(w);
        loopBox->setFocus();
        if (viaAlt) {
            QTest::keyPress(loopBox, Qt::Key_Alt, Qt::AltModifier);
            QTest::keyRelease(loopBox, Qt::Key_Alt);
        } else {
            QTest::mouseClick(bar, Qt::LeftButton, {}, plik);
            QTRY_VERIFY(file->isVisible());
            QTest::keyClick(file, Qt::Key_Escape);
            QTRY_VERIFY(!file->isVisible());
        }
        QVERIFY(bar->hasFocus());
        QTest::mouseClick(bar, Qt::LeftButton, {}, plik);
        QTRY_VERIFY(file->isVisible());
        QTest::keyClick(file, Qt::Key_A, Qt::ControlModifier);  // Delete all, in "Edytuj"
        QTest::keyClick(file, Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(file, Qt::Key_O, Qt::ControlModifier);  // Open, in the open menu itself
        QCOMPARE(w.recorder().recordCount(), 3);
        QVERIFY(f.dialogs.fileDialogFilters.empty());
        QTest::keyClick(file, Qt::Key_Escape);
        QTRY_VERIFY(!file->isVisible());
        // No menu open, the bar still holding the keyboard: the key runs its
        // item, once, as the router decides.
        QVERIFY(bar->hasFocus());
        QTest::keyClick(bar, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w.recorder().recordCount(), 4);
        w.menus().editMenu->menuAction()->setEnabled(false);  // as while playback runs
        QTest::keyClick(bar, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w.recorder().recordCount(), 4);
    }

    void altXClosesAndReleasesPort() {
        WindowFixture f;
        MainWindow& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        f.connect();
        QVERIFY(w.link().connected());
        QTest::keyClick(button(w, "connectButton"), Qt::Key_X, Qt::AltModifier);
        QVERIFY(!w.isVisible());
        auto* port = static_cast<FakePort*>(w.link().port());
        QVERIFY(port);
        f.window.reset();  // the program ends: the window is destroyed, the port closed
    }
};

QTEST_MAIN(WindowKeysTest)
#include "test_window_keys.moc"
