#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "recorder/record_table.h"

namespace velmora::test {

// `count` records whose delays and values come from `seed`: runs of zero
// delays, the longest delay, blank cells among them, so that every rule of
// the timeline's arithmetic is met somewhere.
inline RecordTable mixedTable(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<RecordCells> records(static_cast<std::size_t>(count));
    for (RecordCells& cells : records) {
        for (int ch = 0; ch < 8; ++ch) cells[std::size_t(ch)] = int(random() % 256);
        switch (random() % 8) {
            case 0:
            case 1:
                cells[kDelayCell] = 0;
                break;
            case 2:
                cells[kDelayCell] = 65000;
                break;
            case 3:
                cells[kDelayCell] = kBlankCell;
                cells[std::size_t(random() % 8)] = kBlankCell;
                break;
            default:
                cells[kDelayCell] = int(random() % 60) + 1;
        }
    }
    RecordTable table;
    table.appendRecords(std::move(records));
    return table;
}

inline std::int64_t delayTicks(const RecordTable& table, int record) {
    const std::int32_t cell = table.cell(record, kDelayColumn);
    return cell == kBlankCell || cell < 0 ? 0 : cell;
}

}  // namespace velmora::test
