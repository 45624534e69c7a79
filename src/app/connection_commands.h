#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace velmora {

class BoardPanel;
class ConnectionPanel;
class DialogService;
class FrameRoad;
class SerialLink;
struct WindowServices;

// The window's connection to the board: connect and disconnect on the
// connect button, a device that goes away while connected, the port buttons'
// tool tips and the device the link was opened on. The window owns it and
// routes to it.
class ConnectionCommands {
  public:
    // Runs a command as the window does: an error ends it in the error box.
    using RunGuarded = std::function<void(const std::function<void()>&)>;

    ConnectionCommands(QWidget& window, SerialLink& link, FrameRoad& road,
                       const WindowServices& services, DialogService& dialogs,
                       ConnectionPanel& connectionPanel, BoardPanel& boardPanel,
                       RunGuarded runGuarded);
    ConnectionCommands(const ConnectionCommands&) = delete;
    ConnectionCommands& operator=(const ConnectionCommands&) = delete;

    void toggleConnection();
    // The open port's device went away: close it and say so, once.
    void portGone();
    // The same without saying it: what the notice would say, or "" when the
    // port is open as before; and the notice, unless "".
    QString closeGonePort();
    void notifyPortLost(const QString& notice);
    QString portToolTip(const QString& portName) const;

  private:
    void showConnected(bool connected);

    QWidget& window_;
    SerialLink& link_;
    FrameRoad& road_;  // closes the port, so that the next one starts afresh
    const WindowServices& services_;
    DialogService& dialogs_;
    ConnectionPanel& connectionPanel_;
    BoardPanel& boardPanel_;
    RunGuarded runGuarded_;
    QString lastOpenError_;
    QString connectedDevice_;
};

}  // namespace velmora
