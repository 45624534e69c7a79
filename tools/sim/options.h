#pragma once

#include <string>

#include "sim/board.h"

namespace velmora::sim {

// What velmora-sim was asked for on its command line.
struct SimOptions {
    std::string link;    // a symlink to make to the device; empty: none
    std::string eeprom;  // the file that keeps the EEPROM; empty: memory only
    std::string log;     // the event log; empty: none
    long baud = 0;       // the pace of the line to imitate, bit/s; 0: as fast as the pty
    BoardFaults faults;
    bool view = false;  // show the board in a window
};

// The --help text.
extern const char kUsage[];

// Returns 0 to run, 1 after --help (printed), 2 on a usage error (said on
// standard error).
int parseOptions(int argc, char** argv, SimOptions& options);

}  // namespace velmora::sim
