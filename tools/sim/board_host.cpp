/*
 * Runs the simulated board on a pseudo-terminal. start() loads the EEPROM, opens the append-mode
 * event log, opens the terminal and, if asked, points a symlink at its slave path. It then builds
 * PtyOutput, Board and LineServer in that order, each taking a reference to the one before, and
 * prints the slave path on stdout. PtyOutput paces replies byte by byte at the line's speed.
 * StopSignals blocks the stop signals and turns their arrival into a flag. finish() logs the
 * board's counts and removes the symlink, which the destructor also removes if finish() never ran.
 */
#include "sim/board_host.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velmora::sim {

namespace {

volatile sig_atomic_t stopRequested = 0;
void onSignal(int) {
    stopRequested = 1;
}

// lstat looks at the link itself, so an old or dangling symlink is replaced, but any other file at
// that path is left in place and start() fails.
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
    // readlink does not end the text with a NUL, so one byte is kept free for it; a missing path,
    // or one that is not a link, ends here.
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n < 0) return;
    buf[n] = '\0';
    // Another board may have taken the name over since; leave its link alone.
    if (target == buf) ::unlink(link.c_str());
}

}  // namespace

void StopSignals::install() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    // The stop signals are blocked from here on. waitMask_ receives the mask that was in force
    // before, with these three taken out, so they stay pending until something runs under
    // waitMask_.
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask_);
    sigdelset(&waitMask_, SIGTERM);
    sigdelset(&waitMask_, SIGINT);
    sigdelset(&waitMask_, SIGHUP);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    // sa_flags stays zero, so without SA_RESTART a signal interrupts a blocking call with EINTR.
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // A write the other end can no longer take then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
}

const volatile sig_atomic_t* StopSignals::requested() const {
    return &stopRequested;
}

EventLog::~EventLog() {
    if (file_) std::fclose(file_);
}

bool EventLog::open(const std::string& path) {
    // No path means no log: file_ stays null and line() writes nothing.
    if (path.empty()) return true;
    file_ = std::fopen(path.c_str(), "a");
    return file_ != nullptr;
}

void EventLog::line(double now, const std::string& text) {
    if (!file_) return;
    std::fprintf(file_, "%.6f %s\n", now, text.c_str());
    // Each line is flushed at once, so the file is current while the board runs.
    std::fflush(file_);
}

// The board's output: replies onto the pseudo-terminal, events into the log
// file, its own failures onto standard error.
class BoardHost::PtyOutput : public BoardOutput {
  public:
    PtyOutput(int fd, EventLog& log, double byteSeconds)
        : fd_(fd), log_(log), byteSeconds_(byteSeconds) {}

    std::size_t send(std::span<const std::uint8_t> bytes) override {
        if (byteSeconds_ <= 0) return write(bytes);
        // Each byte reaches the host when its last bit would have, one after
        // the other, as from a line of that pace.
        std::size_t done = 0;
        // Bytes start once the previous reply's last byte is done, or now if that is later. At
        // 0.001 s a byte, three bytes from time 5 go out at 5.001, 5.002 and 5.003, and
        // lineFreeAt_ becomes 5.003.
        double due = std::max(lineFreeAt_, monotonicSeconds());
        for (; done < bytes.size(); ++done) {
            due += byteSeconds_;
            sleepUntil(due);
            if (write(bytes.subspan(done, 1)) != 1) break;
        }
        lineFreeAt_ = due;
        return done;
    }
    void log(double now, const std::string& event) override { log_.line(now, event); }
    void fail(const std::string& why) override {
        std::fprintf(stderr, "velmora-sim: %s\n", why.c_str());
    }

  private:
    std::size_t write(std::span<const std::uint8_t> bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t w = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (w > 0) {
                done += static_cast<std::size_t>(w);
                continue;
            }
            if (w < 0 && errno == EINTR) continue;
            // EAGAIN waits up to a second for room and then retries; a timeout, a zero-byte write
            // or any other error stops with the bytes written so far.
            if (w < 0 && errno == EAGAIN) {
                // The host is not reading; give it a moment, but never hang on it.
                pollfd p{fd_, POLLOUT, 0};
                if (::poll(&p, 1, 1000) > 0) continue;
            }
            break;
        }
        return done;
    }

    int fd_;
    EventLog& log_;
    double byteSeconds_;
    double lineFreeAt_ = 0;
};

BoardHost::BoardHost(const SimOptions& options) : options_(options), eeprom_(options.eeprom) {}

BoardHost::~BoardHost() {
    if (linked_) removeLink(options_.link, pty_.slavePath());
}

bool BoardHost::start(std::string& why) {
    if (!eeprom_.load(why)) return false;
    if (!log_.open(options_.log)) {
        why = "cannot open log " + options_.log + ": " + std::strerror(errno);
        return false;
    }
    if (!pty_.open(why)) return false;
    if (!options_.link.empty()) {
        if (!makeLink(options_.link, pty_.slavePath(), why)) return false;
        linked_ = true;
    }
    const double perByte = byteSeconds(options_.baud);
    output_ = std::make_unique<PtyOutput>(pty_.master(), log_, perByte);
    board_ = std::make_unique<Board>(eeprom_, *output_, options_.faults);
    server_ = std::make_unique<LineServer>(pty_.master(), *board_, perByte);
    if (!server_->open(why)) return false;

    // The slave path is flushed to stdout at once, so whoever started the process can open the
    // device.
    std::printf("%s\n", pty_.slavePath().c_str());
    std::fflush(stdout);
    log("start device=" + pty_.slavePath() +
        " eeprom=" + (options_.eeprom.empty() ? "-" : options_.eeprom));
    return true;
}

void BoardHost::finish() {
    // Needs a start() that built board_. linked_ is cleared afterwards so the destructor does not
    // remove the link a second time.
    const auto counters = board_->counters();
    log("stop frames=" + std::to_string(counters.framesReceived) +
        " rejected=" + std::to_string(counters.framesMalformed));
    if (linked_) removeLink(options_.link, pty_.slavePath());
    linked_ = false;
}

void BoardHost::log(const std::string& event) {
    log_.line(monotonicSeconds(), event);
}

}  // namespace velmora::sim
