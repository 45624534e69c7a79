// The virtual board's line decoder on whatever the host might send.
//
// Every byte fed comes out again, in order, in exactly one event (or is still
// pending); each event is what its kind promises (a frame checks out, a
// command has its length, check and page); the counters agree with the
// events. And after a second of silence the decoder has found its feet: a
// good message then decodes as that message, whatever came before.
//
// Input: the closing message (a byte for its kind: frame, page read or page
// write; then 8 channel values, or the page as a word and, for a write, 32
// data bytes), then chunks: a control byte whose bits 2..7 count the data
// bytes that follow and whose bits 0..1 say when they come: 0 at once, 1 a
// millisecond later, 2 after the next byte times 10 ms, 3 no data but an
// expire() after the next byte times 10 ms.

#include <algorithm>
#include <cstring>

#include "fuzz_input.h"
#include "sim/line_decoder.h"

using namespace velmora;
using fuzz::expect;
using sim::LineDecoder;
using sim::LineEvent;

namespace {

// Wraps LineDecoder with its own record of every byte fed, a millisecond clock and the three
// counters rebuilt from events, so that after each feed or expire the decoder's output can be
// checked against what went in.
class Line {
  public:
    // Each byte is fed at the current time; the checks run once after the whole chunk, so a
    // chunk's events are checked together.
    void feed(std::span<const std::uint8_t> bytes) {
        for (const auto b : bytes) {
            fed_.push_back(b);
            decoder_.feed(b, seconds(), events_);
        }
        checkNewEvents();
    }
    void expire() {
        decoder_.expire(seconds(), events_);
        checkNewEvents();
    }
    // Only the clock moves: the decoder learns of the time at the next feed or expire, through
    // seconds(), e.g. 1500 ms becomes 1.5.
    void wait(std::uint32_t ms) { nowMs_ += ms; }

    const LineDecoder& decoder() const { return decoder_; }
    std::size_t eventCount() const { return events_.size(); }
    const LineEvent& event(std::size_t i) const { return events_[i]; }

  private:
    double seconds() const { return double(nowMs_) / 1000.0; }

    // checked_ marks the first event not yet checked and emitted_ the bytes already accounted for
    // by events; each new event's bytes must be exactly the next slice of fed_ after emitted_.
    void checkNewEvents() {
        for (; checked_ < events_.size(); ++checked_) {
            const LineEvent& e = events_[checked_];
            expect(!e.bytes.empty(), "an event without bytes");
            expect(emitted_ + e.bytes.size() <= fed_.size() &&
                       std::equal(e.bytes.begin(), e.bytes.end(), fed_.begin() + emitted_),
                   "an event's bytes are not the next ones fed");
            emitted_ += e.bytes.size();
            checkEvent(e);
            count(e);
        }
        // Every byte fed is either in an event or pending: after 5 bytes fed and one 3-byte event,
        // pending() must be 2.
        expect(emitted_ + decoder_.pending() == fed_.size(), "bytes lost or made up");
        expect(decoder_.framesAccepted() == framesAccepted_ &&
                   decoder_.framesRejected() == framesRejected_ &&
                   decoder_.commandsRejected() == commandsRejected_,
               "the counters disagree with the events");
    }

    // check is the XOR of all the event's bytes, the check byte included, so 0 means the check
    // byte matches; commandSize only means something when command holds.
    static void checkEvent(const LineEvent& e) {
        const auto& b = e.bytes;
        const std::uint8_t check = sim::xorOf(b.data(), b.size());
        const bool command = b.size() >= 2 && b[0] == 'E' && (b[1] == 'R' || b[1] == 'W');
        const std::size_t commandSize =
            command && b[1] == 'R' ? LineDecoder::kReadSize : LineDecoder::kWriteSize;
        switch (e.kind) {
            case LineEvent::Frame:
                expect(b.size() == LineDecoder::kFrameSize && check == 0, "a bad frame passed");
                // A frame's first byte has its top bit clear and every byte between it and the
                // last (the check) has it set.
                expect((b[0] & 0x80) == 0 && std::all_of(b.begin() + 1, b.end() - 1,
                                                         [](auto v) { return (v & 0x80) != 0; }),
                       "a frame passed with its start bits wrong");
                // Each value is the byte's low 7 bits doubled, e.g. 0xC5 gives 0x45 * 2 = 138.
                for (std::size_t i = 0; i < 8; ++i)
                    expect(e.values[i] == (b[i] & 0x7F) * 2, "a frame's value is wrong");
                return;
            case LineEvent::ReadPage:
            case LineEvent::WritePage: {
                const bool write = e.kind == LineEvent::WritePage;
                expect(command && b[1] == (write ? 'W' : 'R') && b.size() == commandSize,
                       "a command passed with the wrong head or length");
                // The page is big-endian in bytes 2 and 3, e.g. 0x01 0x02 is page 258.
                expect(
                    check == 0 && e.page == b[2] * 256 + b[3] && e.page < LineDecoder::kPageCount,
                    "a command passed with a bad check or page");
                expect(!write || std::memcmp(e.data.data(), b.data() + 4, 32) == 0,
                       "a page write carries other data");
                return;
            }
            case LineEvent::Reject:
                if (e.what == "command") {
                    expect(command && b.size() == commandSize, "a rejected command is no command");
                    // A command whose check fails is rejected for "xor"; only one that checks out
                    // may be rejected for "page", and then its page must be past the chip.
                    expect(e.reason == (check != 0 ? "xor" : "page") &&
                               (check != 0 || b[2] * 256 + b[3] >= LineDecoder::kPageCount),
                           "a command rejected for the wrong reason");
                } else {
                    expect(e.what == "frame" && (b[0] & 0x80) == 0, "a rejected frame is no frame");
                    // A full-length frame is rejected only for a failed check; any other length is
                    // "short".
                    expect(b.size() == LineDecoder::kFrameSize ? e.reason == "xor" && check != 0
                                                               : e.reason == "short",
                           "a frame rejected for the wrong reason");
                }
                return;
            case LineEvent::Discard:
                expect(e.reason == "stall" && (e.what == "frame" || e.what == "command"),
                       "a discard without its reason");
                return;
            case LineEvent::Noise:
                // Frames and commands both start with a top bit clear, so noise is a lone byte
                // with it set.
                expect(b.size() == 1 && (b[0] & 0x80) != 0, "noise that could start a message");
                return;
        }
        expect(false, "an event of no kind");
    }

    // Rejected and discarded frames both count as rejected frames; a command counts only when
    // rejected, not when discarded.
    void count(const LineEvent& e) {
        if (e.kind == LineEvent::Frame) ++framesAccepted_;
        const bool frameLost =
            (e.kind == LineEvent::Reject || e.kind == LineEvent::Discard) && e.what == "frame";
        if (frameLost) ++framesRejected_;
        if (e.kind == LineEvent::Reject && e.what == "command") ++commandsRejected_;
    }

    LineDecoder decoder_;
    std::vector<LineEvent> events_;
    fuzz::Bytes fed_;
    std::size_t emitted_ = 0;
    std::size_t checked_ = 0;
    std::uint64_t nowMs_ = 0;
    std::uint64_t framesAccepted_ = 0;
    std::uint64_t framesRejected_ = 0;
    std::uint64_t commandsRejected_ = 0;
};

// kind is the event the message must decode as; page stays -1 for a frame.
struct Closing {
    fuzz::Bytes bytes;
    LineEvent::Kind kind = LineEvent::Frame;
    int page = -1;
};

// The kind byte modulo 3 picks a frame, a page read or a page write; the page, taken modulo 1024,
// may lie past the chip, and then the message must decode as a rejection.
Closing closingMessage(fuzz::ByteReader& in) {
    Closing m;
    const int kind = in.byte() % 3;
    if (kind == 0) {
        for (int i = 0; i < 8; ++i)
            m.bytes.push_back(std::uint8_t((in.byte() & 0x7F) | (i ? 0x80 : 0)));
    } else {
        m.page = in.word() % 1024;
        m.bytes = {'E', std::uint8_t(kind == 1 ? 'R' : 'W'), std::uint8_t(m.page >> 8),
                   std::uint8_t(m.page & 0xFF)};
        if (kind == 2)
            for (int i = 0; i < 32; ++i) m.bytes.push_back(in.byte());
        m.kind = m.page >= LineDecoder::kPageCount ? LineEvent::Reject
                 : kind == 1                       ? LineEvent::ReadPage
                                                   : LineEvent::WritePage;
    }
    // The check byte makes the XOR of the whole message 0.
    m.bytes.push_back(sim::xorOf(m.bytes.data(), m.bytes.size()));
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in({data, size});
    const Closing closing = closingMessage(in);
    Line line;
    while (in.left() > 0) {
        const std::uint8_t control = in.byte();
        // The low two bits say when, the upper six how many bytes: 0x0E is "after the next byte
        // times 10 ms", 3 bytes.
        const int when = control & 3;
        if (when == 1) line.wait(1);
        if (when >= 2) line.wait(in.byte() * 10u);
        if (when == 3)
            line.expire();
        else
            line.feed(in.bytes(control >> 2));
    }

    // The second of silence the decoder needs to drop whatever it held.
    line.wait(1000);
    const std::size_t before = line.eventCount();
    const std::size_t pending = line.decoder().pending();
    line.feed(closing.bytes);
    std::size_t at = before;
    // Bytes left pending from the chunks must come out first, all of them, as one discard.
    if (pending > 0) {
        expect(line.eventCount() > at && line.event(at).kind == LineEvent::Discard &&
                   line.event(at).bytes.size() == pending,
               "a message cut off a second ago was not discarded");
        ++at;
    }
    expect(line.eventCount() == at + 1 && line.decoder().pending() == 0,
           "a good message after a second of silence is not one event");
    const LineEvent& e = line.event(at);
    expect(e.kind == closing.kind && e.bytes == closing.bytes,
           "a good message after a second of silence decodes as something else");
    // Only commands carry a page.
    if (e.kind != LineEvent::Frame) expect(e.page == closing.page, "the message's page is wrong");
    return 0;
}
