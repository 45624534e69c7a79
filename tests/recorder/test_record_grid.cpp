/*
 * Checks how RecordGrid keeps its current row and which changes tell the outside: a move through
 * currentRowChanged and a click through onClick. Each test builds a grid of pattern records with
 * gridWith and only then attaches a GridProbe, so the moves and clicks of setup are not counted.
 * Edits made by the free helpers (insertNewRecord, pasteRecordAfter, deleteCurrentRecord,
 * clearRecordTable, fillAppendedRecord) are judged by rowIds, which names the pattern each row
 * holds, and by checkInvariants, which checks the row count and the number column.
 */
#include <QtTest>

#include "record_patterns.h"
#include "recorder/record_grid.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Slider values 91..98 are distinct from every pattern value.
constexpr ChannelValues kSliders{91, 92, 93, 94, 95, 96, 97, 98};
// The delay that every built record gets, as insertNewRecord and fillAppendedRecord receive it.
constexpr int kDelay = 7;

// Bit c sets the REC flag of channel c + 1, so 0x05 marks channels 1 and 3 and 0xff marks all
// eight.
RecFlags recFromMask(int mask) {
    RecFlags rec{};
    for (int c = 0; c < 8; ++c) rec[static_cast<std::size_t>(c)] = (mask >> c) & 1;
    return rec;
}

// The record that New or recording should build: REC channels from the
// sliders, the rest from pattern `source` (all sliders when source is 0).
RecordCells expectedRecord(int mask, int source) {
    // Worked case: mask 0x81 with source 3 takes channels 1 and 8 from the sliders (91, 98) and
    // channels 2 to 7 from pattern 3 (302 to 307), delay 7.
    RecordCells cells{};
    // With source 0 `from` is all zeros and is never read, because the test below then picks the
    // slider for every channel.
    const RecordCells from = source > 0 ? pattern(source) : RecordCells{};
    for (int c = 0; c < 8; ++c) {
        const auto i = static_cast<std::size_t>(c);
        cells[i] = (source == 0 || ((mask >> c) & 1)) ? kSliders[i] : from[i];
    }
    cells[8] = kDelay;
    return cells;
}

// Counts what the grid tells the outside, and what row was current each time.
struct GridProbe {
    explicit GridProbe(RecordGrid& g) : grid(g) {
        QObject::connect(&grid, &RecordGrid::currentRowChanged, [this](int row) { moves << row; });
        // Assigning onClick replaces any handler the grid had. Storing grid.row() rather than a
        // passed row shows which row is current at the moment the click runs.
        grid.onClick = [this] { clicks << grid.row(); };
    }
    RecordGrid& grid;
    QList<int> moves;
    QList<int> clicks;
};

// setRow is called only when the wanted row differs from the current one. With n = 0 the grid
// keeps its blank row 1 as current.
RecordGrid& gridWith(RecordGrid& g, int n, int row) {
    g.table().appendRecords(patterns(n));
    if (row != g.row()) g.setRow(row);
    return g;
}

}  // namespace

class TestRecordGrid : public QObject {
    Q_OBJECT

  private slots:
    // Valid targets are rows 1 to max(n, 1). The header, negative rows, n + 1, and row 2 of an
    // empty grid are refused. A click happens only when the row really changes.
    void setRow_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("clicks");
        QTest::newRow("other row") << 5 << 1 << 4 << false << 1;
        QTest::newRow("same row") << 5 << 3 << 3 << false << 0;
        QTest::newRow("last row") << 5 << 1 << 5 << false << 1;
        QTest::newRow("empty, row 1") << 0 << 1 << 1 << false << 0;
        QTest::newRow("header") << 5 << 3 << 0 << true << 0;
        QTest::newRow("negative") << 5 << 3 << -1 << true << 0;
        QTest::newRow("past the end") << 5 << 3 << 6 << true << 0;
        QTest::newRow("empty, row 2") << 0 << 1 << 2 << true << 0;
    }
    void setRow() {
        QFETCH(int, n);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, refused);
        QFETCH(int, clicks);
        RecordGrid g;
        gridWith(g, n, from);
        GridProbe probe(g);

        QString error;
        try {
            g.setRow(to);
        } catch (const CommandError& e) {
            error = QString::fromUtf8(e.what());
        }

        QCOMPARE(error, refused ? QStringLiteral("Grid index out of range") : QString());
        // A refused call must leave the row where it was.
        const int now = refused ? from : to;
        QCOMPARE(g.row(), now);
        // The click runs before setRow returns and already sees the new row.
        QCOMPARE(probe.clicks, QList<int>(clicks, now));
        QCOMPARE(probe.moves, QList<int>(clicks, now));
    }

    // A press on another row moves at once; a press on the current row moves nothing. Either way
    // the release clicks.
    void pressAndReleaseClickEvenOnTheCurrentRow_data() {
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QList<int>>("moves");
        QTest::newRow("current row") << 2 << QList<int>{};
        QTest::newRow("other row") << 4 << QList<int>{4};
    }
    void pressAndReleaseClickEvenOnTheCurrentRow() {
        QFETCH(int, pressed);
        QFETCH(QList<int>, moves);
        RecordGrid g;
        gridWith(g, 5, 2);
        GridProbe probe(g);

        g.userPress(pressed);
        QCOMPARE(g.row(), pressed);
        QVERIFY(probe.clicks.isEmpty());  // the press alone does not click
        g.userRelease();

        QCOMPARE(probe.moves, moves);
        QCOMPARE(probe.clicks, QList<int>{pressed});
    }

    // Starting on row 1 of five: moves onto the header or past the end are ignored without an
    // error and leave row 1 current. A move to the row already current does not click.
    void keyMoves_data() {
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("clicks");
        QTest::newRow("down") << 2 << 2 << 1;
        QTest::newRow("to the end") << 5 << 5 << 1;
        QTest::newRow("up on row 1") << 1 << 1 << 0;
        QTest::newRow("onto the header") << 0 << 1 << 0;
        QTest::newRow("past the end") << 6 << 1 << 0;
    }
    void keyMoves() {
        QFETCH(int, to);
        QFETCH(int, row);
        QFETCH(int, clicks);
        RecordGrid g;
        gridWith(g, 5, 1);
        GridProbe probe(g);

        g.userKeyMove(to);

        QCOMPARE(g.row(), row);
        QCOMPARE(probe.clicks.size(), clicks);
    }

    // clampRow pulls the row back into range after the table shrinks. Removing record 5 while row
    // 5 is current gives row 4, clearing from row 4 gives row 1, and removing the only record
    // keeps row 1 for the blank row.
    void clampRowFollowsAShrinkingTableWithoutClick_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("newRow");
        QTest::newRow("remove last, last current") << 5 << 5 << "removeLast" << 4;
        QTest::newRow("remove last, row 2 current") << 5 << 2 << "removeLast" << 2;
        QTest::newRow("clear from row 4") << 5 << 4 << "clear" << 1;
        QTest::newRow("remove only record") << 1 << 1 << "removeLast" << 1;
    }
    void clampRowFollowsAShrinkingTableWithoutClick() {
        QFETCH(int, n);
        QFETCH(int, row);
        QFETCH(QString, op);
        QFETCH(int, newRow);
        RecordGrid g;
        gridWith(g, n, row);
        GridProbe probe(g);

        if (op == "removeLast") g.table().removeRecord(n);
        if (op == "clear") g.table().clear();
        g.clampRow();

        QCOMPARE(g.row(), newRow);
        QVERIFY(probe.clicks.isEmpty());
        // A move is reported only when clamping changed the row, and never a click.
        QCOMPARE(probe.moves, newRow == row ? QList<int>{} : QList<int>{newRow});
    }

    // In `ids`, kNew marks the row holding the built record; the records from r onward shift down
    // by one.
    void newRecordGoesInAtTheCurrentRow_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("recMask");
        QTest::addColumn<int>("source");  // former record for non-REC channels
        QTest::addColumn<QList<int>>("ids");
        // The first record takes every slider whatever the REC boxes say.
        QTest::newRow("empty table") << 0 << 1 << 0 << 0 << QList<int>{kNew};
        // Mask 0x0f would take channels 1 to 4 from the sliders, but on an empty table source 0
        // makes every channel a slider value anyway.
        QTest::newRow("empty table, some REC") << 0 << 1 << 0x0f << 0 << QList<int>{kNew};
        QTest::newRow("one record") << 1 << 1 << 0 << 1 << QList<int>{kNew, 1};
        QTest::newRow("five, row 3, no REC") << 5 << 3 << 0 << 4 << QList<int>{1, 2, kNew, 3, 4, 5};
        QTest::newRow("five, row 1: last but one")
            << 5 << 1 << 0 << 4 << QList<int>{kNew, 1, 2, 3, 4, 5};
        QTest::newRow("five, row 4: itself") << 5 << 4 << 0 << 4 << QList<int>{1, 2, 3, kNew, 4, 5};
        QTest::newRow("five, row 5, REC 1 and 3")
            << 5 << 5 << 0x05 << 5 << QList<int>{1, 2, 3, 4, kNew, 5};
        // With every REC box ticked, no channel comes from a former record, so source 0 gives the
        // same expected record.
        QTest::newRow("five, row 2, all REC")
            << 5 << 2 << 0xff << 0 << QList<int>{1, kNew, 2, 3, 4, 5};
    }
    void newRecordGoesInAtTheCurrentRow() {
        QFETCH(int, n);
        QFETCH(int, r);
        QFETCH(int, recMask);
        QFETCH(int, source);
        QFETCH(QList<int>, ids);
        RecordGrid g;
        gridWith(g, n, r);
        GridProbe probe(g);

        // Inserting at the current row makes the new record the current one without moving the row
        // number, so neither a move nor a click is expected.
        insertNewRecord(g.table(), r, kSliders, recFromMask(recMask), kDelay);

        const RecordCells fresh = expectedRecord(recMask, source);
        QCOMPARE(g.recordCount(), n + 1);
        checkInvariants(g.table());
        QCOMPARE(rowIds(g.table(), fresh), ids);
        QCOMPARE(g.row(), r);
        QVERIFY(probe.clicks.isEmpty());
        QVERIFY(probe.moves.isEmpty());
    }

    void pastedRecordGoesAfterTheCurrentOne_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("r");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("empty table") << 0 << 1 << QList<int>{kNew};
        QTest::newRow("four, row 2") << 4 << 2 << QList<int>{1, 2, kNew, 3, 4};
        QTest::newRow("four, last row appends") << 4 << 4 << QList<int>{1, 2, 3, 4, kNew};
        QTest::newRow("one record") << 1 << 1 << QList<int>{1, kNew};
        QTest::newRow("four, row 1") << 4 << 1 << QList<int>{1, kNew, 2, 3, 4};
    }
    void pastedRecordGoesAfterTheCurrentOne() {
        QFETCH(int, n);
        QFETCH(int, r);
        QFETCH(QList<int>, ids);
        RecordGrid g;
        gridWith(g, n, r);
        GridProbe probe(g);
        // Values 1 to 8 with delay 9 match no pattern (pattern 9 holds 901 to 908) and no blank
        // row, so rowIds reports this row as kNew.
        const RecordCells clip{1, 2, 3, 4, 5, 6, 7, 8, 9};

        pasteRecordAfter(g.table(), r, clip);

        QCOMPARE(g.recordCount(), n + 1);
        checkInvariants(g.table());
        QCOMPARE(rowIds(g.table(), clip), ids);
        QCOMPARE(g.row(), r);
        QVERIFY(probe.clicks.isEmpty());
    }

    // The current row stays where it was unless the last record went, then it steps back one.
    // Deleting the only record, or from an empty table, leaves the blank row 1.
    void deleteRemovesTheCurrentRecord_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("r");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("row");
        QTest::newRow("last of five") << 5 << 5 << QList<int>{1, 2, 3, 4} << 4;
        QTest::newRow("second of five") << 5 << 2 << QList<int>{1, 3, 4, 5} << 2;
        QTest::newRow("first of two") << 2 << 1 << QList<int>{2} << 1;
        QTest::newRow("last of two") << 2 << 2 << QList<int>{1} << 1;
        QTest::newRow("only record") << 1 << 1 << QList<int>{0} << 1;
        QTest::newRow("empty table") << 0 << 1 << QList<int>{0} << 1;
    }
    void deleteRemovesTheCurrentRecord() {
        QFETCH(int, n);
        QFETCH(int, r);
        QFETCH(QList<int>, ids);
        QFETCH(int, row);
        RecordGrid g;
        gridWith(g, n, r);
        GridProbe probe(g);

        deleteCurrentRecord(g);

        // Deleting from an empty table removes nothing, hence the floor at zero.
        QCOMPARE(g.recordCount(), std::max(0, n - 1));
        checkInvariants(g.table());
        QCOMPARE(rowIds(g.table()), ids);
        QCOMPARE(g.row(), row);
        QVERIFY(probe.clicks.isEmpty());
    }

    void clearRecordTableKeepsRowOneCurrentWithoutClick() {
        RecordGrid g;
        gridWith(g, 5, 4);
        GridProbe probe(g);

        clearRecordTable(g);

        QCOMPARE(g.recordCount(), 0);
        checkInvariants(g.table());
        QCOMPARE(rowIds(g.table()), QList<int>{0});
        QCOMPARE(g.row(), 1);
        // Clearing from row 4 moves to row 1 once and must not click.
        QCOMPARE(probe.moves, QList<int>{1});
        QVERIFY(probe.clicks.isEmpty());
    }

    void fillAppendedRecordTakesNonRecChannelsFromThePreviousRecord() {
        RecordTable t;
        const RecFlags rec = recFromMask(0x02);  // REC on channel 2 only

        // First record: every slider, whatever the REC boxes say.
        t.appendRecordRow();
        // The table is empty before this row, so there is no previous record and all eight sliders
        // are taken.
        fillAppendedRecord(t, kSliders, rec, kDelay);
        QCOMPARE(t.record(1), expectedRecord(0x02, 0));

        // Later records: channel 2 and the delay are new, the rest is copied.
        ChannelValues moved = kSliders;
        // Every slider moves by 100 (191 to 198), so only channel 2's 192 shows the REC channel
        // was read; the others keep record 1's 91, 93 to 98.
        for (int& v : moved) v += 100;
        t.appendRecordRow();
        fillAppendedRecord(t, moved, rec, 12);
        const RecordCells second{91, 192, 93, 94, 95, 96, 97, 98, 12};
        QCOMPARE(t.record(2), second);

        // Channel 2 changes again while the copied channels come from record 2, which already
        // equals record 1 there.
        moved[1] = 150;
        t.appendRecordRow();
        fillAppendedRecord(t, moved, rec, 13);
        const RecordCells third{91, 150, 93, 94, 95, 96, 97, 98, 13};
        QCOMPARE(t.record(3), third);
        checkInvariants(t);
    }

    void fillAppendedRecordAfterLoadedRecords() {
        RecordTable t;
        t.appendRecords(patterns(3));
        t.appendRecordRow();
        // Channels 1 and 8 are REC, so they come from the sliders and the rest from loaded record
        // 3 (302 to 307). Record 3 itself must stay untouched.
        fillAppendedRecord(t, kSliders, recFromMask(0x81), kDelay);
        QCOMPARE(t.record(4), expectedRecord(0x81, 3));
        QCOMPARE(t.record(3), pattern(3));
    }
};

// No application object is created. The grid's signals reach the probe through direct connections,
// so no event loop is needed.
QTEST_APPLESS_MAIN(TestRecordGrid)
#include "test_record_grid.moc"
