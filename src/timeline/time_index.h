#pragma once

#include <cstdint>
#include <vector>

#include "recorder/record_table.h"

namespace velmora {

// When each record starts, in 20 ms ticks, and which record a moment falls
// in, for tables of millions of records: a delay written into one record
// costs O(log n), not a pass over every record behind it. A delay that does
// not read as a number, or is below 0, lasts no time.
class TimeIndex {
  public:
    // Every record of `table` afresh (Open, inserts, deletes, undo).
    void rebuild(const RecordTable& table);
    // Only the end of `table` changed: records were appended behind the
    // ones indexed (recording, Add from file), at O(log n) each, or the last
    // ones went, at no cost: no pass over the table.
    void endChanged(const RecordTable& table);
    // The delay of `record` (1-based) is now `ticks`.
    void setDelay(int record, std::int64_t ticks);

    int recordCount() const { return count_; }
    std::int64_t delay(int record) const { return prefix(record) - prefix(record - 1); }
    // The tick at which `record` starts; recordCount() + 1 gives the end of
    // the last one, the length of the whole sequence.
    std::int64_t startTick(int record) const { return prefix(record - 1); }
    std::int64_t totalTicks() const { return prefix(recordCount()); }

    // The record playing at `tick`: the one whose delay runs over it (records
    // without delay pass at once); the first before the start, the last after
    // the end; 0 without records.
    int recordAt(std::int64_t tick) const;
    // The first record that has not ended before `tick`: the record whose
    // delay runs over it, or one that ends or passes exactly there. The
    // records a span of time [from, to) shows are firstNotEndedBy(from) up to
    // firstNotEndedBy(to); 0 without records, at most recordCount().
    int firstNotEndedBy(std::int64_t tick) const;

    // The records a span of time [from, to) shows, first and last: every
    // record whose time overlaps it and every one that passes in no time
    // inside it (a few at its edges besides); {0, 0} without records. A
    // pixel column drawn from these records hides none of them.
    struct Span {
        int first = 0;
        int last = 0;
    };
    Span recordsIn(double fromTick, double toTick) const;

    // What the index holds, in bytes.
    std::size_t storedBytes() const;

  private:
    // The sum of the first `count` delays.
    std::int64_t prefix(int count) const;
    // The smallest count whose prefix reaches `sum`, or recordCount() + 1.
    int firstReaching(std::int64_t sum) const;

    // A Fenwick tree over the delays as the table reads them (0 for none),
    // 1-based: 8 bytes a record, the delays themselves are the table's.
    std::vector<std::int64_t> tree_;
    int count_ = 0;
    int highestBit_ = 0;
};

}  // namespace velmora
