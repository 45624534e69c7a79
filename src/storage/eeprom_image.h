#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/channel_settings.h"
#include "recorder/record_table.h"
#include "serial/serial_link.h"

namespace velmora {

// The sequence as the controller keeps it: 10-byte records back to back over
// the 32-byte pages from byte 0 of page 0, ended by a record whose first two
// bytes are 0. Byte 0 holds delay bits 8..14 and, in the first record only,
// the loop flag in bit 7; byte 1 delay bits 0..7; bytes 2..9 channels 1..8.
inline constexpr std::size_t kEepromRecordSize = 10;
// Whole records in 512 pages (16384 bytes); the terminator's first 4 bytes
// still fit behind the last of them.
inline constexpr int kImageRecordCapacity = 1638;
inline constexpr std::int32_t kImageMaxDelay = 32767;

using EepromRecord = std::array<std::uint8_t, kEepromRecordSize>;
using EepromPage = std::array<std::uint8_t, kPageSize>;

// `values`: channels 1..8, then the delay. `loopBit` sets bit 7 of byte 0,
// which only the first record carries (when the loop box is ticked).
EepromRecord encodeEepromRecord(const RecordCells& values, bool loopBit);
// Record `row` of the table, every cell read leniently (bad text counts as 0),
// each channel's value moved within that channel's limits.
EepromRecord encodeTableRecord(const RecordTable& table, int row, bool loop,
                               const ChannelSettings& channels = defaultChannelSettings());

// For each channel, how many of its values the image carries as the nearest
// of its limits instead of the table's own.
using ClampCounts = std::array<int, kChannelCount>;

struct UploadPlan {
    std::vector<EepromPage> pages;  // page i goes to page number i
    // False when the image needs more than 512 pages: the pages then stop at
    // page 511, cutting the sequence there without a terminator.
    bool complete = true;
    // Counted over the channel bytes that are in `pages`, so a record cut at
    // the end of the memory counts only the channels that reach it.
    ClampCounts clamped{};
};

// The pages an upload writes, in order: records 1..N and a ten-zero
// terminator packed back to back, ending with the page that holds the start
// of the terminator. Bytes behind the terminator in that page are zero. Only
// the records that reach the 512 pages are encoded. A value outside its
// channel's limits goes as the nearest limit; the table keeps its own.
UploadPlan planUpload(const RecordTable& table, bool loop,
                      const ChannelSettings& channels = defaultChannelSettings());

// What an upload writes so that the board plays smooth motion alone: the
// in-between records (inBetweenRecords) at the finest step of 1, 2, 3 ...
// ticks whose records fit `capacity`. A step past the longest delay would
// change nothing (each record is then one record of its own), so when even
// that does not fit, none does: `stepTicks` is 0 and `records` empty.
struct SmoothUpload {
    std::vector<RecordCells> records;
    int stepTicks = 0;
};
SmoothUpload smoothUploadRecords(std::span<const RecordCells> records, bool loop,
                                 const ChannelSettings& channels,
                                 std::size_t capacity = kImageRecordCapacity);

// Something in the table that the image cannot carry as it is.
struct UploadProblem {
    enum class Kind {
        None,
        TooManyRecords,  // more than 1638: the rest and the terminator are cut
        EarlyEnd,        // a delay whose low 16 bits are 0 ends the image there
        DelayChanged,    // outside 0..32767: comes back as its low 15 bits
        ChannelChanged,  // outside 0..255: comes back as its low 8 bits
    };
    Kind kind = Kind::None;
    int record = 0;   // 1-based; for TooManyRecords the record count
    int channel = 0;  // 1..8 for ChannelChanged
    // EarlyEnd, DelayChanged: the delay; ChannelChanged: the channel's value.
    std::int32_t value = 0;
    // DelayChanged, ChannelChanged: the value the controller gives back.
    std::int32_t comesBackAs = 0;
    // DelayChanged in record 1 with the loop box unticked: the delay's top
    // bit comes back as a ticked loop box.
    bool loopComesBackOn = false;

    explicit operator bool() const { return kind != Kind::None; }
};

// The first problem in image order, or Kind::None when the controller will
// give back what the upload sends: the table, each value within its
// channel's limits.
UploadProblem findUploadProblem(const RecordTable& table, bool loop,
                                const ChannelSettings& channels = defaultChannelSettings());

// Rebuilds records from pages as they arrive. A page is wanted only when
// fewer than 10 bytes are buffered, so an image of N records takes
// ceil(10 (N + 1) / 32) pages, at most 512.
class ImageDecoder {
  public:
    enum class Step { NeedPage, Record, End };

    // NeedPage: feed page nextPage() to addPage(). Record: takeRecord().
    // End: the terminator was reached or all 512 pages were used.
    Step step() const;
    int nextPage() const { return pagesRead_; }
    // Both throw std::logic_error, and change nothing, when step() asks for
    // something else.
    void addPage(std::span<const std::uint8_t, kPageSize> page);
    RecordCells takeRecord();

    // Bit 7 of the first record; empty until a first record was taken.
    std::optional<bool> loopFlag() const { return loopFlag_; }

  private:
    // The bytes not yet consumed (at most 8, the count is always even) plus
    // one page.
    std::array<std::uint8_t, 8 + kPageSize> buffer_{};
    std::size_t fill_ = 0;
    int pagesRead_ = 0;
    std::optional<bool> loopFlag_;
};

}  // namespace velmora
