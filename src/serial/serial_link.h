#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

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
struct SerialLink {
    std::string portName = "COM1";
    std::unique_ptr<BytePort> port;  // the open port, or none
    LineState lineSettings;
    PositionFrame frameBuffer{};
    // The last page exchange failed: its reply, or the rest of it, may still
    // be on its way, and the next exchange waits it out before its request.
    bool replyMayBeLate = false;

    bool connected() const { return port != nullptr; }
    // Connected to a device that is still there: a transfer goes on only
    // while this holds.
    bool usable() const { return port != nullptr && !port->deviceGone(); }
};

// Longest wait for a write to leave the host: far beyond what 4800 bit/s needs
// (2.3 ms a byte), short enough that a vanished adapter never hangs the window.
std::uint32_t writeBoundMs(std::size_t bytes);

std::uint8_t xorSum(const std::uint8_t* bytes, std::size_t n);
void buildPositionFrame(PositionFrame& frame, const ChannelValues& values);

// The live sender: nothing at all without a port; otherwise builds the frame
// and returns once it has left the host.
void sendPositions(SerialLink& link, const ChannelValues& values);
// The paced sender: lasts at least 20 ms.
void sendRecordFrame(SerialLink& link, Pacer& pacer, const ChannelValues& values);

std::size_t timedRead(BytePort& port, Pacer& pacer, std::uint8_t* buffer, std::size_t n);
void timedWrite(BytePort& port, Pacer& pacer, const std::uint8_t* bytes, std::size_t n);

// Both use the open port without testing it: callers reach them only while
// connected. Each empties the input before its request: the page write until
// the line has been silent for 115 ms, the page read until it has been silent
// for 10 ms (four byte times), or for 115 ms after a failed exchange, whose
// late reply may still come. After a second of unbroken input the exchange
// fails. The page read builds its request in, and takes the reply's leading
// bytes into, the page buffer it fills: after a result other than Ok the
// buffer holds nothing of use.
PageResult readPage(SerialLink& link, Pacer& pacer, std::span<std::uint8_t, kPageSize> page,
                    int pageNumber);
PageResult writePage(SerialLink& link, Pacer& pacer, std::span<const std::uint8_t, kPageSize> data,
                     int pageNumber);

// Opens `device` and applies the controller's line settings, then drops up to
// five bytes that arrived before. False (with the reason) when the open fails.
bool openLink(SerialLink& link, const PortOpener& open, const std::string& device,
              std::string& why);
void closeLink(SerialLink& link);

}  // namespace velmora
