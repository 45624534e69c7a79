// Undo and redo in the window, and the question before unsaved work goes.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/shortcut_router.h"
#include "app_fixture.h"
#include "support/fake_board.h"

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kTitle = QStringLiteral("Program obsługi Velmora");

QStringList captions(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

int count(const MainWindow& w) {
    return w.recorder().recordCount();
}

}  // namespace

class UndoWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void menusOfferUndoAndRedoAtTheTop() {
        WindowFixture f;
        MainWindow& w = *f.window;
        const MainMenus& m = w.menus();
        QCOMPARE(captions(m.editMenu).mid(0, 4),
                 (QStringList{"Cofnij", "Ponów", "-", "&Nowy rekord"}));
        QCOMPARE(captions(m.popupMenu).mid(0, 4), (QStringList{"Undo", "Redo", "-", "New part"}));
        QCOMPARE(m.undoAction->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Z")});
        QCOMPARE(m.redoAction->shortcuts(),
                 (QList<QKeySequence>{QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));
        for (QAction* a : {m.undoAction, m.redoAction, m.popupUndoAction, m.popupRedoAction})
            QVERIFY(!a->isEnabled());  // nothing to undo or redo yet

        fillRecords(w, 2);
        w.deleteAllRecords();
        QVERIFY(m.undoAction->isEnabled() && m.popupUndoAction->isEnabled());
        QCOMPARE(m.undoAction->text(), QStringLiteral("Cofnij: Kasuj wszystkie"));
        QCOMPARE(m.popupUndoAction->text(), QStringLiteral("Undo: Kasuj wszystkie"));
        m.undoAction->trigger();
        QCOMPARE(count(w), 2);
        QCOMPARE(m.redoAction->text(), QStringLiteral("Ponów: Kasuj wszystkie"));
        QCOMPARE(m.popupRedoAction->text(), QStringLiteral("Redo: Kasuj wszystkie"));
        QVERIFY(w.recorderPanel().playButton->isEnabled());  // the buttons by the usual rule
        QCOMPARE(w.recorderPanel().recordCountField->text(), QStringLiteral("2"));
        m.popupRedoAction->trigger();
        QCOMPARE(count(w), 0);
        QVERIFY(!w.recorderPanel().playButton->isEnabled());
        QCOMPARE(w.recorderPanel().recordCountField->text(), QStringLiteral("0"));
    }

    void keysUndoAndRedo_data() {
        QTest::addColumn<bool>("inTheGrid");
        QTest::newRow("main menu") << false;
        QTest::newRow("pop-up menu") << true;
    }
    void keysUndoAndRedo() {
        QFETCH(bool, inTheGrid);
        WindowFixture f;
        MainWindow& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QWidget* focus = inTheGrid ? static_cast<QWidget*>(w.recorderPanel().recordView)
                                   : w.recorderPanel().loopBox;
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(count(w), 2);
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(count(w), 1);
        QTest::keyClick(focus, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(count(w), 2);
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(count(w), 2);
    }

    void captionMarksUnsavedWork() {
        QTemporaryDir dir;
        WindowFixture f;
        MainWindow& w = *f.window;
        QCOMPARE(w.windowTitle(), kTitle);
        w.newRecord();
        QCOMPARE(w.windowTitle(), QStringLiteral("*") + kTitle);
        w.undo();
        QCOMPARE(w.windowTitle(), kTitle);  // undone back to what was there
        w.redo();
        f.dialogs.fileNames.push_back(dir.filePath(QStringLiteral("s.vlm")));
        w.saveSequenceAs();
        QCOMPARE(w.windowTitle(), kTitle);
        w.undo();
        QCOMPARE(w.windowTitle(), QStringLiteral("*") + kTitle);
    }

    void aSliderKeyPressIsOneStep() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 1);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.sliderPanel().recBoxes[0]->setChecked(true);
        auto* slider = w.sliderPanel().sliders[0];
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Up);  // one press: two notifications
        QTest::keyClick(slider, Qt::Key_Up);
        QCOMPARE(w.recorder().table().cell(1, 1), 152);
        QCOMPARE(w.menus().undoAction->text(), QStringLiteral("Cofnij: Suwak CH1"));
        w.undo();
        QCOMPARE(w.recorder().table().cell(1, 1), 151);
        w.undo();
        QCOMPARE(w.recorder().table().cell(1, 1), 111);
        QCOMPARE(slider->position(), 158);  // the sliders stay where they are
    }

    void closingWithUnsavedWork_data() {
        QTest::addColumn<int>("answer");  // DialogService::Answer
        QTest::addColumn<int>("save");    // 0 no dialog, 1 saved, 2 cancelled, 3 fails
        QTest::addColumn<bool>("closes");
        QTest::newRow("Tak, saved") << int(DialogService::Answer::Yes) << 1 << true;
        QTest::newRow("Tak, save cancelled") << int(DialogService::Answer::Yes) << 2 << false;
        QTest::newRow("Tak, save failed") << int(DialogService::Answer::Yes) << 3 << false;
        QTest::newRow("Nie") << int(DialogService::Answer::No) << 0 << true;
        QTest::newRow("Anuluj") << int(DialogService::Answer::Cancel) << 0 << false;
    }
    void closingWithUnsavedWork() {
        QFETCH(int, answer);
        QFETCH(int, save);
        QFETCH(bool, closes);
        QTemporaryDir dir;
        WindowFixture f;
        MainWindow& w = *f.window;
        w.show();
        w.newRecord();
        f.dialogs.answers.push_back(DialogService::Answer(answer));
        const QString path = save == 3 ? dir.filePath(QStringLiteral("missing/s.vlm"))
                                       : dir.filePath(QStringLiteral("s.vlm"));
        if (save == 1 || save == 3) f.dialogs.fileNames.push_back(path);
        w.close();
        QCOMPARE(f.dialogs.messages.front().text, QStringLiteral("Zapisać zmiany w sekwencji?"));
        QVERIFY(f.dialogs.messages.front().buttons == DialogService::Buttons::YesNoCancel);
        QCOMPARE(!w.isVisible(), closes);
        QCOMPARE(QFile::exists(path), save == 1);
    }

    void nothingAskedWithoutUnsavedRecords() {
        for (bool withEmptiedTable : {false, true}) {
            WindowFixture f;
            MainWindow& w = *f.window;
            w.show();
            if (withEmptiedTable) {  // modified, but nothing a file could keep
                w.newRecord();
                w.deleteRecord();
            }
            w.close();
            QVERIFY(!w.isVisible());
            QVERIFY(f.dialogs.messages.empty());
        }
    }

    void openAndDownloadAskNothingAndUndoBringsTheTableBack() {
        QTemporaryDir dir;
        const QString path = oneRecordFile(dir);
        WindowFixture f;
        MainWindow& w = *f.window;
        w.newRecord();
        w.newRecord();  // unsaved
        f.dialogs.fileNames.push_back(path);
        w.openSequence();
        QCOMPARE(count(w), 1);
        QVERIFY(f.dialogs.messages.empty());
        QCOMPARE(w.windowTitle(), kTitle);  // as opened
        w.undo();
        QCOMPARE(count(w), 2);

        f.connect();
        FakeBoard board(f.port());
        board.eeprom.fill(0);
        board.eeprom[0] = 0x83;  // one record, delay 1000, the loop flag
        board.eeprom[1] = 0xE8;
        w.downloadFromBoard();
        QCOMPARE(count(w), 1);
        QVERIFY(w.recorderPanel().loopBox->isChecked());
        QVERIFY(f.dialogs.messages.empty());
        w.undo();
        QCOMPARE(count(w), 2);
        QVERIFY(!w.recorderPanel().loopBox->isChecked());
        w.redo();
        QVERIFY(w.recorderPanel().loopBox->isChecked());
    }
};

QTEST_MAIN(UndoWindowTest)
#include "test_undo_window.moc"
