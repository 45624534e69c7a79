/*
 * Checks RecordTable's grid model: row 0 holds the header, rows 1 to N the records, and an empty
 * table still shows one blank row. Each change is checked three ways: the record count and number
 * column through checkInvariants, which pattern each row holds through rowIds, and the exact
 * sequence of listener calls logged by EventLog. The listener is attached only after the table is
 * filled, so only the operation under test is logged. Edits that only rewrite the blank row report
 * a cell change. Structural edits report an about-to call before the done call. Bad positions must
 * throw CommandError and leave the table, and the log, untouched.
 */
#include <QtTest>

#include "record_patterns.h"
#include "recorder/record_table.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Turns every listener call into one string in call order, so a test can compare the whole
// sequence, order included, with one QCOMPARE.
class EventLog : public RecordTable::Listener {
  public:
    QStringList events;
    void rowsInserted(int row, int count) override { add("inserted", row, count); }
    void rowsRemoved(int row, int count) override { add("removed", row, count); }
    void cellsChanged(int first, int last) override { add("changed", first, last); }
    void reset() override { events << "reset"; }
    void aboutToInsertRows(int row, int count) override { add("aboutToInsert", row, count); }
    void aboutToRemoveRows(int row, int count) override { add("aboutToRemove", row, count); }
    void aboutToReset() override { events << "aboutToReset"; }

  private:
    // Formats as "name a b", for example "inserted 4 4" for four rows inserted at row 4.
    void add(const char* what, int a, int b) {
        events << QStringLiteral("%1 %2 %3").arg(QLatin1String(what)).arg(a).arg(b);
    }
};

}  // namespace

class TestRecordTable : public QObject {
    Q_OBJECT

  private slots:
    void startsEmptyWithHeader() {
        RecordTable t;
        QCOMPARE(t.recordCount(), 0);
        checkInvariants(t);
        const char* header[] = {"Record", "CH1", "CH2", "CH3", "CH4",
                                "CH5",    "CH6", "CH7", "CH8", "DELAY"};
        for (int col = 0; col < kColumnCount; ++col) QCOMPARE(t.cellText(0, col), header[col]);
    }

    // In `ids`, a repeated number shows that the inserted row still shows the texts of the row
    // that was at p. An append at N + 1 starts blank (0).
    void insertRecordRow_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("p");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QStringList>("events");
        // The empty table's blank row 1 becomes record 1: no row is added.
        QTest::newRow("empty") << 0 << 1 << QList<int>{0} << QStringList{"changed 1 1"};
        QTest::newRow("one, before")
            << 1 << 1 << QList<int>{1, 1} << QStringList{"aboutToInsert 1 1", "inserted 1 1"};
        QTest::newRow("one, append")
            << 1 << 2 << QList<int>{1, 0} << QStringList{"aboutToInsert 2 1", "inserted 2 1"};
        // Rows p..N move down; row p keeps its old texts until written.
        QTest::newRow("five, first") << 5 << 1 << QList<int>{1, 1, 2, 3, 4, 5}
                                     << QStringList{"aboutToInsert 1 1", "inserted 1 1"};
        QTest::newRow("five, middle") << 5 << 3 << QList<int>{1, 2, 3, 3, 4, 5}
                                      << QStringList{"aboutToInsert 3 1", "inserted 3 1"};
        QTest::newRow("five, last") << 5 << 5 << QList<int>{1, 2, 3, 4, 5, 5}
                                    << QStringList{"aboutToInsert 5 1", "inserted 5 1"};
        QTest::newRow("five, append") << 5 << 6 << QList<int>{1, 2, 3, 4, 5, 0}
                                      << QStringList{"aboutToInsert 6 1", "inserted 6 1"};
    }
    void insertRecordRow() {
        QFETCH(int, n);
        QFETCH(int, p);
        QFETCH(QList<int>, ids);
        QFETCH(QStringList, events);
        RecordTable t;
        t.appendRecords(patterns(n));
        EventLog log;
        t.setListener(&log);

        t.insertRecordRow(p);

        QCOMPARE(t.recordCount(), n + 1);
        checkInvariants(t);
        QCOMPARE(rowIds(t), ids);
        QCOMPARE(log.events, events);
    }

    // On the empty table the first append reuses the blank row (one record, still two grid rows);
    // the second adds a row.
    void appendRecordRowOnEmptyAndFilled() {
        RecordTable t;
        t.appendRecordRow();
        QCOMPARE(t.recordCount(), 1);
        checkInvariants(t);
        t.writeRecord(1, pattern(1));
        t.appendRecordRow();
        t.writeRecord(2, pattern(2));
        checkInvariants(t);
        QCOMPARE(rowIds(t), (QList<int>{1, 2}));
    }

    void removeRecord_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("r");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QStringList>("events");
        // The grid keeps two rows: the only record's row is blanked, number too.
        QTest::newRow("only") << 1 << 1 << QList<int>{0} << QStringList{"changed 1 1"};
        QTest::newRow("first of three")
            << 3 << 1 << QList<int>{2, 3} << QStringList{"aboutToRemove 1 1", "removed 1 1"};
        QTest::newRow("middle of three")
            << 3 << 2 << QList<int>{1, 3} << QStringList{"aboutToRemove 2 1", "removed 2 1"};
        QTest::newRow("last of three")
            << 3 << 3 << QList<int>{1, 2} << QStringList{"aboutToRemove 3 1", "removed 3 1"};
        QTest::newRow("second of two")
            << 2 << 2 << QList<int>{1} << QStringList{"aboutToRemove 2 1", "removed 2 1"};
    }
    void removeRecord() {
        QFETCH(int, n);
        QFETCH(int, r);
        QFETCH(QList<int>, ids);
        QFETCH(QStringList, events);
        RecordTable t;
        t.appendRecords(patterns(n));
        EventLog log;
        t.setListener(&log);

        t.removeRecord(r);

        // Every data row has at least one record, so n - 1 is never negative.
        QCOMPARE(t.recordCount(), n - 1);
        checkInvariants(t);
        QCOMPARE(rowIds(t), ids);
        QCOMPARE(log.events, events);
    }

    void clearEmptiesAnyTable_data() {
        QTest::addColumn<int>("n");
        QTest::newRow("empty") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("five") << 5;
    }
    void clearEmptiesAnyTable() {
        QFETCH(int, n);
        RecordTable t;
        t.appendRecords(patterns(n));
        EventLog log;
        t.setListener(&log);

        t.clear();

        QCOMPARE(t.recordCount(), 0);
        checkInvariants(t);
        // Clearing always sends one reset pair, even when the table was already empty.
        QCOMPARE(log.events, (QStringList{"aboutToReset", "reset"}));
        // The next record starts from a blank row, not from a leftover.
        t.appendRecordRow();
        // After a clear, the appended row reads as blank (0), so no earlier record's texts survive
        // in it.
        QCOMPARE(rowIds(t), QList<int>{0});
    }

    void appendRecords_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("added");
        QTest::addColumn<QStringList>("events");
        // Appending an empty list sends no events at all.
        QTest::newRow("nothing") << 3 << 0 << QStringList{};
        // Into an empty table the batch comes as a reset pair rather than an insert; after three
        // records, four rows are inserted at row 4.
        QTest::newRow("into empty") << 0 << 4 << QStringList{"aboutToReset", "reset"};
        QTest::newRow("after three") << 3 << 4 << QStringList{"aboutToInsert 4 4", "inserted 4 4"};
    }
    void appendRecords() {
        QFETCH(int, n);
        QFETCH(int, added);
        QFETCH(QStringList, events);
        RecordTable t;
        t.appendRecords(patterns(n));
        EventLog log;
        t.setListener(&log);

        std::vector<RecordCells> more;
        for (int k = n + 1; k <= n + added; ++k) more.push_back(pattern(k));
        t.appendRecords(more);

        QCOMPARE(t.recordCount(), n + added);
        checkInvariants(t);
        QList<int> ids;
        for (int k = 1; k <= n + added; ++k) ids << k;
        // A table with no records still shows its blank row, which rowIds reports as 0.
        if (ids.isEmpty()) ids << 0;
        QCOMPARE(rowIds(t), ids);
        QCOMPARE(log.events, events);
    }

    // Inserts accept rows 1 to N + 1 (only 1 when empty), removals rows 1 to N, writes only record
    // rows, so each argument here lies just outside its range.
    void badPositionsAreRefusedAndChangeNothing_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("arg");
        QTest::newRow("insert 0") << 3 << "insert" << 0;
        QTest::newRow("insert N+2") << 3 << "insert" << 5;
        QTest::newRow("insert 2 into empty") << 0 << "insert" << 2;
        QTest::newRow("remove 0") << 3 << "remove" << 0;
        QTest::newRow("remove N+1") << 3 << "remove" << 4;
        QTest::newRow("remove from empty") << 0 << "remove" << 1;
        QTest::newRow("write header") << 3 << "write" << 0;
        QTest::newRow("write below grid") << 3 << "write" << 4;
    }
    void badPositionsAreRefusedAndChangeNothing() {
        QFETCH(int, n);
        QFETCH(QString, op);
        QFETCH(int, arg);
        RecordTable t;
        t.appendRecords(patterns(n));
        const QList<int> before = rowIds(t);
        EventLog log;
        t.setListener(&log);

        bool thrown = false;
        try {
            if (op == "insert") t.insertRecordRow(arg);
            if (op == "remove") t.removeRecord(arg);
            if (op == "write") t.write(arg, 1, 7);
        } catch (const CommandError&) {
            thrown = true;
        }

        QVERIFY(thrown);
        QCOMPARE(t.recordCount(), n);
        QCOMPARE(rowIds(t), before);
        // A refused call must not even send an about-to notification.
        QVERIFY(log.events.isEmpty());
    }

    // A lenient read turns any text that is not a number into 0. A strict read throws CommandError
    // quoting the text. Pattern 2's CH3 cell, for example, reads 200 + 2 + 1 = 203.
    void reads_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");  // empty: the strict read succeeds
        QTest::addColumn<int>("lenient");
        QTest::newRow("channel") << 2 << 2 << 3 << "203"
                                 << "" << 203;
        QTest::newRow("delay") << 2 << 1 << 9 << "1"
                               << "" << 1;
        QTest::newRow("number column") << 2 << 2 << 0 << "2"
                                       << "" << 2;
        QTest::newRow("blank row") << 0 << 1 << 4 << ""
                                   << "'' is not a valid integer value" << 0;
        // On an empty table even the number column of row 1 is blank, as checkInvariants also
        // requires.
        QTest::newRow("blank number") << 0 << 1 << 0 << ""
                                      << "'' is not a valid integer value" << 0;
        QTest::newRow("header CH1") << 2 << 0 << 1 << "CH1"
                                    << "'CH1' is not a valid integer value" << 0;
        QTest::newRow("header Record") << 2 << 0 << 0 << "Record"
                                       << "'Record' is not a valid integer value" << 0;
        QTest::newRow("header DELAY") << 2 << 0 << 9 << "DELAY"
                                      << "'DELAY' is not a valid integer value" << 0;
    }
    void reads() {
        QFETCH(int, n);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(int, lenient);
        RecordTable t;
        t.appendRecords(patterns(n));

        QCOMPARE(QString::fromStdString(t.cellText(row, col)), text);
        QCOMPARE(t.lenientRead(row, col), lenient);
        if (error.isEmpty()) {
            QCOMPARE(t.strictRead(row, col), lenient);
        } else {
            try {
                t.strictRead(row, col);
                QFAIL("strict read of a non-number succeeded");
            } catch (const CommandError& e) {
                QCOMPARE(QString::fromUtf8(e.what()), error);
            }
        }
    }

    void writtenNumbersReadBackAsPlainDecimalText_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "0";
        QTest::newRow("negative") << -42 << "-42";
        QTest::newRow("large") << 65000 << "65000";
        // The largest int round-trips through its text unchanged.
        QTest::newRow("int max") << std::numeric_limits<int>::max() << "2147483647";
    }
    void writtenNumbersReadBackAsPlainDecimalText() {
        QFETCH(int, value);
        QFETCH(QString, text);
        RecordTable t;
        // On an empty table this fills the blank row, so row 1 exists to write.
        t.appendRecordRow();
        t.write(1, 5, value);
        QCOMPARE(QString::fromStdString(t.cellText(1, 5)), text);
        QCOMPARE(t.strictRead(1, 5), value);
        QCOMPARE(t.lenientRead(1, 5), value);
        // The other cells of the new record are still blank.
        QCOMPARE(t.lenientRead(1, 4), 0);
    }

    void writeNotifiesItsRow() {
        RecordTable t;
        t.appendRecords(patterns(3));
        EventLog log;
        t.setListener(&log);
        t.write(2, 9, 10);
        t.writeRecord(3, pattern(1));
        // Both a single-cell write and a whole-record write report just their own row as first and
        // last.
        QCOMPARE(log.events, (QStringList{"changed 2 2", "changed 3 3"}));
        QCOMPARE(t.cell(2, 9), 10);
        // Row 2's delay of 10 no longer matches pattern 2, so rowIds reports it as -1; row 3 now
        // holds pattern 1.
        QCOMPARE(rowIds(t), (QList<int>{1, -1, 1}));
    }
};

QTEST_APPLESS_MAIN(TestRecordTable)
#include "test_record_table.moc"
