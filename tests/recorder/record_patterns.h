// Records that tell which one they are, for the record table tests.
#pragma once

#include <vector>

#include "record_table.h"

namespace velmora::test {

// Record k holds 100k + c in channel c and k as its delay, so every row tells
// which record it holds.
inline RecordCells pattern(int k) {
    RecordCells cells{};
    for (int c = 0; c < 8; ++c) cells[static_cast<std::size_t>(c)] = 100 * k + c + 1;
    cells[8] = k;
    return cells;
}

// Records 1..n in order.
inline std::vector<RecordCells> patterns(int n) {
    std::vector<RecordCells> out;
    for (int k = 1; k <= n; ++k) out.push_back(pattern(k));
    return out;
}

inline constexpr RecordCells kBlankCells{kBlank, kBlank, kBlank, kBlank, kBlank,
                                         kBlank, kBlank, kBlank, kBlank};

}  // namespace velmora::test
