#pragma once

#include <signal.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "sim/board.h"

namespace velmora::sim {

// Seconds on the system's monotonic clock: the board's time in a process.
double monotonicSeconds();
// Sleeps until `when`, in monotonicSeconds(); returns at once if it has passed.
void sleepUntil(double when);
// Seconds a byte takes on a line of `bitsPerSecond` in the controller's
// framing, eleven bits a byte (start, eight data, two stop); 0 for a rate of 0.
double byteSeconds(long bitsPerSecond);

// Serves the host on the board's end of the line: hands the board what
// arrives, wakes it for a stalled message and for a held-back reply at its
// due time, and nothing else. Everything the board does happens on the thread
// that calls run(); other threads reach the board only through post(), which
// is how a window can watch it and change its faults without ever holding up
// a reply.
class LineServer {
  public:
    // Called on run()'s thread after every pass in which something reached
    // the board or it did something: bytes, a task, a reply or a stall.
    using Observer = std::function<void(const Board& board, double now)>;
    using Task = std::function<void(Board& board, double now)>;

    // With `byteSeconds` above 0 the board gets the host's bytes only as fast
    // as a line of that pace carries them, one after another.
    LineServer(int fd, Board& board, double byteSeconds = 0);
    ~LineServer();
    LineServer(const LineServer&) = delete;
    LineServer& operator=(const LineServer&) = delete;

    // False, with the reason, when the system gives no pipe to wake it by.
    bool open(std::string& why);
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // Serves until stop(), or until `*stopSignal` is set by a signal handler.
    // While it waits, the signals are those of `waitMask` (see ppoll), so a
    // stop signal blocked everywhere else is taken here, never lost.
    void run(const sigset_t* waitMask, const volatile sig_atomic_t* stopSignal);

    // Both safe from any thread. A task runs on run()'s thread at its next
    // pass, in the order posted; stop() ends run() at its next pass.
    void post(Task task);
    void stop();

  private:
    void wake();
    bool runTasks(double now);

    int fd_;
    Board& board_;
    double byteSeconds_;
    double lineFreeAt_ = 0;  // when the last byte from the host is through
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    Observer observer_;
    std::atomic<bool> stopped_{false};
    std::mutex tasksMutex_;
    std::vector<Task> tasks_;
};

}  // namespace velmora::sim
