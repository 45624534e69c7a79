// velmora-sim: a virtual servo controller board on a pseudo-terminal.
//
// It answers the host exactly as the board would over its serial line: it
// takes position frames and serves the EEPROM page commands "ER" and "EW",
// keeping the EEPROM in a file if asked to. Faults can be switched on from the
// command line so that the host's error paths can be driven end to end.
//
// What the board does lives in sim/board.h, the process around it in
// sim/board_host.h. With --view the same board is shown in a window
// (sim_view/), which is the only part that needs Qt and a display.

#include <cstdio>
#include <string>

#include "sim/board_host.h"
#include "sim/options.h"
#include "sim_view/run_view.h"

int main(int argc, char** argv) {
    using namespace velmora::sim;
    SimOptions options;
    if (const int r = parseOptions(argc, argv, options)) return r == 1 ? 0 : 2;

    // Before any thread exists, so that every thread inherits the mask.
    StopSignals stopSignals;
    stopSignals.install();
    if (options.view) return velmora::sim::runView(options, stopSignals);

    BoardHost host(options);
    std::string why;
    if (!host.start(why)) {
        std::fprintf(stderr, "velmora-sim: %s\n", why.c_str());
        return 1;
    }
    host.server().run(stopSignals.waitMask(), stopSignals.requested());
    host.finish();
    return 0;
}
