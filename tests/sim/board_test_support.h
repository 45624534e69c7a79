#pragma once

// Pieces the virtual board's tests share: a board whose output is caught in
// memory, an output that drops it, and a bounded read from a pseudo-terminal.

#include <poll.h>
#include <unistd.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "line_bytes.h"
#include "sim/board.h"
#include "sim/eeprom_store.h"

namespace velmora::test {

// What the board put out: the bytes on the line, and its log.
class RecordedOutput : public sim::BoardOutput {
  public:
    Bytes line;
    QStringList events;         // without their times
    std::vector<double> times;  // the time of each event
    QStringList failures;
    // How many more bytes the line takes before it stops taking any.
    std::size_t lineRoom = std::numeric_limits<std::size_t>::max();

    std::size_t send(std::span<const std::uint8_t> bytes) override {
        const std::size_t n = std::min(bytes.size(), lineRoom);
        line.insert(line.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        lineRoom -= n;
        return n;
    }
    void log(double now, const std::string& event) override {
        events << QString::fromStdString(event);
        times.push_back(now);
    }
    void fail(const std::string& why) override { failures << QString::fromStdString(why); }

    Bytes takeLine() { return std::exchange(line, {}); }
    QStringList takeEvents() {
        times.clear();
        return std::exchange(events, {});
    }
};

// A board with its EEPROM in memory, as the tests drive it.
struct BoardRig {
    explicit BoardRig(const sim::BoardFaults& faults = {}, const std::string& eepromFile = {})
        : eeprom(eepromFile), board(eeprom, out, faults) {
        std::string why;
        eeprom.load(why);
    }
    void send(const Bytes& bytes, double now = 0) { board.receive(bytes, now); }

    sim::EepromStore eeprom;
    RecordedOutput out;
    sim::Board board;
};

inline Bytes bytesOf(const sim::EepromStore::Page& p) {
    return Bytes(p.begin(), p.end());
}

inline const QString kReplyOk = "reply bytes=4F4B04";

inline QString replyEvent(const Bytes& bytes) {
    return "reply bytes=" + hexOf(bytes);
}

// For tests that look only at the board's state, not at its line or log.
class DiscardedOutput : public sim::BoardOutput {
  public:
    std::size_t send(std::span<const std::uint8_t> bytes) override { return bytes.size(); }
    void log(double, const std::string&) override {}
    void fail(const std::string&) override {}
};

// Up to `n` bytes from `fd`, waiting no longer than `waitMs` for each.
inline Bytes readUpTo(int fd, std::size_t n, int waitMs = 2000) {
    Bytes got;
    while (got.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0 || !(p.revents & POLLIN)) break;
        std::uint8_t buf[512];
        const ssize_t r = ::read(fd, buf, std::min(sizeof buf, n - got.size()));
        if (r <= 0) break;
        got.insert(got.end(), buf, buf + r);
    }
    return got;
}

}  // namespace velmora::test
