/*
 * Formats the time of day and shows it in a framed, bold, navy label. The panel's own timer only
 * announces refreshDue; whatever listens answers with showTime, which puts the digits in the
 * label.
 */
#include "app/panels/clock_panel.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

#include "app/widgets/placement.h"

namespace velmora {

namespace {
constexpr int kRefreshMs = 50;
}  // namespace

QString clockText(int hour, int minute, int second) {
    QString text;
    // The hour is padded with a space, the minutes and seconds with a zero: (13, 45, 0) gives
    // "13:45:00".
    if (hour < 10) text += QLatin1Char(' ');
    text += QString::number(hour) + QLatin1Char(':');
    if (minute < 10) text += QLatin1Char('0');
    text += QString::number(minute) + QLatin1Char(':');
    if (second < 10) text += QLatin1Char('0');
    text += QString::number(second);
    return text;
}

ClockPanel::ClockPanel(QWidget* parent) : QFrame(parent) {
    // The panel is the bevel around the clock; the label sits inside it at
    // (16, 3), as at (506, 8) in the window.
    setObjectName(QStringLiteral("clockFrame"));
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    // The placeholder stays until the first showTime; changeEvent retranslates it until then.
    clockLabel_ = place(new QLabel(tr("Zegar"), this), 16, 3, 101, 25);
    clockLabel_->setObjectName(QStringLiteral("clockLabel"));
    clockLabel_->setAlignment(Qt::AlignCenter);
    QFont font = clockLabel_->font();
    font.setPixelSize(23);
    font.setBold(true);
    clockLabel_->setFont(font);
    QPalette palette = clockLabel_->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    clockLabel_->setPalette(palette);

    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("clockTimer"));
    clockTimer_->setInterval(kRefreshMs);
    connect(clockTimer_, &QTimer::timeout, this, &ClockPanel::refreshDue);
    // The timer starts at once and runs for the panel's whole life, so refreshDue arrives every 50
    // ms whether or not anyone answers it.
    clockTimer_->start();
}

void ClockPanel::showTime(const QTime& time) {
    timeShown_ = true;
    clockLabel_->setText(clockText(time.hour(), time.minute(), time.second()));
}

void ClockPanel::changeEvent(QEvent* event) {
    // Once a time has been shown, the label holds digits, which need no translation. Only the
    // placeholder is translated again.
    if (event->type() == QEvent::LanguageChange && !timeShown_) clockLabel_->setText(tr("Zegar"));
    QFrame::changeEvent(event);
}

}  // namespace velmora
