// Editing the record table from the window: New, Delete, Cut, Copy, Paste,
// Delete all, Begin, End, loading a clicked record and the delay write-back.
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app_fixture.h"
#include "app/controls.h"

using namespace velmora;
using namespace velmora::test;

namespace {

int channel(const TForm1& w, int row, int c) {
    return w.grid.table().cell(row, c);
}

std::vector<int> column0(const TForm1& w) {
    std::vector<int> numbers;
    for (int r = 1; r < w.grid.table().rowCount(); ++r)
        numbers.push_back(std::stoi(w.grid.table().cellText(r, 0)));
    return numbers;
}

bool recorderButtons(const TForm1& w) {
    return w.BitBtn1->isEnabled() && w.BitBtn3->isEnabled() && w.BitBtn5->isEnabled();
}

}  // namespace

class RecordEditingTest : public QObject {
    Q_OBJECT

  private slots:
    void newOnEmptyTableTakesAllSliders() {
        FormFixture f;
        TForm1& w = *f.form;
        w.ChannelSliders[0]->setPosition(100);  // 210
        w.DELAY->setValue(7);
        w.NewElClick();
        QCOMPARE(w.grid.recordCount(), 1);
        QCOMPARE(w.grid.table().rowCount(), 2);
        QCOMPARE(w.Ed->text(), QStringLiteral("1"));
        QCOMPARE(channel(w, 1, 1), 210);
        for (int c = 2; c <= 8; ++c) QCOMPARE(channel(w, 1, c), 150);
        QCOMPARE(channel(w, 1, 9), 7);
        QVERIFY(recorderButtons(w));
    }

    void newInTheMiddleCopiesTheRecordBelow() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 5);
        w.grid.setRow(3);
        w.DELAY->setValue(9);  // writes the delay of record 3 first
        w.ChannelRecBoxes[7]->setChecked(true);
        w.NewElClick();
        QCOMPARE(w.grid.row(), 3);
        QCOMPARE(w.grid.recordCount(), 6);
        for (int c = 1; c <= 7; ++c) QCOMPARE(channel(w, 3, c), 100 + 40 + c);  // former record 4
        QCOMPARE(channel(w, 3, 8), 138);  // REC: the slider, loaded from record 3
        QCOMPARE(channel(w, 3, 9), 9);
        QCOMPARE(channel(w, 4, 1), 131);  // former record 3 moved down
        QCOMPARE(channel(w, 6, 1), 151);  // former record 5
        QCOMPARE(column0(w), (std::vector<int>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(w.Ed->text(), QStringLiteral("6"));
    }

    void newAtTheLastRowCopiesIt() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 5);
        w.grid.setRow(5);
        w.NewElClick();
        for (int c = 1; c <= 8; ++c) QCOMPARE(channel(w, 5, c), channel(w, 6, c));
    }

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
        FormFixture f;
        TForm1& w = *f.form;
        w.RecordClipboard = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        w.ClipboardFilled = true;
        fillRecords(w, records);
        if (records) w.grid.setRow(row);
        w.PasteElClick();
        QCOMPARE(w.grid.recordCount(), records + 1);
        QCOMPARE(w.grid.row(), row);
        for (int c = 1; c <= 9; ++c) QCOMPARE(channel(w, pastedAt, c), c);
        if (pastedAt <= records) QCOMPARE(channel(w, pastedAt + 1, 1), 100 + 10 * pastedAt + 1);
        QVERIFY(recorderButtons(w));
        QCOMPARE(w.Ed->text(), QString::number(records + 1));
    }

    void pasteBeforeCopyDoesNothingFromAnyEntry() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 2);
        w.PasteEl->click();   // disabled
        w.Paste1->trigger();  // disabled
        w.Paste3->trigger();  // the pop-up's, always enabled
        QVERIFY(w.Paste3->isEnabled());
        QCOMPARE(w.grid.recordCount(), 2);
        w.CopyElClick();
        QVERIFY(w.PasteEl->isEnabled() && w.Paste1->isEnabled());
        w.Paste3->trigger();
        QCOMPARE(w.grid.recordCount(), 3);
    }

    void deleteLastAndOnlyRecord() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 3);
        w.grid.setRow(3);
        const int sliderBefore = w.ChannelSliders[0]->Position();
        w.DeleteElClick();
        QCOMPARE(w.grid.recordCount(), 2);
        QCOMPARE(w.grid.row(), 2);
        QCOMPARE(w.ChannelSliders[0]->Position(), sliderBefore);  // not reloaded
        w.DeleteElClick();
        w.DeleteElClick();
        QCOMPARE(w.grid.recordCount(), 0);
        QCOMPARE(w.grid.table().rowCount(), 2);
        for (int c = 0; c <= 9; ++c) QVERIFY(w.grid.table().cellText(1, c).empty());
        QCOMPARE(w.Ed->text(), QStringLiteral("0"));
        QVERIFY(!w.BitBtn1->isEnabled() && !w.BitBtn3->isEnabled() && !w.BitBtn5->isEnabled());
        w.DeleteElClick();  // empty: nothing
        QCOMPARE(w.grid.recordCount(), 0);
    }

    void cutThenPaste() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 3);
        w.grid.setRow(2);
        w.CutElClick();
        QCOMPARE(w.grid.recordCount(), 2);
        QCOMPARE(channel(w, 2, 1), 131);  // record 3 moved up
        w.PasteElClick();
        QCOMPARE(channel(w, 3, 1), 121);  // the cut record, after row 2
        QCOMPARE(w.grid.recordCount(), 3);
    }

    void deleteAllKeepsTheClipboard() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 5);
        w.grid.setRow(4);
        w.CopyElClick();
        w.DeleteAll1Click();
        QCOMPARE(w.grid.recordCount(), 0);
        QCOMPARE(w.grid.row(), 1);
        QCOMPARE(w.Ed->text(), QStringLiteral("0"));
        QVERIFY(!recorderButtons(w));
        w.PasteElClick();
        QCOMPARE(channel(w, 1, 1), 141);
    }

    void commandsDuringALoop() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 3);
        w.grid.setRow(2);
        w.BitBtn2->setEnabled(true);
        w.ClipboardFilled = true;
        w.NewElClick();
        w.PasteElClick();
        w.DeleteElClick();
        w.DeleteAll1Click();
        w.CutElClick();  // copies only
        QCOMPARE(w.grid.recordCount(), 3);
        QCOMPARE(w.RecordClipboard[0], 121);
    }

    void copyStopsAtABadCell() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 1);
        w.grid.table().write(1, 3, kBlankCell);
        w.RecordClipboard = {9, 9, 9, 9, 9, 9, 9, 9, 9};
        w.guarded([&] { w.CutElClick(); });
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("'' is not a valid integer value."));
        QCOMPARE(w.RecordClipboard[0], 111);
        QCOMPARE(w.RecordClipboard[2], 9);
        QVERIFY(!w.ClipboardFilled);
        QCOMPARE(w.grid.recordCount(), 1);  // Cut deleted nothing
    }

    void beginAndEnd() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 4);
        w.grid.table().write(4, 9, 4);
        int clicks = 0;
        auto load = w.grid.onClick;
        w.grid.onClick = [&] {
            ++clicks;
            load();
        };
        w.BitBtn3Click();  // row 1 already current: nothing, no reload
        QCOMPARE(clicks, 0);
        QCOMPARE(w.ChannelSliders[0]->Position(), 160);
        w.BitBtn5Click();
        QCOMPARE(w.grid.row(), 4);
        QCOMPARE(clicks, 1);
        QCOMPARE(w.ChannelSliders[0]->Position(), 310 - 141);
        QCOMPARE(w.DELAY->value(), 4);
    }

    void loadingLimitsOutOfRangeValues() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 2);
        w.grid.table().write(2, 9, 0);
        w.grid.table().write(2, 1, 300);
        w.grid.table().write(2, 2, 300);
        w.ChannelRecBoxes[0]->setChecked(true);
        w.DELAY->setValue(5);  // writes record 1's delay
        f.connect();
        f.takeWritten();
        w.grid.setRow(2);
        QCOMPARE(w.DELAY->value(), 1);
        QCOMPARE(w.grid.table().cellText(2, 9), std::string("1"));
        QCOMPARE(w.ChannelSliders[0]->Position(), 90);
        QCOMPARE(w.grid.table().cellText(2, 1), std::string("220"));  // REC: limited value back
        QCOMPARE(w.grid.table().cellText(2, 2), std::string("300"));  // no REC: stays
        // One frame for every slider that moved, in channel order.
        QCOMPARE(f.takeWritten().size(), 9u * 8u);

        // A delay of 0 while DELAY already shows 1: the text does not change,
        // so the cell keeps "0".
        w.grid.setRow(1);
        w.DELAY->setValue(1);
        w.grid.table().write(2, 9, 0);
        w.grid.setRow(2);
        QCOMPARE(w.grid.table().cellText(2, 9), std::string("0"));
    }

    void clickEventOncePerUserAction() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 5);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        int clicks = 0;
        auto load = w.grid.onClick;
        w.grid.onClick = [&] {
            ++clicks;
            load();
        };
        auto cellCentre = [&](int row) {
            return w.Lista->visualRect(w.Lista->model()->index(row - 1, 2)).center();
        };
        QTest::mouseClick(w.Lista->viewport(), Qt::LeftButton, {}, cellCentre(3));
        QCOMPARE(w.grid.row(), 3);
        QCOMPARE(clicks, 1);
        QTest::mouseClick(w.Lista->viewport(), Qt::LeftButton, {},
                          cellCentre(3));  // current row again
        QCOMPARE(clicks, 2);
        QCOMPARE(w.ChannelSliders[0]->Position(), 310 - 131);

        QTest::mouseClick(w.Lista->verticalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(10, 20));  // the number column
        QTest::mouseClick(w.Lista->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(10, 8));  // the header row
        QCOMPARE(clicks, 2);
        QCOMPARE(w.grid.row(), 3);

        w.Lista->setFocus();
        QTest::keyClick(w.Lista, Qt::Key_Down);
        QCOMPARE(w.grid.row(), 4);
        QCOMPARE(clicks, 3);
        w.grid.setRow(1);  // the program moves the row
        QCOMPARE(clicks, 4);
        w.grid.setRow(1);
        QTest::keyClick(w.Lista, Qt::Key_Up);  // already at the top
        QCOMPARE(clicks, 4);

        // A right click opens the pop-up and keeps the row.
        bool popped = false;
        w.Lista->onContextMenu = [&](const QPoint&) { popped = true; };
        QTest::mouseClick(w.Lista->viewport(), Qt::RightButton, {}, cellCentre(5));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, cellCentre(5),
                               w.Lista->viewport()->mapToGlobal(cellCentre(5)));
        QApplication::sendEvent(w.Lista->viewport(), &menu);
        QVERIFY(popped);
        QCOMPARE(w.grid.row(), 1);
        QCOMPARE(clicks, 4);
    }

    void highlightStaysOnTheCurrentRow() {
        FormFixture f;
        TForm1& w = *f.form;
        fillRecords(w, 5);
        auto highlighted = [&] {
            const QModelIndex current = w.Lista->currentIndex();
            const bool selected = w.Lista->selectionModel()->isRowSelected(current.row());
            return selected ? current.row() + 1 : -1;
        };
        w.grid.setRow(3);
        QCOMPARE(highlighted(), 3);
        w.NewElClick();  // the new record is row 3, and stays current
        QCOMPARE(highlighted(), 3);
        w.DeleteElClick();
        QCOMPARE(highlighted(), 3);
        w.grid.setRow(1);
        w.RecordClipboard = {1, 1, 1, 1, 1, 1, 1, 1, 1};
        w.ClipboardFilled = true;
        w.PasteElClick();
        QCOMPARE(highlighted(), 1);
        w.DeleteAll1Click();
        QCOMPARE(highlighted(), 1);
        w.PasteElClick();
        QCOMPARE(highlighted(), 1);
    }

    void delayStepsByOneOnly() {
        FormFixture f;
        TForm1& w = *f.form;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.DELAY->setFocus();
        QTest::keyClick(w.DELAY, Qt::Key_Up);
        QCOMPARE(w.DELAY->value(), 2);
        QTest::keyClick(w.DELAY, Qt::Key_PageUp);
        QCOMPARE(w.DELAY->value(), 2);
        QTest::keyClicks(w.DELAY, QStringLiteral("77"));  // its text cannot be typed
        QCOMPARE(w.DELAY->value(), 2);
    }

    void delayWriteBack() {
        FormFixture f;
        TForm1& w = *f.form;
        w.DELAY->setValue(3);  // no records: nothing to write
        fillRecords(w, 2);
        w.grid.setRow(2);
        w.BitBtn2->setEnabled(true);    // also during a loop
        QCOMPARE(w.DELAY->value(), 1);  // loaded from record 2
        w.DELAY->stepUp();
        QCOMPARE(w.grid.table().cellText(2, 9), std::string("2"));
        QCOMPARE(w.grid.table().cellText(1, 9), std::string("1"));
    }
};

QTEST_MAIN(RecordEditingTest)
#include "test_record_editing.moc"
