#include "sim/board.h"

#include <algorithm>
#include <cstdio>

namespace velmora::sim {

namespace {

// The two leading bytes of a page-read reply. The host only counts them in the
// check, so any value would do; "E" "R" echoes the command, and because their
// XOR (0x17) is not 0 a host that leaves them out of its check fails at once.
constexpr std::uint8_t kReadReplyLead[2] = {'E', 'R'};
// What goes on the line ahead of a reply when stray bytes are asked for:
// neither "O" nor a value that a blank page's check byte could take.
constexpr std::uint8_t kStrayByte = 0xA5;
// What follows a reply when trailing bytes are asked for: none of "O", "K" and
// the check byte of "OK", and told apart from a stray byte in a log or capture.
constexpr std::uint8_t kTrailingByte = 0x5A;

std::string hex(const std::uint8_t* p, std::size_t n, const char* separator) {
    std::string s;
    char b[3];
    for (std::size_t i = 0; i < n; ++i) {
        if (i) s += separator;
        std::snprintf(b, sizeof b, "%02X", p[i]);
        s += b;
    }
    return s;
}

std::string hex(const std::vector<std::uint8_t>& v, const char* separator = "") {
    return hex(v.data(), v.size(), separator);
}

}  // namespace

Board::Board(EepromStore& eeprom, BoardOutput& output, const BoardFaults& faults)
    : eeprom_(eeprom), output_(output), faults_(faults) {}

void Board::receive(std::span<const std::uint8_t> bytes, double now) {
    // One byte at a time, so each event is logged with the counts as they
    // stood when it happened.
    std::vector<LineEvent> events;
    for (const std::uint8_t byte : bytes) {
        events.clear();
        decoder_.feed(byte, now, events);
        handle(events, now);
    }
}

void Board::idle(double now) {
    std::vector<LineEvent> events;
    decoder_.expire(now, events);
    handle(events, now);
    sendDue(now);
}

double Board::secondsToNextReply(double now, double atMost) const {
    if (outbox_.empty()) return atMost;
    return std::clamp(outbox_.front().due - now, 0.0, atMost);
}

BoardCounters Board::counters() const {
    BoardCounters c;
    c.framesReceived = decoder_.framesAccepted();
    c.framesMalformed = decoder_.framesRejected();
    c.commandsRejected = decoder_.commandsRejected();
    c.pageReads = pageReads_;
    c.pageWrites = pageWrites_;
    c.repliesSent = repliesSent_;
    return c;
}

void Board::handle(const std::vector<LineEvent>& events, double now) {
    for (const auto& e : events) handle(e, now);
}

void Board::handle(const LineEvent& e, double now) {
    switch (e.kind) {
        case LineEvent::Frame: {
            lastFrame_ = e.values;
            std::string v;
            for (int x : e.values) v += (v.empty() ? "" : ",") + std::to_string(x);
            output_.log(now, "frame " + hex(e.bytes, " ") + " v=" + v);
            return;
        }
        case LineEvent::Reject:
            output_.log(now, "reject " + e.what + " reason=" + e.reason +
                                 (e.what == "command" ? " page=" + std::to_string(e.page) : "") +
                                 " count=" +
                                 std::to_string(e.what == "frame" ? decoder_.framesRejected()
                                                                  : decoder_.commandsRejected()) +
                                 " bytes=" + hex(e.bytes));
            return;
        case LineEvent::Discard:
            output_.log(now,
                        "discard " + e.what + " reason=" + e.reason + " bytes=" + hex(e.bytes));
            return;
        case LineEvent::Noise:
            output_.log(now, "noise byte=" + hex(e.bytes));
            return;
        case LineEvent::ReadPage:
            output_.log(now, "read page=" + std::to_string(e.page));
            lastPage_ = e.page;
            serveRead(e.page, now);
            return;
        case LineEvent::WritePage:
            output_.log(now, "write page=" + std::to_string(e.page) +
                                 " data=" + hex(e.data.data(), e.data.size(), ""));
            lastPage_ = e.page;
            serveWrite(e.page, e.data, now);
            return;
    }
}

void Board::serveRead(int page, double now) {
    ++pageReads_;
    const auto data = eeprom_.page(static_cast<std::size_t>(page));
    Bytes r;
    r.reserve(2 + data.size() + 1);
    r.insert(r.end(), kReadReplyLead, kReadReplyLead + 2);
    r.insert(r.end(), data.begin(), data.end());
    r.push_back(xorOf(r.data(), r.size()));
    if (faults_.dropReads > 0) {
        --faults_.dropReads;
        output_.log(now, "fault drop-read page=" + std::to_string(page) +
                             " left=" + std::to_string(faults_.dropReads));
        return;
    }
    double delay = 0;
    if (faults_.lateReplyMs > 0 && faults_.lateReplies != 0) {
        delay = double(faults_.lateReplyMs) / 1000.0;
        std::string left;
        if (faults_.lateReplies > 0) left = " left=" + std::to_string(--faults_.lateReplies);
        output_.log(now, "fault late-reply page=" + std::to_string(page) +
                             " ms=" + std::to_string(faults_.lateReplyMs) + left);
    }
    reply(std::move(r), delay, now);
}

void Board::serveWrite(int page, const EepromStore::Page& data, double now) {
    std::string why;
    if (!eeprom_.writePage(static_cast<std::size_t>(page), data, why)) {
        // A board whose memory failed does not confirm the write.
        output_.log(now, "error eeprom " + why);
        output_.fail(why);
        return;
    }
    ++pageWrites_;
    pagesWritten_.set(static_cast<std::size_t>(page));
    reply({'O', 'K', 'O' ^ 'K'}, 0, now);
}

void Board::reply(Bytes r, double delay, double now) {
    if (faults_.noReply) {
        output_.log(now, "fault no-reply");
        return;
    }
    if (faults_.badCheck) {
        r.back() ^= 0xFF;
        output_.log(now, "fault bad-check");
    }
    if (faults_.shortReply) {
        r.pop_back();
        output_.log(now, "fault short-reply");
    }
    if (faults_.stray > 0) {
        r.insert(r.begin(), static_cast<std::size_t>(faults_.stray), kStrayByte);
        output_.log(now, "fault stray n=" + std::to_string(faults_.stray));
    }
    if (faults_.trailing > 0) {
        r.insert(r.end(), static_cast<std::size_t>(faults_.trailing), kTrailingByte);
        output_.log(now, "fault trailing n=" + std::to_string(faults_.trailing));
    }
    // Held back in a queue rather than slept on, so the board goes on
    // reading the line while a late reply waits; a reply never overtakes
    // one that is still waiting, as a single serial line could not.
    double due = now + delay;
    if (!outbox_.empty()) due = std::max(due, outbox_.back().due);
    outbox_.push_back({due, std::move(r)});
    sendDue(now);
}

void Board::sendDue(double now) {
    while (!outbox_.empty() && outbox_.front().due <= now) {
        const Bytes& bytes = outbox_.front().bytes;
        output_.log(now, "reply bytes=" + hex(bytes));
        const std::size_t sent = output_.send(bytes);
        if (sent < bytes.size())
            output_.log(now, "error reply-lost sent=" + std::to_string(sent));
        else
            ++repliesSent_;
        outbox_.pop_front();
    }
}

}  // namespace velmora::sim
