// Saving and opening a sequence file of 20 million records (200 MB; another
// count as the first argument). Each step runs in a process of its own, so
// its peak resident set is its own and not one left by an earlier step. The
// goal for Open: the table's own size (36 bytes a record) plus one read
// block. Run by hand; the file lives under the system's temporary folder and
// is deleted at the end.
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "bench_util.h"
#include "recorder/record_table.h"
#include "storage/sequence_file.h"

using namespace velmora;
using velmora::bench::timeMs;

namespace {

constexpr long kDefaultRecords = 20'000'000;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

// Starts the peak resident set afresh from the current one.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double mb(long kb) {
    return double(kb) / 1024.0;
}

// Runs `step` in a child process; false when it failed.
bool inChild(const std::function<bool()>& step) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const bool ok = step();
        std::fflush(stdout);
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void report(const char* what, double ms, long startKb) {
    const long peak = statusKb("VmHWM");
    std::printf("%-36s %10.1f ms   peak RSS %8.1f MB (%+8.1f MB over its start)\n", what, ms,
                mb(peak), mb(peak - startKb));
}

// Record i of the bench's sequence: slider-range channels, varied delays.
RecordCells recordAt(long i) {
    RecordCells c{};
    for (int ch = 0; ch < 8; ++ch) c[std::size_t(ch)] = 90 + int((i + ch * 17) % 131);
    c[8] = 1 + int(i % 65000);
    return c;
}

bool saveStep(const QString& path, long records) {
    // The table as a long recording leaves it, filled in slices so the fill
    // itself stays small.
    RecordTable table;
    std::vector<RecordCells> slice;
    for (long i = 0; i < records;) {
        slice.clear();
        for (; i < records && slice.size() < 100'000; ++i) slice.push_back(recordAt(i));
        table.appendRecords(slice);
    }
    slice = {};
    resetPeak();
    const long start = statusKb("VmRSS");
    SaveResult saved;
    const double ms = timeMs([&] { saved = saveSequenceFile(path, table); });
    report("encode + save", ms, start);
    if (!saved.ok) std::fprintf(stderr, "save failed: %s\n", qPrintable(saved.errorText));
    return saved.ok;
}

bool openStep(const QString& path, long records) {
    // Open into an empty table, as the window does.
    resetPeak();
    const long start = statusKb("VmRSS");
    RecordTable table;
    bool ok = false;
    const double ms = timeMs([&] {
        ReadResult read = readSequenceFile(path);
        ok = read.ok;
        table.appendRecords(std::move(read.records));
    });
    report("open (read + decode + into table)", ms, start);
    if (!ok || table.recordCount() != records) {
        std::fprintf(stderr, "read back %d records\n", table.recordCount());
        return false;
    }
    return table.record(int(records)) == recordAt(records - 1);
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
                double(records) * double(sizeof(RecordCells)) / (1024.0 * 1024.0),
                double(records) * double(kFileRecordSize) / (1024.0 * 1024.0));
    if (!inChild([&] { return saveStep(path, records); })) return 1;
    if (QFileInfo(path).size() != records * long(kFileRecordSize)) {
        std::fprintf(stderr, "file has %lld bytes\n",
                     static_cast<long long>(QFileInfo(path).size()));
        return 1;
    }
    // Overwriting the file the first save made.
    if (!inChild([&] { return saveStep(path, records); })) return 1;
    if (!inChild([&] { return openStep(path, records); })) return 1;
    return 0;
}
