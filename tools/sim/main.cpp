// velmora-sim: a virtual servo controller board on a pseudo-terminal.
//
// It answers the host exactly as the board would over its serial line: it
// takes position frames and serves the EEPROM page commands "ER" and "EW",
// keeping the EEPROM in a file if asked to. Faults can be switched on from the
// command line so that the host's error paths can be driven end to end.
//
// What the board does lives in sim/board.h; this is the process around it:
// the options, the pseudo-terminal, the clock, the log file and the signals.

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "sim/board.h"
#include "sim/eeprom_store.h"
#include "sim/pty.h"

namespace {

using velmora::sim::Board;
using velmora::sim::BoardFaults;
using velmora::sim::BoardOutput;
using velmora::sim::EepromStore;
using velmora::sim::PseudoTerminal;

const char kUsage[] =
    "Usage: velmora-sim [options]\n"
    "\n"
    "A virtual Velmora servo controller on a pseudo-terminal. Prints the device\n"
    "path (e.g. /dev/pts/3) as the first line of standard output, then serves the\n"
    "host until SIGTERM or SIGINT.\n"
    "\n"
    "Line protocol (bytes only; a pty has no DTR line):\n"
    "  position frame  9 bytes, byte 0 the only one with bit 7 clear, byte 8 the\n"
    "                  XOR of bytes 0..7; channel value = (byte & 0x7F) * 2\n"
    "  \"ER\" hi lo x     read page (0..511): reply 'E' 'R' (0x45 0x52), the 32\n"
    "                  page bytes, and a check byte making the XOR of all 35 zero\n"
    "  \"EW\" hi lo d[32] x  write page: stored and saved, reply 4F 4B 04 (\"OK\")\n"
    "  A command with a wrong XOR or a page of 512 or more gets no reply. A\n"
    "  partial message that stalls for more than 300 ms is dropped.\n"
    "\n"
    "Options:\n"
    "  --link PATH      also make PATH a symlink to the device (replaced if it\n"
    "                   exists, removed at exit)\n"
    "  --eeprom FILE    keep the 16384-byte EEPROM in FILE; a missing or empty\n"
    "                   file is a blank chip (all 0xFF). Saved after each page\n"
    "                   write via a temporary file and rename. Default: memory.\n"
    "  --log FILE       one line per event: '<monotonic seconds> <event> ...',\n"
    "                   events start, frame, read, write, reply, reject, discard,\n"
    "                   noise, fault, error, stop\n"
    "Faults:\n"
    "  --no-reply       never answer (page writes are still stored)\n"
    "  --bad-check      every reply carries a wrong check byte\n"
    "  --drop-reads N   leave the first N page reads unanswered\n"
    "  --stray N        send N stray bytes (0xA5) before each reply\n"
    "  --trailing N     send N extra bytes (0x5A) after each reply, read or write\n"
    "  --late-reply MS  start the reply to a page read MS milliseconds late; write\n"
    "                   replies still go out at once, so an upload goes through.\n"
    "                   The board keeps serving the line meanwhile, and replies\n"
    "                   leave in the order of their requests\n"
    "  --late-replies N with --late-reply: only the first N page-read replies are\n"
    "                   late, so a host that asks again gets a timely reply\n"
    "                   (default: every one is late)\n"
    "  --short-reply    cut each reply short by its last byte\n"
    "  --help           this text\n";

struct Options {
    std::string link;
    std::string eeprom;
    std::string log;
    BoardFaults faults;
};

volatile sig_atomic_t stopRequested = 0;
void onSignal(int) {
    stopRequested = 1;
}

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The --log file: one event a line, after the monotonic seconds at which it
// happened. Flushed at once, so that a test can read it while the board runs.
class EventLog {
  public:
    bool open(const std::string& path) {
        if (path.empty()) return true;
        file_ = std::fopen(path.c_str(), "a");
        return file_ != nullptr;
    }
    ~EventLog() {
        if (file_) std::fclose(file_);
    }
    void line(double now, const std::string& text) {
        if (!file_) return;
        std::fprintf(file_, "%.6f %s\n", now, text.c_str());
        std::fflush(file_);
    }

  private:
    std::FILE* file_ = nullptr;
};

bool parseCount(const char* text, long& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < 0) return false;
    out = v;
    return true;
}

// Returns 0 to run, 1 after --help, 2 on a usage error.
int parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 1;
        } else if (a == "--no-reply") {
            o.faults.noReply = true;
        } else if (a == "--bad-check") {
            o.faults.badCheck = true;
        } else if (a == "--short-reply") {
            o.faults.shortReply = true;
        } else if (a == "--link" && value(v)) {
            o.link = v;
        } else if (a == "--eeprom" && value(v)) {
            o.eeprom = v;
        } else if (a == "--log" && value(v)) {
            o.log = v;
        } else if (a == "--drop-reads" && value(v) && parseCount(v, o.faults.dropReads)) {
        } else if (a == "--stray" && value(v) && parseCount(v, o.faults.stray)) {
        } else if (a == "--trailing" && value(v) && parseCount(v, o.faults.trailing)) {
        } else if (a == "--late-reply" && value(v) && parseCount(v, o.faults.lateReplyMs)) {
        } else if (a == "--late-replies" && value(v) && parseCount(v, o.faults.lateReplies)) {
        } else {
            std::fprintf(stderr, "velmora-sim: bad option '%s' (see --help)\n", a.c_str());
            return 2;
        }
    }
    if (o.faults.lateReplies >= 0 && o.faults.lateReplyMs == 0) {
        std::fprintf(stderr, "velmora-sim: --late-replies needs --late-reply (see --help)\n");
        return 2;
    }
    return 0;
}

// The board's output: replies onto the pseudo-terminal, events into the log
// file, its own failures onto standard error.
class PtyOutput : public BoardOutput {
  public:
    PtyOutput(int fd, EventLog& log) : fd_(fd), log_(log) {}

    std::size_t send(std::span<const std::uint8_t> bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t w = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (w > 0) {
                done += static_cast<std::size_t>(w);
                continue;
            }
            if (w < 0 && errno == EINTR) continue;
            if (w < 0 && errno == EAGAIN) {
                // The host is not reading; give it a moment, but never hang on it.
                pollfd p{fd_, POLLOUT, 0};
                if (::poll(&p, 1, 1000) > 0) continue;
            }
            break;
        }
        return done;
    }
    void log(double now, const std::string& event) override { log_.line(now, event); }
    void fail(const std::string& why) override {
        std::fprintf(stderr, "velmora-sim: %s\n", why.c_str());
    }

  private:
    int fd_;
    EventLog& log_;
};

bool makeLink(const std::string& link, const std::string& target, std::string& why) {
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            why = link + " exists and is not a symlink";
            return false;
        }
        ::unlink(link.c_str());
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        why = "cannot create " + link + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void removeLink(const std::string& link, const std::string& target) {
    char buf[4096];
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n < 0) return;
    buf[n] = '\0';
    // Another board may have taken the name over since; leave its link alone.
    if (target == buf) ::unlink(link.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (const int r = parseOptions(argc, argv, o)) return r == 1 ? 0 : 2;

    EepromStore eeprom(o.eeprom);
    std::string why;
    if (!eeprom.load(why)) {
        std::fprintf(stderr, "velmora-sim: %s\n", why.c_str());
        return 1;
    }
    EventLog log;
    if (!log.open(o.log)) {
        std::fprintf(stderr, "velmora-sim: cannot open log %s: %s\n", o.log.c_str(),
                     std::strerror(errno));
        return 1;
    }

    // The stop signals are blocked except inside ppoll, so one that arrives
    // while a reply is being written is seen at the next wait, never lost.
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGHUP);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    PseudoTerminal pty;
    if (!pty.open(why)) {
        std::fprintf(stderr, "velmora-sim: %s\n", why.c_str());
        return 1;
    }
    if (!o.link.empty() && !makeLink(o.link, pty.slavePath(), why)) {
        std::fprintf(stderr, "velmora-sim: %s\n", why.c_str());
        return 1;
    }
    std::printf("%s\n", pty.slavePath().c_str());
    std::fflush(stdout);
    log.line(monotonicSeconds(),
             "start device=" + pty.slavePath() + " eeprom=" + (o.eeprom.empty() ? "-" : o.eeprom));

    PtyOutput output(pty.master(), log);
    Board board(eeprom, output, o.faults);
    std::uint8_t buf[512];
    while (!stopRequested) {
        pollfd p{pty.master(), POLLIN, 0};
        // Wake for a stalled message at least this often, and in time for a
        // late reply; rounded up, so a wake-up never comes just short of it.
        const double wait = board.secondsToNextReply(monotonicSeconds(), 0.05);
        const timespec tick{0, static_cast<long>(std::ceil(wait * 1e9))};
        const int n = ppoll(&p, 1, &tick, &waitMask);
        const double now = monotonicSeconds();
        if (n > 0 && (p.revents & POLLIN)) {
            for (;;) {
                const ssize_t r = ::read(pty.master(), buf, sizeof buf);
                if (r <= 0) break;
                board.receive({buf, static_cast<std::size_t>(r)}, now);
            }
        } else if (n > 0) {
            // Hang-up or error with no data: do not spin on it.
            const timespec pause{0, 20'000'000};
            nanosleep(&pause, nullptr);
        }
        board.idle(monotonicSeconds());
    }

    const auto counters = board.counters();
    log.line(monotonicSeconds(), "stop frames=" + std::to_string(counters.framesReceived) +
                                     " rejected=" + std::to_string(counters.framesMalformed));
    if (!o.link.empty()) removeLink(o.link, pty.slavePath());
    return 0;
}
