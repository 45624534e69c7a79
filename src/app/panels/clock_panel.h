#pragma once

#include <QFrame>
#include <QTime>

class QLabel;
class QTimer;

namespace velmora {

// The time of day as the clock shows it: the hour padded with a space to two
// characters, two-digit minutes and seconds (" 9:05:07").
QString clockText(int hour, int minute, int second);

// The clock in the window's top right corner, refreshed by its own timer
// every 50 ms. Until the first refresh it reads "Zegar".
class ClockPanel : public QFrame {
    Q_OBJECT
  public:
    explicit ClockPanel(QWidget* parent);

    void showTime(const QTime& time);

  signals:
    // Time to show the time afresh.
    void refreshDue();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    bool timeShown_ = false;
    QLabel* clockLabel_ = nullptr;
    QTimer* clockTimer_ = nullptr;
};

}  // namespace velmora
