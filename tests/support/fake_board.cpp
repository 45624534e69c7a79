/*
 * Plays the controller's side of EEPROM page exchanges. Each write to the fake port reaches take,
 * which gathers bytes until a whole read or write request has arrived. It answers by feeding reply
 * bytes back into the port at a chosen virtual time. Requests are logged before the silence
 * counters are checked, so ignored ones still appear in readRequests and writeRequests.
 */
#include "support/fake_board.h"

#include <algorithm>

namespace velmora::test {

FakeBoard::FakeBoard(FakePort& port) : port_(port) {
    // A new board starts blank, with every byte 0xFF.
    eeprom.fill(0xFF);
    // The port records each write before it hands it on, so the last event
    // carries the moment the request reached the board.
    port_.onWrite = [this](const std::vector<std::uint8_t>& bytes) {
        take(bytes, port_.events.back().time);
    };
}

void FakeBoard::take(const std::vector<std::uint8_t>& bytes, std::uint32_t now) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    // Position frames and stray bytes are no business of the EEPROM.
    while (!pending_.empty() && pending_[0] != 'E') pending_.erase(pending_.begin());
    if (pending_.size() >= 2 && pending_[1] != 'R' && pending_[1] != 'W') {
        pending_.erase(pending_.begin());
        return;
    }
    if (pending_.size() >= 5 && pending_[1] == 'R') {
        // The page number is big-endian: bytes 1 and 2 give page 258.
        const int page = pending_[2] * 256 + pending_[3];
        pending_.clear();
        readRequests.push_back(page);
        if (silentReads[page] > 0) {
            --silentReads[page];
            return;
        }
        std::vector<std::uint8_t> reply{0x12, 0x34};
        const auto* data = eeprom.data() + page * kPageSize;
        reply.insert(reply.end(), data, data + kPageSize);
        // The last byte makes the XOR of the whole reply zero.
        reply.push_back(xorSum(reply.data(), reply.size()));
        reply.insert(reply.end(), afterReadReply.begin(), afterReadReply.end());
        std::uint32_t when = now;
        if (lateReads[page] > 0) {
            --lateReads[page];
            when += lateByMs;
        }
        // With no burst size, the reply goes as one chunk. Otherwise each chunk is due burstGapMs
        // after the one before it.
        const std::size_t burst = readReplyBurst ? readReplyBurst : reply.size();
        for (std::size_t i = 0; i < reply.size(); i += burst, when += burstGapMs)
            port_.feed({reply.begin() + std::ptrdiff_t(i),
                        reply.begin() + std::ptrdiff_t(std::min(i + burst, reply.size()))},
                       when);
    } else if (pending_.size() >= 37 && pending_[1] == 'W') {
        const int page = pending_[2] * 256 + pending_[3];
        writeRequests.push_back(page);
        // A write is stored and answered only when all 37 bytes XOR to zero. A request with a bad
        // sum gets no reply.
        const bool checked = xorSum(pending_.data(), 37) == 0;
        if (silentWrites[page] > 0) {
            --silentWrites[page];
        } else if (checked) {
            std::copy(pending_.begin() + 4, pending_.begin() + 36,
                      eeprom.begin() + page * kPageSize);
            std::vector<std::uint8_t> reply{0x4F, 0x4B, 0x04};
            reply.insert(reply.end(), afterWriteReply.begin(), afterWriteReply.end());
            port_.feed(reply);
        }
        pending_.clear();
    }
}

}  // namespace velmora::test
