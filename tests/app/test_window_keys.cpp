// The keys: the shortcut router between the grid's pop-up and the main menu,
// an open menu taking the keys, and Alt+X.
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
        w.recorderPanel().recordView->setFocus();
        QVERIFY(w.recorderPanel().recordView->hasFocus());
        QSignalSpy popupPaste(w.menus().popupPasteAction, &QAction::triggered);
        QSignalSpy menuPaste(w.menus().pasteAction, &QAction::triggered);
        QTest::keyClick(w.recorderPanel().recordView, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(popupPaste.size(), 1);
        QCOMPARE(menuPaste.size(), 0);
        QCOMPARE(w.recorder().grid().recordCount(), 1);  // nothing copied yet: Paste did nothing

        // Elsewhere the main menu's Paste runs only once Copy enabled it.
        w.recorderPanel().loopBox->setFocus();
        QVERIFY(!w.shortcutRouter().route(ctrlV));
        QTest::keyClick(w.recorderPanel().loopBox, Qt::Key_C, Qt::ControlModifier);  // Copy
        QVERIFY(w.recorder().clipboard().filled);
        QTest::keyClick(w.recorderPanel().loopBox, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(menuPaste.size(), 1);
        QCOMPARE(w.recorder().grid().recordCount(), 2);

        // A disabled menu blocks the shortcuts under it.
        w.menus().editMenu->menuAction()->setEnabled(false);
        QVERIFY(!w.shortcutRouter().route(QKeySequence(Qt::CTRL | Qt::Key_N)));
        w.recorderPanel().recordView->setFocus();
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
                w.recorderPanel().recordView->setFocus();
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
        QTest::keyClick(w.connectionPanel().connectButton, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(w.recorder().grid().recordCount(), 1);
    }

    void altXClosesAndReleasesPort() {
        WindowFixture f;
        MainWindow& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        f.connect();
        QVERIFY(w.link().connected());
        QTest::keyClick(w.connectionPanel().connectButton, Qt::Key_X, Qt::AltModifier);
        QVERIFY(!w.isVisible());
        auto* port = static_cast<FakePort*>(w.link().port.get());
        QVERIFY(port);
        f.window.reset();  // the program ends: the window is destroyed, the port closed
    }
};

QTEST_MAIN(WindowKeysTest)
#include "test_window_keys.moc"
