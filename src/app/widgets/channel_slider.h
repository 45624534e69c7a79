#pragma once

#include <QSlider>

namespace velmora {

// A channel's vertical slider, its position growing downwards from 90 at the
// top to 220 at the bottom unless its channel's settings say otherwise. `moved` fires on every
// position notification the user causes, also one that repeats an unchanged position at the end of
// a drag or a key press, and on a program change only when the position really changes.
class ChannelSlider : public QSlider {
    Q_OBJECT
  public:
    explicit ChannelSlider(QWidget* parent);
    int position() const { return value(); }
    // Limits to the range first; no notification when nothing changes.
    void setPosition(int position) { setValue(position); }
    // The pulses (units of 10 us) the slider runs between, the highest at
    // the top, or with `reversed` at the bottom. Positions keep standing
    // for the same pulses.
    void setPulseRange(int lowest, int highest, bool reversed);

  signals:
    void moved();
    // A drag or a key press is over (after its last `moved`).
    void released();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    bool leftPressed_ = false;
    int keyPressed_ = 0;  // the slider key being held, or 0
};

}  // namespace velmora
