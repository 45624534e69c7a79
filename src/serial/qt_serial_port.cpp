#include "serial/qt_serial_port.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QScopedValueRollback>
#include <QThread>
#include <cerrno>
#include <utility>

#include "serial/open_failure.h"

namespace velmora {

namespace {

OpenFailure openFailure(const std::string& device, const QSerialPort& port) {
    const std::string reason = port.errorString().toStdString();
    // Qt reports a refused open and a device held by someone else alike; the
    // file's own permissions tell them apart.
    if (::access(device.c_str(), R_OK | W_OK) != 0 && errno == EACCES)
        return {OpenFailureKind::NoPermission, reason};
    switch (port.error()) {
        case QSerialPort::PermissionError:
            return {OpenFailureKind::InUse, reason};
        case QSerialPort::DeviceNotFoundError:
            return {OpenFailureKind::NoDevice, reason};
        default:
            return {OpenFailureKind::Other, reason};
    }
}

}  // namespace

QtSerialBytePort::QtSerialBytePort(std::unique_ptr<QSerialPort> port) : port_(std::move(port)) {
    // A pseudo-terminal has no modem lines and refuses both calls; the port
    // stays usable, so the failure is dropped.
    port_->setDataTerminalReady(dtr_);
    port_->setRequestToSend(rts_);
    port_->clearError();
    // Unbounded, Qt takes all the line brings into memory whenever the event
    // loop runs, and nobody reads it there: a board that keeps sending between
    // transfers grows the process without end. Bounded, Qt stops taking from
    // the tty while its buffer is full; and what it takes in the event loop is
    // dropped at once, so the tty is not left full either.
    port_->setReadBufferSize(kReadBufferBytes);
    QObject::connect(port_.get(), &QSerialPort::readyRead, port_.get(),
                     [this] { dropUnawaitedInput(); });
    // Qt reports a hung-up tty as a read error over and over, as fast as its
    // notifier fires; only the tty itself tells a vanished device from a
    // passing error.
    QObject::connect(port_.get(), &QSerialPort::errorOccurred, port_.get(),
                     [this](QSerialPort::SerialPortError error) {
                         if (error != QSerialPort::NoError) checkGone();
                     });
}

QtSerialBytePort::~QtSerialBytePort() = default;

void QtSerialBytePort::setDeviceGoneHandler(std::function<void()> handler) {
    goneHandler_ = std::move(handler);
}

void QtSerialBytePort::checkGone() {
    if (gone_) return;
    pollfd p{nativeHandle(), POLLIN, 0};
    if (::poll(&p, 1, 0) < 0 || !(p.revents & (POLLHUP | POLLNVAL))) return;
    gone_ = true;
    if (goneHandler_) goneHandler_();
}

void QtSerialBytePort::dropUnawaitedInput() {
    if (busy_ > 0) return;
    port_->skip(port_->bytesAvailable());
}

std::size_t QtSerialBytePort::bufferedBytes() const {
    return static_cast<std::size_t>(port_->bytesAvailable());
}

std::size_t QtSerialBytePort::read(std::uint8_t* dst, std::size_t n) {
    if (n == 0 || gone_) return 0;
    const QScopedValueRollback busy(busy_, busy_ + 1);
    // Moves what the tty holds into Qt's buffer without waiting.
    port_->waitForReadyRead(0);
    const qint64 got = port_->read(reinterpret_cast<char*>(dst), static_cast<qint64>(n));
    if (got <= 0 && port_->error() != QSerialPort::NoError) checkGone();
    port_->clearError();
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void QtSerialBytePort::startWrite(const std::uint8_t* src, std::size_t n) {
    if (gone_) return;
    const QScopedValueRollback busy(busy_, busy_ + 1);
    port_->write(reinterpret_cast<const char*>(src), static_cast<qint64>(n));
    // Qt only queues the bytes; hand them to the tty now, or the paced sender
    // would sleep before anything started to leave.
    if (!port_->flush() && port_->error() != QSerialPort::NoError) checkGone();
}

bool QtSerialBytePort::waitWritten(std::uint32_t timeoutMs) {
    if (gone_) return false;
    // Waiting for the write, Qt also reads what came: it may be the reply.
    const QScopedValueRollback busy(busy_, busy_ + 1);
    const QDeadlineTimer deadline(static_cast<qint64>(timeoutMs));
    while (port_->bytesToWrite() > 0) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !port_->waitForBytesWritten(static_cast<int>(left))) break;
    }
    if (port_->error() != QSerialPort::NoError) checkGone();
    port_->clearError();
    if (gone_) return false;
    if (port_->bytesToWrite() > 0) return false;
    // The tty took the bytes; wait until its output queue has gone out on the
    // line too, like tcdrain but bounded.
    const int fd = nativeHandle();
    for (;;) {
        int queued = 0;
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return true;
        if (deadline.hasExpired()) return false;
        QThread::msleep(1);
    }
}

LineState QtSerialBytePort::lineState() {
    LineState state;
    state.baudRate = port_->baudRate();
    state.dataBits = port_->dataBits();
    state.parity = port_->parity();
    state.stopBits = port_->stopBits();
    state.dtr = dtr_;
    state.rts = rts_;
    return state;
}

void QtSerialBytePort::applyLineState(const LineState& state) {
    if (gone_) return;
    // Only what changed goes to the tty: DTR is switched around every page
    // exchange and must not re-program the framing each time.
    if (state.baudRate > 0 && state.baudRate != port_->baudRate())
        port_->setBaudRate(state.baudRate);
    if (state.dataBits != port_->dataBits()) port_->setDataBits(state.dataBits);
    if (state.parity != port_->parity()) port_->setParity(state.parity);
    if (state.stopBits != port_->stopBits()) port_->setStopBits(state.stopBits);
    if (state.dtr != dtr_) port_->setDataTerminalReady(state.dtr);
    if (state.rts != rts_) port_->setRequestToSend(state.rts);
    dtr_ = state.dtr;
    rts_ = state.rts;
    port_->clearError();
}

int QtSerialBytePort::nativeHandle() const {
    return static_cast<int>(port_->handle());
}

std::unique_ptr<BytePort> openQtSerialPort(const std::string& device, OpenFailure& why) {
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(QString::fromStdString(device));
    port->setBaudRate(4800);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::TwoStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    // Qt takes the tty exclusively (TIOCEXCL and a lock file), so a port held
    // by another program fails here instead of sharing the line.
    if (!port->open(QIODevice::ReadWrite)) {
        why = openFailure(device, *port);
        return nullptr;
    }
    return std::make_unique<QtSerialBytePort>(std::move(port));
}

}  // namespace velmora
