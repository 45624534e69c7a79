#pragma once

#include <array>
#include <cstdint>

namespace velmora {

// The board drives eight servo channels; every frame carries all of them.
inline constexpr int kChannelCount = 8;

// Servo pulse widths in units of 10 us, channel 1 first.
using ChannelValues = std::array<int, kChannelCount>;

// A slider's position grows downwards: position P stands for the channel
// value 310 - P, so the top (90) is 2.20 ms, the start (160) 1.50 ms and the
// bottom (220) 0.90 ms.
inline constexpr int kSliderMinPosition = 90;
inline constexpr int kSliderMaxPosition = 220;
inline constexpr int kSliderStartPosition = 160;
inline constexpr int valueOfPosition(int position) {
    return 310 - position;
}
inline constexpr int positionOfValue(int value) {
    return 310 - value;
}
// Where a slider stands for `value`, limited to its range: a record from a
// file or the board can hold any value.
inline constexpr int limitedPositionOf(std::int32_t value) {
    const std::int64_t position = 310 - std::int64_t(value);
    return position < kSliderMinPosition   ? kSliderMinPosition
           : position > kSliderMaxPosition ? kSliderMaxPosition
                                           : int(position);
}

// How long playback holds a record, in ticks of 20 ms; the delay field
// offers 1 to 65000.
inline constexpr int kTickMs = 20;
inline constexpr int kMinDelayTicks = 1;
inline constexpr int kMaxDelayTicks = 65000;

}  // namespace velmora
