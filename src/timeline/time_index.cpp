#include "timeline/time_index.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace velmora {

namespace {

std::int64_t delayOf(std::int32_t cell) {
    return cell == kBlankCell || cell < 0 ? 0 : cell;
}

}  // namespace

void TimeIndex::rebuild(const RecordTable& table) {
    const int count = table.recordCount();
    count_ = count;
    tree_.assign(std::size_t(count) + 1, 0);
    tree_.shrink_to_fit();
    for (int k = 1; k <= count; ++k) {
        // Linear construction: each node passes its sum to its parent.
        tree_[std::size_t(k)] += delayOf(table.cell(k, kDelayColumn));
        const int parent = k + (k & -k);
        if (parent <= count) tree_[std::size_t(parent)] += tree_[std::size_t(k)];
    }
    highestBit_ = count == 0 ? 0 : int(std::bit_floor(unsigned(count)));
}

void TimeIndex::endChanged(const RecordTable& table) {
    const int count = table.recordCount();
    // A node sums only delays at or below it: those left keep their sums.
    if (count < count_) {
        tree_.resize(std::size_t(count) + 1);
        count_ = count;
    }
    tree_.reserve(std::size_t(count) + 1);
    for (int k = count_ + 1; k <= count; ++k) {
        // Node k sums the delays of (k - lowbit(k), k]: its own and those
        // already indexed below it.
        const std::int64_t below = prefix(k - 1) - prefix(k - (k & -k));
        tree_.push_back(delayOf(table.cell(k, kDelayColumn)) + below);
        count_ = k;
    }
    highestBit_ = count_ == 0 ? 0 : int(std::bit_floor(unsigned(count_)));
}

void TimeIndex::setDelay(int record, std::int64_t ticks) {
    ticks = std::max<std::int64_t>(ticks, 0);
    const std::int64_t change = ticks - delay(record);
    for (int k = record; k <= recordCount(); k += k & -k) tree_[std::size_t(k)] += change;
}

std::int64_t TimeIndex::prefix(int count) const {
    std::int64_t sum = 0;
    for (int k = std::min(count, recordCount()); k > 0; k -= k & -k) sum += tree_[std::size_t(k)];
    return sum;
}

int TimeIndex::firstReaching(std::int64_t sum) const {
    if (sum <= 0) return 0;
    // Descend the tree: `position` is the largest count whose prefix stays
    // below `sum`.
    int position = 0;
    std::int64_t below = 0;
    for (int step = highestBit_; step > 0; step >>= 1) {
        const int next = position + step;
        if (next <= recordCount() && below + tree_[std::size_t(next)] < sum) {
            position = next;
            below += tree_[std::size_t(next)];
        }
    }
    return position + 1;
}

int TimeIndex::recordAt(std::int64_t tick) const {
    if (recordCount() == 0) return 0;
    if (tick < 0) return 1;
    return std::clamp(firstReaching(tick + 1), 1, recordCount());
}

int TimeIndex::firstNotEndedBy(std::int64_t tick) const {
    if (recordCount() == 0) return 0;
    return std::clamp(firstReaching(tick), 1, recordCount());
}

TimeIndex::Span TimeIndex::recordsIn(double fromTick, double toTick) const {
    // Whole ticks outward: a record starting inside the span's last part
    // tick is in, never out.
    return {firstNotEndedBy(std::int64_t(std::floor(fromTick))),
            firstNotEndedBy(std::int64_t(std::ceil(toTick)))};
}

std::size_t TimeIndex::storedBytes() const {
    return tree_.capacity() * sizeof(std::int64_t);
}

}  // namespace velmora
