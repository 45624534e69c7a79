#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "serial/byte_port.h"
#include "support/virtual_pacer.h"

namespace velmora::test {

// A scripted serial port on the virtual clock. It records every byte written
// and every DTR/RTS change with its time, and hands out scripted input bytes
// once their time has come.
class FakePort final : public BytePort {
  public:
    struct Event {
        enum Kind { Write, Dtr, Rts, Apply } kind;
        std::uint32_t time;
        std::vector<std::uint8_t> bytes;  // Write
        bool level = false;               // Dtr, Rts
    };

    explicit FakePort(VirtualPacer& pacer) : pacer_(pacer) {}
    ~FakePort() override {
        if (onDestroyed) onDestroyed();
    }
    // Called when the port is closed (destroyed).
    std::function<void()> onDestroyed;

    std::size_t read(std::uint8_t* dst, std::size_t n) override;
    void startWrite(const std::uint8_t* src, std::size_t n) override;
    bool waitWritten(std::uint32_t timeoutMs) override;
    LineState lineState() override { return state_; }
    void applyLineState(const LineState& state) override;
    bool deviceGone() const override { return gone_; }
    void setDeviceGoneHandler(std::function<void()> handler) override {
        goneHandler_ = std::move(handler);
    }

    // The adapter is pulled out: from now on nothing is read or written, and
    // the port tells its owner, as a real one does from the event loop.
    void unplug();

    // Input that becomes readable at tick `when` (now when omitted).
    void feed(std::vector<std::uint8_t> bytes, std::uint32_t when = 0);
    // Called after each write with the bytes written; may feed() a reply.
    std::function<void(const std::vector<std::uint8_t>&)> onWrite;
    // Milliseconds a written byte takes to leave (0: at once).
    double msPerByte = 0;
    // A port whose writes never complete (a vanished adapter).
    bool stuck = false;
    // What the port reports before anything is applied.
    LineState state_{
        9600, QSerialPort::Data7, QSerialPort::OddParity, QSerialPort::OneAndHalfStop, true, false};

    std::vector<Event> events;
    std::vector<std::uint8_t> written() const;  // all bytes written, in order
    std::size_t unread() const;                 // input not yet taken
    int reads = 0;

  private:
    VirtualPacer& pacer_;
    std::function<void()> goneHandler_;
    bool gone_ = false;
    std::deque<std::pair<std::uint32_t, std::uint8_t>> input_;
    double writeDoneAt_ = 0;
};

}  // namespace velmora::test
