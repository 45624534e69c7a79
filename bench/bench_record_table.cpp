// Record table with a million records: the editing operations must stay
// instant, and the table must stay small. Run by hand; prints times in ms and
// the peak resident set size.
#include <QApplication>
#include <QTableView>
#include <cstdio>
#include <functional>

#include "bench_util.h"
#include "recorder/record_grid.h"
#include "recorder/record_table_model.h"

using namespace velmora;
using velmora::bench::peakRssKb;
using velmora::bench::timeMs;

namespace {

constexpr int kRecords = 1'000'000;
constexpr int kRepeats = 100;

void report(const char* what, double ms) {
    std::printf("%-44s %10.3f ms\n", what, ms);
}

// Times one operation, then the mean of kRepeats more (each undone so the
// table keeps its size).
void timeOnceAndMean(const char* what, const std::function<void()>& op,
                     const std::function<void()>& undo) {
    report(what, timeMs(op));
    undo();
    double total = 0;
    for (int i = 0; i < kRepeats; ++i) {
        total += timeMs(op);
        undo();
    }
    std::string mean = std::string(what) + " (mean of " + std::to_string(kRepeats) + ")";
    report(mean.c_str(), total / kRepeats);
}

void runEdits(RecordGrid& grid, const std::function<void()>& settle) {
    RecordTable& table = grid.table();
    const ChannelValues sliders{150, 150, 150, 150, 150, 150, 150, 150};
    const RecFlags rec{};
    timeOnceAndMean(
        "New at row 1",
        [&] {
            insertNewRecord(table, 1, sliders, rec, 5);
            settle();
        },
        [&] { table.removeRecord(1); });
    timeOnceAndMean(
        "Paste after row 1",
        [&] {
            pasteRecordAfter(table, 1, RecordCells{1, 2, 3, 4, 5, 6, 7, 8, 9});
            settle();
        },
        [&] { table.removeRecord(2); });
    timeOnceAndMean(
        "Delete at row 1",
        [&] {
            deleteCurrentRecord(grid);
            settle();
        },
        [&] { table.insertRecordRow(1); });
    int clicks = 0;
    std::int32_t loaded = 0;
    grid.onClick = [&] {
        // What loading the clicked record does with the table: strict reads.
        for (int c = kDelayColumn; c >= 1; --c) loaded += table.strictRead(grid.row(), c);
        ++clicks;
    };
    report("setRow to the end (End)", timeMs([&] {
               grid.setRow(grid.recordCount());
               settle();
           }));
    report("setRow back to row 1 (Begin)", timeMs([&] {
               grid.setRow(1);
               settle();
           }));
    grid.onClick = nullptr;
    std::int32_t sum = 0;
    report("strict read of the last record's 9 cells", timeMs([&] {
               for (int c = 1; c <= kDelayColumn; ++c)
                   sum += table.strictRead(table.recordCount(), c);
           }));
    std::printf("(clicks %d, checksum %d)\n", clicks, static_cast<int>(sum + loaded));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::printf("records: %d\n", kRecords);
    std::printf("peak RSS at start: %ld KB\n", peakRssKb());

    RecordGrid grid;
    RecordTableModel model(grid.table());
    std::vector<RecordCells> records;
    report("build 1M records in memory", timeMs([&] {
               records.reserve(kRecords);
               for (int k = 0; k < kRecords; ++k) {
                   const std::int32_t v = 90 + k % 131;
                   records.push_back(RecordCells{v, v, v, v, v, v, v, v, 1 + k % 100});
               }
           }));
    report("bulk append + model reset", timeMs([&] { grid.table().appendRecords(records); }));
    records = {};
    std::printf("model rows: %d\n", model.rowCount());
    std::printf("peak RSS after load: %ld KB\n", peakRssKb());

    std::printf("-- table and model, no view --\n");
    runEdits(grid, [] {});
    std::printf("peak RSS: %ld KB\n", peakRssKb());

    std::printf("-- with a QTableView on the model (offscreen, events processed) --\n");
    QTableView view;
    view.resize(480, 400);
    report("setModel + show + first paint", timeMs([&] {
               view.setModel(&model);
               view.show();
               QCoreApplication::processEvents();
           }));
    grid.setListener(nullptr);
    runEdits(grid, [&] { QCoreApplication::processEvents(); });
    report("scroll to the end", timeMs([&] {
               view.scrollToBottom();
               QCoreApplication::processEvents();
           }));
    report("Delete all (clearRecordTable)", timeMs([&] {
               clearRecordTable(grid);
               QCoreApplication::processEvents();
           }));
    std::printf("peak RSS at end: %ld KB\n", peakRssKb());
    return 0;
}
