// Record table with a million records: the editing operations must stay
// instant, and the table must stay small. Run by hand; prints times in ms and
// the peak resident set size.
//
// Headline figures: each operation with a view on the table, at most 50 ms.
// For an operation timed again and again the figure is the mean of all runs:
// the slowest run says more about what else the machine was doing, and is
// printed beside it.
#include <QApplication>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "bench_util.h"
#include "recorder/record_grid.h"
#include "recorder/record_table_model.h"

using namespace velmora;
using velmora::bench::figure;
using velmora::bench::peakRssKb;
using velmora::bench::timeMs;

namespace {

constexpr int kRecords = 1'000'000;
constexpr int kRepeats = 100;
constexpr double kTargetMs = 50;

// Where the timings go: the detail lines, and with a view also the figures.
struct Pass {
    bool withView = false;

    void report(const std::string& what, double ms) const {
        std::printf("%-44s %10.3f ms\n", what.c_str(), ms);
        headline(what, ms);
    }
    void headline(const std::string& what, double ms) const {
        if (withView) figure("view 1M: " + what, ms, "ms", kTargetMs);
    }
};

// Detail only.
void report(const char* what, double ms) {
    Pass{}.report(what, ms);
}

// Times one operation, then kRepeats more (each undone so the table keeps its
// size); the figure is the mean of them all.
void timeRepeated(const Pass& pass, const std::string& what, const std::function<void()>& op,
                  const std::function<void()>& undo) {
    const double first = timeMs(op);
    undo();
    double total = 0, slowest = first;
    for (int i = 0; i < kRepeats; ++i) {
        const double ms = timeMs(op);
        total += ms;
        slowest = std::max(slowest, ms);
        undo();
    }
    std::printf("%-44s %10.3f ms first, %.3f ms mean of %d more, %.3f ms slowest\n", what.c_str(),
                first, total / kRepeats, kRepeats, slowest);
    pass.headline(what + ", mean", (first + total) / (kRepeats + 1));
}

void runEdits(const Pass& pass, RecordGrid& grid, const std::function<void()>& settle) {
    RecordTable& table = grid.table();
    const ChannelValues sliders{150, 150, 150, 150, 150, 150, 150, 150};
    const RecFlags rec{};
    timeRepeated(
        pass, "New at row 1",
        [&] {
            insertNewRecord(table, 1, sliders, rec, 5);
            settle();
        },
        [&] { table.removeRecord(1); });
    timeRepeated(
        pass, "Paste after row 1",
        [&] {
            pasteRecordAfter(table, 1, RecordCells{1, 2, 3, 4, 5, 6, 7, 8, 9});
            settle();
        },
        [&] { table.removeRecord(2); });
    timeRepeated(
        pass, "Delete at row 1",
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
    pass.report("setRow to the end (End)", timeMs([&] {
                    grid.setRow(grid.recordCount());
                    settle();
                }));
    pass.report("setRow back to row 1 (Begin)", timeMs([&] {
                    grid.setRow(1);
                    settle();
                }));
    grid.onClick = nullptr;
    std::int32_t sum = 0;
    // A probe of the table itself, not something the user does.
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
    // Handed back to the system: `records = {}` would keep the capacity.
    records.clear();
    records.shrink_to_fit();
    std::printf("model rows: %d\n", model.rowCount());
    std::printf("peak RSS after load: %ld KB\n", peakRssKb());

    std::printf("-- table and model, no view --\n");
    runEdits(Pass{}, grid, [] {});
    std::printf("peak RSS: %ld KB\n", peakRssKb());

    std::printf("-- with a QTableView on the model (offscreen, events processed) --\n");
    QTableView view;
    view.resize(480, 400);
    const Pass withView{true};
    withView.report("setModel + show + first paint", timeMs([&] {
                        view.setModel(&model);
                        view.show();
                        QCoreApplication::processEvents();
                    }));
    runEdits(withView, grid, [&] { QCoreApplication::processEvents(); });
    withView.report("scroll to the end", timeMs([&] {
                        view.scrollToBottom();
                        QCoreApplication::processEvents();
                    }));
    withView.report("Delete all (clearRecordTable)", timeMs([&] {
                        clearRecordTable(grid);
                        QCoreApplication::processEvents();
                    }));
    std::printf("peak RSS at end: %ld KB\n", peakRssKb());
    return 0;
}
