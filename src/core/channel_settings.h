#pragma once

#include <QString>
#include <array>
#include <optional>

#include "core/channels.h"

namespace velmora {

// What a show keeps of each servo output: its name, the pulses it may be
// driven to (units of 10 us), where it rests, whether its slider runs the
// other way, and how far one 20 ms frame may move it. A channel nobody set
// up has no limits, so it behaves exactly as a channel always did.
struct ChannelSetting {
    static constexpr int kNameMaxLength = 24;
    static constexpr int kDefaultHome = 150;  // 1.50 ms

    QString name;
    std::optional<int> lowest;  // none: not set
    std::optional<int> highest;
    int home = kDefaultHome;
    bool reversed = false;
    int maxStep = 0;  // 0: not set

    bool operator==(const ChannelSetting&) const = default;

    // `value` moved inside the limits that are set.
    int limited(int value) const {
        if (lowest && value < *lowest) return *lowest;
        if (highest && value > *highest) return *highest;
        return value;
    }
    bool withinLimits(int value) const { return limited(value) == value; }
};

using ChannelSettings = std::array<ChannelSetting, kChannelCount>;

// "CH1" ... "CH8", nothing else set.
inline ChannelSettings defaultChannelSettings() {
    ChannelSettings settings;
    for (int ch = 0; ch < kChannelCount; ++ch)
        settings[std::size_t(ch)].name = QStringLiteral("CH%1").arg(ch + 1);
    return settings;
}

}  // namespace velmora
