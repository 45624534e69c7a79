// The main window's connection to the board: connect, disconnect, and a
// device that goes away while connected.
#include <QMetaObject>
#include <QPushButton>

#include "app/main_window.h"
#include "app/panels/board_panel.h"
#include "app/panels/connection_panel.h"
#include "serial/open_failure.h"

namespace velmora {

void MainWindow::showConnected(bool connected) {
    connectionPanel_->showConnected(connected);
    boardPanel_->showConnected(connected);
}

void MainWindow::toggleConnection() {
    // Deliberate: the button's caption alone tells whether to connect.
    if (connectionPanel_->connectButton->text() == connectionPanel_->disconnectCaption()) {
        showConnected(false);
        closeLink(link_);
        return;
    }
    showConnected(true);
    const QString chosen = connectionPanel_->selectedPort();
    if (!chosen.isEmpty()) link_.portName = chosen.toStdString();
    const std::string device = services_.portNames.resolve(link_.portName);
    std::string why;
    bool opened = false;
    if (device.empty())
        why = openFailureText(OpenFailureKind::NoPort, link_.portName, {});
    else
        opened = openLink(link_, services_.openPort, device, why);
    lastOpenError_ = opened ? QString() : QString::fromStdString(why);
    if (opened) {
        connectedDevice_ = QString::fromStdString(device);
        // The port may find out inside a send or a page exchange; the window
        // closes it only once that has returned.
        link_.port->setDeviceGoneHandler([this] {
            QMetaObject::invokeMethod(
                this, [this] { runGuarded([this] { portGone(); }); }, Qt::QueuedConnection);
        });
        return;
    }
    dialogs_.message(this, tr("Nie można otworzyć wybranego portu komunikacyjnego"),
                     tr("Błąd portu szeregowego"), DialogService::Icon::None,
                     DialogService::Buttons::Ok);
    showConnected(false);
    link_.port.reset();
}

void MainWindow::portGone() {
    notifyPortLost(closeGonePort());
}

void MainWindow::notifyPortLost(const QString& notice) {
    if (notice.isEmpty()) return;
    // Without waiting for an answer: a running playback keeps its pace.
    dialogs_.notify(this, notice, tr("Błąd portu szeregowego"), DialogService::Icon::Error);
}

QString MainWindow::closeGonePort() {
    // A disconnect, or a new port, may have come first.
    if (!link_.connected() || !link_.port->deviceGone()) return {};
    showConnected(false);
    closeLink(link_);
    return tr("Urządzenie portu %1 (%2) zostało odłączone. Połączenie zostało zamknięte.")
        .arg(QString::fromStdString(link_.portName), connectedDevice_);
}

QString MainWindow::portToolTip(const QString& portName) const {
    const std::string device = services_.portNames.resolve(portName.toStdString());
    QString tip = device.empty()
                      ? tr("%1: brak portu szeregowego").arg(portName)
                      : QStringLiteral("%1: %2").arg(portName, QString::fromStdString(device));
    // After a failed connect the chosen port's tip also says why.
    if (!lastOpenError_.isEmpty() && link_.portName == portName.toStdString())
        tip += QLatin1Char('\n') + lastOpenError_;
    return tip;
}

}  // namespace velmora
