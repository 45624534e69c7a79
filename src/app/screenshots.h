#pragma once

#include <QString>

namespace velmora {

class TForm1;

// Renders the main window, its menus, the About box and a message box to
// PNG files in `directory` (window.png, menu-file.png, menu-edit.png,
// popup.png, about.png, message.png), then quits the application. For
// scripts/screenshot.sh, which runs the program under Xvfb.
void TakeScreenshots(TForm1& form, const QString& directory);

}  // namespace velmora
