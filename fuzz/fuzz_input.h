// What the fuzz targets make of their input, and what the seed writer
// (make_seeds.cpp) writes: both sides of every shape live here, so a seed
// always means what its target reads.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "recorder/record_table.h"

namespace velmora::fuzz {

using Bytes = std::vector<std::uint8_t>;

// A broken promise of the code under test: libFuzzer takes the abort as a
// finding and keeps the input that caused it.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "FINDING: %s\n", what);
    std::abort();
}

inline void expect(bool holds, const char* what) {
    if (!holds) fail(what);
}

// Takes the input front to back. Past its end every value is 0, so an input of
// any length is a whole case and a seed is easy to write by hand.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> input) : input_(input) {}

    std::uint8_t byte() { return at_ < input_.size() ? input_[at_++] : 0; }
    std::uint16_t word() {
        const std::uint16_t low = byte();
        return std::uint16_t(low | (byte() << 8));
    }
    std::uint32_t dword() {
        const std::uint32_t low = word();
        return low | (std::uint32_t(word()) << 16);
    }
    // Up to n bytes, fewer at the end.
    std::span<const std::uint8_t> bytes(std::size_t n) {
        n = std::min(n, left());
        const auto out = input_.subspan(at_, n);
        at_ += n;
        return out;
    }
    std::span<const std::uint8_t> rest() { return bytes(left()); }
    std::size_t left() const { return input_.size() - at_; }

  private:
    std::span<const std::uint8_t> input_;
    std::size_t at_ = 0;
};

inline void putWord(Bytes& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t(v >> 8));
}

// Cell values on the edges of what a file or the image carries: the blank
// cell, the ends of a byte, of 15 and 16 bits, and of the cell itself.
inline constexpr std::array<std::int32_t, 13> kEdgeValues{
    kBlankCell,
    -1,
    0,
    255,
    256,
    32767,
    32768,
    65535,
    65536,
    -32768,
    0x18001,
    std::numeric_limits<std::int32_t>::max(),
    std::numeric_limits<std::int32_t>::min() + 1};

// One record in 11 bytes: a marker, then the record as a .vlm file has it
// (channels 1..8 as bytes, the delay as a little-endian word). A marker of
// 0xE0 or more puts an edge value into cell (marker & 0x0F), when that is
// 0..8, picked by the cell's first byte: most records the fuzzer makes are
// plain ones, and the edges are a byte away.
inline constexpr std::size_t kRecordInputSize = 11;
inline constexpr std::uint8_t kEdgeMarker = 0xE0;

inline RecordCells readRecord(ByteReader& in) {
    const std::uint8_t marker = in.byte();
    std::array<std::uint8_t, 10> raw{};
    for (auto& b : raw) b = in.byte();
    RecordCells cells{};
    for (std::size_t ch = 0; ch < 8; ++ch) cells[ch] = raw[ch];
    cells[kDelayCell] = raw[8] | (raw[9] << 8);
    const std::size_t cell = marker & 0x0F;
    if (marker >= kEdgeMarker && cell <= kDelayCell)
        cells[cell] = kEdgeValues[raw[cell] % kEdgeValues.size()];
    return cells;
}

// `cells` must be plain (channels 0..255, delay 0..65535) but for `edgeCell`,
// whose value must be one of kEdgeValues.
inline void writeRecord(Bytes& out, const RecordCells& cells, int edgeCell = -1) {
    out.push_back(edgeCell >= 0 ? std::uint8_t(kEdgeMarker | edgeCell) : 0);
    std::array<std::uint8_t, 10> raw{};
    for (std::size_t ch = 0; ch < 8; ++ch) raw[ch] = std::uint8_t(cells[ch]);
    raw[8] = std::uint8_t(cells[kDelayCell] & 0xFF);
    raw[9] = std::uint8_t((cells[kDelayCell] >> 8) & 0xFF);
    if (edgeCell >= 0) {
        const auto edge = std::find(kEdgeValues.begin(), kEdgeValues.end(), cells[edgeCell]);
        raw[std::size_t(edgeCell)] = std::uint8_t(edge - kEdgeValues.begin());
    }
    out.insert(out.end(), raw.begin(), raw.end());
}

// Record i of the unit tests' EEPROM sequence: every record survives the
// image, and neighbours differ.
inline RecordCells sequenceRecord(int i) {
    RecordCells c{};
    for (int ch = 0; ch < 8; ++ch) c[std::size_t(ch)] = (i * 13 + ch * 29) & 0xFF;
    c[kDelayCell] = 1 + (i * 97) % 32767;
    return c;
}

// The EEPROM image read the plainest way there is, to hold the real decoder
// against: 10 bytes at a time from byte 0, until a record starts with two zero
// bytes or fewer than 10 bytes are left.
struct PlainImage {
    std::vector<RecordCells> records;
    std::optional<bool> loopFlag;
    int pagesNeeded = 0;  // pages a reader must take to learn where it ends
};

inline PlainImage decodePlainImage(std::span<const std::uint8_t> image) {
    PlainImage out;
    std::size_t at = 0;
    for (; at + 10 <= image.size(); at += 10) {
        const std::uint8_t* r = image.data() + at;
        if (r[0] == 0 && r[1] == 0) break;
        RecordCells cells{};
        cells[kDelayCell] = (r[0] & 0x7F) * 256 + r[1];
        for (std::size_t ch = 0; ch < 8; ++ch) cells[ch] = r[2 + ch];
        if (out.records.empty()) out.loopFlag = (r[0] & 0x80) != 0;
        out.records.push_back(cells);
    }
    // The end is known once the next 10 bytes are in, or the chip is read out.
    out.pagesNeeded = int(std::min<std::size_t>((at + 10 + 31) / 32, 512));
    return out;
}

}  // namespace velmora::fuzz
