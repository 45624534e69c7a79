#pragma once

#include <QSpinBox>

namespace velmora {

// The delay of the record being built, in 20 ms ticks (1 to 65000). Its text
// cannot be typed; the value steps by one with its arrows and the Up and
// Down keys only, over and over while one is held.
class DelayField : public QSpinBox {
    Q_OBJECT
  public:
    explicit DelayField(QWidget* parent);

  signals:
    // A press of the Up or Down key, or of the mouse on an arrow, is over:
    // the steps it made are one change.
    void released();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace velmora
