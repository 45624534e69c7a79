// A show of a million records (about 46 MB of text): saving it must take at
// most a second and opening it at most one and a half, and neither may take
// more memory beyond what the process held before than three times the
// table's own size. Prints times in ms and each step's memory.
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench_util.h"
#include "recorder/record_table.h"
#include "storage/show_file.h"

using namespace velmora;
using velmora::bench::figure;
using velmora::bench::kbToMb;
using velmora::bench::peakRssKb;
using velmora::bench::resetPeak;
using velmora::bench::residentKb;
using velmora::bench::timeMs;

namespace {

constexpr int kRecords = 1'000'000;
constexpr double kSaveTargetMs = 1000;
constexpr double kOpenTargetMs = 1500;
constexpr double kMemoryTargetTables = 3;
constexpr double kTableMb = double(kRecords) * sizeof(RecordCells) / (1024.0 * 1024.0);

// The step's time, and its peak beyond what the process held before it, in
// tables.
void headline(const char* what, double ms, double targetMs, long baseKb) {
    const double grewMb = kbToMb(peakRssKb() - baseKb);
    std::printf("%-44s %10.3f ms   peak %7.1f MB over %7.1f MB before\n", what, ms, grewMb,
                kbToMb(baseKb));
    figure(std::string(what) + " 1M records", ms, "ms", targetMs);
    figure(std::string(what) + " 1M records, peak memory in tables", grewMb / kTableMb, "x",
           kMemoryTargetTables);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    const QString path = dir.filePath("million.vshow");
    ShowSettings settings;
    settings.channels[0] = {QStringLiteral("Szczęka"), 100, 200, 150, false, 4};

    {
        std::vector<RecordCells> records(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            RecordCells& c = records[std::size_t(i)];
            for (int ch = 0; ch < 8; ++ch) c[std::size_t(ch)] = 90 + (i + ch * 17) % 131;
            c[8] = 1 + i % 65000;
        }
        RecordTable table;
        table.appendRecords(std::move(records));

        std::printf("%-44s %10.3f ms\n", "encode only",
                    timeMs([&] { (void)encodeShow(settings, table).size(); }));
        const long baseKb = residentKb();
        resetPeak();
        SaveResult saved;
        const double saveMs = timeMs([&] { saved = saveShowFile(path, settings, table); });
        if (!saved.ok) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(qt_error_string(saved.error)));
            return 1;
        }
        std::printf("file size: %lld bytes\n", static_cast<long long>(QFileInfo(path).size()));
        headline("save show", saveMs, kSaveTargetMs, baseKb);
    }

    // Open: read and parsed in pieces, the records built in place, then
    // taken over by an empty table.
    const long baseKb = residentKb();
    resetPeak();
    RecordTable table;
    ShowReadResult read;
    const double openMs = timeMs([&] {
        read = readShowFile(path);
        table.appendRecords(std::move(read.show.records));
    });
    if (!read.ok || read.show.error != ShowError::None || table.recordCount() != kRecords) {
        std::fprintf(stderr, "read back %d records\n", table.recordCount());
        return 1;
    }
    headline("open show", openMs, kOpenTargetMs, baseKb);
    return 0;
}
