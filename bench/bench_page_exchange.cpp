// Times EEPROM page writes and reads against velmora-sim over a real
// pseudo-terminal, with the real clock, and compares them with the least that
// the exchange's fixed waits allow.
//
//   bench_page_exchange [count] [--memory]
//
// count defaults to 20 of each; --memory keeps the board's EEPROM in RAM, so
// that the write figures leave out the board's save to disk.
//
// The floors, in milliseconds:
//   write  115  emptying the input: one 1-byte timed read that finds nothing
//               runs to its deadline of 15 + 100 ms
//        +  10  pause before the request
//        +  37  the request in three timed writes of 4, 32 and 1 bytes, each
//               lasting at least 1 ms per byte
//        +   0  the 3-byte reply: the board answers within microseconds, so
//               it is already there when the first read looks
//        = 162
//   read   115  emptying the input, as for a write
//        +   5  the 5-byte request as one timed write of 1 ms per byte; the
//               three reads (2, 32, 1 bytes) then return at once, since the
//               35-byte reply arrived while the write was still waiting out
//               its 5 ms
//        = 120
//
// A timed write and a timed read's deadline are measured on the millisecond
// tick, so each can end up to 1 ms short in real time: a single read may dip to
// about 118 ms. What lies above the floor is the host's own overhead: sleeps that
// overshoot, the millisecond tick's rounding, the tty round trip and DTR switching.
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

#include "bench_util.h"
#include "core/pacer.h"
#include "serial/qt_serial_port.h"
#include "serial/serial_link.h"
#include "support/sim_process.h"

using velmora::bench::figure;
using velmora::bench::timeMs;

namespace {

constexpr double kWriteFloorMs = 115 + 10 + 4 + 32 + 1;
constexpr double kReadFloorMs = 115 + 5;
constexpr double kFloorRatioTarget = 1.05;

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
    figure(std::string("page ") + what + ", mean" + variant, s.mean / floor, "x minimum",
           kFloorRatioTarget);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int count = 20;
    bool inMemory = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--memory")
            inMemory = true;
        else
            count = std::max(1, std::atoi(argv[i]));
    }

    // The board built with this benchmark, unless VELMORA_SIM names another.
    if (qEnvironmentVariableIsEmpty("VELMORA_SIM")) qputenv("VELMORA_SIM", VELMORA_SIM_PATH);

    QTemporaryDir dir;
    velmora::test::SimProcess sim;
    // The image lives in a file, as it would in a board's EEPROM: each write
    // includes the board's save (temporary file, fsync, rename).
    const QStringList args =
        inMemory ? QStringList{} : QStringList{"--eeprom", dir.filePath("bench.bin")};
    if (!sim.start(args)) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.errorString()));
        return 1;
    }
    velmora::SerialLink link;
    std::string why;
    if (!velmora::openLink(link, velmora::openQtSerialPort, sim.device(), why)) {
        std::fprintf(stderr, "connect: %s\n", why.c_str());
        return 1;
    }
    velmora::SystemPacer pacer;

    std::array<std::uint8_t, velmora::kPageSize> buffer{};
    if (velmora::readPage(link, pacer, buffer, 0) != velmora::PageResult::Ok) {  // warm-up
        std::fprintf(stderr, "the board does not answer\n");
        return 1;
    }

    std::vector<double> writes, reads;
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        std::array<std::uint8_t, 32> data;
        for (int b = 0; b < 32; ++b) data[b] = std::uint8_t(i * 31 + b);
        auto r = velmora::PageResult::Ok;
        writes.push_back(timeMs([&] { r = velmora::writePage(link, pacer, data, i % 512); }));
        failures += r != velmora::PageResult::Ok;
    }
    for (int i = 0; i < count; ++i) {
        auto r = velmora::PageResult::Ok;
        reads.push_back(timeMs([&] { r = velmora::readPage(link, pacer, buffer, i % 512); }));
        failures += r != velmora::PageResult::Ok || buffer[0] != std::uint8_t(i * 31);
    }
    velmora::closeLink(link);

    std::printf("page exchanges with velmora-sim on %s, %d writes and %d reads, EEPROM %s\n",
                sim.device().c_str(), count, count, inMemory ? "in memory" : "in a file");
    const std::string variant = inMemory ? " (EEPROM in memory)" : "";
    report("write", summarise(writes), kWriteFloorMs,
           "115 input drain + 10 pause + 4+32+1 timed writes + reply already waiting", variant);
    report("read", summarise(reads), kReadFloorMs,
           "115 input drain + 5-byte timed write; the 35-byte reply is read as soon as it is there",
           variant);
    if (failures) std::printf("FAILED exchanges: %d\n", failures);
    return failures ? 1 : 0;
}
