#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QSerialPort>

#include "serial/byte_port.h"

namespace velmora {

// Opens `device` exclusively on Qt's serial port at 4800 bit/s, 8N2, no flow
// control. Null (and the reason) when it cannot be opened.
std::unique_ptr<BytePort> openQtSerialPort(const std::string& device, std::string& why);

// The port behind openQtSerialPort. LineState uses the device control block's
// codes: parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one,
// 1 one and a half, 2 two.
class QtSerialBytePort final : public BytePort {
  public:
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

  private:
    // Looks whether the tty has hung up; the first time it has, says so.
    void checkGone();

    std::unique_ptr<QSerialPort> port_;
    std::function<void()> goneHandler_;
    bool gone_ = false;
    // A pseudo-terminal cannot report its modem lines; keep what we set.
    bool dtr_ = false;
    bool rts_ = true;
};

}  // namespace velmora
