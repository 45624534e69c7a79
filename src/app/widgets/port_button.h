#pragma once

#include <QRadioButton>
#include <functional>

namespace velmora {

// A port's radio button (COM1..COM4) whose tool tip is asked for when it is
// about to show: the device behind the name can change while the program
// runs (an adapter plugged in), and so can the reason of a failed connect.
class PortButton : public QRadioButton {
    Q_OBJECT
  public:
    using QRadioButton::QRadioButton;
    std::function<QString()> toolTipText;

  protected:
    bool event(QEvent* event) override;
};

}  // namespace velmora
