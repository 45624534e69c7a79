/*
 * A simulated serial board for fuzzing a host. It parses the page requests the host writes byte by
 * byte, keeps a chip image, and lets a script of fuzz bytes choose how each reply comes back: on
 * time, late, padded, corrupted, cut short, replaced, buried in noise, never, or with the device
 * gone. Replies wait in incoming_ ordered by the virtual time they fall due, so read only hands
 * out bytes the host's sleeps have reached. Each request answered is logged in exchanges_, marked
 * ok only when its reply went out intact.
 */
#include "board_line.h"

namespace velmora::fuzz {

namespace {

// More than a whole upload and a download with every page tried four times
// may take: a host still waiting then waits for ever.
constexpr std::uint64_t kForeverMs = 3ull * 3600 * 1000;

// A read request is 'E', 'R', the page's high and low bytes, and a check byte.
constexpr std::size_t kReadRequestSize = 5;
// A write request is 'E', 'W', the two page bytes, the page's data, and a check byte.
constexpr std::size_t kWriteRequestSize = 4 + kPageSize + 1;

// A request or reply with its check byte appended XORs to zero, which take tests.
std::uint8_t xorOf(const Bytes& bytes) {
    std::uint8_t x = 0;
    for (const auto b : bytes) x ^= b;
    return x;
}

}  // namespace

// Virtual time moves only here, so a host that keeps waiting on a reply that never comes reaches
// kForeverMs and fails the run.
void FuzzClock::sleep(std::uint32_t ms) {
    elapsed_ += ms;
    if (elapsed_ > kForeverMs) fail("the host waits for ever");
}

BoardLine::BoardLine(std::uint32_t startTick, std::uint8_t fill, ByteReader& script)
    : clock_(startTick), script_(script) {
    chip_.fill(fill);
}

EepromPage BoardLine::chipPage(int page) const {
    EepromPage out;
    std::copy_n(chip_.begin() + std::ptrdiff_t(page) * kPageSize, kPageSize, out.begin());
    return out;
}

// Bytes come out in due order and only once due; after the device goes away nothing does.
std::size_t BoardLine::read(std::uint8_t* dst, std::size_t n) {
    if (gone_) return 0;
    std::size_t got = 0;
    while (got < n && !incoming_.empty() && incoming_.begin()->first <= clock_.elapsedMs()) {
        dst[got++] = incoming_.begin()->second;
        incoming_.erase(incoming_.begin());
    }
    return got;
}

void BoardLine::startWrite(const std::uint8_t* src, std::size_t n) {
    expect(!gone_, "the host writes to a device that went away");
    for (std::size_t i = 0; i < n; ++i) take(src[i]);
}

void BoardLine::applyLineState(const LineState& state) {
    if (gone_) return;
    const bool raised = state.dtr;
    // Only a rising edge of DTR counts as a new attempt.
    if (raised && !state_.dtr) ++attempts_;
    state_ = state;
}

void BoardLine::take(std::uint8_t byte) {
    if (request_.empty()) {
        expect(byte == 'E', "the host sends something that is no page request");
        expect(state_.dtr, "a request goes out with DTR low");
    }
    request_.push_back(byte);
    if (request_.size() == 2) expect(byte == 'R' || byte == 'W', "a request of no known kind");
    const bool write = request_.size() >= 2 && request_[1] == 'W';
    if (request_.size() < (write ? kWriteRequestSize : kReadRequestSize)) return;

    expect(xorOf(request_) == 0, "the host's request carries a wrong check");
    // Big-endian page number: bytes 0x01 and 0x02 give page 258.
    const int page = request_[2] * 256 + request_[3];
    expect(page < kPageCount, "the host asks for a page past the chip");
    if (write)
        std::copy(request_.begin() + 4, request_.begin() + 4 + kPageSize,
                  chip_.begin() + std::ptrdiff_t(page) * kPageSize);
    request_.clear();
    answer(write ? Exchange::Write : Exchange::Read, page);
}

void BoardLine::send(const Bytes& bytes, std::uint64_t afterMs, std::uint64_t msPerByte) {
    std::uint64_t due = clock_.elapsedMs() + afterMs;
    for (const auto b : bytes) {
        incoming_.emplace(due, b);
        due += msPerByte;
    }
}

void BoardLine::answer(Exchange::Kind kind, int page) {
    Bytes reply;
    if (kind == Exchange::Read) {
        const EepromPage data = chipPage(page);
        reply = {'E', 'R'};
        reply.insert(reply.end(), data.begin(), data.end());
        reply.push_back(xorOf(reply));
    } else {
        reply = {'O', 'K', 'O' ^ 'K'};
    }

    const std::uint8_t op = script_.byte();
    // op picks one of nine behaviours and op / 9 gives a parameter of 0 to 28; op 40, for example,
    // is case 4 with parameter 4.
    const int parameter = op / 9;
    bool ok = false;
    switch (op % 9) {
        case 0: {
            const std::uint64_t after = script_.byte() % 101;
            send(reply, after, std::uint64_t(parameter % 4));
            ok = true;
            break;
        }
        case 1: {
            const auto junk = script_.bytes(std::size_t(parameter));
            reply.insert(reply.end(), junk.begin(), junk.end());
            send(reply, 0);
            ok = true;
            break;
        }
        case 2:
            break;
        case 3:
            // ORing with 1 makes the mask nonzero, so at least one bit always flips.
            reply[std::size_t(parameter) % reply.size()] ^= std::uint8_t(script_.byte() | 1);
            send(reply, 0);
            break;
        case 4:
            reply.resize(std::size_t(parameter) % reply.size());
            send(reply, 0);
            break;
        case 5:
            // At least 101 ms, later than any delay case 0 can give.
            send(reply, 101 + script_.word() % 3000);
            certain_ = false;
            break;
        case 6: {
            const auto raw = script_.bytes(std::size_t(parameter) + script_.byte() % 64);
            send(Bytes(raw.begin(), raw.end()), script_.byte());
            certain_ = false;
            break;
        }
        case 7: {
            send(reply, 0);
            const std::uint8_t noise = script_.byte();
            const std::uint64_t every = 1 + std::uint64_t(parameter % 8);
            const std::uint64_t lasting = script_.word() % 3000;
            // Parameter 2 and lasting 900 make every 3 and 300 noise bytes, one each 3 ms.
            send(Bytes(std::size_t(lasting / every), noise), every, every);
            certain_ = false;
            break;
        }
        case 8:
            // Pending bytes are dropped so that no reply reaches the host after the device went
            // away.
            gone_ = true;
            incoming_.clear();
            if (goneHandler_) goneHandler_();
            break;
    }
    exchanges_.push_back({kind, page, ok});
}

}  // namespace velmora::fuzz
