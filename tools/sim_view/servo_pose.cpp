/*
 * Maps a channel value to a horn angle and colour, and formats its pulse width.
 */
#include "sim_view/servo_pose.h"

#include <QLocale>
#include <algorithm>

namespace velmora::sim {

namespace {
const QColor kHornColour(0x20, 0x20, 0x20);
const QColor kEndStopColour(0xD0, 0x10, 0x10);
constexpr double kDegreesPerUnit = 180.0 / (kServoMaxValue - kServoMinValue);
}  // namespace

ServoPose servoPose(int value) {
    // Each unit is 0.9 degrees, so 150 gives (150 - 50) x 0.9 = 90. A value of 300 is held at 250,
    // which gives 180 degrees in the end-stop colour.
    const int held = std::clamp(value, kServoMinValue, kServoMaxValue);
    return {(held - kServoMinValue) * kDegreesPerUnit,
            held == value ? kHornColour : kEndStopColour};
}

QString pulseText(int value) {
    QString text = QString::number(value * 0.01, 'f', 2);
    // QString::number always writes '.', so 150 gives "1.50", which becomes "1,50 ms" under a
    // comma locale.
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text + QStringLiteral(" ms");
}

}  // namespace velmora::sim
