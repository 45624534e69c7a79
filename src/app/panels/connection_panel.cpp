/*
 * Lays out four checkable port buttons and a connect button, and reports the button's clicks
 * through connectClicked. No connection flag is kept: the connect button's caption stands for it.
 * showConnected writes the caption, and offersDisconnect and retranslate read it back. Each port
 * button's tool tip comes from a source the caller supplies.
 */
#include "app/panels/connection_panel.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include "app/widgets/placement.h"
#include "app/widgets/port_button.h"

namespace velmora {

ConnectionPanel::ConnectionPanel(QWidget* parent) : QGroupBox(parent) {
    setObjectName(QStringLiteral("connectionPanel"));
    portLabel_ = placeLabel(this, QStringLiteral("portLabel"), QString(), 20, 20, 92, 13);
    // Two columns of two, COM1 and COM2 on top. Entry i is the button named "COM" i+1, so the
    // table must hold kPortCount points.
    static constexpr QPoint kPortAt[kPortCount] = {{16, 40}, {72, 40}, {16, 64}, {72, 64}};
    for (int i = 0; i < kPortCount; ++i) {
        const QString name = QStringLiteral("COM%1").arg(i + 1);
        auto* button = place(new PortButton(name, this), kPortAt[i].x(), kPortAt[i].y(), 57, 17);
        button->setObjectName(QStringLiteral("portButton%1").arg(i + 1));
        portButtons_[std::size_t(i)] = button;
    }
    // COM1 starts selected, so selectedPort gives "COM1" before any click.
    portButtons_[0]->setChecked(true);
    connectButton_ = placeButton(this, QStringLiteral("connectButton"), QString(), 10, 88, 113, 29);
    connect(connectButton_, &QPushButton::clicked, this, &ConnectionPanel::connectClicked);
    retranslate();
}

bool ConnectionPanel::offersDisconnect() const {
    // Deliberate: the caption is the only record of whether a port is open.
    return connectButton_->text() == disconnectCaption_;
}

std::array<QWidget*, ConnectionPanel::kPortCount + 1> ConnectionPanel::tabOrder() const {
    return {portButtons_[0], portButtons_[1], portButtons_[2], portButtons_[3], connectButton_};
}

void ConnectionPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QGroupBox::changeEvent(event);
}

void ConnectionPanel::retranslate() {
    // Deliberate: the caption stays the only record of a connection, so it
    // is matched against the captions of the language it was set in.
    const bool connected =
        !disconnectCaption_.isEmpty() && connectButton_->text() == disconnectCaption_;
    setTitle(tr("Ustawienia komunikacji"));
    setLabelText(portLabel_, tr("Port komunikacyjny"));
    connectCaption_ = tr("Połącz");
    disconnectCaption_ = tr("Rozłącz");
    // On the first call disconnectCaption_ is empty, so the button starts as "Połącz".
    connectButton_->setText(connected ? disconnectCaption_ : connectCaption_);
}

QString ConnectionPanel::selectedPort() const {
    for (const PortButton* button : portButtons_)
        if (button->isChecked()) return button->text();
    return {};
}

void ConnectionPanel::showConnected(bool connected) {
    connectButton_->setText(connected ? disconnectCaption_ : connectCaption_);
    // The port buttons are disabled while connected, so selectedPort keeps naming the port that is
    // open.
    for (auto* button : portButtons_) button->setEnabled(!connected);
}

void ConnectionPanel::setToolTipSource(std::function<QString(const QString&)> source) {
    for (PortButton* button : portButtons_) {
        const QString name = button->text();
        // Each button captures its own name and a copy of the source. The source is asked afresh
        // for each tip, so the text can follow the port's latest state.
        button->toolTipText = [source, name] { return source(name); };
    }
}

}  // namespace velmora
