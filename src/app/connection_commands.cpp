/*
 * Connects and disconnects the window's serial link. toggleConnection decides what to do from the
 * connection panel's caption. To connect, it shows the panels as connected, resolves the chosen
 * port name to a device and opens the link; on failure it shows a message, puts the panels back
 * and closes the road. On success it installs a device-gone handler that queues portGone onto the
 * window's event loop through runGuarded_. lastOpenError_ and connectedDevice_ carry one connect
 * attempt's outcome over to later tool tips and notices.
 */
#include "app/connection_commands.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <utility>

#include "app/main_window.h"
#include "app/open_failure_text.h"
#include "app/panels/board_panel.h"
#include "app/panels/connection_panel.h"
#include "motion/frame_road.h"

namespace velmora {

ConnectionCommands::ConnectionCommands(QWidget& window, SerialLink& link, FrameRoad& road,
                                       const WindowServices& services, DialogService& dialogs,
                                       ConnectionPanel& connectionPanel, BoardPanel& boardPanel,
                                       RunGuarded runGuarded)
    : window_(window),
      link_(link),
      road_(road),
      services_(services),
      dialogs_(dialogs),
      connectionPanel_(connectionPanel),
      boardPanel_(boardPanel),
      runGuarded_(std::move(runGuarded)) {}

void ConnectionCommands::showConnected(bool connected) {
    connectionPanel_.showConnected(connected);
    boardPanel_.showConnected(connected);
}

void ConnectionCommands::toggleConnection() {
    // Deliberate: the button's caption alone tells whether to connect.
    if (connectionPanel_.offersDisconnect()) {
        // The panels are switched back first, then the road closes the port, so the next connect
        // starts afresh.
        showConnected(false);
        road_.closePort();
        return;
    }
    // The panels show the connected state before the open is tried, and every failing path below
    // switches them back.
    showConnected(true);
    const QString chosen = connectionPanel_.selectedPort();
    // With nothing selected, the link keeps the port name it already had.
    if (!chosen.isEmpty()) link_.setPortName(chosen.toStdString());
    const std::string device = services_.portNames.resolve(link_.portName());
    OpenFailure why;
    bool opened = false;
    // A name that resolves to no device is reported as NoPort, and no open is tried.
    if (device.empty())
        why.kind = OpenFailureKind::NoPort;
    else
        opened = link_.open(services_.openPort, device, why);
    // The port's name stands for a device that is not there.
    const std::string& named = device.empty() ? link_.portName() : device;
    // A successful open clears the earlier failure text, so the tool tip stops showing it.
    lastOpenError_ = opened ? QString() : openFailureText(why, QString::fromStdString(named));
    if (opened) {
        connectedDevice_ = QString::fromStdString(device);
        // The port may find out inside a send or a page exchange; the window
        // closes it only once that has returned.
        link_.port()->setDeviceGoneHandler([this] {
            // The queued call runs only once the send or page exchange that noticed the loss has
            // returned. It goes through runGuarded_, so an error raised while closing ends in the
            // error box.
            QMetaObject::invokeMethod(
                &window_, [this] { runGuarded_([this] { portGone(); }); }, Qt::QueuedConnection);
        });
        return;
    }
    dialogs_.message(
        &window_,
        QCoreApplication::translate("ConnectionCommands",
                                    "Nie można otworzyć wybranego portu komunikacyjnego"),
        QCoreApplication::translate("ConnectionCommands", "Błąd portu szeregowego"),
        DialogService::Icon::None, DialogService::Buttons::Ok);
    // A failed open goes through the same teardown as a disconnect.
    showConnected(false);
    road_.closePort();
}

void ConnectionCommands::portGone() {
    // An empty text from closeGonePort means nothing was closed, so no notice appears; a second
    // report of the same loss therefore says nothing.
    notifyPortLost(closeGonePort());
}

void ConnectionCommands::notifyPortLost(const QString& notice) {
    if (notice.isEmpty()) return;
    // Without waiting for an answer: a running playback keeps its pace.
    dialogs_.notify(&window_, notice,
                    QCoreApplication::translate("ConnectionCommands", "Błąd portu szeregowego"),
                    DialogService::Icon::Error);
}

QString ConnectionCommands::closeGonePort() {
    // A disconnect, or a new port, may have come first.
    if (!link_.connected() || !link_.port()->deviceGone()) return {};
    showConnected(false);
    road_.closePort();
    return QCoreApplication::translate(
               "ConnectionCommands",
               "Urządzenie portu %1 (%2) zostało odłączone. Połączenie zostało zamknięte.")
        .arg(QString::fromStdString(link_.portName()), connectedDevice_);
}

QString ConnectionCommands::portToolTip(const QString& portName) const {
    const std::string device = services_.portNames.resolve(portName.toStdString());
    QString tip =
        device.empty()
            ? QCoreApplication::translate("ConnectionCommands", "%1: brak portu szeregowego")
                  .arg(portName)
            : QStringLiteral("%1: %2").arg(portName, QString::fromStdString(device));
    // After a failed connect the chosen port's tip also says why.
    if (!lastOpenError_.isEmpty() && link_.portName() == portName.toStdString())
        tip += QLatin1Char('\n') + lastOpenError_;
    return tip;
}

}  // namespace velmora
