#pragma once

// Small pieces the virtual board's tests share: an output that drops what the
// board puts out, and a bounded read from one end of a pseudo-terminal.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "line_bytes.h"
#include "sim/board.h"

namespace velmora::test {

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
