/*
 * Draws one servo per channel across the widget, reading each channel's value and angle from the
 * shared BoardViewModel at the moment the clock gives for the paint. paintEvent splits the width
 * into equal cells and passes each cell to paintServo. paintServo draws a scale, the body, a horn
 * turned to the angle and two labels, taking its colours and pulse text from servoPose and
 * pulseText. A paint counter and an optional delay let the window count redraws and slow them
 * down.
 */
#include "sim_view/servo_panel.h"

#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <cmath>
#include <numbers>

#include "sim_view/board_view_model.h"
#include "sim_view/servo_pose.h"

namespace velmora::sim {

namespace {
constexpr int kCellWidth = 72;
constexpr int kCellHeight = 96;
constexpr double kHornLength = 26;
const QColor kBodyColour(0x30, 0x30, 0x38);
const QColor kScaleColour(0x80, 0x80, 0x80);
const QColor kNoPulseColour(0x90, 0x90, 0x90);
}  // namespace

ServoPanel::ServoPanel(const BoardViewModel& model, Clock clock, QWidget* parent)
    : QWidget(parent), model_(model), clock_(std::move(clock)) {
    setObjectName(QStringLiteral("servoPanel"));
}

QSize ServoPanel::sizeHint() const {
    return {kCellWidth * BoardViewModel::kChannels, kCellHeight};
}

void ServoPanel::paintEvent(QPaintEvent*) {
    ++paints_;
    // The sleep runs in the GUI thread before any drawing, so it holds up the whole event loop for
    // that long.
    if (paintDelayMs_ > 0) QThread::msleep(static_cast<unsigned long>(paintDelayMs_));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read once per paint, so every horn in one paint shows the same moment.
    const double now = clock_();
    const double width = double(this->width()) / BoardViewModel::kChannels;
    for (int ch = 0; ch < BoardViewModel::kChannels; ++ch)
        paintServo(painter, ch, QRectF(ch * width, 0, width, height()), now);
}

void ServoPanel::paintServo(QPainter& painter, int channel, const QRectF& cell, double now) {
    const std::optional<int> value = model_.channelValue(channel);
    // A channel with no value yet is drawn upright at 90 degrees, in grey.
    const double angle = value ? model_.servoAngle(channel, now) : 90;
    const QColor horn = value ? servoPose(*value).colour : kNoPulseColour;
    const QPointF hub(cell.center().x(), cell.top() + 42);

    // The half circle it sweeps, with ticks at 0, 45, 90, 135 and 180 degrees.
    painter.setPen(QPen(kScaleColour, 1));
    painter.setBrush(Qt::NoBrush);
    const double r = kHornLength + 6;
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock, so 0 to 180 * 16
    // is the upper half circle.
    painter.drawArc(QRectF(hub.x() - r, hub.y() - r, 2 * r, 2 * r), 0, 180 * 16);
    for (int deg = 0; deg <= 180; deg += 45) {
        const double a = deg * std::numbers::pi / 180;
        // Qt's y axis grows downward, so (-cos, -sin) sends 0 degrees to the left, 90 straight up
        // and 180 to the right. Each tick runs from radius 32 out to 36.
        const QPointF dir(-std::cos(a), -std::sin(a));
        painter.drawLine(hub + dir * r, hub + dir * (r + 4));
    }

    // The servo's body and the horn on its shaft: 0 degrees points left.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBodyColour);
    painter.drawRoundedRect(QRectF(hub.x() - 14, hub.y() - 6, 28, 22), 3, 3);
    const double a = angle * std::numbers::pi / 180;
    const QPointF tip = hub + QPointF(-std::cos(a), -std::sin(a)) * kHornLength;
    painter.setPen(QPen(horn, 6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(hub, tip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(hub, 2.5, 2.5);

    painter.setPen(palette().color(QPalette::WindowText));
    const QRectF labels(cell.left(), hub.y() + 20, cell.width(), 16);
    painter.drawText(labels, Qt::AlignCenter, QStringLiteral("CH%1").arg(channel + 1));
    // Outside 50..250 servoPose has already chosen the end-stop colour for the horn, so the pulse
    // text is drawn in that colour too.
    const bool endStop = value && (*value < kServoMinValue || *value > kServoMaxValue);
    painter.setPen(endStop ? horn : palette().color(QPalette::WindowText));
    painter.drawText(labels.translated(0, 16), Qt::AlignCenter,
                     value ? pulseText(*value) : QStringLiteral("— ms"));
}

}  // namespace velmora::sim
