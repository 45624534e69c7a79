#pragma once

#include <QColor>
#include <QString>

namespace velmora::sim {

// A channel value v is a pulse of v x 10 us. A servo turns its horn from 0
// degrees at 0.5 ms (v = 50) to 180 degrees at 2.5 ms (v = 250); a pulse
// outside that span holds it against the nearer end stop.
inline constexpr int kServoMinValue = 50;
inline constexpr int kServoMaxValue = 250;

struct ServoPose {
    double degrees = 90;  // 0: the horn points left, 90: up, 180: right
    QColor colour;        // red against an end stop
};

ServoPose servoPose(int value);

// The pulse width under a horn, "1.50 ms", with the locale's decimal point.
QString pulseText(int value);

}  // namespace velmora::sim
