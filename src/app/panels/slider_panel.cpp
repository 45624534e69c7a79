/*
 * Builds the eight channel columns at fixed pixel positions and passes their changes on as the
 * panel's own signals. Each column has a frame, a label, a ChannelSlider, a REC check box and a
 * read-only read-out. The three arrays hold the widgets at index channel minus one, while every
 * public method and signal counts channels from 1. A user's move goes from the slider's position
 * through valueOfPosition to the read-out and then to sliderMoved. showValue goes the other way,
 * through positionOfValue, with the slider's signals blocked so nothing comes back.
 */
#include "app/panels/slider_panel.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

#include "app/widgets/channel_slider.h"
#include "app/widgets/placement.h"
#include "channels/readout.h"

namespace velmora {

namespace {

// Where each channel's label stood as laid out, for its own "CH1"...
constexpr int kLabelX[kChannelCount] = {24, 84, 142, 202, 262, 322, 382, 442};
// Default labels sit at a table x, not at one derived from the column offset; showChannelSettings
// puts a default name back at exactly this spot.
constexpr int kLabelY = 24;
// Each column is shifted right by this much: channel 3 (i = 2) has its frame at x = 6 + 120 = 126.
constexpr int kColumnWidth = 60;

}  // namespace

SliderPanel::SliderPanel(QWidget* parent) : QGroupBox(tr("Suwaki"), parent) {
    setObjectName(QStringLiteral("sliderPanel"));
    QWidget* previousSlider = nullptr;
    for (int i = 0; i < kChannelCount; ++i) {
        const int dx = kColumnWidth * i;
        const int channel = i + 1;
        auto* frame = place(new QFrame(this), 6 + dx, 16, 55, 225);
        frame->setObjectName(QStringLiteral("channelFrame%1").arg(channel));
        frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
        // Kept so that showChannelSettings can reposition and retext the label later.
        labels_[std::size_t(i)] =
            placeLabel(this, QStringLiteral("channelLabel%1").arg(channel),
                       QStringLiteral("CH%1").arg(channel), kLabelX[i], kLabelY, 30, 13);

        auto* slider = place(new ChannelSlider(this), 24 + dx, 40, 19, 152);
        slider->setObjectName(QStringLiteral("slider%1").arg(channel));
        auto* rec = place(new QCheckBox(QStringLiteral("REC"), this), 13 + dx, 196, 40, 17);
        rec->setObjectName(QStringLiteral("recBox%1").arg(channel));
        // The REC box and the read-out take no focus, so Tab moves only between the sliders
        // chained below.
        rec->setFocusPolicy(Qt::NoFocus);
        rec->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
        auto* readout = place(new QLineEdit(this), 10 + dx, 214, 47, 21);
        readout->setObjectName(QStringLiteral("readout%1").arg(channel));
        readout->setReadOnly(true);
        readout->setFocusPolicy(Qt::NoFocus);
        QFont bold = readout->font();
        bold.setBold(true);
        readout->setFont(bold);

        sliders_[std::size_t(i)] = slider;
        readouts_[std::size_t(i)] = readout;
        // The lambda holds its own slider and channel number, so one panel slot serves all eight
        // columns. The value is always derived from the slider's position, never kept separately.
        connect(slider, &ChannelSlider::moved, this, [this, slider, channel] {
            const int value = valueOfPosition(slider->position());
            showReadout(channel, value);
            emit sliderMoved(channel, value);
        });
        connect(rec, &QCheckBox::toggled, this,
                [this, channel](bool ticked) { emit recToggled(channel, ticked); });
        // Released carries no channel: any column's release is the same signal.
        connect(slider, &ChannelSlider::released, this, &SliderPanel::sliderReleased);
        // The first slider has no predecessor; each later one is put after the one before, giving
        // channel order.
        if (previousSlider) setTabOrder(previousSlider, slider);
        previousSlider = slider;
    }
}

void SliderPanel::changeEvent(QEvent* event) {
    // The title is translated again before the base class handles the event.
    if (event->type() == QEvent::LanguageChange) setTitle(tr("Suwaki"));
    QGroupBox::changeEvent(event);
}

QWidget* SliderPanel::lastSlider() const {
    // The slider of the highest channel, which ends the tab chain built in the constructor.
    return sliders_.back();
}

void SliderPanel::showValue(int channel, int value) {
    // The channel must lie in 1..kChannelCount; it indexes the array directly.
    ChannelSlider* slider = sliders_[std::size_t(channel - 1)];
    {
        // The value comes from the sliders' state: it must not come back.
        const QSignalBlocker quiet(slider);
        // The blocker lives only inside these braces, so this setPosition emits no moved and no
        // sliderMoved follows.
        slider->setPosition(positionOfValue(value));
    }
    // Because the blocked slider said nothing, the read-out is updated here by hand.
    showReadout(channel, value);
}

void SliderPanel::showChannelSettings(const ChannelSettings& settings) {
    const ChannelSettings usual = defaultChannelSettings();
    for (int i = 0; i < kChannelCount; ++i) {
        const ChannelSetting& setting = settings[std::size_t(i)];
        QLabel* label = labels_[std::size_t(i)];
        // Only a name equal to the default for this same channel counts as unchanged.
        if (setting.name == usual[std::size_t(i)].name) {
            // Its own name stands where it always stood.
            label->setToolTip(QString());
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            label->setGeometry(kLabelX[i], kLabelY, 30, 13);
            setLabelText(label, setting.name);
        } else {
            // A name of the user's is centred over its frame, cut short with
            // "…" where it is too long, and whole in the tool tip.
            const int width = kColumnWidth - 7;
            // A renamed label spans 53 px from x = 7 + 60·i; for channel 2 that is 67..120, just
            // inside its frame at 66..121.
            label->setGeometry(7 + kColumnWidth * i, kLabelY, width, 13);
            label->setAlignment(Qt::AlignCenter);
            // Elided to the label's width in pixels in the label's own font.
            label->setText(label->fontMetrics().elidedText(setting.name, Qt::ElideRight, width));
            label->setToolTip(setting.name);
        }
        ChannelSlider* slider = sliders_[std::size_t(i)];
        // One blocker per slider for this loop pass, so changing the range emits no moved.
        const QSignalBlocker quiet(slider);
        slider->setPulseRange(setting.sliderLowest(), setting.sliderHighest(), setting.reversed);
    }
}

void SliderPanel::showReadout(int channel, int value) {
    // The first character of the default locale's decimal point is both written into the number
    // and used for the red test.
    const QChar point = QLocale().decimalPoint().at(0);
    const QString number = readoutNumber(value, point);
    QLineEdit* readout = readouts_[std::size_t(channel - 1)];
    QPalette pal = readout->palette();
    pal.setColor(QPalette::Text,
                 readoutIsRed(number, point) ? QColor(Qt::red) : palette().color(QPalette::Text));
    readout->setPalette(pal);
    // The unit is appended only after the red test has looked at the bare number.
    readout->setText(number + QStringLiteral("ms"));
}

}  // namespace velmora
