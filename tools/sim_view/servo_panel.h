#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

class QPainter;

namespace velmora::sim {

class BoardViewModel;

// The eight servo horns, each turned to its channel's angle at the moment it
// is painted, with the channel number and the pulse width under it.
class ServoPanel : public QWidget {
    Q_OBJECT

  public:
    using Clock = std::function<double()>;
    ServoPanel(const BoardViewModel& model, Clock clock, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // How many times it was painted: what "redraws a second" counts.
    std::uint64_t paints() const { return paints_; }
    // Stands for a slow display: every paint takes at least this long.
    void setPaintDelayMs(int ms) { paintDelayMs_ = ms; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void paintServo(QPainter& painter, int channel, const QRectF& cell, double now);

    const BoardViewModel& model_;
    Clock clock_;
    std::uint64_t paints_ = 0;
    int paintDelayMs_ = 0;
};

}  // namespace velmora::sim
