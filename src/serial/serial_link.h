#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "core/channels.h"
#include "core/pacer.h"
#include "serial/byte_port.h"

namespace velmora {

using PositionFrame = std::array<std::uint8_t, 9>;

inline constexpr std::size_t kPageSize = 32;
inline constexpr int kPageCount = 512;

// Results of a page exchange.
enum class PageResult { Ok = 0, OutOfRange = 1, Failed = 2 };

// The connection: one object owned by the window, so every test starts fresh.
// It keeps the port, its line settings and whether a late reply may still
// come, and paces its sends and page exchanges with the pacer it was given.
class SerialLink {
  public:
    explicit SerialLink(Pacer& pacer);
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    bool connected() const { return port_ != nullptr; }
    // Connected to a device that is still there: a transfer goes on only
    // while this holds.
    bool usable() const { return port_ != nullptr && !port_->deviceGone(); }

    // The port's name as the user chose it (COM1..COM4); a disconnect keeps it.
    const std::string& portName() const { return portName_; }
    void setPortName(std::string name) { portName_ = std::move(name); }

    // The open port, or null: for tests and tools that need the raw port.
    BytePort* port() const { return port_.get(); }
    const LineState& lineSettings() const { return lineSettings_; }
    // The last page exchange failed: its reply, or the rest of it, may still
    // be on its way, and the next exchange waits it out before its request.
    bool replyMayBeLate() const { return replyMayBeLate_; }
    // The last frame built, or what the connect dropped into its room.
    const PositionFrame& frameBuffer() const { return frameBuffer_; }

    // Opens `device` and applies the controller's line settings, then drops
    // up to five bytes that arrived before. False (with the reason) when the
    // open fails; an opener that gives none leaves Other without the system's
    // words.
    bool open(const PortOpener& open, const std::string& device, OpenFailure& why);
    // Takes a port as it is, without the line settings or the connect's
    // drop: for tests and tools that script the line themselves.
    void attach(std::unique_ptr<BytePort> port);
    void close();

    // The live sender: nothing at all without a port; otherwise builds the
    // frame and returns once it has left the host.
    void sendPositions(const ChannelValues& values);
    // The paced sender: lasts at least one 20 ms tick, with a port or without.
    void sendRecordFrame(const ChannelValues& values);
    // Playback's sender: starts the frame at once and returns once it has
    // left the host and the pacer's clock has reached `until`, with a port
    // or without, so that frames keep a schedule rather than a spacing.
    void sendFrameUntil(const ChannelValues& values, std::uint32_t until);

    Pacer& pacer() const { return pacer_; }

    // Both use the open port without testing it: callers reach them only
    // while connected. Each empties the input before its request: the page
    // write until the line has been silent for 115 ms, the page read until it
    // has been silent for 10 ms (four byte times), or for 115 ms after a
    // failed exchange, whose late reply may still come. After a second of
    // unbroken input the exchange fails. The page read builds its request in,
    // and takes the reply's leading bytes into, the page buffer it fills:
    // after a result other than Ok the buffer holds nothing of use.
    PageResult readPage(std::span<std::uint8_t, kPageSize> page, int pageNumber);
    PageResult writePage(std::span<const std::uint8_t, kPageSize> data, int pageNumber);

  private:
    enum class Exchange : std::uint8_t { Read = 'R', Write = 'W' };
    using RequestHead = std::array<std::uint8_t, 4>;

    // What every page exchange does before its request goes out: the range
    // check, DTR raised, the input emptied and, before a write, the pause the
    // board counts on. Ok with the request's head filled in, or the result
    // the exchange ends with.
    PageResult beginExchange(Exchange exchange, int pageNumber, RequestHead& head);
    // Every page exchange that reached the line ends here, so that the next
    // one knows whether a late reply may still come.
    PageResult finishExchange(PageResult result);
    void setDtr(bool on);
    void writeFrame(bool paced);

    Pacer& pacer_;
    std::string portName_ = "COM1";
    std::unique_ptr<BytePort> port_;  // the open port, or none
    LineState lineSettings_;
    PositionFrame frameBuffer_{};
    bool replyMayBeLate_ = false;
};

// Longest wait for a write to leave the host: far beyond what 4800 bit/s needs
// (2.3 ms a byte), short enough that a vanished adapter never hangs the window.
std::uint32_t writeBoundMs(std::size_t bytes);

std::uint8_t xorSum(const std::uint8_t* bytes, std::size_t n);
void buildPositionFrame(PositionFrame& frame, const ChannelValues& values);

std::size_t timedRead(BytePort& port, Pacer& pacer, std::uint8_t* buffer, std::size_t n);
void timedWrite(BytePort& port, Pacer& pacer, const std::uint8_t* bytes, std::size_t n);

}  // namespace velmora
