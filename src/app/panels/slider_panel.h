#pragma once

#include <QGroupBox>
#include <array>

#include "core/channels.h"
#include "recorder/record_grid.h"

class QCheckBox;
class QLineEdit;

namespace velmora {

class ChannelSlider;

// The eight channel columns ("Suwaki"): a slider, its REC box and its
// pulse-width read-out each, in a frame under the channel's label.
class SliderPanel : public QGroupBox {
    Q_OBJECT
  public:
    explicit SliderPanel(QWidget* parent);

    // Channel 1 first.
    std::array<ChannelSlider*, kChannelCount> sliders{};
    std::array<QCheckBox*, kChannelCount> recBoxes{};
    std::array<QLineEdit*, kChannelCount> readouts{};

    ChannelValues values() const;
    RecFlags recFlags() const;
    // The channel's pulse width in milliseconds, red at 1.5 ms, at 1 ms or
    // less and at 2 ms or more.
    void showReadout(int channel, int value);

  signals:
    // A slider notified a move (channel 1..8).
    void sliderMoved(int channel);
    // A drag or a key press on a slider ended.
    void sliderReleased();

  protected:
    void changeEvent(QEvent* event) override;
};

}  // namespace velmora
