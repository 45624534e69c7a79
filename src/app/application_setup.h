#pragma once

#include <QIcon>
#include <QString>

#include "look/program_look.h"

class QTranslator;

namespace velmora {

// Where Debian keeps Qt's own translations.
QString qtTranslationsDirectory();
// Qt's own texts (file dialogs, standard buttons) in Polish, like the rest of
// the program. False when the catalogue is not there: they stay English then.
bool installQtTranslations(const QString& directory = qtTranslationsDirectory());
// The same, installed, or null when the catalogue is not there.
QTranslator* loadQtTranslations(const QString& directory);

// A write past the file size limit (SIGXFSZ) or into a pipe that nobody reads
// any more (SIGPIPE) fails with its error (EFBIG, EPIPE), which the save
// reports, instead of ending the program with the table unsaved. Called first
// thing at start.
void ignoreWriteSignals();

// The program's icon, the same as the desktop's menu shows for it, for every
// window's title bar and the task bar.
QIcon programWindowIcon();

}  // namespace velmora
