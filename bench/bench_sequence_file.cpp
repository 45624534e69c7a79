// A sequence file of a million records (10 MB): saving it and opening it
// again must each take at most a second and stay well inside 150 MB. Run by
// hand; prints times in ms and the peak resident set size.
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_util.h"
#include "recorder/record_table.h"
#include "storage/sequence_file.h"

using namespace velmora;
using velmora::bench::peakRssKb;
using velmora::bench::timeMs;

namespace {

constexpr int kRecords = 1'000'000;

void report(const char* what, double ms) {
    std::printf("%-44s %10.3f ms   peak RSS %7.1f MB\n", what, ms, double(peakRssKb()) / 1024.0);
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
    std::printf("%-44s %10s      %.1f MB\n", "start", "", double(peakRssKb()) / 1024.0);

    {
        // The window's table as recording or a big Open would leave it.
        std::vector<RecordCells> records(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            RecordCells& c = records[std::size_t(i)];
            for (int ch = 0; ch < 8; ++ch) c[std::size_t(ch)] = 90 + (i + ch * 17) % 131;
            c[8] = 1 + i % 65000;
        }
        RecordTable table;
        table.appendRecords(records);
        records = {};
        report("fill source table", 0);

        SaveResult saved;
        report("encode + save (atomic, synced)",
               timeMs([&] { saved = saveSequenceFile(path, table); }));
        if (!saved.ok) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(saved.errorText));
            return 1;
        }
        std::printf("file size: %lld bytes\n", static_cast<long long>(QFileInfo(path).size()));
    }

    // Open: the table starts empty and takes all records in one append.
    RecordTable table;
    ReadResult read;
    const double readMs = timeMs([&] { read = readSequenceFile(path); });
    const double appendMs = timeMs([&] { table.appendRecords(std::move(read.records)); });
    read.records = {};
    report("read + decode", readMs);
    report("append into table", appendMs);
    report("read + decode + append", readMs + appendMs);
    if (!read.ok || table.recordCount() != kRecords) {
        std::fprintf(stderr, "read back %d records\n", table.recordCount());
        return 1;
    }
    return 0;
}
