// The virtual board on its pseudo-terminal, connected over the program's own
// serial code, for the benchmarks that time what crosses the line.
#pragma once

#include <QStringList>
#include <cstdio>
#include <string>

#include "serial/qt_serial_port.h"
#include "serial/serial_link.h"
#include "support/sim_process.h"

namespace velmora::bench {

// Starts `sim` with `args` (the board built with the benchmark, unless
// VELMORA_SIM names another) and opens `link` to it. False, with the reason
// on stderr, when either fails.
inline bool connectToSim(test::SimProcess& sim, const QStringList& args, SerialLink& link) {
    if (qEnvironmentVariableIsEmpty("VELMORA_SIM")) qputenv("VELMORA_SIM", VELMORA_SIM_PATH);
    if (!sim.start(args)) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.errorString()));
        return false;
    }
    velmora::OpenFailure why;
    if (!link.open(openQtSerialPort, sim.device(), why)) {
        std::fprintf(stderr, "connect: %s\n", why.systemText.c_str());
        return false;
    }
    return true;
}

}  // namespace velmora::bench
