#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

#include "dialogs.h"
#include "form1.h"
#include "qt_serial_port.h"

namespace {

const char* const kHelp =
    "Usage: velmora [options]\n"
    "Drives an 8-channel servo controller board over a serial line.\n\n"
    "  --com1 PATH ... --com4 PATH  let COM1..COM4 stand for the serial device PATH\n"
    "                               (otherwise: USB adapters first, then other ports)\n"
    "  --help                       show this text\n"
    "  --version                    show the version\n";

// Returns false (and says why) on an unknown or incomplete option.
bool parseArguments(const QStringList& args, velmora::PortNames& names, bool& exitNow) {
    exitNow = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kHelp, stdout);
            exitNow = true;
            return true;
        }
        if (a == QLatin1String("--version")) {
            std::puts("velmora 1.01");
            exitNow = true;
            return true;
        }
        bool matched = false;
        for (int n = 1; n <= 4; ++n) {
            if (a == QStringLiteral("--com%1").arg(n)) {
                if (i + 1 >= args.size()) {
                    std::fprintf(stderr, "velmora: %s needs a device path\n", qPrintable(a));
                    return false;
                }
                names.setOverride(n, args[++i].toStdString());
                matched = true;
            }
        }
        if (!matched) {
            std::fprintf(stderr, "velmora: unknown option %s (see --help)\n", qPrintable(a));
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    velmora::FormServices services;
    bool exitNow = false;
    if (!parseArguments(QApplication::arguments(), services.portNames, exitNow)) return 2;
    if (exitNow) return 0;

    velmora::SystemPacer pacer;
    velmora::QtDialogService dialogs;
    services.pacer = &pacer;
    services.dialogs = &dialogs;
    services.openPort = velmora::OpenQtSerialPort;
    try {
        velmora::TForm1 form(std::move(services));
        form.show();
        // scripts/screenshot.sh: render the window to a picture and leave.
        const QString shot = qEnvironmentVariable("VELMORA_SCREENSHOT");
        if (!shot.isEmpty()) {
            QTimer::singleShot(1000, &form, [&form, shot] {
                form.grab().save(shot);
                QApplication::quit();
            });
        }
        QApplication::exec();
    } catch (const std::exception& error) {
        dialogs.message(nullptr, velmora::ErrorBoxText(QString::fromUtf8(error.what())),
                        QStringLiteral("Velmora"), velmora::DialogService::Icon::Error,
                        velmora::DialogService::Buttons::Ok);
    }
    return 0;
}
