#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "app/language.h"

namespace velmora {

// What the command line asks of the program.
struct CommandLine {
    bool help = false;
    bool version = false;
    // COM1..COM4 set to a device path (--com1 PATH ...), empty where not given.
    std::array<QString, 4> portOverrides;
    // The window's language (--lang pl|en), over the one chosen last time.
    std::optional<Language> language;
    // A sequence (.vlm) or show (.vshow) to open at start, or empty.
    QString file;
    // Why the line was refused (an unknown option, a missing path), or empty.
    QString error;
};

// Reads `arguments` (the program's name first). Qt's own options must be
// gone already: the application object takes them out of its arguments.
CommandLine parseCommandLine(const QStringList& arguments);

// Only --help and --version, which are answered before the application object
// exists, so that they work without a display: anything else on the line is
// left for parseCommandLine.
CommandLine parseEarlyOptions(const QStringList& arguments);

// The text --help prints.
QString commandLineHelp();

}  // namespace velmora
