#pragma once

#include <QString>

namespace velmora {

class MainWindow;

// Renders the main window, its menus, the channel settings dialog, the About
// box and a message box to PNG files in `directory` (window.png,
// menu-file.png, menu-edit.png, menu-channels.png, menu-motion.png, popup.png,
// channel-settings.png, about.png, message.png), then quits the application. For
// scripts/screenshot.sh, which runs the program under Xvfb.
void takeScreenshots(MainWindow& window, const QString& directory);

}  // namespace velmora
