// Undo and redo in the window, and the question before unsaved work goes.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

#include "app/shortcut_router.h"
#include "app/step_names.h"
#include "app_fixture.h"
#include "support/fake_board.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// The bare window caption. The tests build each expected title from it, adding "*" in front while
// work is unsaved and "name — " in front once a file is named, as in "*s.vlm — " plus this
// caption.
const QString kTitle = QStringLiteral("Program obsługi Velmora");

// Lists a menu's entries in order, with "-" for each separator, so the top of a whole menu can be
// compared with one QStringList; the texts keep their "&" markers, as "&Nowy rekord" shows.
QStringList captions(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Shorthand for the recorder's record count, the number these tests watch rise and fall as steps
// are undone and redone.
int count(const MainWindow& w) {
    return w.recorder().recordCount();
}

// Where a press takes the slider's handle without moving it.
QPoint handleCentre(const QSlider& slider) {
    // Fills the style option the way QSlider fills its own, so the style returns the handle
    // rectangle where the widget actually draws it; a press at that centre grabs the handle
    // instead of paging along the groove.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.singleStep = slider.singleStep();
    option.pageStep = slider.pageStep();
    // A vertical slider's minimum sits at the bottom, so for it the style's upsideDown is the
    // inverse of invertedAppearance, while a horizontal slider passes the flag as it stands.
    option.upsideDown = slider.orientation() == Qt::Vertical ? !slider.invertedAppearance()
                                                             : slider.invertedAppearance();
    // Every sub-control is marked present, so the style lays out the handle as part of a complete
    // slider.
    option.subControls = QStyle::SC_All;
    return slider.style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider)
        .center();
}

}  // namespace

// Each test builds its own WindowFixture, so the undo history, the fake dialog queues and the
// pacer start empty every time.
class UndoWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // The Edit menu is in Polish and the grid's pop-up in English, so each pair of undo and redo
    // actions is checked on its own, and both pairs start disabled.
    void menusOfferUndoAndRedoAtTheTop() {
        WindowFixture f;
        MainWindow& w = *f.window;
        const MainMenus& m = w.menus();
        QCOMPARE(captions(m.editMenu).mid(0, 4),
                 (QStringList{"Cofnij", "Ponów", "-", "&Nowy rekord"}));
        QCOMPARE(captions(m.popupMenu).mid(0, 4), (QStringList{"Undo", "Redo", "-", "New part"}));
        QCOMPARE(m.undoAction->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Z")});
        // Redo answers to two key sequences, Ctrl+Y and then Ctrl+Shift+Z, while undo has only
        // Ctrl+Z.
        QCOMPARE(m.redoAction->shortcuts(),
                 (QList<QKeySequence>{QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));
        for (QAction* a : {m.undoAction, m.redoAction, m.popupUndoAction, m.popupRedoAction})
            QVERIFY(!a->isEnabled());  // nothing to undo or redo yet

        // Two records and then Delete All leave exactly one step, whose name each menu appends
        // after a colon.
        fillRecords(w, 2);
        w.deleteAllRecords();
        QVERIFY(m.undoAction->isEnabled() && m.popupUndoAction->isEnabled());
        // Each menu names the step in its own language.
        QCOMPARE(m.undoAction->text(), QStringLiteral("Cofnij: Kasuj wszystkie"));
        QCOMPARE(m.popupUndoAction->text(), QStringLiteral("Undo: Delete All"));
        m.undoAction->trigger();
        QCOMPARE(count(w), 2);
        QCOMPARE(m.redoAction->text(), QStringLiteral("Ponów: Kasuj wszystkie"));
        QCOMPARE(m.popupRedoAction->text(), QStringLiteral("Redo: Delete All"));
        QVERIFY(button(w, "playButton")->isEnabled());  // the buttons by the usual rule
        QCOMPARE(recordCountField(w)->text(), QStringLiteral("2"));
        // The pop-up's redo undoes what the main menu's undo did, so both pairs of actions work on
        // one shared history; the table empties again, Play goes off and the field shows 0.
        m.popupRedoAction->trigger();
        QCOMPARE(count(w), 0);
        QVERIFY(!button(w, "playButton")->isEnabled());
        QCOMPARE(recordCountField(w)->text(), QStringLiteral("0"));
    }

    // One row keeps focus on the loop checkbox, where the main menu's shortcuts apply, and the
    // other keeps it in the record grid, where the pop-up's apply; the same keys must work in both
    // places.
    void keysUndoAndRedo_data() {
        QTest::addColumn<bool>("inTheGrid");
        QTest::newRow("main menu") << false;
        QTest::newRow("pop-up menu") << true;
    }
    void keysUndoAndRedo() {
        QFETCH(bool, inTheGrid);
        WindowFixture f;
        MainWindow& w = *f.window;
        // The window is shown and made active first, because shortcuts only fire in an active
        // window.
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The cast gives both branches of the conditional the same pointer type.
        QWidget* focus = inTheGrid ? static_cast<QWidget*>(recordView(w)) : loopBox(w);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(count(w), 2);
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(count(w), 1);
        QTest::keyClick(focus, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(count(w), 2);
        // Trace: with 2 records, Ctrl+Z leaves 1, and Ctrl+Shift+Z, redo's second key, brings the
        // count back to 2.
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(count(w), 2);
    }

    // The caption is marked whenever the table differs from what was last saved or opened, and the
    // mark goes again as soon as undo returns to that state, even with a redo step still pending.
    void captionMarksUnsavedWork() {
        QTemporaryDir dir;
        WindowFixture f;
        MainWindow& w = *f.window;
        QCOMPARE(w.windowTitle(), kTitle);
        w.newRecord();
        QCOMPARE(w.windowTitle(), QStringLiteral("*") + kTitle);
        w.undo();
        QCOMPARE(w.windowTitle(), kTitle);  // undone back to what was there
        // Redo brings the new record back, and saving it makes that state the new point the
        // caption compares against.
        w.redo();
        // The queued name is what the fake file dialog hands back, so saveSequenceAs writes s.vlm
        // inside the temporary directory without any real dialog.
        f.dialogs.fileNames.push_back(dir.filePath(QStringLiteral("s.vlm")));
        w.saveSequenceAs();
        QCOMPARE(w.windowTitle(), QStringLiteral("s.vlm — ") + kTitle);
        // Undo goes back past the save: the caption keeps the file name, but "*" returns because
        // the table no longer matches the file.
        w.undo();
        QCOMPARE(w.windowTitle(), QStringLiteral("*s.vlm — ") + kTitle);
    }

    // Each key press is one undo step even though it raises two notifications: after two presses,
    // one undo goes back to the value after the first press, and a second undo to the value the
    // record held before.
    void aSliderKeyPressIsOneStep() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 1);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // REC is ticked on channel 1 so that the slider's moves reach the record's cell.
        recBox(w, 1)->setChecked(true);
        auto* slider = velmora::test::slider(w, 1);
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Up);  // one press: two notifications
        QTest::keyClick(slider, Qt::Key_Up);
        QCOMPARE(w.recorder().table().cell(1, 1), 152);
        // A slider step is named after the slider's channel.
        QCOMPARE(w.menus().undoAction->text(), QStringLiteral("Cofnij: Suwak CH1"));
        w.undo();
        QCOMPARE(w.recorder().table().cell(1, 1), 151);
        w.undo();
        QCOMPARE(w.recorder().table().cell(1, 1), 111);
        QCOMPARE(slider->position(), 158);  // the sliders stay where they are
    }

    // The rows cover each answer to the save question: Yes closes only when the save really writes
    // a file, No closes without saving, and Cancel keeps the window.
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
        // One new record is enough unsaved work to make closing ask.
        w.newRecord();
        f.dialogs.answers.push_back(DialogService::Answer(answer));
        // Code 3 aims at a subdirectory that is never created, so the write fails and no file
        // appears at the path.
        const QString path = save == 3 ? dir.filePath(QStringLiteral("missing/s.vlm"))
                                       : dir.filePath(QStringLiteral("s.vlm"));
        // Code 2 queues no name, the case the data table calls a cancelled save.
        if (save == 1 || save == 3) f.dialogs.fileNames.push_back(path);
        w.close();
        // Whatever the answer turns out to be, the question is always asked first, and it offers
        // three buttons.
        QCOMPARE(f.dialogs.messages.front().text, QStringLiteral("Zapisać zmiany w sekwencji?"));
        QVERIFY(f.dialogs.messages.front().buttons == DialogService::Buttons::YesNoCancel);
        QCOMPARE(!w.isVisible(), closes);
        // Only a save that succeeds leaves the file behind.
        QCOMPARE(QFile::exists(path), save == 1);
    }

    // An empty table has nothing a file could keep; but records deleted
    // since the last save, which undo could still bring back, are not
    // dropped without a word.
    void closingAnEmptyTable_data() {
        // Each value is a comma-separated list of commands, run in order before the close.
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("asks");
        QTest::newRow("untouched") << "" << false;
        QTest::newRow("opened, then deleted all") << "open, delete all" << true;
        QTest::newRow("a new record deleted") << "new, delete" << true;
        // The record that undo removed is already kept in s.vlm, so closing loses nothing and no
        // question comes.
        QTest::newRow("saved, then undone to empty") << "new, save, undo" << false;
    }
    void closingAnEmptyTable() {
        QFETCH(QString, before);
        QFETCH(bool, asks);
        // Each row runs twice, with a fresh fixture for each answer; rows that must not ask stop
        // after the first pass.
        for (const auto answer : {DialogService::Answer::No, DialogService::Answer::Yes}) {
            QTemporaryDir dir;
            WindowFixture f;
            MainWindow& w = *f.window;
            w.show();
            // SkipEmptyParts makes the untouched row's empty string run no commands at all.
            for (const QString& command : before.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
                if (command == QStringLiteral("open")) {
                    // The fake open dialog returns a file holding one record.
                    f.dialogs.fileNames.push_back(oneRecordFile(dir));
                    w.openSequence();
                } else if (command == QStringLiteral("save")) {
                    f.dialogs.fileNames.push_back(dir.filePath(QStringLiteral("s.vlm")));
                    w.saveSequenceAs();
                } else if (command == QStringLiteral("new")) {
                    w.newRecord();
                } else if (command == QStringLiteral("delete")) {
                    w.deleteRecord();
                } else if (command == QStringLiteral("delete all")) {
                    w.deleteAllRecords();
                } else if (command == QStringLiteral("undo")) {
                    w.undo();
                }
            }
            // Every row must reach an empty table first, so whether the question comes depends
            // only on the history, not on what the table holds.
            QCOMPARE(count(w), 0);
            // Messages left by earlier commands are cleared, so only the closing question is
            // counted.
            f.dialogs.messages.clear();
            f.dialogs.answers.push_back(answer);
            w.close();
            if (!asks) {
                QVERIFY(f.dialogs.messages.empty());
                QVERIFY(!w.isVisible());
                break;
            }
            // Unlike closing with unsaved records, this question has only Yes and No: Yes closes,
            // and No keeps the window open with the deleted records still in reach of undo.
            QCOMPARE(f.dialogs.messages.size(), 1u);
            QCOMPARE(f.dialogs.messages[0].text,
                     QStringLiteral("Zamknąć bez zapisywania? Usunięte rekordy przepadną."));
            QVERIFY(f.dialogs.messages[0].buttons == DialogService::Buttons::YesNo);
            QCOMPARE(w.isVisible(), answer == DialogService::Answer::No);
            if (answer == DialogService::Answer::No) {
                w.undo();  // what the question kept
                QVERIFY(count(w) > 0);
            }
        }
    }

    // Open and Download both replace the table without asking about unsaved work; each is one undo
    // step that brings back the table as it was before.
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
        QCOMPARE(w.windowTitle(), QStringLiteral("one.vlm — ") + kTitle);  // as opened
        w.undo();
        QCOMPARE(count(w), 2);

        // Connects to a fake board, whose EEPROM the download reads.
        f.connect();
        FakeBoard board(f.port());
        // The whole EEPROM is zeroed, so only the two bytes set below count.
        board.eeprom.fill(0);
        board.eeprom[0] = 0x83;  // one record, delay 1000, the loop flag
        board.eeprom[1] = 0xE8;
        w.downloadFromBoard();
        QCOMPARE(count(w), 1);
        QVERIFY(loopBox(w)->isChecked());
        QVERIFY(f.dialogs.messages.empty());
        // Undoing the download restores both the two records and the loop checkbox, and redo ticks
        // the loop again, so the loop flag belongs to the same step.
        w.undo();
        QCOMPARE(count(w), 2);
        QVERIFY(!loopBox(w)->isChecked());
        w.redo();
        QVERIFY(loopBox(w)->isChecked());
    }

    // A click on a row with REC ticked, or a slider pressed and let go in
    // place, writes what the record already holds: while it lasts the
    // window may show a change, but once it is over, nothing.
    void aStepThatChangedNothingLeavesNoTrace_data() {
        QTest::addColumn<bool>("sliderInPlace");
        QTest::addColumn<int>("draggedBy");  // and back, before the release
        QTest::newRow("a click on a row") << false << 0;
        QTest::newRow("a slider clicked in place") << true << 0;
        QTest::newRow("a slider dragged and back") << true << 5;
    }
    // A write that leaves the record as it was must neither become the newest undo step nor clear
    // the pending redo, whichever of the three ways produced it.
    void aStepThatChangedNothingLeavesNoTrace() {
        QFETCH(bool, sliderInPlace);
        QFETCH(int, draggedBy);
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.newRecord();
        w.undo();  // something to redo, which stays
        recBox(w, 1)->setChecked(true);
        if (sliderInPlace) {
            ChannelSlider* slider = velmora::test::slider(w, 1);
            recBox(w, 1)->setChecked(false);
            slider->setPosition(positionOfValue(111));  // where record 1 has it
            recBox(w, 1)->setChecked(true);
            if (draggedBy != 0) {
                // The drag goes out and comes back before the release; while it is out, the
                // caption briefly shows unsaved work.
                slider->setPosition(positionOfValue(111) + draggedBy);
                QCOMPARE(w.windowTitle(), QStringLiteral("*") + kTitle);  // changed, for now
                slider->setPosition(positionOfValue(111));
            }
            // The press and the release happen at the handle's centre, so the handle is grabbed
            // and let go without moving.
            const QPoint handle = handleCentre(*slider);
            QTest::mousePress(slider, Qt::LeftButton, {}, handle);
            QTest::mouseRelease(slider, Qt::LeftButton, {}, handle);
            QCOMPARE(slider->position(), positionOfValue(111));  // it stayed
        } else {
            // With REC ticked, loading the current record writes record 1's own values back into
            // it.
            w.loadCurrentRecord();  // the sliders move to record 1's values
        }
        QCOMPARE(w.recorder().table().cell(1, 1), 111);
        QCOMPARE(w.windowTitle(), kTitle);
        // The newest undo step is still the one fillRecords left, named Add from file, so the
        // write that changed nothing added no step.
        QCOMPARE(w.menus().undoAction->text(), QStringLiteral("Cofnij: Dodaj z pliku"));
        QCOMPARE(w.menus().redoAction->text(), QStringLiteral("Ponów: Nowy rekord"));
        QVERIFY(w.menus().redoAction->isEnabled());
    }

    // Held, an arrow of the delay field (its key or its button) steps the
    // field over and over; the hold is one step, as a slider's drag is.
    void holdingTheDelayArrowIsOneStep_data() {
        QTest::addColumn<bool>("withTheMouse");
        QTest::newRow("the Up key held") << false;
        QTest::newRow("the up arrow held") << true;
    }
    void holdingTheDelayArrowIsOneStep() {
        QFETCH(bool, withTheMouse);
        WindowFixture f;
        MainWindow& w = *f.window;
        // One record, whose delay starts at 5; the last undo below returns it to that value.
        fillRecords(w, 1, 5);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        DelayField* field = delayField(w);
        // The history length before the hold, so each hold can be counted as exactly one added
        // step.
        const std::size_t steps = w.recorder().history().size();
        // A point 5 pixels in from the top-right corner, taken as the field's up arrow.
        const QPoint upArrow(field->width() - 5, 5);
        auto hold = [&] {
            if (withTheMouse) {
                QTest::mousePress(field, Qt::LeftButton, {}, upArrow);
                for (int i = 0; i < 5; ++i) field->stepUp();  // as the held button's timer does
                QTest::mouseRelease(field, Qt::LeftButton, {}, upArrow);
                return;
            }
            field->setFocus();
            QTest::keyPress(field, Qt::Key_Up);
            for (int i = 0; i < 5; ++i) {  // the key's repeats: a release and a press each
                // The final true marks the event as an autorepeat, as the platform sends while a
                // key is held down.
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, QString(), true);
                QApplication::sendEvent(field, &release);
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
                QApplication::sendEvent(field, &press);
            }
            QTest::keyRelease(field, Qt::Key_Up);
        };
        hold();
        const int held = field->value();
        // The test asks only that the value moved well past its starting 5, and that the table's
        // delay cell followed it.
        QVERIFY(held >= 7);
        QCOMPARE(w.recorder().table().cell(1, kDelayColumn), held);
        QCOMPARE(w.recorder().history().size(), steps + 1);
        QCOMPARE(w.menus().undoAction->text(), QStringLiteral("Cofnij: Opóźnienie"));
        // The second hold is its own step: the first undo returns the delay to the value after the
        // first hold, and the second undo returns it to 5.
        hold();  // the next press is a step of its own
        QCOMPARE(w.recorder().history().size(), steps + 2);
        w.undo();
        QCOMPARE(w.recorder().table().cell(1, kDelayColumn), held);
        w.undo();
        QCOMPARE(w.recorder().table().cell(1, kDelayColumn), 5);
    }

    void undoAndRedoRestWhileALoopRuns_data() {
        QTest::addColumn<bool>("recording");
        QTest::newRow("playback") << false;
        QTest::newRow("recording") << true;
    }
    void undoAndRedoRestWhileALoopRuns() {
        QFETCH(bool, recording);
        WindowFixture f;
        MainWindow& w = *f.window;
        // Two records, then two new ones with one of them undone, so both an undo step and a redo
        // step are available when the loop starts.
        fillRecords(w, 2, 5);
        w.newRecord();
        w.newRecord();
        w.undo();  // a step to undo and one to redo
        const MainMenus& m = w.menus();
        const QList<QAction*> items{m.undoAction, m.redoAction, m.popupUndoAction,
                                    m.popupRedoAction};
        auto enabled = [&] {
            QList<bool> out;
            for (QAction* a : items) out << a->isEnabled();
            return out;
        };
        QCOMPARE(enabled(), (QList<bool>{true, true, true, true}));
        QList<bool> during;
        QString undoCaption;
        // The callback runs 40 ticks ahead, in the middle of the loop; play and record return only
        // after it calls stop, so its readings are compared afterwards.
        f.pacer.at(f.pacer.tickCount() + 40, [&] {
            during = enabled();
            undoCaption = m.popupUndoAction->text();
            w.stop();
        });
        if (recording)
            w.record();
        else
            w.play();
        QCOMPARE(during, (QList<bool>{false, false, false, false}));
        // While a loop runs, the pop-up's undo drops the step name and shows plain "Undo".
        QCOMPARE(undoCaption, QStringLiteral("Undo"));
        // Once the loop has ended, undo is offered again.
        QVERIFY(m.undoAction->isEnabled() && m.popupUndoAction->isEnabled());
    }

    // The step names, as each menu shows them.
    void stepNames_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("polish");
        QTest::addColumn<QString>("english");
        // Each row turns UTF-8 literals into QStrings, so the Polish letters compare correctly,
        // and stores the kind as an int for the data column.
        auto row = [](const char* name, StepKind kind, int channel, const char* polish,
                      const char* english) {
            QTest::newRow(name) << int(kind) << channel << QString::fromUtf8(polish)
                                << QString::fromUtf8(english);
        };
        row("new", StepKind::NewRecord, 0, "Nowy rekord", "New part");
        row("cut", StepKind::Cut, 0, "Wytnij", "Cut");
        row("paste", StepKind::Paste, 0, "Wklej", "Paste");
        row("delete", StepKind::Delete, 0, "Kasuj", "Delete");
        row("delete all", StepKind::DeleteAll, 0, "Kasuj wszystkie", "Delete All");
        row("delay", StepKind::Delay, 0, "Opóźnienie", "Delay");
        row("load", StepKind::LoadRecord, 0, "Wybór rekordu", "Load record");
        row("open", StepKind::Open, 0, "Otwórz", "Open");
        row("add from file", StepKind::AddFromFile, 0, "Dodaj z pliku", "Add from file");
        row("download", StepKind::Download, 0, "Wczytaj", "Download");
        row("recording", StepKind::Recording, 0, "Nagrywanie", "Recording");
        // Only the slider step uses the channel, written after "CH" in both languages.
        row("slider", StepKind::Slider, 3, "Suwak CH3", "Slider CH3");
    }
    void stepNames() {
        QFETCH(int, kind);
        QFETCH(int, channel);
        QFETCH(QString, polish);
        QFETCH(QString, english);
        const StepId step{StepKind(kind), channel};
        QCOMPARE(polishStepName(step), polish);
        QCOMPARE(englishStepName(step), english);
    }
};

QTEST_MAIN(UndoWindowTest)
#include "test_undo_window.moc"
