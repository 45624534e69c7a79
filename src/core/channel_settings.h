#pragma once

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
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

    // Where a servo at `from` may get towards `to` in `ticks` frames: at most
    // maxStep a frame where a speed is set, all the way where none is.
    int steppedToward(int from, int to, int ticks = 1) const {
        if (maxStep <= 0) return to;
        const std::int64_t reach = std::int64_t(maxStep) * std::max(1, ticks);
        const std::int64_t d = std::int64_t(to) - from;
        if (d > reach) return int(from + reach);
        if (d < -reach) return int(from - reach);
        return to;
    }

    // The pulses the channel's slider runs between: the limits, and where
    // one is not set the slider's usual end (0.90 or 2.20 ms), kept from
    // crossing the other.
    int sliderLowest() const {
        constexpr int kEnd = valueOfPosition(kSliderMaxPosition);
        return lowest.value_or(std::min(kEnd, highest.value_or(kEnd)));
    }
    int sliderHighest() const {
        constexpr int kEnd = valueOfPosition(kSliderMinPosition);
        return highest.value_or(std::max(kEnd, lowest.value_or(kEnd)));
    }

    // What loading a record puts into the slider for the record's `value`.
    // Deliberate: at a usual end the value comes back limited to the end, and
    // with REC ticked it is written into the record, as it always was. At a
    // limit it stays as it is: the record keeps its value (the grid shows it
    // out of limits) and the frame road keeps the servo within the limit, so
    // that setting a limit never rewrites a record behind the user's back.
    int loadedSliderValue(std::int32_t value) const {
        std::int64_t v = value;
        if (!lowest) v = std::max<std::int64_t>(v, sliderLowest());
        if (!highest) v = std::min<std::int64_t>(v, sliderHighest());
        return int(v);
    }
};

using ChannelSettings = std::array<ChannelSetting, kChannelCount>;

// Some channel moves no faster than its speed allows.
inline bool anySpeedLimit(const ChannelSettings& settings) {
    return std::any_of(settings.begin(), settings.end(),
                       [](const ChannelSetting& s) { return s.maxStep > 0; });
}

// `from` moved towards `to` as far as `ticks` frames allow each channel.
inline ChannelValues steppedToward(const ChannelSettings& settings, const ChannelValues& from,
                                   const ChannelValues& to, int ticks = 1) {
    ChannelValues frame{};
    for (std::size_t ch = 0; ch < frame.size(); ++ch)
        frame[ch] = settings[ch].steppedToward(from[ch], to[ch], ticks);
    return frame;
}

// "CH1" ... "CH8", nothing else set.
inline ChannelSettings defaultChannelSettings() {
    ChannelSettings settings;
    for (int ch = 0; ch < kChannelCount; ++ch)
        settings[std::size_t(ch)].name = QStringLiteral("CH%1").arg(ch + 1);
    return settings;
}

}  // namespace velmora
