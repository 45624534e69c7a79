// Editing the record table from the window: New, Delete, Cut, Copy, Paste,
// Delete all, Begin, End, loading a clicked record and the delay write-back.
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app_fixture.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Rows count records from 1, row 0 being the header; column 0 holds the record's number, columns 1
// to 8 the channels and 9 the delay.
int channel(const MainWindow& w, int row, int c) {
    return w.recorder().grid().table().cell(row, c);
}

// Reads the number shown on each record row, up to the last table row; std::stoi throws on an
// empty cell, so this suits a table that holds records.
std::vector<int> column0(const MainWindow& w) {
    std::vector<int> numbers;
    for (int r = 1; r < w.recorder().grid().table().rowCount(); ++r)
        numbers.push_back(std::stoi(w.recorder().grid().table().cellText(r, 0)));
    return numbers;
}

// True only when Play, Begin and End are all enabled, which the tests expect whenever the table
// holds a record.
bool recorderButtons(const MainWindow& w) {
    return button(w, "playButton")->isEnabled() && button(w, "beginButton")->isEnabled() &&
           button(w, "endButton")->isEnabled();
}

}  // namespace

class RecordEditingTest : public QObject {
    Q_OBJECT

  private slots:
    // Slider 1 at position 100 gives the value 210, as a value here reads 310 minus the position;
    // the other channels keep 150 and the delay field gives 7.
    void newOnEmptyTableTakesAllSliders() {
        WindowFixture f;
        MainWindow& w = *f.window;
        slider(w, 1)->setPosition(100);  // 210
        delayField(w)->setValue(7);
        w.newRecord();
        QCOMPARE(w.recorder().grid().recordCount(), 1);
        // One record still makes two table rows, the header and record 1, the same count an empty
        // table shows.
        QCOMPARE(w.recorder().grid().table().rowCount(), 2);
        QCOMPARE(recordCountField(w)->text(), QStringLiteral("1"));
        QCOMPARE(channel(w, 1, 1), 210);
        for (int c = 2; c <= 8; ++c) QCOMPARE(channel(w, 1, c), 150);
        QCOMPARE(channel(w, 1, 9), 7);
        QVERIFY(recorderButtons(w));
    }

    void newInTheMiddleCopiesTheRecordBelow() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 5);
        w.recorder().grid().setRow(3);
        delayField(w)->setValue(9);  // writes the delay of record 3 first
        recBox(w, 8)->setChecked(true);
        // Inserted at the current row, the new record pushes record 3 and those after it down by
        // one, and column 0 is renumbered 1 to 6.
        w.newRecord();
        QCOMPARE(w.recorder().grid().row(), 3);
        QCOMPARE(w.recorder().grid().recordCount(), 6);
        for (int c = 1; c <= 7; ++c) QCOMPARE(channel(w, 3, c), 100 + 40 + c);  // former record 4
        QCOMPARE(channel(w, 3, 8), 138);  // REC: the slider, loaded from record 3
        QCOMPARE(channel(w, 3, 9), 9);
        QCOMPARE(channel(w, 4, 1), 131);  // former record 3 moved down
        QCOMPARE(channel(w, 6, 1), 151);  // former record 5
        QCOMPARE(column0(w), (std::vector<int>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(recordCountField(w)->text(), QStringLiteral("6"));
    }

    void newAtTheLastRowCopiesIt() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 5);
        w.recorder().grid().setRow(5);
        // With no record below the last one, the new record copies the current one, so rows 5 and
        // 6 hold the same channels, 151 to 158.
        w.newRecord();
        for (int c = 1; c <= 8; ++c) QCOMPARE(channel(w, 5, c), channel(w, 6, c));
    }

    // The pasted record lands one row after the current one and the current row does not move; on
    // an empty table row 1 is current and the paste becomes record 1.
    void pastePlacesTheRecordAfterTheCurrentOne_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("pastedAt");
        QTest::newRow("middle") << 4 << 2 << 3;
        QTest::newRow("last row appends") << 4 << 4 << 5;
        QTest::newRow("empty table") << 0 << 1 << 1;
    }

    void pastePlacesTheRecordAfterTheCurrentOne() {
        QFETCH(int, records);
        QFETCH(int, row);
        QFETCH(int, pastedAt);
        WindowFixture f;
        MainWindow& w = *f.window;
        // The clipboard is filled by hand, 1 to 9 for channels 1 to 8 and the delay, so no Copy is
        // needed.
        w.recorder().clipboard().cells = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        w.recorder().clipboard().filled = true;
        fillRecords(w, records);
        if (records) w.recorder().grid().setRow(row);
        w.pasteRecord();
        QCOMPARE(w.recorder().grid().recordCount(), records + 1);
        QCOMPARE(w.recorder().grid().row(), row);
        for (int c = 1; c <= 9; ++c) QCOMPARE(channel(w, pastedAt, c), c);
        // Where the paste lands before an existing record, that record has moved down one: in the
        // middle case it is former record 3, channel 1 at 100 + 10 * 3 + 1 = 131.
        if (pastedAt <= records) QCOMPARE(channel(w, pastedAt + 1, 1), 100 + 10 * pastedAt + 1);
        QVERIFY(recorderButtons(w));
        QCOMPARE(recordCountField(w)->text(), QString::number(records + 1));
    }

    // Until something is copied, the button and the menu item do nothing, and the pop-up's item,
    // though enabled, adds no record.
    void pasteBeforeCopyDoesNothingFromAnyEntry() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2);
        button(w, "pasteButton")->click();      // disabled
        w.menus().pasteAction->trigger();       // disabled
        w.menus().popupPasteAction->trigger();  // the pop-up's, always enabled
        QVERIFY(w.menus().popupPasteAction->isEnabled());
        QCOMPARE(w.recorder().grid().recordCount(), 2);
        // Copying fills the clipboard and enables both entries; the pop-up's item then pastes a
        // third record.
        w.copyRecord();
        QVERIFY(button(w, "pasteButton")->isEnabled() && w.menus().pasteAction->isEnabled());
        w.menus().popupPasteAction->trigger();
        QCOMPARE(w.recorder().grid().recordCount(), 3);
    }

    void deleteLastAndOnlyRecord() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3);
        w.recorder().grid().setRow(3);
        const int sliderBefore = slider(w, 1)->position();
        // Deleting the last record moves the current row up to the new last one, 2.
        w.deleteRecord();
        QCOMPARE(w.recorder().grid().recordCount(), 2);
        QCOMPARE(w.recorder().grid().row(), 2);
        QCOMPARE(slider(w, 1)->position(), sliderBefore);  // not reloaded
        w.deleteRecord();
        w.deleteRecord();
        QCOMPARE(w.recorder().grid().recordCount(), 0);
        // With every record gone the table still has its header and one blank row, each cell empty
        // from the number column to the delay.
        QCOMPARE(w.recorder().grid().table().rowCount(), 2);
        for (int c = 0; c <= 9; ++c) QVERIFY(w.recorder().grid().table().cellText(1, c).empty());
        QCOMPARE(recordCountField(w)->text(), QStringLiteral("0"));
        QVERIFY(!button(w, "playButton")->isEnabled() && !button(w, "beginButton")->isEnabled() &&
                !button(w, "endButton")->isEnabled());
        w.deleteRecord();  // empty: nothing
        QCOMPARE(w.recorder().grid().recordCount(), 0);
    }

    void cutThenPaste() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3);
        w.recorder().grid().setRow(2);
        // Cut copies record 2, channel 1 at 121, then deletes it, leaving row 2 current for the
        // paste.
        w.cutRecord();
        QCOMPARE(w.recorder().grid().recordCount(), 2);
        QCOMPARE(channel(w, 2, 1), 131);  // record 3 moved up
        w.pasteRecord();
        QCOMPARE(channel(w, 3, 1), 121);  // the cut record, after row 2
        QCOMPARE(w.recorder().grid().recordCount(), 3);
    }

    void deleteAllKeepsTheClipboard() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 5);
        w.recorder().grid().setRow(4);
        w.copyRecord();
        // Delete all empties the table and puts the current row at 1 but keeps the clipboard, so
        // record 4, channel 1 at 141, pastes back as record 1.
        w.deleteAllRecords();
        QCOMPARE(w.recorder().grid().recordCount(), 0);
        QCOMPARE(w.recorder().grid().row(), 1);
        QCOMPARE(recordCountField(w)->text(), QStringLiteral("0"));
        QVERIFY(!recorderButtons(w));
        w.pasteRecord();
        QCOMPARE(channel(w, 1, 1), 141);
    }

    void commandsDuringALoop() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 3);
        w.recorder().clipboard().filled = true;
        // While playback runs, New, Paste, Delete and Delete all change nothing, and Cut only
        // copies record 2 into the clipboard, its channel 1 being 121.
        duringPlayback(f, 2, [&] {
            w.newRecord();
            w.pasteRecord();
            w.deleteRecord();
            w.deleteAllRecords();
            w.cutRecord();  // copies only
            QCOMPARE(w.recorder().grid().recordCount(), 3);
            QCOMPARE(w.recorder().clipboard().cells[0], 121);
        });
        QCOMPARE(w.recorder().grid().recordCount(), 3);
    }

    void copyStopsAtABadCell() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 1);
        // Channel 3 of record 1 is blanked, so copying fails when it reads that cell.
        w.recorder().grid().table().write(1, 3, kBlankCell);
        w.recorder().clipboard().cells = {9, 9, 9, 9, 9, 9, 9, 9, 9};
        // Run guarded, the failure ends in one message box. Copying stops at the bad cell: channel
        // 1 already holds 111, channel 3 keeps its earlier 9, the clipboard stays marked unfilled
        // and Cut deletes nothing.
        w.runGuarded([&] { w.cutRecord(); });
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("'' is not a valid integer value."));
        QCOMPARE(w.recorder().clipboard().cells[0], 111);
        QCOMPARE(w.recorder().clipboard().cells[2], 9);
        QVERIFY(!w.recorder().clipboard().filled);
        QCOMPARE(w.recorder().grid().recordCount(), 1);  // Cut deleted nothing
    }

    void beginAndEnd() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 4);
        // Record 4's delay becomes 4 so that going to it shows in the delay field.
        w.recorder().grid().table().write(4, 9, 4);
        int clicks = 0;
        // onClick is wrapped to count the loads while still calling the handler it had.
        auto load = w.recorder().grid().onClick;
        w.recorder().grid().onClick = [&] {
            ++clicks;
            load();
        };
        w.goToFirstRecord();  // row 1 already current: nothing, no reload
        QCOMPARE(clicks, 0);
        QCOMPARE(slider(w, 1)->position(), 160);
        // Going to record 4 loads it once: channel 1 at 141 puts slider 1 at 310 - 141 = 169.
        w.goToLastRecord();
        QCOMPARE(w.recorder().grid().row(), 4);
        QCOMPARE(clicks, 1);
        QCOMPARE(slider(w, 1)->position(), 310 - 141);
        QCOMPARE(delayField(w)->value(), 4);
    }

    void loadingLimitsOutOfRangeValues() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 2);
        // Record 2 gets a delay of 0 and 300 in channels 1 and 2, values the loading must limit;
        // only channel 1 has its REC box ticked.
        w.recorder().grid().table().write(2, 9, 0);
        w.recorder().grid().table().write(2, 1, 300);
        w.recorder().grid().table().write(2, 2, 300);
        recBox(w, 1)->setChecked(true);
        delayField(w)->setValue(5);  // writes record 1's delay
        f.connect();
        f.takeWritten();
        // Loading record 2 raises its delay of 0 to 1 and writes the 1 back into the cell; channel
        // 1's 300 is held to 220, slider position 310 - 220 = 90.
        w.recorder().grid().setRow(2);
        QCOMPARE(delayField(w)->value(), 1);
        QCOMPARE(w.recorder().grid().table().cellText(2, 9), std::string("1"));
        QCOMPARE(slider(w, 1)->position(), 90);
        QCOMPARE(w.recorder().grid().table().cellText(2, 1),
                 std::string("220"));  // REC: limited value back
        QCOMPARE(w.recorder().grid().table().cellText(2, 2), std::string("300"));  // no REC: stays
        // One frame for every slider that moved, in channel order.
        QCOMPARE(f.takeWritten().size(), 9u * 8u);

        // A delay of 0 while DELAY already shows 1: the text does not change,
        // so the cell keeps "0".
        w.recorder().grid().setRow(1);
        delayField(w)->setValue(1);
        w.recorder().grid().table().write(2, 9, 0);
        w.recorder().grid().setRow(2);
        QCOMPARE(w.recorder().grid().table().cellText(2, 9), std::string("0"));
    }

    // A load follows each click on a cell, even on the current row, each arrow key that moves the
    // row and each setRow that changes it; header clicks, setRow to the current row, an arrow key
    // at the top and a right click load nothing.
    void clickEventOncePerUserAction() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 5);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        int clicks = 0;
        auto load = w.recorder().grid().onClick;
        w.recorder().grid().onClick = [&] {
            ++clicks;
            load();
        };
        auto cellCentre = [&](int row) {
            // The centre of a cell in model column 2 of the given record's row, the model counting
            // rows from 0.
            return recordView(w)->visualRect(recordView(w)->model()->index(row - 1, 2)).center();
        };
        QTest::mouseClick(recordView(w)->viewport(), Qt::LeftButton, {}, cellCentre(3));
        QCOMPARE(w.recorder().grid().row(), 3);
        QCOMPARE(clicks, 1);
        QTest::mouseClick(recordView(w)->viewport(), Qt::LeftButton, {},
                          cellCentre(3));  // current row again
        QCOMPARE(clicks, 2);
        // Record 3 is loaded again: channel 1 at 131 puts slider 1 at 310 - 131 = 179.
        QCOMPARE(slider(w, 1)->position(), 310 - 131);

        QTest::mouseClick(recordView(w)->verticalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(10, 20));  // the number column
        QTest::mouseClick(recordView(w)->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(10, 8));  // the header row
        QCOMPARE(clicks, 2);
        QCOMPARE(w.recorder().grid().row(), 3);

        // The view needs focus for the arrow keys to reach it.
        recordView(w)->setFocus();
        QTest::keyClick(recordView(w), Qt::Key_Down);
        QCOMPARE(w.recorder().grid().row(), 4);
        QCOMPARE(clicks, 3);
        w.recorder().grid().setRow(1);  // the program moves the row
        QCOMPARE(clicks, 4);
        w.recorder().grid().setRow(1);
        QTest::keyClick(recordView(w), Qt::Key_Up);  // already at the top
        QCOMPARE(clicks, 4);

        // A right click opens the pop-up and keeps the row.
        bool popped = false;
        // In place of the window's pop-up menu, which would wait for a choice.
        QObject::disconnect(&w.recorderPanel(), &RecorderPanel::popupRequested, &w, nullptr);
        QObject::connect(&w.recorderPanel(), &RecorderPanel::popupRequested,
                         [&](const QPoint&) { popped = true; });
        // A right click with its context-menu event must leave the current row at 1 and load
        // nothing from record 5.
        QTest::mouseClick(recordView(w)->viewport(), Qt::RightButton, {}, cellCentre(5));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, cellCentre(5),
                               recordView(w)->viewport()->mapToGlobal(cellCentre(5)));
        QApplication::sendEvent(recordView(w)->viewport(), &menu);
        QVERIFY(popped);
        QCOMPARE(w.recorder().grid().row(), 1);
        QCOMPARE(clicks, 4);
    }

    void highlightStaysOnTheCurrentRow() {
        WindowFixture f;
        MainWindow& w = *f.window;
        fillRecords(w, 5);
        // Gives the 1-based record of the view's current index when its whole row is selected, or
        // -1, so a lost selection shows as a mismatch.
        auto highlighted = [&] {
            const QModelIndex current = recordView(w)->currentIndex();
            const bool selected = recordView(w)->selectionModel()->isRowSelected(current.row());
            return selected ? current.row() + 1 : -1;
        };
        w.recorder().grid().setRow(3);
        QCOMPARE(highlighted(), 3);
        w.newRecord();  // the new record is row 3, and stays current
        QCOMPARE(highlighted(), 3);
        w.deleteRecord();
        QCOMPARE(highlighted(), 3);
        w.recorder().grid().setRow(1);
        w.recorder().clipboard().cells = {1, 1, 1, 1, 1, 1, 1, 1, 1};
        w.recorder().clipboard().filled = true;
        w.pasteRecord();
        QCOMPARE(highlighted(), 1);
        // After Delete all and after a paste into the empty table, row 1 stays both current and
        // selected.
        w.deleteAllRecords();
        QCOMPARE(highlighted(), 1);
        w.pasteRecord();
        QCOMPARE(highlighted(), 1);
    }

    // Only single steps change the delay: the up arrow raises it from 1 to 2, while Page Up and
    // typed digits leave it at 2.
    void delayStepsByOneOnly() {
        WindowFixture f;
        MainWindow& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        delayField(w)->setFocus();
        QTest::keyClick(delayField(w), Qt::Key_Up);
        QCOMPARE(delayField(w)->value(), 2);
        QTest::keyClick(delayField(w), Qt::Key_PageUp);
        QCOMPARE(delayField(w)->value(), 2);
        QTest::keyClicks(delayField(w),
                         QStringLiteral("77"));  // its text cannot be typed
        QCOMPARE(delayField(w)->value(), 2);
    }

    void delayWriteBack() {
        WindowFixture f;
        MainWindow& w = *f.window;
        delayField(w)->setValue(3);  // no records: nothing to write
        fillRecords(w, 2);
        w.recorder().grid().setRow(2);
        QCOMPARE(delayField(w)->value(), 1);  // loaded from record 2
        duringPlayback(f, 2, [&] {            // also during a loop
            // Stepping up during a loop still writes record 2's delay, now 2, and leaves record
            // 1's at 1.
            delayField(w)->stepUp();
            QCOMPARE(w.recorder().grid().table().cellText(2, 9), std::string("2"));
            QCOMPARE(w.recorder().grid().table().cellText(1, 9), std::string("1"));
        });
    }
};

// The window tests need a full application object, which QTEST_MAIN provides.
QTEST_MAIN(RecordEditingTest)
#include "test_record_editing.moc"
