#pragma once

#include "sim/board_host.h"
#include "sim/options.h"

namespace velmora::sim {

// velmora-sim --view: the board as without it, and a window that shows it.
// Returns the process's exit code. Needs a display; the board without a
// window never comes here, so it needs none.
int runView(const SimOptions& options, const StopSignals& stopSignals);

}  // namespace velmora::sim
