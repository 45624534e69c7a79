#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/channels.h"
#include "recorder/record_table.h"

namespace velmora {

// The lowest and highest value of each channel over any run of records,
// for drawing a million records into a thousand columns without hiding one:
// kept per block of records, so that a run costs its blocks plus its two
// ragged ends, and a changed record costs its block. A cell that does not
// read as a number is left out.
class ValueEnvelope {
  public:
    static constexpr int kBlockRecords = 64;

    struct Range {
        std::int32_t lowest = 0;
        std::int32_t highest = 0;
        bool operator==(const Range&) const = default;
    };

    void rebuild(const RecordTable& table);
    // The cells of `record` changed.
    void recordChanged(const RecordTable& table, int record);
    // Records from `record` on moved or went (an insert, a delete).
    void rebuildFrom(const RecordTable& table, int record);

    // `channel` (1..8) over records first..last (1-based, inclusive); none
    // when no cell of them reads as a number.
    std::optional<Range> range(const RecordTable& table, int channel, int first, int last) const;
    // All eight channels over records first..last at once, channel 1 first:
    // the run's ragged ends are read a record at a time, not a cell.
    std::array<std::optional<Range>, kChannelCount> ranges(const RecordTable& table, int first,
                                                           int last) const;

    std::size_t storedBytes() const;

  private:
    using BlockRanges = std::array<Range, kChannelCount>;
    static constexpr std::int32_t kEmptyLowest = INT32_MAX;  // a block with no number

    void computeBlock(const RecordTable& table, std::size_t block);

    std::vector<BlockRanges> blocks_;
};

}  // namespace velmora
