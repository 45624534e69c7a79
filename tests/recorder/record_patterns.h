// Records that tell which one they are, for the record table tests.
#pragma once

#include <QList>
#include <QTest>
#include <string>
#include <vector>

#include "recorder/record_table.h"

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

inline constexpr RecordCells kBlankCells{kBlankCell, kBlankCell, kBlankCell, kBlankCell, kBlankCell,
                                         kBlankCell, kBlankCell, kBlankCell, kBlankCell};

inline constexpr int kNew = 99;  // rowIds' mark for the row under test

// Which pattern each grid row holds: k, 0 for blank, kNew for `fresh`, -1 else.
inline QList<int> rowIds(const RecordTable& t, const RecordCells& fresh = kBlankCells) {
    QList<int> ids;
    for (int row = 1; row < t.rowCount(); ++row) {
        const RecordCells cells = t.record(row);
        int id = -1;
        if (cells == kBlankCells) {
            id = 0;
        } else if (cells == fresh) {
            id = kNew;
        } else if (cells[8] >= 1 && cells == pattern(cells[8])) {
            id = cells[8];
        }
        ids.append(id);
    }
    return ids;
}

// Row count and number column as the grid must show them.
inline void checkInvariants(const RecordTable& t) {
    const int n = t.recordCount();
    QCOMPARE(t.rowCount(), n == 0 ? 2 : n + 1);
    for (int row = 1; row < t.rowCount(); ++row) {
        QCOMPARE(t.cellText(row, 0), row <= n ? std::to_string(row) : std::string());
    }
}

}  // namespace velmora::test
