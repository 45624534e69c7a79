/*
 * Wraps QCommandLineParser in a local Parser that declares -h/--help, --version, --com1 to --com4,
 * --lang and at most one FILE. Each public function builds a fresh Parser, so no parser state
 * carries over from one call to the next. read fills in a CommandLine. In early mode it stops
 * after help and version and ignores every error. Otherwise the first error met (a failed parse, a
 * second file or an unknown language) sets error, and the fields read before it stay filled.
 */
#include "app/command_line.h"

#include <QCommandLineParser>

namespace velmora {

namespace {

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this text.")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Show the version.")};
    // The array runs COM1 to COM4 in order: option n fills portOverrides[n].
    std::array<QCommandLineOption, 4> ports{
        QCommandLineOption(QStringLiteral("com1"),
                           QStringLiteral("Let COM1 stand for the serial device PATH (otherwise: "
                                          "USB adapters first, then other ports)."),
                           QStringLiteral("PATH")),
        QCommandLineOption(QStringLiteral("com2"), QStringLiteral("The same for COM2."),
                           QStringLiteral("PATH")),
        QCommandLineOption(QStringLiteral("com3"), QStringLiteral("The same for COM3."),
                           QStringLiteral("PATH")),
        QCommandLineOption(QStringLiteral("com4"), QStringLiteral("The same for COM4."),
                           QStringLiteral("PATH")),
    };
    QCommandLineOption lang{QStringLiteral("lang"),
                            QStringLiteral("Start in LANG: pl (Polish) or en (English), over the "
                                           "language chosen in the window last time."),
                            QStringLiteral("LANG")};

    Parser() {
        parser.setApplicationDescription(
            QStringLiteral("Drives an 8-channel servo controller board over a serial line."));
        parser.addOption(help);
        parser.addOption(version);
        for (const auto& port : ports) parser.addOption(port);
        parser.addOption(lang);
        parser.addPositionalArgument(
            QStringLiteral("FILE"),
            QStringLiteral("A sequence (.vlm) or show (.vshow) to open at start."),
            QStringLiteral("[FILE]"));
    }

    CommandLine read(const QStringList& arguments, bool early) {
        CommandLine line;
        // parse reports a failure through its return value and errorText, instead of printing and
        // exiting as process does, which leaves the caller to decide what to do.
        const bool parsed = parser.parse(arguments);
        line.help = parser.isSet(help);
        line.version = parser.isSet(version);
        // Returning here, before the error check, lets early mode run on a line that still holds
        // options the application object has not taken out yet.
        if (early) return line;
        if (!parsed) {
            line.error = parser.errorText();
            return line;
        }
        const QStringList files = parser.positionalArguments();
        // For example, "velmora a.vlm b.vlm" is refused with an error naming b.vlm.
        if (files.size() > 1) {
            line.error = QStringLiteral("Unexpected argument '%1'.").arg(files.at(1));
            return line;
        }
        if (!files.isEmpty()) line.file = files.constFirst();
        for (std::size_t n = 0; n < ports.size(); ++n)
            if (parser.isSet(ports[n])) line.portOverrides[n] = parser.value(ports[n]);
        if (parser.isSet(lang)) {
            // An empty result from languageFromCode is treated as an unknown code, and the error
            // gives the text that was passed.
            line.language = languageFromCode(parser.value(lang));
            if (!line.language)
                line.error =
                    QStringLiteral("Unknown language '%1' (pl or en).").arg(parser.value(lang));
        }
        return line;
    }
};

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    return Parser().read(arguments, false);
}

CommandLine parseEarlyOptions(const QStringList& arguments) {
    return Parser().read(arguments, true);
}

QString commandLineHelp() {
    Parser p;
    // The usage line names the program as it is installed, whatever the path
    // it was started by.
    QString text = p.parser.helpText();
    // The help text's first line is the usage line. It is replaced from its newline onward, so the
    // option list that follows stays as Qt wrote it.
    const qsizetype firstLineEnd = text.indexOf(QLatin1Char('\n'));
    return QStringLiteral("Usage: velmora [options] [FILE]") + text.mid(firstLineEnd);
}

}  // namespace velmora
