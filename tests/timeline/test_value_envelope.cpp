// A channel's extremes over a run of records contain every value of the run
// and nothing else, across block edges, after cells change and after
// records go in and out.
#include <QtTest>

#include <random>

#include "timeline/time_index.h"
#include "timeline/time_scale.h"
#include "timeline/value_envelope.h"
#include "timeline_tables.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Brute-force reference: the lowest and highest non-blank value of the channel over records first
// to last, or nothing when no record in the run holds a value, as for an empty or wholly blank
// run.
std::optional<ValueEnvelope::Range> plainRange(const RecordTable& table, int channel, int first,
                                               int last) {
    std::optional<ValueEnvelope::Range> found;
    // The run is cut to records 1 to recordCount, so runs that start at 0 or end past the table,
    // as compareRuns makes at the edges, are checked only on the records that exist; first greater
    // than last gives nothing.
    for (int record = std::max(first, 1); record <= std::min(last, table.recordCount()); ++record) {
        const std::int32_t value = table.cell(record, channel);
        if (value == kBlankCell) continue;
        // The first value seeds both ends, so the min and max below start from a real value rather
        // than from a sentinel.
        if (!found) found = ValueEnvelope::Range{value, value};
        found->lowest = std::min(found->lowest, value);
        found->highest = std::max(found->highest, value);
    }
    return found;
}

// Runs that start and end on, just before and just after block edges, and
// some at random.
void compareRuns(const ValueEnvelope& envelope, const RecordTable& table, unsigned seed) {
    const int count = table.recordCount();
    const int block = ValueEnvelope::kBlockRecords;
    // Whole table, first record and last record; with no records all three are empty runs and must
    // give nothing.
    std::vector<std::pair<int, int>> runs{{1, count}, {1, 1}, {count, count}};
    // At each block edge, and one record either side of it: a run one block long, a run of 2 *
    // kBlockRecords + 4 records reaching into a third block, and a single record; edge 1 shifted
    // back starts at record 0.
    for (int edge = 1; edge <= count; edge += block)
        for (int d : {-1, 0, 1}) {
            runs.push_back({edge + d, edge + d + block - 1});
            runs.push_back({edge + d, edge + d + 2 * block + 3});
            runs.push_back({edge + d, edge + d});
        }
    std::mt19937 random(seed);
    // The count guard keeps the modulo below from dividing by zero.
    for (int i = 0; i < 200 && count > 0; ++i) {
        const int a = int(random() % unsigned(count)) + 1;
        const int b = int(random() % unsigned(count)) + 1;
        runs.push_back({std::min(a, b), std::max(a, b)});
    }
    for (const auto& [first, last] : runs) {
        // Both the per-channel query and the all-channel one must equal the brute-force answer
        // exactly, nothing given where nothing is expected.
        const auto all = envelope.ranges(table, first, last);
        for (int channel = 1; channel <= 8; ++channel) {
            QCOMPARE(envelope.range(table, channel, first, last),
                     plainRange(table, channel, first, last));
            QCOMPARE(all[std::size_t(channel - 1)], plainRange(table, channel, first, last));
        }
    }
}

}  // namespace

class TestValueEnvelope : public QObject {
    Q_OBJECT

  private slots:
    void containsEveryValueOfItsRun_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("no records") << 0;
        QTest::newRow("less than a block") << 5;
        QTest::newRow("one block exactly") << ValueEnvelope::kBlockRecords;
        // Seven whole blocks and 11 records over, so the last block is only partly filled.
        QTest::newRow("blocks and a ragged end") << 7 * ValueEnvelope::kBlockRecords + 11;
    }
    void containsEveryValueOfItsRun() {
        QFETCH(int, count);
        // Each row gets its own seed, so each row tests a different table.
        RecordTable table = mixedTable(count, unsigned(count) + 1);
        ValueEnvelope envelope;
        envelope.rebuild(table);
        compareRuns(envelope, table, 1);
        // An empty table ends here, because the edits below pick records with a modulo by count.
        if (count == 0) return;

        // Cells written: an extreme, a blank, and a value back inside.
        std::mt19937 random{unsigned(count)};
        for (int i = 0; i < 30; ++i) {
            const int record = int(random() % unsigned(count)) + 1;
            // 0 and 255 are the ends of the values mixedTable draws, so a write can push a block's
            // extreme out, blank a cell, or replace an extreme with 128 and shrink the range.
            const std::int32_t values[] = {0, 255, kBlankCell, 128};
            table.write(record, int(random() % 8) + 1, values[random() % 4]);
            // Each write is reported for its record before the next one, so the check after the
            // loop shows that record-by-record updates keep the envelope equal to a full recount.
            envelope.recordChanged(table, record);
        }
        compareRuns(envelope, table, 2);

        // A record in, one out: the blocks behind them follow.
        const int middle = (count + 1) / 2;
        table.insertRecordRow(middle);
        table.writeRecord(middle, RecordCells{255, 0, 255, 0, 255, 0, 255, 0, 5});
        // Inserting shifts every later record by one, so the envelope is rebuilt from the inserted
        // record on; removing record 1 below shifts all of them, hence the rebuild from 1.
        envelope.rebuildFrom(table, middle);
        compareRuns(envelope, table, 3);
        table.removeRecord(1);
        envelope.rebuildFrom(table, 1);
        compareRuns(envelope, table, 4);
    }

    // Drawn as pixel columns, a channel's extremes over the records a
    // column shows contain the value of every record whose time touches the
    // column, also those that pass in no time: nothing is hidden by the zoom.
    void columnsHoldEveryValueTheyCover_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("zoom");     // over "fit all"
        QTest::addColumn<bool>("everyTick");  // every delay 1: a record starts at every tick
        QTest::newRow("a thousand records in 97 columns") << 1000 << 97 << 1.0 << false;
        QTest::newRow("fewer records than columns") << 40 << 500 << 1.0 << false;
        QTest::newRow("zoomed in, columns within a tick") << 300 << 200 << 5000.0 << false;
        QTest::newRow("zoomed in part way") << 3000 << 311 << 7.3 << false;
        // Every delay is 1, so fitAll spreads 1000 ticks over 400 columns at 2.5 ticks a column,
        // and some one-tick records straddle column edges.
        QTest::newRow("a record at every tick, 2.5 ticks a column") << 1000 << 400 << 1.0 << true;
    }
    void columnsHoldEveryValueTheyCover() {
        QFETCH(int, count);
        QFETCH(int, width);
        QFETCH(double, zoom);
        QFETCH(bool, everyTick);
        RecordTable table = mixedTable(count, unsigned(count * 7 + width));
        if (everyTick)
            for (int record = 1; record <= count; ++record) table.write(record, kDelayColumn, 1);
        TimeIndex index;
        index.rebuild(table);
        ValueEnvelope envelope;
        envelope.rebuild(table);
        TimeScale scale;
        scale.fitAll(index.totalTicks(), width);
        scale.zoomAround(width / 3.0, zoom, index.totalTicks(), width);
        for (int x = 0; x < width; ++x) {
            const double from = scale.tickAt(x);
            const double to = scale.tickAt(x + 1);
            const TimeIndex::Span span = index.recordsIn(from, to);
            for (int record = 1; record <= count; ++record) {
                const double start = double(index.startTick(record));
                const double end = double(index.startTick(record + 1));
                // A record touches the column [from, to) when it starts before to and ends after
                // from. A zero-delay record has start == end and needs the second case: one at
                // tick 10 in a column from 10 to 12.5 fails end > from but passes start >= from.
                const bool touches = start < to && (end > from || (start == end && start >= from));
                if (!touches) continue;
                QVERIFY2(span.first <= record && record <= span.last,
                         qPrintable(QStringLiteral("record %1, column %2").arg(record).arg(x)));
                const auto ranges = envelope.ranges(table, span.first, span.last);
                for (int channel = 1; channel <= 8; ++channel) {
                    const std::int32_t value = table.cell(record, channel);
                    if (value == kBlankCell) continue;
                    const auto& range = ranges[std::size_t(channel - 1)];
                    QVERIFY(range && range->lowest <= value && value <= range->highest);
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestValueEnvelope)
#include "test_value_envelope.moc"
