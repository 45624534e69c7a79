#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::sim {

// The eight channels of a position frame, channel 1 first, in units of 10 us.
using FrameValues = std::array<int, 8>;

// What the board makes of the bytes on its receive line.
struct LineEvent {
    enum Kind {
        Frame,      // a position frame that checked out; `values` holds the eight channels
        ReadPage,   // a valid "ER" request for `page`
        WritePage,  // a valid "EW" request for `page` with `data`
        Reject,     // a complete message that failed: `what` is "frame" or "command"
        Discard,    // a partial message dropped because the line went quiet
        Noise,      // a byte outside any message (bit 7 set where a start was expected)
    };
    Kind kind = Noise;
    std::vector<std::uint8_t> bytes;  // the message's bytes as received
    FrameValues values{};             // Frame
    int page = -1;                    // ReadPage, WritePage, Reject of a command
    std::array<std::uint8_t, 32> data{};
    std::string what;    // Reject, Discard: "frame" or "command"
    std::string reason;  // Reject: "xor", "page" or "short"; Discard: "stall"
};

// Splits the host's byte stream into position frames and EEPROM commands.
//
// A pty carries no DTR line, so the two are told apart by the bytes alone: a
// frame's first byte is its only byte with bit 7 clear, while a command starts
// with "E" followed by "R" or "W", both with bit 7 clear. A byte with bit 7
// clear where a frame expects one with bit 7 set therefore starts a new
// message, which is how the decoder finds its feet again after a lost byte.
// Inside a command every byte value is allowed, so commands are counted out
// by length instead.
class LineDecoder {
  public:
    static constexpr std::size_t kFrameSize = 9;
    static constexpr std::size_t kReadSize = 5;    // E R hi lo xor
    static constexpr std::size_t kWriteSize = 37;  // E W hi lo data[32] xor
    static constexpr int kPageCount = 512;
    // A message whose next byte is this late is given up: the host sends each
    // message in one go, at most a few milliseconds between its pieces.
    static constexpr double kStallSeconds = 0.3;

    // One byte received at `now` (seconds, monotonic). Appends what it completes.
    void feed(std::uint8_t byte, double now, std::vector<LineEvent>& out);
    // Gives up a partial message that has been quiet too long.
    void expire(double now, std::vector<LineEvent>& out);

    std::size_t pending() const { return buffer_.size(); }
    std::uint64_t framesAccepted() const { return framesAccepted_; }
    std::uint64_t framesRejected() const { return framesRejected_; }
    std::uint64_t commandsRejected() const { return commandsRejected_; }

  private:
    enum class Mode { Idle, Start, Frame, Read, Write };

    void begin(std::uint8_t byte);
    void rejectFrame(const char* reason, std::vector<LineEvent>& out);
    void finishFrame(std::vector<LineEvent>& out);
    void finishCommand(std::vector<LineEvent>& out);

    Mode mode_ = Mode::Idle;
    std::vector<std::uint8_t> buffer_;
    double last_ = 0;
    std::uint64_t framesAccepted_ = 0;
    std::uint64_t framesRejected_ = 0;
    std::uint64_t commandsRejected_ = 0;
};

std::uint8_t xorOf(const std::uint8_t* bytes, std::size_t n);

}  // namespace velmora::sim
