#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "serial/serial_link.h"
#include "support/fake_port.h"

namespace velmora::test {

// The controller's side of the page exchanges on a fake port: it answers "ER"
// and "EW" from an in-memory EEPROM (blank, all 0xFF, at first) and can be
// told to stay silent for some requests, to answer some reads late, to send
// extra bytes behind its replies, and to hand its read replies on in bursts.
class FakeBoard {
  public:
    explicit FakeBoard(FakePort& port);

    std::array<std::uint8_t, kPageSize * kPageCount> eeprom{};
    std::vector<int> readRequests;   // page numbers, in order
    std::vector<int> writeRequests;  // page numbers, in order
    std::map<int, int> silentReads;  // page -> requests still to ignore
    std::map<int, int> silentWrites;
    std::map<int, int> lateReads;               // page -> requests still to answer late
    std::uint32_t lateByMs = 200;               // how late such a read reply starts
    std::vector<std::uint8_t> afterReadReply;   // sent behind every read reply
    std::vector<std::uint8_t> afterWriteReply;  // sent behind every "OK"
    // A read reply comes in bursts of so many bytes, burstGapMs apart, as from
    // a USB adapter that passes bytes on when its latency timer runs out
    // (0: all at once).
    std::size_t readReplyBurst = 0;
    std::uint32_t burstGapMs = 16;

  private:
    void take(const std::vector<std::uint8_t>& bytes, std::uint32_t now);

    FakePort& port_;
    std::vector<std::uint8_t> pending_;
};

}  // namespace velmora::test
