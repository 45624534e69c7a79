// Record tables for the EEPROM image and transfer tests.
#pragma once

#include <QTest>
#include <algorithm>
#include <optional>
#include <string>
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

inline RecordCells rec(std::int32_t delay, std::int32_t c1 = 150, std::int32_t rest = 150) {
    return {c1, rest, rest, rest, rest, rest, rest, rest, delay};
}

inline Records firstOf(const Records& records, int n) {
    return Records(records.begin(), records.begin() + std::min<std::ptrdiff_t>(n, records.size()));
}

// A table uploaded with the loop box as given, and what a download of the
// image brings back: the records and the loop box (none for no records).
struct ImageExample {
    std::string name;
    Records table;
    bool loop;
    Records back;
    std::optional<bool> loopBack;
};

inline std::vector<ImageExample> imageExamples() {
    const std::optional<bool> none;
    const Records all1700 = sequence(1700);
    return {
        {"empty table", {}, true, {}, none},
        {"first delay 1000, loop ticked", {rec(1000)}, true, {rec(1000)}, true},
        {"first delay 1000, loop unticked", {rec(1000)}, false, {rec(1000)}, false},
        {"second delay 40000 comes back 7232",
         {rec(1000), rec(40000)},
         false,
         {rec(1000), rec(7232)},
         false},
        {"first delay 40000 unticked comes back looped", {rec(40000)}, false, {rec(7232)}, true},
        {"later delay 0 ends the image",
         {rec(5), rec(6), rec(0), rec(7)},
         true,
         {rec(5), rec(6)},
         true},
        {"first delay 0 with loop is a record", {rec(0), rec(6)}, true, {rec(0), rec(6)}, true},
        {"first delay 0 without loop ends at once", {rec(0), rec(6)}, false, {}, none},
        {"channels cut to 8 bits", {rec(9, 300, -2)}, false, {rec(9, 44, 254)}, false},
        {"16 records", sequence(16), true, sequence(16), true},
        {"1700 records give back 1638", all1700, false, firstOf(all1700, 1638), false},
    };
}

// The examples as the rows of a data-driven test: table, loop, back, loopBack.
inline void addImageExampleRows() {
    QTest::addColumn<Records>("table");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<Records>("back");
    QTest::addColumn<std::optional<bool>>("loopBack");
    for (const auto& e : imageExamples())
        QTest::newRow(e.name.c_str()) << e.table << e.loop << e.back << e.loopBack;
}

}  // namespace velmora::test

Q_DECLARE_METATYPE(velmora::test::Records)
