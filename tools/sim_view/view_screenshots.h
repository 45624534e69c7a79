#pragma once

#include <QString>

namespace velmora::sim {

class LineServer;
class SimViewWindow;

// For scripts/screenshot.sh: plays a scripted host at the board (an upload
// of a short sequence, its download, then a run of frames), renders the
// window to sim-view.png in `directory` and, next to the main window's
// window.png found there, both side by side to side-by-side.png; then quits.
void takeViewScreenshots(SimViewWindow& window, LineServer& server, const QString& directory);

}  // namespace velmora::sim
