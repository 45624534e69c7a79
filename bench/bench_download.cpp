// A whole download, all 512 pages, from velmora-sim over a real
// pseudo-terminal with the real clock, through the program's own serial code.
//
//   bench_download [runs] [--baud RATE]
//
// The board's EEPROM is blank (all 0xFF), which holds no terminator: the
// download reads every page and brings 1638 records. runs defaults to 1.
//
// Headline figure: the mean time of a full download, at most 10 s. On a
// pseudo-terminal the bytes cost nothing, so this is the exchanges' own waits
// (the emptying of the input, the request's millisecond a byte) and the
// host's overhead.
//
// With --baud RATE the board carries its bytes at the pace of a RATE bit/s
// line (velmora-sim --baud), and the figure is the download against the
// least such a line allows: per page, 10 ms of silence before the request,
// then the 5 request and 35 reply bytes at 11 bits each.

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_sim_link.h"
#include "bench_util.h"
#include "core/pacer.h"
#include "serial/qt_serial_port.h"
#include "serial/serial_link.h"
#include "storage/eeprom_transfer.h"
#include "support/sim_process.h"

using velmora::bench::figure;
using velmora::bench::timeMs;

namespace {

constexpr double kDownloadTargetS = 10;
constexpr double kFloorRatioTarget = 1.05;
constexpr int kBlankChipRecords = 1638;
// The silence before each request, and the bytes of one page read.
constexpr double kSilenceMs = 10;
constexpr int kPageReadBytes = 5 + 35;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 1;
    long baud = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--baud" && i + 1 < argc)
            baud = std::max(0L, std::atol(argv[++i]));
        else
            runs = std::max(1, std::atoi(argv[i]));
    }

    velmora::test::SimProcess sim;
    const QStringList args = baud ? QStringList{"--baud", QString::number(baud)} : QStringList{};
    velmora::SystemPacer pacer;
    velmora::SerialLink link(pacer);
    if (!velmora::bench::connectToSim(sim, args, link)) return 1;

    std::vector<double> seconds;
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        velmora::DownloadResult down;
        seconds.push_back(timeMs([&] { down = velmora::downloadImage(link); }) / 1000);
        const bool whole = down.ok && down.pagesRead == velmora::kPageCount &&
                           int(down.records.size()) == kBlankChipRecords;
        if (!whole) {
            std::fprintf(stderr, "run %d: ok %d, %d pages, %zu records\n", run + 1, int(down.ok),
                         down.pagesRead, down.records.size());
            ++failures;
        }
        std::printf("run %d: %.2f s, %.2f ms a page\n", run + 1, seconds.back(),
                    seconds.back() * 1000 / velmora::kPageCount);
    }
    link.close();
    if (failures) {
        std::printf("FAILED downloads: %d\n", failures);
        return 1;
    }

    double mean = 0;
    for (double s : seconds) mean += s;
    mean /= double(seconds.size());
    std::printf("full download from velmora-sim on %s%s: mean %.2f s over %d run(s)\n",
                sim.device().c_str(),
                baud ? (" at " + std::to_string(baud) + " bit/s").c_str() : "", mean, runs);
    if (!baud) {
        figure("full download (512 pages) from velmora-sim", mean, "s", kDownloadTargetS);
        return 0;
    }
    const double byteMs = 11.0 * 1000 / double(baud);
    const double floorS = velmora::kPageCount * (kSilenceMs + kPageReadBytes * byteMs) / 1000;
    std::printf("floor %.2f s = 512 x (%.0f ms of silence + %d bytes x %.3f ms)  ratio %.3f\n",
                floorS, kSilenceMs, kPageReadBytes, byteMs, mean / floorS);
    figure("full download at " + std::to_string(baud) + " bit/s", mean / floorS, "x line floor",
           kFloorRatioTarget);
    return 0;
}
