#pragma once

#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>

#include "sim/board.h"
#include "sim/eeprom_store.h"
#include "sim/line_server.h"
#include "sim/options.h"
#include "sim/pty.h"

namespace velmora::sim {

// SIGTERM, SIGINT and SIGHUP ask the board to stop. They are blocked from
// install() on, in every thread started after it, and let through only
// while the line server waits: one that arrives while a reply is being
// written is seen at the next wait, never lost.
class StopSignals {
  public:
    void install();
    const sigset_t* waitMask() const { return &waitMask_; }
    const volatile sig_atomic_t* requested() const;

  private:
    sigset_t waitMask_{};
};

// The --log file: one event a line, after the monotonic seconds at which it
// happened. Flushed at once, so that a test can read it while the board runs.
class EventLog {
  public:
    EventLog() = default;
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    bool open(const std::string& path);
    void line(double now, const std::string& text);

  private:
    std::FILE* file_ = nullptr;
};

// The process around the board, the same with or without a window: the
// EEPROM and its file, the log, the pseudo-terminal and its link, the device
// path on standard output, and the line server that the board runs on.
class BoardHost {
  public:
    explicit BoardHost(const SimOptions& options);
    ~BoardHost();
    BoardHost(const BoardHost&) = delete;
    BoardHost& operator=(const BoardHost&) = delete;

    // Loads the EEPROM, opens the log, the pseudo-terminal and the link,
    // then prints the device path. False, with the reason, when any fails.
    bool start(std::string& why);
    // Logs how the board ends and removes the link; the line server must
    // have stopped.
    void finish();

    Board& board() { return *board_; }
    LineServer& server() { return *server_; }
    const std::string& devicePath() const { return pty_.slavePath(); }
    const SimOptions& options() const { return options_; }
    // An event for the log, at the time it is called; from any thread, as
    // stdio keeps each line whole.
    void log(const std::string& event);

  private:
    class PtyOutput;

    SimOptions options_;
    EepromStore eeprom_;
    EventLog log_;
    PseudoTerminal pty_;
    std::unique_ptr<PtyOutput> output_;
    std::unique_ptr<Board> board_;
    std::unique_ptr<LineServer> server_;
    bool linked_ = false;
};

}  // namespace velmora::sim
