#include "sim/line_server.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

namespace velmora::sim {

namespace {
// Wake for a stalled message at least this often.
constexpr double kLongestWaitSeconds = 0.05;
}  // namespace

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void sleepUntil(double when) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(when);
    ts.tv_nsec = static_cast<long>((when - double(ts.tv_sec)) * 1e9);
    // An absolute deadline: sleeps in a row do not add up their overshoot.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

double byteSeconds(long bitsPerSecond) {
    return bitsPerSecond > 0 ? 11.0 / double(bitsPerSecond) : 0.0;
}

LineServer::LineServer(int fd, Board& board, double byteSeconds)
    : fd_(fd), board_(board), byteSeconds_(byteSeconds) {}

LineServer::~LineServer() {
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

bool LineServer::open(std::string& why) {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        why = std::string("cannot create a pipe: ") + std::strerror(errno);
        return false;
    }
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    return true;
}

void LineServer::post(Task task) {
    {
        const std::lock_guard lock(tasksMutex_);
        tasks_.push_back(std::move(task));
    }
    wake();
}

void LineServer::stop() {
    stopped_ = true;
    wake();
}

void LineServer::wake() {
    // A full pipe already holds a wake-up: losing this byte loses nothing.
    const char byte = 1;
    [[maybe_unused]] const ssize_t w = ::write(wakeWrite_, &byte, 1);
}

bool LineServer::runTasks(double now) {
    std::vector<Task> tasks;
    {
        const std::lock_guard lock(tasksMutex_);
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) task(board_, now);
    return !tasks.empty();
}

void LineServer::run(const sigset_t* waitMask, const volatile sig_atomic_t* stopSignal) {
    std::uint8_t buf[512];
    while (!stopped_ && !(stopSignal && *stopSignal)) {
        pollfd p[2] = {{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        // In time for a late reply; rounded up, so a wake-up never comes
        // just short of it.
        const double wait = board_.secondsToNextReply(monotonicSeconds(), kLongestWaitSeconds);
        const timespec tick{0, static_cast<long>(std::ceil(wait * 1e9))};
        const int n = ppoll(p, 2, &tick, waitMask);
        double now = monotonicSeconds();
        bool active = false;
        if (n > 0 && (p[0].revents & POLLIN)) {
            for (;;) {
                const ssize_t r = ::read(fd_, buf, sizeof buf);
                if (r <= 0) break;
                if (byteSeconds_ > 0) {
                    // The pty brings the bytes at once; a line would still be
                    // carrying them, the last one until it is free again.
                    lineFreeAt_ = std::max(lineFreeAt_, now) + double(r) * byteSeconds_;
                    sleepUntil(lineFreeAt_);
                    now = monotonicSeconds();
                }
                board_.receive({buf, static_cast<std::size_t>(r)}, now);
                active = true;
            }
        } else if (n > 0 && p[0].revents) {
            // Hang-up or error with no data: do not spin on it.
            const timespec pause{0, 20'000'000};
            nanosleep(&pause, nullptr);
        }
        if (n > 0 && (p[1].revents & POLLIN))
            while (::read(wakeRead_, buf, sizeof buf) > 0) {
            }
        active = runTasks(now) || active;
        const BoardCounters before = board_.counters();
        const std::size_t waiting = board_.repliesWaiting();
        now = monotonicSeconds();
        board_.idle(now);
        active = active || board_.counters() != before || board_.repliesWaiting() != waiting;
        if (active && observer_) observer_(board_, now);
    }
}

}  // namespace velmora::sim
