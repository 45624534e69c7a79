#pragma once

#include <QChar>
#include <QString>

namespace velmora {

// A slider at position P stands for the channel value 310 - P.
inline constexpr int kSliderMin = 90;
inline constexpr int kSliderMax = 220;
inline constexpr int kSliderStart = 160;
inline int ChannelValueOf(int position) {
    return 310 - position;
}
inline int PositionOf(int value) {
    return 310 - value;
}

// The pulse width in milliseconds as the read-out shows it, before "ms":
// value * 0.01 with up to 15 significant digits and the given separator.
QString ReadoutNumber(int value, QChar decimalPoint);
// Red at 1.5 ms, at 1 ms or less and at 2 ms or more, decided on the text
// as the read-out shows it.
bool ReadoutIsRed(const QString& number, QChar decimalPoint);

}  // namespace velmora
