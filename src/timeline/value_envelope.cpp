/*
 * Caches each channel's lowest and highest numeric value per block of 64 records, so a range query
 * takes whole blocks from the cache and reads only the partial blocks at its ends cell by cell.
 * rebuild and rebuildFrom size the block list to the table and recompute blocks, and recordChanged
 * recomputes one. Queries index the blocks as if they match the table, so each table change needs
 * the matching update call first.
 */
#include "timeline/value_envelope.h"

#include <algorithm>

namespace velmora {

void ValueEnvelope::rebuild(const RecordTable& table) {
    blocks_.clear();
    rebuildFrom(table, 1);
}

void ValueEnvelope::rebuildFrom(const RecordTable& table, int record) {
    const int count = table.recordCount();
    // Rounds up: 130 records make 3 blocks, the last holding only records 129 and 130.
    const std::size_t blocks = std::size_t((count + kBlockRecords - 1) / kBlockRecords);
    blocks_.resize(blocks);
    blocks_.shrink_to_fit();
    // Blocks before the one holding `record` keep their ranges; a record of 0 or below starts from
    // block 0, and record 130 starts at block 2.
    for (std::size_t block = std::size_t(std::max(record - 1, 0) / kBlockRecords); block < blocks;
         ++block)
        computeBlock(table, block);
}

void ValueEnvelope::recordChanged(const RecordTable& table, int record) {
    const std::size_t block = std::size_t((record - 1) / kBlockRecords);
    // A record past the last block is ignored; that block only appears through rebuild or
    // rebuildFrom.
    if (block < blocks_.size()) computeBlock(table, block);
}

void ValueEnvelope::computeBlock(const RecordTable& table, std::size_t block) {
    BlockRanges ranges;
    // Every channel starts empty, with INT32_MAX lowest and INT32_MIN highest, so the first number
    // replaces both and a channel without numbers keeps kEmptyLowest.
    ranges.fill(Range{kEmptyLowest, INT32_MIN});
    const int first = int(block) * kBlockRecords + 1;
    // The last block may be short: block 2 of 130 records reads only 129..130.
    const int last = std::min(first + kBlockRecords - 1, table.recordCount());
    for (int record = first; record <= last; ++record) {
        const RecordCells cells = table.record(record);
        for (std::size_t ch = 0; ch < std::size_t(kChannelCount); ++ch) {
            const std::int32_t value = cells[ch];
            if (value == kBlankCell) continue;
            ranges[ch].lowest = std::min(ranges[ch].lowest, value);
            ranges[ch].highest = std::max(ranges[ch].highest, value);
        }
    }
    blocks_[block] = ranges;
}

std::optional<ValueEnvelope::Range> ValueEnvelope::range(const RecordTable& table, int channel,
                                                         int first, int last) const {
    first = std::max(first, 1);
    last = std::min(last, table.recordCount());
    Range found{kEmptyLowest, INT32_MIN};
    auto take = [&found](const Range& r) {
        found.lowest = std::min(found.lowest, r.lowest);
        found.highest = std::max(found.highest, r.highest);
    };
    auto takeRecords = [&](int from, int to) {
        for (int record = from; record <= to; ++record) {
            const std::int32_t value = table.cell(record, channel);
            if (value != kBlankCell) take({value, value});
        }
    };
    int record = first;
    while (record <= last) {
        const bool blockStarts = (record - 1) % kBlockRecords == 0;
        // A cached block is taken only when the run starts on the block's first record and covers
        // all 64; for 10..200, records 10..64 and 193..200 are read cell by cell and 65..192 come
        // from two blocks.
        if (blockStarts && record + kBlockRecords - 1 <= last) {
            take(blocks_[std::size_t((record - 1) / kBlockRecords)][std::size_t(channel - 1)]);
            record += kBlockRecords;
        } else {
            // A ragged end: up to the next block's start, or the run's end.
            const int to = std::min(last, ((record - 1) / kBlockRecords + 1) * kBlockRecords);
            takeRecords(record, to);
            record = to + 1;
        }
    }
    // No numeric cell, or first beyond last after clamping, gives none.
    if (found.lowest == kEmptyLowest) return std::nullopt;
    return found;
}

std::array<std::optional<ValueEnvelope::Range>, kChannelCount> ValueEnvelope::ranges(
    const RecordTable& table, int first, int last) const {
    first = std::max(first, 1);
    last = std::min(last, table.recordCount());
    BlockRanges found;
    found.fill(Range{kEmptyLowest, INT32_MIN});
    auto take = [&found](std::size_t ch, std::int32_t lowest, std::int32_t highest) {
        found[ch].lowest = std::min(found[ch].lowest, lowest);
        found[ch].highest = std::max(found[ch].highest, highest);
    };
    int record = first;
    while (record <= last) {
        const bool blockStarts = (record - 1) % kBlockRecords == 0;
        if (blockStarts && record + kBlockRecords - 1 <= last) {
            const BlockRanges& block = blocks_[std::size_t((record - 1) / kBlockRecords)];
            for (std::size_t ch = 0; ch < std::size_t(kChannelCount); ++ch)
                take(ch, block[ch].lowest, block[ch].highest);
            record += kBlockRecords;
        } else {
            const int to = std::min(last, ((record - 1) / kBlockRecords + 1) * kBlockRecords);
            for (; record <= to; ++record) {
                const RecordCells cells = table.record(record);
                for (std::size_t ch = 0; ch < std::size_t(kChannelCount); ++ch)
                    if (cells[ch] != kBlankCell) take(ch, cells[ch], cells[ch]);
            }
        }
    }
    std::array<std::optional<Range>, kChannelCount> result;
    for (std::size_t ch = 0; ch < std::size_t(kChannelCount); ++ch)
        if (found[ch].lowest != kEmptyLowest) result[ch] = found[ch];
    return result;
}

std::size_t ValueEnvelope::storedBytes() const {
    return blocks_.capacity() * sizeof(BlockRanges);
}

}  // namespace velmora
