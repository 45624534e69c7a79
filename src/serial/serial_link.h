#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "byte_port.h"
#include "pacer.h"

namespace velmora {

using ChannelValues = std::array<int, 8>;  // channel 1 first, units of 10 us
using PositionFrame = std::array<std::uint8_t, 9>;

inline constexpr int kPageSize = 32;
inline constexpr int kPageCount = 512;

// Results of a page exchange.
enum PageResult : int { PageOk = 0, PageOutOfRange = 1, PageFailed = 2 };

// The connection: one object owned by the window, so every test starts fresh.
struct SerialLink {
    std::string PortName = "COM1";
    std::unique_ptr<BytePort> PortHandle;  // the open port, or none
    LineState LineSettings;
    PositionFrame FrameBuffer{};

    bool connected() const { return PortHandle != nullptr; }
    // Connected to a device that is still there: a transfer goes on only
    // while this holds.
    bool usable() const { return PortHandle != nullptr && !PortHandle->deviceGone(); }
};

// Longest wait for a write to leave the host: far beyond what 4800 bit/s needs
// (2.3 ms a byte), short enough that a vanished adapter never hangs the window.
std::uint32_t WriteBoundMs(std::size_t bytes);

std::uint8_t XorSum(const std::uint8_t* bytes, std::size_t n);
void BuildPositionFrame(PositionFrame& frame, const ChannelValues& values);

// The live sender: nothing at all without a port; otherwise builds the frame
// and returns once it has left the host.
void SendPositions(SerialLink& link, const ChannelValues& values);
// The paced sender: lasts at least 20 ms.
void SendRecordFrame(SerialLink& link, Pacer& pacer, const ChannelValues& values);

std::size_t TimedRead(BytePort& port, Pacer& pacer, std::uint8_t* buffer, std::size_t n);
void TimedWrite(BytePort& port, Pacer& pacer, const std::uint8_t* bytes, std::size_t n);

// Both use the open port without testing it: callers reach them only while
// connected. `buffer` must hold at least 35 bytes for ReadPage (its work area).
// Each empties the input before its request, which lasts until the line has
// been silent for 115 ms; after a second of unbroken input the exchange fails.
int ReadPage(SerialLink& link, Pacer& pacer, std::uint8_t* buffer, int page);
int WritePage(SerialLink& link, Pacer& pacer, const std::uint8_t* data, int page);

// Opens `device` and applies the controller's line settings, then drops up to
// five bytes that arrived before. False (with the reason) when the open fails.
bool Connect(SerialLink& link, const PortOpener& open, const std::string& device, std::string& why);
void Disconnect(SerialLink& link);

}  // namespace velmora
