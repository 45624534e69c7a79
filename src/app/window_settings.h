#pragma once

#include <optional>

class QSettings;

namespace velmora {

// How the user left the window, kept in the user's settings beside the
// recent files and read back at the next start: whether the timeline shows.
std::optional<bool> rememberedTimelineShown(const QSettings& settings);
void rememberTimelineShown(QSettings& settings, bool shown);

}  // namespace velmora
