#include "sim_view/run_view.h"

#include <QApplication>
#include <cstdio>
#include <string>

#include "look/program_look.h"
#include "sim_view/board_thread.h"
#include "sim_view/servo_panel.h"
#include "sim_view/sim_view_window.h"
#include "sim_view/view_screenshots.h"

namespace velmora::sim {

int runView(const SimOptions& options, const StopSignals& stopSignals) {
    // Qt is given no options of its own: every argument was the board's.
    int argc = 1;
    char name[] = "velmora-sim";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    applyApplicationLook();

    // The device path is printed only now, once a window can be shown: a
    // script that reads it may count on the board being up.
    BoardHost host(options);
    std::string why;
    if (!host.start(why)) {
        std::fprintf(stderr, "velmora-sim: %s\n", why.c_str());
        return 1;
    }
    BoardThread thread(host.server(), stopSignals);
    SimViewWindow window(QString::fromStdString(host.devicePath()),
                         QString::fromStdString(options.eeprom), options.faults, monotonicSeconds);
    // For the end-to-end test: a display so slow that every paint takes this long.
    window.servoPanel().setPaintDelayMs(qEnvironmentVariableIntValue("VELMORA_SIM_SLOW_PAINT_MS"));
    QObject::connect(&thread, &BoardThread::snapshotReady, &window,
                     [&] { window.showSnapshot(thread.latest()); });
    QObject::connect(&window, &SimViewWindow::faultsEdited, &thread, &BoardThread::setFaults);
    QObject::connect(&thread, &BoardThread::stoppedBySignal, &app, &QApplication::quit);
    window.show();
    thread.start();
    // scripts/screenshot.sh: show a scripted run, take the pictures, leave.
    const QString shots = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    if (!shots.isEmpty()) takeViewScreenshots(window, host.server(), shots);

    QApplication::exec();
    thread.stop();
    host.log("view redraws=" + std::to_string(window.redraws()));
    host.finish();
    return 0;
}

}  // namespace velmora::sim
