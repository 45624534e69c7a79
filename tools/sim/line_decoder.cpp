/*
 * Runs the decoder's state machine. feed() first expires a stalled message, then routes the byte
 * by mode. The finish and reject helpers each turn the buffer into one LineEvent and go back to
 * Idle with an empty buffer. Frames are found by bit 7 and checked by an XOR over all nine bytes;
 * commands are counted out by length, then checked by XOR and by page number.
 */
#include "sim/line_decoder.h"

#include <algorithm>

namespace velmora::sim {

namespace {
// A start byte is one with this bit clear.
constexpr std::uint8_t kStartBit = 0x80;
bool isStart(std::uint8_t b) {
    return (b & kStartBit) == 0;
}
}  // namespace

// A message whose last byte is the XOR of the others XORs to zero as a whole, which is the check
// for both frames and commands.
std::uint8_t xorOf(const std::uint8_t* bytes, std::size_t n) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < n; ++i) x ^= bytes[i];
    return x;
}

// Drops whatever was buffered; the new byte becomes byte 0.
void LineDecoder::begin(std::uint8_t byte) {
    buffer_.assign(1, byte);
    mode_ = Mode::Start;
}

// Carries the bytes collected so far, so a "short" reject shows the truncated frame.
void LineDecoder::rejectFrame(const char* reason, std::vector<LineEvent>& out) {
    LineEvent e;
    e.kind = LineEvent::Reject;
    e.what = "frame";
    e.reason = reason;
    e.bytes = buffer_;
    out.push_back(std::move(e));
    ++framesRejected_;
    buffer_.clear();
    mode_ = Mode::Idle;
}

void LineDecoder::finishFrame(std::vector<LineEvent>& out) {
    if (xorOf(buffer_.data(), kFrameSize) != 0) {
        rejectFrame("xor", out);
        return;
    }
    LineEvent e;
    e.kind = LineEvent::Frame;
    e.bytes = buffer_;
    // Bit 7 is masked off: the byte 0x95 gives 0x15 * 2 = 42.
    for (std::size_t i = 0; i < 8; ++i) e.values[i] = (buffer_[i] & 0x7F) * 2;
    out.push_back(std::move(e));
    ++framesAccepted_;
    buffer_.clear();
    mode_ = Mode::Idle;
}

void LineDecoder::finishCommand(std::vector<LineEvent>& out) {
    LineEvent e;
    e.bytes = buffer_;
    // Big-endian from bytes 2 and 3: 0x01 0x02 gives 258, and 0x02 0x00 gives 512, which is
    // rejected as "page".
    e.page = buffer_[2] * 256 + buffer_[3];
    const bool write = mode_ == Mode::Write;
    // The XOR is tested before the page, so a corrupted page number is reported as "xor".
    if (xorOf(buffer_.data(), buffer_.size()) != 0) {
        e.kind = LineEvent::Reject;
        e.what = "command";
        e.reason = "xor";
    } else if (e.page >= kPageCount) {
        e.kind = LineEvent::Reject;
        e.what = "command";
        e.reason = "page";
    } else if (write) {
        e.kind = LineEvent::WritePage;
        // Bytes 4 to 35 are the data; byte 36 is the check.
        std::copy(buffer_.begin() + 4, buffer_.begin() + 36, e.data.begin());
    } else {
        e.kind = LineEvent::ReadPage;
    }
    // Only rejected commands are counted; accepted commands have no counter here.
    if (e.kind == LineEvent::Reject) ++commandsRejected_;
    out.push_back(std::move(e));
    buffer_.clear();
    mode_ = Mode::Idle;
}

void LineDecoder::expire(double now, std::vector<LineEvent>& out) {
    // Needs strictly more than kStallSeconds since the previous byte; an empty buffer never
    // expires.
    if (buffer_.empty() || now - last_ <= kStallSeconds) return;
    LineEvent e;
    e.kind = LineEvent::Discard;
    e.reason = "stall";
    // A buffer still in Start mode counts as a frame, even when its byte is 'E'.
    e.what = (mode_ == Mode::Read || mode_ == Mode::Write) ? "command" : "frame";
    e.bytes = buffer_;
    if (e.what == "frame") ++framesRejected_;
    out.push_back(std::move(e));
    buffer_.clear();
    mode_ = Mode::Idle;
}

void LineDecoder::feed(std::uint8_t byte, double now, std::vector<LineEvent>& out) {
    expire(now, out);
    // Set after expire(), so each stall is measured from the previous byte, not from this one.
    last_ = now;
    switch (mode_) {
        case Mode::Idle:
            if (isStart(byte)) {
                begin(byte);
            } else {
                LineEvent e;
                e.kind = LineEvent::Noise;
                e.bytes.assign(1, byte);
                out.push_back(std::move(e));
            }
            return;
        case Mode::Start:
            // The second byte decides: a frame's has bit 7 set, a command's is R or W.
            if (buffer_[0] == 'E' && (byte == 'R' || byte == 'W')) {
                buffer_.push_back(byte);
                mode_ = byte == 'R' ? Mode::Read : Mode::Write;
            } else if (!isStart(byte)) {
                buffer_.push_back(byte);
                mode_ = Mode::Frame;
            } else {
                // Two start bytes in a row: the first is rejected as a one-byte "short" frame, and
                // the second begins afresh.
                rejectFrame("short", out);
                begin(byte);
            }
            return;
        case Mode::Frame:
            // Bytes 1 to 8 all have bit 7 set; a clear one means bytes were lost.
            if (isStart(byte)) {
                rejectFrame("short", out);
                begin(byte);
                return;
            }
            buffer_.push_back(byte);
            if (buffer_.size() == kFrameSize) finishFrame(out);
            return;
        case Mode::Read:
        case Mode::Write:
            // No bit 7 test inside a command: every value is taken until the length is reached.
            buffer_.push_back(byte);
            if (buffer_.size() == (mode_ == Mode::Read ? kReadSize : kWriteSize)) {
                finishCommand(out);
            }
            return;
    }
}

}  // namespace velmora::sim
