#pragma once

#include <QDialog>
#include <array>

#include "core/channel_settings.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

// "Ustawienia kanałów": a row per channel with its name, lowest and highest
// pulse, home pulse, direction and largest change per 20 ms frame, pulses
// shown in milliseconds. OK stays disabled, with the reason beneath the
// rows, while a channel's limits cross or its home lies outside them.
class ChannelSettingsDialog : public QDialog {
    Q_OBJECT
  public:
    ChannelSettingsDialog(const ChannelSettings& settings, QWidget* parent);

    // The settings as the rows show them; an empty name is the channel's
    // own ("CH1"...).
    ChannelSettings settings() const;
    // Why OK is disabled, or nothing.
    QString problem() const;

  private:
    struct Row {
        QLineEdit* name = nullptr;
        QDoubleSpinBox* lowest = nullptr;
        QDoubleSpinBox* highest = nullptr;
        QDoubleSpinBox* home = nullptr;
        QCheckBox* reversed = nullptr;
        QDoubleSpinBox* maxStep = nullptr;
    };

    void showProblem();

    std::array<Row, kChannelCount> rows_;
    QLabel* problemLabel_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

}  // namespace velmora
