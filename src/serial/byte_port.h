#pragma once

#include <QSerialPort>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "serial/open_failure.h"

namespace velmora {

// The line state the host applies to the port: rate, framing and the two
// control lines, in Qt's own terms. Only these mean something on a POSIX tty.
struct LineState {
    qint32 baudRate = 0;  // bits a second; 0 leaves the port's rate alone
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    bool dtr = false;  // data terminal ready raised
    bool rts = false;  // request to send raised
    bool operator==(const LineState&) const = default;
};

// An open serial port, seen as bytes in and bytes out.
class BytePort {
  public:
    virtual ~BytePort() = default;
    // Takes up to n bytes that have already arrived, never waiting. A failed
    // read delivers nothing.
    virtual std::size_t read(std::uint8_t* dst, std::size_t n) = 0;
    // Hands n bytes to the port and returns at once.
    virtual void startWrite(const std::uint8_t* src, std::size_t n) = 0;
    // Waits until every byte handed over has left the host, but no longer
    // than timeoutMs. False when the bytes did not get out in time.
    virtual bool waitWritten(std::uint32_t timeoutMs) = 0;
    // The line state as the port reports it now, and applying a new one.
    virtual LineState lineState() = 0;
    virtual void applyLineState(const LineState& state) = 0;

    // True once the device has gone for good (a USB adapter pulled out, the
    // other end hung up): nothing can be read or written any more, every
    // call returns at once, and the port is only fit to be closed.
    virtual bool deviceGone() const = 0;
    // Called at most once, when the port finds out that its device is gone:
    // from the event loop, or inside a read or write. The owner must not
    // close the port inside the call, only arrange for it.
    virtual void setDeviceGoneHandler(std::function<void()> handler) = 0;
};

// Opens a device for exclusive use; on failure returns null and says why.
using PortOpener =
    std::function<std::unique_ptr<BytePort>(const std::string& device, OpenFailure& why)>;

}  // namespace velmora
