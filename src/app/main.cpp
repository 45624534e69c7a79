#include <QApplication>
#include <cstdio>
#include <string>

#include "app/application_setup.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/screenshots.h"
#include "core/version.h"
#include "serial/qt_serial_port.h"

namespace {

const char* const kHelp =
    "Usage: velmora [options]\n"
    "Drives an 8-channel servo controller board over a serial line.\n\n"
    "  --com1 PATH ... --com4 PATH  let COM1..COM4 stand for the serial device PATH\n"
    "                               (otherwise: USB adapters first, then other ports)\n"
    "  --help                       show this text\n"
    "  --version                    show the version\n";

// --help and --version are answered before the application object exists,
// so they work without a display.
bool answersAtOnce(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return true;
        }
        if (a == "--version") {
            std::printf("velmora %s\n", velmora::kVersion);
            return true;
        }
    }
    return false;
}

// What is left once Qt took its own options. False (and says why) on an
// unknown or incomplete option.
bool parsePortOptions(int argc, char** argv, velmora::PortNames& names) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        int n = 0;
        for (int k = 1; k <= 4; ++k)
            if (a == "--com" + std::to_string(k)) n = k;
        if (n == 0) {
            std::fprintf(stderr, "velmora: unknown option %s (see --help)\n", a.c_str());
            return false;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "velmora: %s needs a device path\n", a.c_str());
            return false;
        }
        names.setOverride(n, argv[++i]);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    velmora::ignoreWriteSignals();
    if (answersAtOnce(argc, argv)) return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setWindowIcon(velmora::programWindowIcon());
    // A Wayland compositor takes the windows' icon from the menu entry of this
    // name (packaging/velmora.desktop), not from the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    velmora::installQtTranslations();
    velmora::WindowServices services;
    if (!parsePortOptions(argc, argv, services.portNames)) return 2;

    velmora::SystemPacer pacer;
    velmora::QtDialogService dialogs;
    services.pacer = &pacer;
    services.dialogs = &dialogs;
    services.openPort = velmora::openQtSerialPort;
    try {
        velmora::MainWindow window(std::move(services));
        window.show();
        // scripts/screenshot.sh: render the windows to pictures and leave.
        const QString shots = qEnvironmentVariable("VELMORA_SCREENSHOTS");
        if (!shots.isEmpty()) velmora::takeScreenshots(window, shots);
        QApplication::exec();
    } catch (const std::exception& error) {
        dialogs.message(nullptr, velmora::errorBoxText(QString::fromUtf8(error.what())),
                        QStringLiteral("Velmora"), velmora::DialogService::Icon::Error,
                        velmora::DialogService::Buttons::Ok);
    }
    return 0;
}
