// The far end of the line for the transfer target: a board that keeps a chip
// and answers the host's page requests the way the fuzzer's script says, on
// a virtual clock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "core/pacer.h"
#include "fuzz_input.h"
#include "serial/byte_port.h"
#include "serial/serial_link.h"
#include "storage/eeprom_image.h"

namespace velmora::fuzz {

// The host's tick count starts anywhere and wraps; the line keeps its own
// time in milliseconds since the start, which never wraps, so that the line's
// schedule cannot be fooled by the wrap the host has to survive.
class FuzzClock final : public Pacer {
  public:
    explicit FuzzClock(std::uint32_t startTick) : start_(startTick) {}
    std::uint32_t tickCount() override { return start_ + std::uint32_t(elapsed_); }
    void sleep(std::uint32_t ms) override;
    void pump() override {}
    std::uint64_t elapsedMs() const { return elapsed_; }

  private:
    std::uint32_t start_;
    std::uint64_t elapsed_ = 0;
};

// One request that reached the board.
struct Exchange {
    enum Kind { Read, Write } kind = Read;
    int page = 0;
    bool ok = false;  // whether the answer lets the exchange succeed, when that is certain
};

// How the board answers a request: one script byte, `op % 9` the way and
// `op / 9` its parameter, sometimes more bytes after it. A script that has run
// out answers every request on time.
//   0 on time: after the next byte % 101 ms, a byte every (parameter % 4) ms
//   1 on time, then the parameter's count of script bytes behind the reply
//   2 not at all
//   3 with one byte of the reply flipped (the parameter picks it, the next
//     byte, made odd, is the flip)
//   4 cut to the parameter's count of bytes (modulo the reply's length)
//   5 late: after 101 + (the next word % 3000) ms
//   6 with parameter + (next byte % 64) script bytes instead, after the
//     next byte's count of ms
//   7 on time, then babbling the next byte every (1 + parameter % 8) ms for
//     (the next word % 3000) ms
//   8 the device goes away
// Answers 0 to 4 and 8 have a certain effect on the exchange; the others may
// land in the next one.
class BoardLine final : public BytePort {
  public:
    BoardLine(std::uint32_t startTick, std::uint8_t fill, ByteReader& script);

    std::size_t read(std::uint8_t* dst, std::size_t n) override;
    void startWrite(const std::uint8_t* src, std::size_t n) override;
    bool waitWritten(std::uint32_t) override { return !gone_; }
    LineState lineState() override { return state_; }
    void applyLineState(const LineState& state) override;
    bool deviceGone() const override { return gone_; }
    void setDeviceGoneHandler(std::function<void()> handler) override {
        goneHandler_ = std::move(handler);
    }

    FuzzClock& clock() { return clock_; }
    const FuzzClock& clock() const { return clock_; }
    const std::vector<Exchange>& exchanges() const { return exchanges_; }
    // Exchanges the host began (it raised DTR), with or without a request.
    int attempts() const { return attempts_; }
    // Every answer so far had a certain effect.
    bool certain() const { return certain_; }
    bool gone() const { return gone_; }
    bool dtrLow() const { return gone_ || !state_.dtr; }

    using Chip = std::array<std::uint8_t, kPageSize * kPageCount>;
    const Chip& chip() const { return chip_; }
    EepromPage chipPage(int page) const;

  private:
    void take(std::uint8_t byte);
    void answer(Exchange::Kind kind, int page);
    void send(const Bytes& bytes, std::uint64_t afterMs, std::uint64_t msPerByte = 0);

    FuzzClock clock_;
    ByteReader& script_;
    Chip chip_;
    LineState state_;
    std::function<void()> goneHandler_;
    bool gone_ = false;
    bool certain_ = true;
    int attempts_ = 0;
    Bytes request_;
    std::multimap<std::uint64_t, std::uint8_t> incoming_;  // by when the host may read it
    std::vector<Exchange> exchanges_;
};

}  // namespace velmora::fuzz
