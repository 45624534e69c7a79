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
// told to stay silent for some requests, to answer some reads late, and to send
// extra bytes behind its replies.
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

  private:
    void take(const std::vector<std::uint8_t>& bytes, std::uint32_t now);

    FakePort& port_;
    std::vector<std::uint8_t> pending_;
};

}  // namespace velmora::test
