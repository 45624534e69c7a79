// velmora-sim: a virtual servo controller board on a pseudo-terminal.
//
// It answers the host exactly as the board would over its serial line: it
// takes position frames and serves the EEPROM page commands "ER" and "EW",
// keeping the EEPROM in a file if asked to. Faults can be switched on from the
// command line so that the host's error paths can be driven end to end.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "eeprom_store.h"
#include "line_decoder.h"

namespace {

using velmora::sim::EepromStore;
using velmora::sim::LineDecoder;
using velmora::sim::LineEvent;
using velmora::sim::xorOf;

// The two leading bytes of a page-read reply. The host only counts them in the
// check, so any value would do; "E" "R" echoes the command, and because their
// XOR (0x17) is not 0 a host that leaves them out of its check fails at once.
constexpr std::uint8_t kReadReplyLead[2] = {'E', 'R'};
// What goes on the line ahead of a reply when stray bytes are asked for:
// neither "O" nor a value that a blank page's check byte could take.
constexpr std::uint8_t kStrayByte = 0xA5;
// What follows a reply when trailing bytes are asked for: none of "O", "K" and
// the check byte of "OK", and told apart from a stray byte in a log or capture.
constexpr std::uint8_t kTrailingByte = 0x5A;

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
    bool noReply = false;
    bool badCheck = false;
    long dropReads = 0;
    long stray = 0;
    long trailing = 0;
    long lateReplyMs = 0;
    long lateReplies = -1;  // how many page-read replies are late; negative: all
    bool shortReply = false;
};

volatile sig_atomic_t g_stop = 0;
void onSignal(int) {
    g_stop = 1;
}

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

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
    void line(const std::string& text) {
        if (!file_) return;
        std::fprintf(file_, "%.6f %s\n", monotonicSeconds(), text.c_str());
        std::fflush(file_);
    }

  private:
    std::FILE* file_ = nullptr;
};

std::string hex(const std::uint8_t* p, std::size_t n, const char* sep) {
    std::string s;
    char b[3];
    for (std::size_t i = 0; i < n; ++i) {
        if (i) s += sep;
        std::snprintf(b, sizeof b, "%02X", p[i]);
        s += b;
    }
    return s;
}
std::string hex(const std::vector<std::uint8_t>& v, const char* sep = "") {
    return hex(v.data(), v.size(), sep);
}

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
            o.noReply = true;
        } else if (a == "--bad-check") {
            o.badCheck = true;
        } else if (a == "--short-reply") {
            o.shortReply = true;
        } else if (a == "--link" && value(v)) {
            o.link = v;
        } else if (a == "--eeprom" && value(v)) {
            o.eeprom = v;
        } else if (a == "--log" && value(v)) {
            o.log = v;
        } else if (a == "--drop-reads" && value(v) && parseCount(v, o.dropReads)) {
        } else if (a == "--stray" && value(v) && parseCount(v, o.stray)) {
        } else if (a == "--trailing" && value(v) && parseCount(v, o.trailing)) {
        } else if (a == "--late-reply" && value(v) && parseCount(v, o.lateReplyMs)) {
        } else if (a == "--late-replies" && value(v) && parseCount(v, o.lateReplies)) {
        } else {
            std::fprintf(stderr, "velmora-sim: bad option '%s' (see --help)\n", a.c_str());
            return 2;
        }
    }
    if (o.lateReplies >= 0 && o.lateReplyMs == 0) {
        std::fprintf(stderr, "velmora-sim: --late-replies needs --late-reply (see --help)\n");
        return 2;
    }
    return 0;
}

// The pseudo-terminal: the board holds the master; the host opens the slave.
struct Pty {
    int master = -1;
    int slave = -1;  // held open so the master never sees a hang-up between host opens
    std::string path;

    bool open(std::string& why) {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            why = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
            return false;
        }
        const char* name = ptsname(master);
        if (!name) {
            why = "ptsname failed";
            return false;
        }
        path = name;
        slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0) {
            why = "cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
        // Raw both ways: no echo, no line editing, no CR/LF translation. The host
        // puts its own settings on top; the pty keeps them between its opens.
        termios t{};
        if (tcgetattr(slave, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(slave, TCSANOW, &t);
        }
        if (tcgetattr(master, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(master, TCSANOW, &t);
        }
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        return true;
    }
    ~Pty() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
};

class Board {
  public:
    Board(const Options& o, EepromStore& eeprom, EventLog& log, int fd)
        : o_(o),
          eeprom_(eeprom),
          log_(log),
          fd_(fd),
          readsToDrop_(o.dropReads),
          lateRepliesLeft_(o.lateReplies) {}

    void bytesIn(const std::uint8_t* p, std::size_t n, double now) {
        // One byte at a time, so each event is logged with the counts as they
        // stood when it happened.
        std::vector<LineEvent> events;
        for (std::size_t i = 0; i < n; ++i) {
            events.clear();
            decoder_.feed(p[i], now, events);
            handle(events);
        }
    }
    void idle(double now) {
        std::vector<LineEvent> events;
        decoder_.expire(now, events);
        handle(events);
        sendDue(now);
    }
    // How long the line may be left alone before a held-back reply falls due.
    double secondsToNextReply(double now, double atMost) const {
        if (outbox_.empty()) return atMost;
        return std::clamp(outbox_.front().due - now, 0.0, atMost);
    }
    const LineDecoder& decoder() const { return decoder_; }

  private:
    void handle(const std::vector<LineEvent>& events) {
        for (const auto& e : events) handle(e);
    }

    void handle(const LineEvent& e) {
        switch (e.kind) {
            case LineEvent::Frame: {
                std::string v;
                for (int x : e.values) v += (v.empty() ? "" : ",") + std::to_string(x);
                log_.line("frame " + hex(e.bytes, " ") + " v=" + v);
                return;
            }
            case LineEvent::Reject:
                log_.line("reject " + e.what + " reason=" + e.reason +
                          (e.what == "command" ? " page=" + std::to_string(e.page) : "") +
                          " count=" +
                          std::to_string(e.what == "frame" ? decoder_.framesRejected()
                                                           : decoder_.commandsRejected()) +
                          " bytes=" + hex(e.bytes));
                return;
            case LineEvent::Discard:
                log_.line("discard " + e.what + " reason=" + e.reason + " bytes=" + hex(e.bytes));
                return;
            case LineEvent::Noise:
                log_.line("noise byte=" + hex(e.bytes));
                return;
            case LineEvent::readPage:
                log_.line("read page=" + std::to_string(e.page));
                readPage(e.page);
                return;
            case LineEvent::writePage:
                log_.line("write page=" + std::to_string(e.page) +
                          " data=" + hex(e.data.data(), e.data.size(), ""));
                writePage(e.page, e.data);
                return;
        }
    }

    void readPage(int page) {
        const auto data = eeprom_.page(static_cast<std::size_t>(page));
        std::vector<std::uint8_t> r;
        r.reserve(2 + data.size() + 1);
        r.insert(r.end(), kReadReplyLead, kReadReplyLead + 2);
        r.insert(r.end(), data.begin(), data.end());
        r.push_back(xorOf(r.data(), r.size()));
        if (readsToDrop_ > 0) {
            --readsToDrop_;
            log_.line("fault drop-read page=" + std::to_string(page) +
                      " left=" + std::to_string(readsToDrop_));
            return;
        }
        double delay = 0;
        if (o_.lateReplyMs > 0 && lateRepliesLeft_ != 0) {
            delay = double(o_.lateReplyMs) / 1000.0;
            std::string left;
            if (lateRepliesLeft_ > 0) left = " left=" + std::to_string(--lateRepliesLeft_);
            log_.line("fault late-reply page=" + std::to_string(page) +
                      " ms=" + std::to_string(o_.lateReplyMs) + left);
        }
        reply(std::move(r), delay);
    }

    void writePage(int page, const EepromStore::Page& data) {
        std::string why;
        if (!eeprom_.writePage(static_cast<std::size_t>(page), data, why)) {
            // A board whose memory failed does not confirm the write.
            log_.line("error eeprom " + why);
            std::fprintf(stderr, "velmora-sim: %s\n", why.c_str());
            return;
        }
        reply({'O', 'K', 'O' ^ 'K'});
    }

    void reply(std::vector<std::uint8_t> r, double delay = 0) {
        if (o_.noReply) {
            log_.line("fault no-reply");
            return;
        }
        if (o_.badCheck) {
            r.back() ^= 0xFF;
            log_.line("fault bad-check");
        }
        if (o_.shortReply) {
            r.pop_back();
            log_.line("fault short-reply");
        }
        if (o_.stray > 0) {
            r.insert(r.begin(), static_cast<std::size_t>(o_.stray), kStrayByte);
            log_.line("fault stray n=" + std::to_string(o_.stray));
        }
        if (o_.trailing > 0) {
            r.insert(r.end(), static_cast<std::size_t>(o_.trailing), kTrailingByte);
            log_.line("fault trailing n=" + std::to_string(o_.trailing));
        }
        // Held back in a queue rather than slept on, so the board goes on
        // reading the line while a late reply waits; a reply never overtakes
        // one that is still waiting, as a single serial line could not.
        const double now = monotonicSeconds();
        double due = now + delay;
        if (!outbox_.empty()) due = std::max(due, outbox_.back().due);
        outbox_.push_back({due, std::move(r)});
        sendDue(now);
    }

    void sendDue(double now) {
        while (!outbox_.empty() && outbox_.front().due <= now) {
            log_.line("reply bytes=" + hex(outbox_.front().bytes));
            send(outbox_.front().bytes);
            outbox_.pop_front();
        }
    }

    void send(const std::vector<std::uint8_t>& r) {
        std::size_t done = 0;
        while (done < r.size()) {
            const ssize_t w = ::write(fd_, r.data() + done, r.size() - done);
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
            log_.line("error reply-lost sent=" + std::to_string(done));
            return;
        }
    }

    const Options& o_;
    EepromStore& eeprom_;
    EventLog& log_;
    int fd_;
    long readsToDrop_;
    long lateRepliesLeft_;
    struct Outgoing {
        double due;  // monotonic seconds
        std::vector<std::uint8_t> bytes;
    };
    std::deque<Outgoing> outbox_;
    LineDecoder decoder_;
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

    Pty pty;
    if (!pty.open(why)) {
        std::fprintf(stderr, "velmora-sim: %s\n", why.c_str());
        return 1;
    }
    if (!o.link.empty() && !makeLink(o.link, pty.path, why)) {
        std::fprintf(stderr, "velmora-sim: %s\n", why.c_str());
        return 1;
    }
    std::printf("%s\n", pty.path.c_str());
    std::fflush(stdout);
    log.line("start device=" + pty.path + " eeprom=" + (o.eeprom.empty() ? "-" : o.eeprom));

    Board board(o, eeprom, log, pty.master);
    std::uint8_t buf[512];
    while (!g_stop) {
        pollfd p{pty.master, POLLIN, 0};
        // Wake for a stalled message at least this often, and in time for a
        // late reply; rounded up, so a wake-up never comes just short of it.
        const double wait = board.secondsToNextReply(monotonicSeconds(), 0.05);
        const timespec tick{0, static_cast<long>(std::ceil(wait * 1e9))};
        const int n = ppoll(&p, 1, &tick, &waitMask);
        const double now = monotonicSeconds();
        if (n > 0 && (p.revents & POLLIN)) {
            for (;;) {
                const ssize_t r = ::read(pty.master, buf, sizeof buf);
                if (r <= 0) break;
                board.bytesIn(buf, static_cast<std::size_t>(r), now);
            }
        } else if (n > 0) {
            // Hang-up or error with no data: do not spin on it.
            const timespec pause{0, 20'000'000};
            nanosleep(&pause, nullptr);
        }
        board.idle(monotonicSeconds());
    }

    log.line("stop frames=" + std::to_string(board.decoder().framesAccepted()) +
             " rejected=" + std::to_string(board.decoder().framesRejected()));
    if (!o.link.empty()) removeLink(o.link, pty.path);
    return 0;
}
