#pragma once

#include <optional>

namespace velmora {

// How the user left the window, kept in the user's settings (QSettings with
// the application's names) beside the language, and read back at the next
// start: whether the timeline shows.
std::optional<bool> rememberedTimelineShown();
void rememberTimelineShown(bool shown);

}  // namespace velmora
