// Times EEPROM page writes and reads against velmora-sim over a real
// pseudo-terminal, with the real clock, and compares them with the least that
// the line and the exchange's fixed waits allow.
//
//   bench_page_exchange [count] [--memory] [--baud RATE]
//
// count defaults to 20 of each; --memory keeps the board's EEPROM in RAM, so
// that the write figures leave out the board's save to disk. The board carries
// its bytes at the pace of a 4800 bit/s line, as the real board does
// (velmora-sim --baud); --baud 0 leaves them at the pty's speed, where they
// cost nothing.
//
// A byte takes 11 bits on the line (8N2): 2.29 ms at 4800 bit/s. A timed write
// lasts at least 1 ms a byte, or as long as its bytes take on the line, which
// is longer at 4800 bit/s. The floors, in milliseconds at 4800 bit/s (and on a
// bare pty):
//   read    10  silence before the request: the input is read until nothing
//               has come for 10 ms (four byte times)
//        + 11.5 the 5-byte request on the line (5 ms of timed write on a pty)
//        + 80.2 the 35-byte reply on the line (0 on a pty: it is already there
//               when the first read looks)
//        = 101.7 (15)
//   write  115  emptying the input: the line silent for 115 ms
//        +  10  pause before the request
//        + 84.8 the request on the line, 4, 32 and 1 bytes (37 ms on a pty)
//        +  6.9 the 3-byte reply on the line (0 on a pty)
//        = 216.7 (162)
//
// A timed write and a timed read's deadline are measured on the millisecond
// tick, so each can end up to 1 ms short in real time. What lies above the
// floor is the host's own overhead: the 5 ms between reads that found nothing
// (the last reply byte is seen up to 5 ms late), sleeps that overshoot, the
// tty round trip and DTR switching.
//
// Headline figures: the mean write and the mean read as a multiple of their
// floor, each at most 1.05.

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_sim_link.h"
#include "bench_util.h"
#include "core/pacer.h"
#include "serial/qt_serial_port.h"
#include "serial/serial_link.h"
#include "support/sim_process.h"

using velmora::bench::figure;
using velmora::bench::timeMs;

namespace {

constexpr double kFloorRatioTarget = 1.05;
constexpr long kControllerBaud = 4800;

// The exchanges' fixed waits before a request.
constexpr double kReadSilenceMs = 10;
constexpr double kWriteSilenceMs = 115 + 10;

// The least time `n` request bytes and `reply` reply bytes take: the request
// as long as the line or the timed write's millisecond a byte makes it, the
// reply as long as the line.
double wireMs(int request, int reply, double byteMs) {
    return std::max(double(request), request * byteMs) + reply * byteMs;
}

struct Stats {
    double mean = 0, min = 0, max = 0;
};

Stats summarise(const std::vector<double>& ms) {
    Stats s;
    s.min = *std::min_element(ms.begin(), ms.end());
    s.max = *std::max_element(ms.begin(), ms.end());
    for (double v : ms) s.mean += v;
    s.mean /= double(ms.size());
    return s;
}

// `variant` tells the figures of a run with other settings apart.
void report(const char* what, const Stats& s, double floor, const char* why,
            const std::string& variant) {
    std::printf("%-5s mean %7.2f ms  (min %7.2f, max %7.2f)  floor %5.1f ms  ratio %.3f\n", what,
                s.mean, s.min, s.max, floor, s.mean / floor);
    std::printf("      floor = %s\n", why);
    figure(std::string("page ") + what + variant + ", mean", s.mean / floor, "x floor",
           kFloorRatioTarget);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int count = 20;
    bool inMemory = false;
    long baud = kControllerBaud;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--memory")
            inMemory = true;
        else if (arg == "--baud" && i + 1 < argc)
            baud = std::max(0L, std::atol(argv[++i]));
        else
            count = std::max(1, std::atoi(argv[i]));
    }
    const double byteMs = baud ? 11.0 * 1000 / double(baud) : 0;
    // Writes of 4, 32 and 1 bytes, each as long as the larger of its two bounds.
    const double writeFloorMs =
        kWriteSilenceMs + wireMs(4, 0, byteMs) + wireMs(32, 0, byteMs) + wireMs(1, 3, byteMs);
    const double readFloorMs = kReadSilenceMs + wireMs(5, 35, byteMs);

    QTemporaryDir dir;
    velmora::test::SimProcess sim;
    // The image lives in a file, as it would in a board's EEPROM: each write
    // includes the board's save (temporary file, fsync, rename).
    QStringList args{"--baud", QString::number(baud)};
    if (!inMemory) args << "--eeprom" << dir.filePath("bench.bin");
    velmora::SystemPacer pacer;
    velmora::SerialLink link(pacer);
    if (!velmora::bench::connectToSim(sim, args, link)) return 1;

    std::array<std::uint8_t, velmora::kPageSize> buffer{};
    if (link.readPage(buffer, 0) != velmora::PageResult::Ok) {  // warm-up
        std::fprintf(stderr, "the board does not answer\n");
        return 1;
    }

    std::vector<double> writes, reads;
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        std::array<std::uint8_t, 32> data;
        for (int b = 0; b < 32; ++b) data[b] = std::uint8_t(i * 31 + b);
        auto r = velmora::PageResult::Ok;
        writes.push_back(timeMs([&] { r = link.writePage(data, i % 512); }));
        failures += r != velmora::PageResult::Ok;
    }
    for (int i = 0; i < count; ++i) {
        auto r = velmora::PageResult::Ok;
        reads.push_back(timeMs([&] { r = link.readPage(buffer, i % 512); }));
        failures += r != velmora::PageResult::Ok || buffer[0] != std::uint8_t(i * 31);
    }
    link.close();

    const std::string line = baud ? std::to_string(baud) + " bit/s" : "a bare pty";
    std::printf(
        "page exchanges with velmora-sim on %s, %d writes and %d reads, EEPROM %s, "
        "line %s\n",
        sim.device().c_str(), count, count, inMemory ? "in memory" : "in a file", line.c_str());
    std::string variant = baud ? " at " + line : " on a bare pty";
    if (inMemory) variant += " (EEPROM in memory)";
    report("write", summarise(writes), writeFloorMs,
           "115 silence + 10 pause + the 4, 32 and 1 request bytes + the 3 reply bytes", variant);
    report("read", summarise(reads), readFloorMs,
           "10 silence + the 5 request bytes + the 35 reply bytes, each on the line or at the "
           "timed write's 1 ms a byte, whichever is longer",
           variant);
    if (failures) std::printf("FAILED exchanges: %d\n", failures);
    // Quicker than the line allows: the board does not pace its bytes, and
    // the figures measure nothing.
    if (baud && summarise(reads).mean < 0.95 * readFloorMs) {
        std::printf("FAILED: reads below the line's floor; does velmora-sim take --baud?\n");
        return 1;
    }
    return failures ? 1 : 0;
}
