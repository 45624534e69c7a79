// Saving and opening a sequence file of 20 million records (200 MB; another
// count as the first argument). Each step runs in a process of its own, so
// its peak resident set is its own and not one left by an earlier step. Run
// by hand; the file lives under the system's temporary folder and is deleted
// at the end.
//
// Headline figures, each step against the pace a million records keep (a
// second a million) and against the memory it cannot do without: Save holds
// the file's bytes once besides the table (twice in place, where the old
// bytes are kept until the new ones are synced), Open the table itself (36
// bytes a record); either may grow by a few megabytes more for the read
// block, the file's name and the allocator.
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_util.h"
#include "recorder/record_table.h"
#include "storage/sequence_file.h"

using namespace velmora;
using velmora::bench::bytesToMb;
using velmora::bench::countLabel;
using velmora::bench::figure;
using velmora::bench::inChild;
using velmora::bench::kbToMb;
using velmora::bench::peakRssKb;
using velmora::bench::resetPeak;
using velmora::bench::residentKb;
using velmora::bench::timeMs;

namespace {

constexpr long kDefaultRecords = 20'000'000;
constexpr double kMsPerMillion = 1000;
constexpr double kMarginMb = 16;

// Time and peak growth of one step against its targets.
void report(const std::string& what, double ms, long startKb, long records, double neededMb) {
    const long peak = peakRssKb();
    std::printf("%-36s %10.1f ms   peak RSS %8.1f MB (%+8.1f MB over its start)\n", what.c_str(),
                ms, kbToMb(peak), kbToMb(peak - startKb));
    figure(what, ms, "ms", kMsPerMillion * double(records) / 1e6);
    figure(what + ", peak growth", kbToMb(peak - startKb), "MB", neededMb + kMarginMb);
}

// Record i of the bench's sequence: slider-range channels, varied delays.
RecordCells recordAt(long i) {
    RecordCells c{};
    for (int ch = 0; ch < 8; ++ch) c[std::size_t(ch)] = 90 + int((i + ch * 17) % 131);
    c[8] = 1 + int(i % 65000);
    return c;
}

bool saveStep(const QString& path, long records, const std::string& what, int copies = 1) {
    // The table as a long recording leaves it, filled in slices so the fill
    // itself stays small.
    RecordTable table;
    std::vector<RecordCells> slice;
    for (long i = 0; i < records;) {
        slice.clear();
        for (; i < records && slice.size() < 100'000; ++i) slice.push_back(recordAt(i));
        table.appendRecords(slice);
    }
    slice.clear();
    slice.shrink_to_fit();
    resetPeak();
    const long start = residentKb();
    SaveResult saved;
    const double ms = timeMs([&] { saved = saveSequenceFile(path, table); });
    if (!saved.ok) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(qt_error_string(saved.error)));
        return false;
    }
    report(what, ms, start, records, copies * bytesToMb(double(records) * double(kFileRecordSize)));
    return true;
}

bool openStep(const QString& path, long records) {
    // Open into an empty table, as the window does.
    resetPeak();
    const long start = residentKb();
    RecordTable table;
    bool ok = false;
    const double ms = timeMs([&] {
        ReadResult read = readSequenceFile(path);
        ok = read.ok;
        table.appendRecords(std::move(read.records));
    });
    if (!ok || table.recordCount() != records ||
        table.record(int(records)) != recordAt(records - 1)) {
        std::fprintf(stderr, "read back %d records, or not the ones saved\n", table.recordCount());
        return false;
    }
    report("open " + countLabel(records) + " records", ms, start, records,
           bytesToMb(double(records) * double(sizeof(RecordCells))));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const long records = argc > 1 ? std::atol(argv[1]) : kDefaultRecords;
    QTemporaryDir dir;
    if (!dir.isValid() || records <= 0) {
        std::fprintf(stderr, "usage: %s [records]; needs a temporary folder\n", argv[0]);
        return 1;
    }
    const QString path = dir.filePath("large.vlm");
    std::printf("%ld records: the table holds %.1f MB, the file %.1f MB\n", records,
                bytesToMb(double(records) * double(sizeof(RecordCells))),
                bytesToMb(double(records) * double(kFileRecordSize)));
    const std::string save = "save " + countLabel(records) + " records";
    if (!inChild([&] { return saveStep(path, records, save + " (new file)"); })) return 1;
    if (QFileInfo(path).size() != records * long(kFileRecordSize)) {
        std::fprintf(stderr, "file has %lld bytes\n",
                     static_cast<long long>(QFileInfo(path).size()));
        return 1;
    }
    // Overwriting the file the first save made.
    if (!inChild([&] { return saveStep(path, records, save + " (overwriting)"); })) return 1;
    // A second name makes the save rewrite the file in place.
    if (::link(QFile::encodeName(path).constData(),
               QFile::encodeName(dir.filePath("twin.vlm")).constData()) != 0) {
        std::fprintf(stderr, "no second name for the file\n");
        return 1;
    }
    if (!inChild([&] { return saveStep(path, records, save + " (in place)", 2); })) return 1;
    if (!inChild([&] { return openStep(path, records); })) return 1;
    return 0;
}
