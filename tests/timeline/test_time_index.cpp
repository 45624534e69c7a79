// When records start and which record a moment falls in, against a plain
// walk over the records, on tables with zero delays, the longest delay and
// blank cells, before and after delays change.
#include <QtTest>

#include "timeline/time_index.h"
#include "timeline_tables.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// The plain answers.
struct Walk {
    std::vector<std::int64_t> starts;  // starts[k] = start of record k + 1; back() = the end

    explicit Walk(const RecordTable& table) {
        starts.push_back(0);
        for (int k = 1; k <= table.recordCount(); ++k)
            starts.push_back(starts.back() + delayTicks(table, k));
    }
    int count() const { return int(starts.size()) - 1; }
    int recordAt(std::int64_t tick) const {
        if (count() == 0) return 0;
        for (int k = 1; k <= count(); ++k)
            if (starts[std::size_t(k)] > tick) return k;
        return count();
    }
    int firstNotEndedBy(std::int64_t tick) const {
        if (count() == 0) return 0;
        for (int k = 1; k <= count(); ++k)
            if (starts[std::size_t(k)] >= tick) return k;
        return count();
    }
};

void compare(const TimeIndex& index, const RecordTable& table) {
    const Walk walk(table);
    QCOMPARE(index.recordCount(), walk.count());
    QCOMPARE(index.totalTicks(), walk.starts.back());
    for (int k = 1; k <= walk.count() + 1; ++k)
        QCOMPARE(index.startTick(k), walk.starts[std::size_t(k - 1)]);
    for (int k = 1; k <= walk.count(); ++k) QCOMPARE(index.delay(k), delayTicks(table, k));
    // Every start, the ticks around it, and beyond both ends.
    std::vector<std::int64_t> ticks{-5, -1, walk.starts.back() + 1, walk.starts.back() + 70000};
    for (const std::int64_t start : walk.starts)
        for (const std::int64_t tick : {start - 1, start, start + 1}) ticks.push_back(tick);
    for (const std::int64_t tick : ticks) {
        QCOMPARE(index.recordAt(tick), walk.recordAt(tick));
        QCOMPARE(index.firstNotEndedBy(tick), walk.firstNotEndedBy(tick));
    }
}

}  // namespace

class TestTimeIndex : public QObject {
    Q_OBJECT

  private slots:
    void agreesWithAWalk_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("no records") << 0 << 1u;
        QTest::newRow("one record") << 1 << 2u;
        QTest::newRow("a power of two") << 64 << 3u;
        QTest::newRow("one past a power of two") << 65 << 4u;
        QTest::newRow("a few hundred") << 517 << 5u;
    }
    void agreesWithAWalk() {
        QFETCH(int, count);
        QFETCH(unsigned, seed);
        RecordTable table = mixedTable(count, seed);
        TimeIndex index;
        index.rebuild(table);
        compare(index, table);
        // Delays written one at a time, as the grid and the timeline write
        // them, to 0, to the longest, and to what does not read as a number.
        std::mt19937 random(seed);
        for (int i = 0; i < 40 && count > 0; ++i) {
            const int record = int(random() % unsigned(count)) + 1;
            const std::int32_t cells[] = {0, 1, 65000, kBlankCell, 17};
            const std::int32_t cell = cells[random() % 5];
            table.write(record, kDelayColumn, cell);
            index.setDelay(record, cell);
        }
        compare(index, table);
    }

    // Records appended in runs (recording adds one at a time, a file many),
    // onto an empty index and onto one past a power of two; a negative run
    // takes records off the end.
    void followsTheEnd_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("runs");
        QTest::newRow("one by one from none") << 0 << QList<int>(70, 1);
        QTest::newRow("runs onto 65") << 65 << QList<int>{1, 2, 61, 130, 3};
        QTest::newRow("one onto 1023") << 1023 << QList<int>{1, 1};
        QTest::newRow("off the end and on again") << 130 << QList<int>{-1, -64, 3, -68, 40};
    }
    void followsTheEnd() {
        QFETCH(int, start);
        QFETCH(QList<int>, runs);
        const RecordTable source = mixedTable(1100, 11);
        // Records appended after some went are others than those that went.
        int offset = 0;
        RecordTable table;
        for (int k = 1; k <= start; ++k) table.appendRecords({source.record(k)});
        TimeIndex index;
        index.rebuild(table);
        for (int run : runs) {
            if (run < 0) {
                table.takeLastRecords(-run);
                offset += 5;
            } else {
                std::vector<RecordCells> more;
                for (int k = table.recordCount() + 1; k <= table.recordCount() + run; ++k)
                    more.push_back(source.record(k + offset));
                table.appendRecords(more);
            }
            index.endChanged(table);
            compare(index, table);
        }
    }

    // The index holds 8 bytes a record: the delays stay the table's.
    void holdsEightBytesARecord() {
        const RecordTable table = mixedTable(10000, 9);
        TimeIndex index;
        index.rebuild(table);
        QCOMPARE(index.storedBytes(), std::size_t(10001) * 8);
    }
};

QTEST_GUILESS_MAIN(TestTimeIndex)
#include "test_time_index.moc"
