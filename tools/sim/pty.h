#pragma once

#include <string>

namespace velmora::sim {

// A pseudo-terminal pair in raw mode at both ends: no echo, no line editing,
// no CR/LF translation, so bytes cross it unchanged either way. The board's
// side holds the master, non-blocking; the host opens the slave by its path.
// The slave is held open here too, so that the master never sees a hang-up
// while no host has it open, and a host that opens it gets the raw settings.
class PseudoTerminal {
  public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // False, with the reason in `why`, when the system gives no pty.
    bool open(std::string& why);
    bool isOpen() const { return master_ >= 0; }

    int master() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }
    // The board's end goes away, as a board that loses power: the host's
    // end hangs up.
    void closeMaster();

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

}  // namespace velmora::sim
