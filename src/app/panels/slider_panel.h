#pragma once

#include <QGroupBox>
#include <array>

#include "core/channel_settings.h"
#include "core/channels.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace velmora {

class ChannelSlider;

// The eight channel columns ("Suwaki"): a slider, its REC box and its
// pulse-width read-out each, in a frame under the channel's label. The
// panel shows values; the sliders' state is the motion library's.
class SliderPanel : public QGroupBox {
    Q_OBJECT
  public:
    explicit SliderPanel(QWidget* parent);

    // The last slider along the tab order.
    QWidget* lastSlider() const;
    // A value the program set: the slider stands there and the read-out
    // shows it, and no sliderMoved() follows.
    void showValue(int channel, int value);
    // The channels' names over the sliders, and each slider's range and
    // direction. The sliders stand where they can for the values they had;
    // showValue() puts them right.
    void showChannelSettings(const ChannelSettings& settings);

  signals:
    // The user moved a slider (channel 1..8), or the program set it where it
    // did not stand: its value, which the read-out already shows.
    void sliderMoved(int channel, int value);
    // A drag or a key press on a slider ended.
    void sliderReleased();
    void recToggled(int channel, bool ticked);

  private:
    // The channel's pulse width in milliseconds, red at 1.5 ms, at 1 ms or
    // less and at 2 ms or more.
    void showReadout(int channel, int value);

    void changeEvent(QEvent* event) override;

    // Channel 1 first.
    std::array<ChannelSlider*, kChannelCount> sliders_{};
    std::array<QLineEdit*, kChannelCount> readouts_{};
    std::array<QLabel*, kChannelCount> labels_{};
};

}  // namespace velmora
