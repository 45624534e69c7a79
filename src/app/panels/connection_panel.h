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

    // The port buttons, then the connect button: the tab order through it.
    std::array<QWidget*, kPortCount + 1> tabOrder() const;

    // "COM1".."COM4" for the first port button that is selected, or empty.
    QString selectedPort() const;
    // The connect button offers to disconnect.
    bool offersDisconnect() const;
    // Connected: the button offers to disconnect and the port buttons are
    // held; otherwise the other way round.
    void showConnected(bool connected);
    // Asked for the tool tip of the port named "COM1".."COM4" as it shows.
    void setToolTipSource(std::function<QString(const QString& portName)> source);

  signals:
    void connectClicked();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void retranslate();
    std::array<PortButton*, kPortCount> portButtons_{};
    QPushButton* connectButton_ = nullptr;
    QLabel* portLabel_ = nullptr;
    QString connectCaption_;
    QString disconnectCaption_;
};

}  // namespace velmora
