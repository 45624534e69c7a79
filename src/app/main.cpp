#include <QApplication>
#include <cstdio>

#include "app/application_setup.h"
#include "app/command_line.h"
#include "app/dialogs.h"
#include "app/language.h"
#include "app/main_window.h"
#include "app/screenshots.h"
#include "core/version.h"
#include "serial/qt_serial_port.h"

namespace {

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    velmora::ignoreWriteSignals();
    // --help and --version are answered before the application object
    // exists, so they work without a display.
    const velmora::CommandLine early = velmora::parseEarlyOptions(argumentsOf(argc, argv));
    if (early.help) {
        std::fputs(qPrintable(velmora::commandLineHelp()), stdout);
        return 0;
    }
    if (early.version) {
        std::printf("velmora %s\n", velmora::kVersion);
        return 0;
    }
    QApplication app(argc, argv);
    // Also the names the settings (the language chosen) are kept under.
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setWindowIcon(velmora::programWindowIcon());
    // A Wayland compositor takes the windows' icon from the menu entry of this
    // name (packaging/velmora.desktop), not from the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    velmora::WindowServices services;
    // What is left once Qt took its own options.
    const velmora::CommandLine line = velmora::parseCommandLine(QApplication::arguments());
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "velmora: %s (see --help)\n", qPrintable(line.error));
        return 2;
    }
    // Polish unless English was asked for or chosen last time: never the
    // locale's language.
    velmora::setProgramLanguage(velmora::startLanguage(line.language));
    for (int n = 1; n <= 4; ++n)
        if (const QString& device = line.portOverrides[std::size_t(n - 1)]; !device.isEmpty())
            services.portNames.setOverride(n, device.toStdString());

    velmora::SystemPacer pacer;
    velmora::QtDialogService dialogs;
    services.pacer = &pacer;
    services.dialogs = &dialogs;
    services.openPort = velmora::openQtSerialPort;
    try {
        velmora::MainWindow window(std::move(services));
        window.show();
        // A file named on the line opens as "Otwórz" opens it; one that
        // cannot be read is said and the program starts without it.
        if (!line.file.isEmpty()) window.openFile(line.file);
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
