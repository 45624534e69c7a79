// Record tables for the EEPROM image and transfer tests.
#pragma once

#include <vector>

#include "recorder/record_table.h"

namespace velmora::test {

using Records = std::vector<RecordCells>;

// n records that all survive the image unchanged and differ from each other.
inline Records sequence(int n) {
    Records out;
    for (int i = 0; i < n; ++i) {
        RecordCells c{};
        for (int ch = 0; ch < 8; ++ch) c[std::size_t(ch)] = (i * 13 + ch * 29) & 0xFF;
        c[8] = 1 + (i * 97) % 32767;
        out.push_back(c);
    }
    return out;
}

inline RecordTable tableOf(const Records& records) {
    RecordTable t;
    t.appendRecords(records);
    return t;
}

}  // namespace velmora::test
