// Undo on a table of a million records, in the window with its view: Delete
// all then Undo, and Open then Undo. A step keeps what it changed, moved and
// not copied, so each is table work of a few milliseconds and the peak
// resident set grows by no second copy of the table. Run by hand; prints the
// times of each step and the resident set before and at its peak.
//
//   bench_undo [records]
//
// Headline figures: each step at most 50 ms, and the largest growth of the
// peak resident set over a step's start below the table's own size (a copy
// of the table would be that much).
//
// Before that, in a window of its own, Add from file of as many records
// behind one record, undone and redone three times: the records are in the
// table or in the step, never in both and never left behind. Figures: the
// resident set's growth over the Add's start, at most one table and a half;
// and, after one more undo, what the process holds beyond what the history
// counts, at most half a table. Of that half the view takes some 8 bytes a
// row for its row header, which it keeps once it has grown.
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "bench_util.h"
#include "recorder/recorder_steps.h"
#include "storage/sequence_file.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_pacer.h"

using namespace velmora;
using velmora::bench::countLabel;
using velmora::bench::figure;
using velmora::bench::kbToMb;
using velmora::bench::peakRssKb;
using velmora::bench::resetPeak;
using velmora::bench::residentKb;
using velmora::bench::timeMs;

namespace {

constexpr double kStepTargetMs = 50;

std::vector<RecordCells> records(int n, int seed) {
    std::vector<RecordCells> out(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        for (int c = 0; c < 9; ++c)
            out[std::size_t(k)][std::size_t(c)] = (k * 7 + c * 13 + seed) % 200 + 1;
    return out;
}

// Add from file, undone and redone three times, in a window of its own.
bool addFromFileUndoneAndRedone(int n, const std::string& prefix, double tableMb) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("add.vlm"));
    {
        RecordTable file;
        file.appendRecords(records(n, 2));
        if (!saveSequenceFile(path, file).ok) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    test::VirtualPacer pacer;
    test::ScriptedDialogs dialogs;
    WindowServices services;
    services.pacer = &pacer;
    services.dialogs = &dialogs;
    MainWindow window(std::move(services));
    window.show();
    window.newRecord();
    QCoreApplication::processEvents();
    const long before = residentKb();
    dialogs.fileNames.push_back(path);
    window.addFromFile();
    for (int i = 0; i < 3; ++i) {
        window.undo();
        window.redo();
    }
    QCoreApplication::processEvents();
    const double historyMb = bench::bytesToMb(double(window.recorder().history().storedBytes()));
    const double grownMb = kbToMb(residentKb() - before);
    window.undo();
    QCoreApplication::processEvents();
    const double undoneHistoryMb =
        bench::bytesToMb(double(window.recorder().history().storedBytes()));
    const double undoneGrownMb = kbToMb(residentKb() - before);
    if (window.recorder().recordCount() != 1) {
        std::fprintf(stderr, "the table is not what it should be\n");
        return false;
    }
    std::printf("Add from file of %d records behind one, resident %.1f MB before\n", n,
                kbToMb(before));
    std::printf("undone and redone x3: resident %+.1f MB, the history counts %.1f MB\n", grownMb,
                historyMb);
    std::printf("and undone once more: resident %+.1f MB, the history counts %.1f MB\n",
                undoneGrownMb, undoneHistoryMb);
    figure(prefix + "Add from file, undo/redo x3: resident growth", grownMb, "MB", 1.5 * tableMb);
    figure(prefix + "Add from file, undone: held beyond the history's count",
           undoneGrownMb - undoneHistoryMb, "MB", 0.5 * tableMb);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    if (n <= 0) {
        std::fprintf(stderr, "usage: %s [records]\n", argv[0]);
        return 1;
    }
    const std::string prefix = "undo " + countLabel(n) + ": ";
    const double tableMb = bench::bytesToMb(double(n) * double(sizeof(RecordCells)));

    if (!addFromFileUndoneAndRedone(n, prefix, tableMb)) return 1;

    test::VirtualPacer pacer;
    test::ScriptedDialogs dialogs;
    WindowServices services;
    services.pacer = &pacer;
    services.dialogs = &dialogs;
    MainWindow window(std::move(services));
    window.show();
    Recorder& recorder = window.recorder();
    recorder.replaceRecords(records(n, 0), StepKind::Open);
    QCoreApplication::processEvents();
    std::printf("%d records in the window: the table holds %.1f MB, resident %.1f MB\n", n, tableMb,
                kbToMb(residentKb()));

    long largestGrowthKb = 0;
    auto step = [&](const char* what, auto&& work) {
        const long before = residentKb();
        resetPeak();
        // The view's update is part of what the user waits for.
        const double ms = timeMs([&] {
            work();
            QCoreApplication::processEvents();
        });
        const long peak = peakRssKb();
        largestGrowthKb = std::max(largestGrowthKb, peak - before);
        std::printf("%-34s %9.3f ms   resident %7.1f MB before, peak %7.1f MB\n", what, ms,
                    kbToMb(before), kbToMb(peak));
        figure(prefix + what, ms, "ms", kStepTargetMs);
    };
    step("Delete all", [&] { window.deleteAllRecords(); });
    step("Undo (Delete all)", [&] { window.undo(); });
    step("Redo (Delete all)", [&] { window.redo(); });
    step("Undo again", [&] { window.undo(); });

    // Open without the file: the records as a read would hand them over.
    std::vector<RecordCells> file = records(n, 1);
    step("Open", [&] { recorder.replaceRecords(std::move(file), StepKind::Open); });
    step("Undo (Open)", [&] { window.undo(); });
    step("Redo (Open)", [&] { window.redo(); });
    if (recorder.recordCount() != n || !recorder.canUndo()) {
        std::fprintf(stderr, "the table is not what it should be\n");
        return 1;
    }
    figure(prefix + "peak growth, largest step", kbToMb(largestGrowthKb), "MB", tableMb);
    return 0;
}
