// A sequence file of a million records (10 MB): saving it and opening it
// again must each take at most a second and keep the process's peak resident
// set within 150 MB. Run by hand; prints times in ms and the peak resident
// set of each step, which starts afresh before it.
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench_util.h"
#include "recorder/record_table.h"
#include "storage/sequence_file.h"

using namespace velmora;
using velmora::bench::figure;
using velmora::bench::kbToMb;
using velmora::bench::peakRssKb;
using velmora::bench::resetPeak;
using velmora::bench::timeMs;

namespace {

constexpr int kRecords = 1'000'000;
constexpr double kTimeTargetMs = 1000;
constexpr double kPeakTargetMb = 150;

void report(const char* what, double ms) {
    std::printf("%-44s %10.3f ms   peak RSS %7.1f MB\n", what, ms, kbToMb(peakRssKb()));
}

// The step's time and the process's peak since the step began.
void headline(const char* what, double ms) {
    figure(std::string(what) + " 1M records", ms, "ms", kTimeTargetMs);
    figure(std::string(what) + " 1M records, peak RSS", kbToMb(peakRssKb()), "MB", kPeakTargetMb);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    const QString path = dir.filePath("million.vlm");
    std::printf("%-44s %10s      %.1f MB\n", "start", "", kbToMb(peakRssKb()));

    {
        // The window's table as recording or a big Open would leave it.
        std::vector<RecordCells> records(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            RecordCells& c = records[std::size_t(i)];
            for (int ch = 0; ch < 8; ++ch) c[std::size_t(ch)] = 90 + (i + ch * 17) % 131;
            c[8] = 1 + i % 65000;
        }
        RecordTable table;
        table.appendRecords(std::move(records));
        report("fill source table", 0);

        resetPeak();
        SaveResult saved;
        const double saveMs = timeMs([&] { saved = saveSequenceFile(path, table); });
        report("encode + save (atomic, synced)", saveMs);
        if (!saved.ok) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(qt_error_string(saved.error)));
            return 1;
        }
        std::printf("file size: %lld bytes\n", static_cast<long long>(QFileInfo(path).size()));
        headline("save", saveMs);
    }

    // Open: the table starts empty and takes all records in one append.
    resetPeak();
    RecordTable table;
    ReadResult read;
    const double readMs = timeMs([&] { read = readSequenceFile(path); });
    const double appendMs = timeMs([&] { table.appendRecords(std::move(read.records)); });
    report("read + decode", readMs);
    report("append into table", appendMs);
    report("read + decode + append", readMs + appendMs);
    if (!read.ok || table.recordCount() != kRecords) {
        std::fprintf(stderr, "read back %d records\n", table.recordCount());
        return 1;
    }
    headline("open", readMs + appendMs);
    return 0;
}
