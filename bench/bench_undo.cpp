// Undo on a table of a million records, in the window with its view: Delete
// all then Undo, and Open then Undo. A step keeps what it changed, moved and
// not copied, so each is table work of a few milliseconds and the peak
// resident set grows by no second copy of the table. Run by hand; prints the
// times of each step and the resident set before and at its peak.
//
//   bench_undo [records]
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "bench_util.h"
#include "recorder/recorder_steps.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_pacer.h"

using namespace velmora;
using velmora::bench::timeMs;

namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}

// Starts the peak resident set afresh from the current one.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::vector<RecordCells> records(int n, int seed) {
    std::vector<RecordCells> out(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        for (int c = 0; c < 9; ++c)
            out[std::size_t(k)][std::size_t(c)] = (k * 7 + c * 13 + seed) % 200 + 1;
    return out;
}

void report(const char* what, double ms, long rssBeforeKb) {
    std::printf("%-34s %9.3f ms   resident %7.1f MB before, peak %7.1f MB\n", what, ms,
                double(rssBeforeKb) / 1024, double(statusKb("VmHWM")) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 1'000'000;

    test::VirtualPacer pacer;
    test::ScriptedDialogs dialogs;
    WindowServices services;
    services.pacer = &pacer;
    services.dialogs = &dialogs;
    MainWindow window(std::move(services));
    window.show();
    Recorder& recorder = window.recorder();
    recorder.replaceRecords(records(n, 0), kOpenStep);
    QCoreApplication::processEvents();
    std::printf("%d records in the window: resident %.1f MB\n", n,
                double(statusKb("VmRSS")) / 1024);

    auto step = [](const char* what, auto&& work) {
        const long before = statusKb("VmRSS");
        resetPeak();
        const double ms = timeMs(work);
        QCoreApplication::processEvents();
        report(what, ms, before);
    };
    step("Delete all", [&] { window.deleteAllRecords(); });
    step("Undo (Delete all)", [&] { window.undo(); });
    step("Redo (Delete all)", [&] { window.redo(); });
    step("Undo again", [&] { window.undo(); });

    // Open without the file: the records as a read would hand them over.
    std::vector<RecordCells> file = records(n, 1);
    step("Open", [&] { recorder.replaceRecords(std::move(file), kOpenStep); });
    step("Undo (Open)", [&] { window.undo(); });
    step("Redo (Open)", [&] { window.redo(); });
    if (recorder.recordCount() != n || !recorder.canUndo()) {
        std::fprintf(stderr, "the table is not what it should be\n");
        return 1;
    }
    return 0;
}
