#pragma once

#include <QGroupBox>
#include <array>
#include <functional>

class QLabel;
class QPushButton;

namespace velmora {

class PortButton;

// "Ustawienia komunikacji": the four port buttons COM1..COM4 and the button
// that connects and disconnects.
class ConnectionPanel : public QGroupBox {
    Q_OBJECT
  public:
    static constexpr int kPortCount = 4;

    explicit ConnectionPanel(QWidget* parent);

    std::array<PortButton*, kPortCount> portButtons{};
    QPushButton* connectButton = nullptr;

    // "COM1".."COM4" for the first port button that is selected, or empty.
    QString selectedPort() const;
    // Connected: the button offers to disconnect and the port buttons are
    // held; otherwise the other way round.
    void showConnected(bool connected);
    // The caption that means a port is open, in the language of the day.
    QString disconnectCaption() const { return disconnectCaption_; }
    // Asked for the tool tip of the port named "COM1".."COM4" as it shows.
    void setToolTipSource(std::function<QString(const QString& portName)> source);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void retranslate();
    QLabel* portLabel_ = nullptr;
    QString connectCaption_;
    QString disconnectCaption_;
};

}  // namespace velmora
