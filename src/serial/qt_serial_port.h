#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QSerialPort>

#include "serial/byte_port.h"

namespace velmora {

// Opens `device` exclusively on Qt's serial port at 4800 bit/s, 8N2, no flow
// control. Null (and the reason) when it cannot be opened.
std::unique_ptr<BytePort> openQtSerialPort(const std::string& device, OpenFailure& why);

// The port behind openQtSerialPort.
//
// Only a page exchange waits for input, and it reads the port itself without
// an event loop; whatever Qt takes off the line from the event loop meanwhile
// is input nobody waits for, and it is dropped. Qt's buffer holds at most
// kReadBufferBytes, so a board that keeps sending never grows the process.
class QtSerialBytePort final : public BytePort {
  public:
    // Far more than an exchange ever reads at once (a reply is 35 bytes).
    static constexpr qint64 kReadBufferBytes = 4096;

    // Takes over an open port and sets DTR off, RTS on.
    explicit QtSerialBytePort(std::unique_ptr<QSerialPort> port);
    ~QtSerialBytePort() override;

    std::size_t read(std::uint8_t* dst, std::size_t n) override;
    void startWrite(const std::uint8_t* src, std::size_t n) override;
    bool waitWritten(std::uint32_t timeoutMs) override;
    LineState lineState() override;
    void applyLineState(const LineState& state) override;
    bool deviceGone() const override { return gone_; }
    void setDeviceGoneHandler(std::function<void()> handler) override;

    // The tty's file descriptor, for looking at what the kernel was told.
    int nativeHandle() const;
    // Input Qt has taken off the line and holds for the next read.
    std::size_t bufferedBytes() const;

  private:
    // Looks whether the tty has hung up; the first time it has, says so.
    void checkGone();
    // Drops what Qt took off the line, unless one of our own calls is
    // reading or waiting on the port.
    void dropUnawaitedInput();

    std::unique_ptr<QSerialPort> port_;
    std::function<void()> goneHandler_;
    bool gone_ = false;
    // Inside read(), startWrite() or waitWritten(): what Qt takes off the line
    // then may be the reply an exchange waits for.
    int busy_ = 0;
    // A pseudo-terminal cannot report its modem lines; keep what we set.
    bool dtr_ = false;
    bool rts_ = true;
};

}  // namespace velmora
