#pragma once

#include <QSpinBox>

namespace velmora {

// The delay of the record being built, in 20 ms ticks (1 to 65000). Its text
// cannot be typed; the value steps by one with its arrows and the Up and
// Down keys only.
class DelayField : public QSpinBox {
    Q_OBJECT
  public:
    explicit DelayField(QWidget* parent);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace velmora
