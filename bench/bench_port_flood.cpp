// The program's serial port under a board that never stops sending while no
// exchange reads: a thread floods the far end of a pseudo-terminal as fast as
// it takes the bytes (at most --rate MB/s), while the port sits open with the
// event loop running, as in the window between transfers.
//
//   bench_port_flood [seconds] [--rate MB/s]
//
// seconds defaults to 30, the rate to 10 MB/s: far beyond any serial line,
// enough to show in seconds what a board would do to the process in a day.
// The run stops early if the process has grown by more than 1 GB.
//
// Headline figure: how far the resident set grew above where it stood when the
// flood began, at its highest, at most 2 MB.

#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_util.h"
#include "serial/qt_serial_port.h"
#include "sim/pty.h"

using velmora::bench::figure;
using velmora::bench::kbToMb;
using velmora::bench::residentKb;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kGrowthTargetMb = 2;
constexpr long kGiveUpGrowthKb = 1024 * 1024;
constexpr std::size_t kChunk = 64 * 1024;

// Writes to `fd` until `stop`, at most `bytesPerSecond`; counts what went.
void flood(int fd, double bytesPerSecond, const std::atomic<bool>& stop,
           std::atomic<long long>& sent) {
    const std::vector<char> chunk(kChunk, char(0x55));
    const auto start = Clock::now();
    while (!stop) {
        const double allowed =
            bytesPerSecond * std::chrono::duration<double>(Clock::now() - start).count();
        if (double(sent) >= allowed) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const auto want = std::min<long long>(kChunk, (long long)(allowed)-sent + 1);
        const ssize_t w = ::write(fd, chunk.data(), std::size_t(want));
        if (w > 0) {
            sent += w;
        } else if (w < 0 && errno == EAGAIN) {
            // The port stopped reading: the pty is full.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else if (w < 0 && errno != EINTR) {
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double seconds = 30;
    double rateMb = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rate" && i + 1 < argc)
            rateMb = std::max(0.1, std::atof(argv[++i]));
        else
            seconds = std::max(1.0, std::atof(argv[i]));
    }

    velmora::sim::PseudoTerminal pty;
    std::string ptyWhy;
    if (!pty.open(ptyWhy)) {
        std::fprintf(stderr, "%s\n", ptyWhy.c_str());
        return 1;
    }
    velmora::OpenFailure why;
    auto port = velmora::openQtSerialPort(pty.slavePath(), why);
    if (!port) {
        std::fprintf(stderr, "open: %s\n", why.systemText.c_str());
        return 1;
    }

    const long before = residentKb();
    long peak = before;
    std::atomic<bool> stop{false};
    std::atomic<long long> sent{0};
    std::thread flooder(flood, pty.master(), rateMb * 1024 * 1024, std::cref(stop), std::ref(sent));
    const auto start = Clock::now();
    bool gaveUp = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        peak = std::max(peak, residentKb());
        if (residentKb() - before > kGiveUpGrowthKb) gaveUp = true;
        if (gaveUp || Clock::now() - start >= std::chrono::duration<double>(seconds))
            QCoreApplication::quit();
    });
    watch.start(100);
    QCoreApplication::exec();
    stop = true;
    flooder.join();
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    const long after = residentKb();
    peak = std::max(peak, after);

    std::printf("flood of %.1f MB in %.1f s (%.1f MB/s) into %s\n", double(sent) / (1024 * 1024),
                took, double(sent) / (1024 * 1024) / took, pty.slavePath().c_str());
    std::printf("resident %.1f MB before, %.1f MB after, %.1f MB at most%s\n", kbToMb(before),
                kbToMb(after), kbToMb(peak), gaveUp ? " (stopped: grew past 1 GB)" : "");
    figure("resident growth under a " + std::to_string(int(seconds)) + " s flood",
           kbToMb(peak - before), "MB", kGrowthTargetMb);
    return 0;
}
