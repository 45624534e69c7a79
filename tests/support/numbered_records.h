// Records whose every value tells where it came from, for the window's and
// the recorder's tests.
#pragma once

#include <vector>

#include "recorder/record_table.h"

namespace velmora::test {

// `n` records as a file would bring them: channel c of record k is
// 100 + 10k + c, the delay `delay`.
inline std::vector<RecordCells> numberedRecords(int n, int delay = 1) {
    std::vector<RecordCells> records;
    for (int k = 1; k <= n; ++k) {
        RecordCells cells{};
        for (int c = 1; c <= kChannelCount; ++c) cells[std::size_t(c - 1)] = 100 + 10 * k + c;
        cells[kDelayCell] = delay;
        records.push_back(cells);
    }
    return records;
}

// The bytes of a sequence file of one record: every channel 200, delay 1.
inline constexpr char kOneRecordFile[] = "\xC8\xC8\xC8\xC8\xC8\xC8\xC8\xC8\x01\x00";
inline constexpr int kOneRecordFileSize = 10;

}  // namespace velmora::test
