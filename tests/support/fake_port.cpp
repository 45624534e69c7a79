/*
 * Acts as a BytePort on the virtual clock. Written bytes are logged as timed events and handed to
 * onWrite. Input is queued byte by byte with the tick at which it becomes readable. Write
 * completion is modelled by one finish time, toward which waitWritten advances the clock. After
 * unplug, nothing more is read, written or applied.
 */
#include "support/fake_port.h"

#include <algorithm>

namespace velmora::test {

void FakePort::unplug() {
    if (gone_) return;
    gone_ = true;
    if (goneHandler_) goneHandler_();
}

std::size_t FakePort::read(std::uint8_t* dst, std::size_t n) {
    ++reads;
    if (gone_) return 0;
    std::size_t got = 0;
    // Stops at the first byte not yet due, so later bytes wait even when there is room left.
    while (got < n && !input_.empty() && input_.front().first <= pacer_.tickCount()) {
        dst[got++] = input_.front().second;
        input_.pop_front();
    }
    return got;
}

void FakePort::startWrite(const std::uint8_t* src, std::size_t n) {
    if (gone_) return;
    std::vector<std::uint8_t> bytes(src, src + n);
    events.push_back({Event::Write, pacer_.tickCount(), bytes, false});
    // Writes queue behind each other: two 10-byte writes at tick 0 with msPerByte 1 finish at tick
    // 20.
    writeDoneAt_ = std::max<double>(writeDoneAt_, pacer_.tickCount()) + msPerByte * double(n);
    if (onWrite) onWrite(bytes);
}

bool FakePort::waitWritten(std::uint32_t timeoutMs) {
    if (gone_) return false;
    if (stuck) {
        pacer_.advance(timeoutMs);
        return false;
    }
    const double now = pacer_.tickCount();
    if (writeDoneAt_ > now) {
        // Rounds up to whole milliseconds, so 2.3 ms left means a wait of 3.
        const auto wait = std::uint32_t(writeDoneAt_ - now + 0.999);
        if (wait > timeoutMs) {
            pacer_.advance(timeoutMs);
            return false;
        }
        pacer_.advance(wait);
    }
    return true;
}

void FakePort::applyLineState(const LineState& state) {
    if (gone_) return;
    const auto t = pacer_.tickCount();
    // An Apply event is logged even when no line changes, so each call shows up in the log.
    events.push_back({Event::Apply, t, {}, false});
    if (state.dtr != state_.dtr) events.push_back({Event::Dtr, t, {}, state.dtr});
    if (state.rts != state_.rts) events.push_back({Event::Rts, t, {}, state.rts});
    state_ = state;
}

void FakePort::feed(std::vector<std::uint8_t> bytes, std::uint32_t when) {
    // A time of 0 means now, so input cannot be scheduled for tick 0 itself.
    if (when == 0) when = pacer_.tickCount();
    for (auto b : bytes) input_.emplace_back(when, b);
}

std::vector<std::uint8_t> FakePort::written() const {
    std::vector<std::uint8_t> all;
    for (const auto& e : events)
        if (e.kind == Event::Write) all.insert(all.end(), e.bytes.begin(), e.bytes.end());
    return all;
}

std::size_t FakePort::unread() const {
    return input_.size();
}

}  // namespace velmora::test
