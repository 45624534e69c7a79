#pragma once

#include <QFont>
#include <QIcon>
#include <QString>

namespace velmora {

// Where Debian keeps Qt's own translations.
QString qtTranslationsDirectory();
// Qt's own texts (file dialogs, standard buttons) in Polish, like the rest of
// the program. False when the catalogue is not there: they stay English then.
bool installQtTranslations(const QString& directory = qtTranslationsDirectory());

// The program's icon, the same as the desktop's menu shows for it, for every
// window's title bar and the task bar.
QIcon programWindowIcon();

// The font the window was laid out for: 11-pixel "MS Sans Serif", which
// Linux knows as Liberation Sans (the nearest widths).
QFont windowFont();
// Every window, menu and message box of the program in the main window's
// font and colours, not only the main window.
void applyApplicationLook();

}  // namespace velmora
