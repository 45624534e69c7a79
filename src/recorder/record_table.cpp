#include "recorder/record_table.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr RecordCells kBlankRow{
    kBlankCell, kBlankCell, kBlankCell, kBlankCell, kBlankCell,
    kBlankCell, kBlankCell, kBlankCell, kBlankCell, std::int32_t(Transition::Jump)};

[[noreturn]] void throwOutOfRange() {
    throw CommandError("Grid index out of range");
}

}  // namespace

int RecordTable::recordCount() const {
    return count_;
}

int RecordTable::rowCount() const {
    return std::max(2, count_ + 1);
}

std::string RecordTable::headerText(int col) {
    if (col == 0) return "Record";
    if (col >= 1 && col <= 8) return "CH" + std::to_string(col);
    if (col == kDelayColumn) return "DELAY";
    return {};
}

void RecordTable::checkRecordRow(int row) const {
    if (row < 1 || row >= rowCount()) throwOutOfRange();
}

void RecordTable::checkCell(int row, int col) const {
    checkRecordRow(row);
    if (col < 1 || col >= kColumnCount) throwOutOfRange();
}

std::int32_t RecordTable::cell(int row, int col) const {
    if (row < 1 || row >= rowCount() || col < 0 || col >= kColumnCount) return kBlankCell;
    // The number column is the row's position, so it is never stored.
    if (col == 0) return row <= count_ ? row : kBlankCell;
    return rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
}

std::string RecordTable::cellText(int row, int col) const {
    if (row == 0) return headerText(col);
    const std::int32_t v = cell(row, col);
    return v == kBlankCell ? std::string() : std::to_string(v);
}

std::int32_t RecordTable::strictRead(int row, int col) const {
    const std::int32_t v = cell(row, col);
    if (v == kBlankCell)
        // Deliberate: the program's own errors are in English, as users of
        // the earlier versions know them from the error box.
        throw CommandError("'" + cellText(row, col) + "' is not a valid integer value");
    return v;
}

std::int32_t RecordTable::lenientRead(int row, int col) const {
    const std::int32_t v = cell(row, col);
    return v == kBlankCell ? 0 : v;
}

void RecordTable::write(int row, int col, std::int32_t value) {
    checkCell(row, col);
    rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)] = value;
    if (listener_) listener_->cellsChanged(row, row);
}

RecordCells RecordTable::record(int row) const {
    checkRecordRow(row);
    return rows_[static_cast<std::size_t>(row - 1)];
}

void RecordTable::writeRecord(int row, const RecordCells& cells) {
    checkRecordRow(row);
    rows_[static_cast<std::size_t>(row - 1)] = cells;
    if (listener_) listener_->cellsChanged(row, row);
}

Transition RecordTable::transition(int row) const {
    checkRecordRow(row);
    return transitionOf(rows_[static_cast<std::size_t>(row - 1)]);
}

void RecordTable::setTransition(int row, Transition transition) {
    checkRecordRow(row);
    rows_[static_cast<std::size_t>(row - 1)][kTransitionCell] = std::int32_t(transition);
    if (listener_) listener_->cellsChanged(row, row);
}

void RecordTable::insertRecordRow(int p) {
    const int n = count_;
    if (p < 1 || p > n + 1) throwOutOfRange();
    if (n == 0) {
        // The blank row 1 becomes the first record: only its number appears.
        count_ = 1;
        if (listener_) listener_->cellsChanged(1, 1);
        return;
    }
    if (listener_) listener_->aboutToInsertRows(p, 1);
    const auto at = rows_.begin() + (p - 1);
    if (p <= n) {
        // Rows p..N move down; row p keeps its texts, so the new row is a copy.
        const RecordCells copy = *at;
        rows_.insert(at, copy);
    } else {
        rows_.push_back(kBlankRow);
    }
    count_ = n + 1;
    if (listener_) listener_->rowsInserted(p, 1);
}

void RecordTable::appendRecordRow() {
    insertRecordRow(count_ + 1);
}

void RecordTable::removeRecord(int r) {
    const int n = count_;
    if (r < 1 || r > n) throwOutOfRange();
    if (n == 1) {
        // The grid keeps two rows: the only record's row goes blank instead.
        rows_[0] = kBlankRow;
        count_ = 0;
        if (listener_) listener_->cellsChanged(1, 1);
        return;
    }
    if (listener_) listener_->aboutToRemoveRows(r, 1);
    rows_.erase(rows_.begin() + (r - 1));
    count_ = n - 1;
    if (listener_) listener_->rowsRemoved(r, 1);
}

void RecordTable::clear() {
    if (listener_) listener_->aboutToReset();
    // Swap rather than clear() so a large table gives its memory back.
    std::vector<RecordCells>{kBlankRow}.swap(rows_);
    count_ = 0;
    if (listener_) listener_->reset();
}

std::vector<RecordCells> RecordTable::swapRecords(std::vector<RecordCells>&& records) {
    if (records.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throwOutOfRange();
    if (listener_) listener_->aboutToReset();
    std::vector<RecordCells> previous;
    if (count_ > 0) previous.swap(rows_);
    if (records.empty()) {
        // The empty table's blank row 1.
        rows_.assign(1, kBlankRow);
        count_ = 0;
    } else {
        rows_.swap(records);
        count_ = static_cast<int>(rows_.size());
    }
    if (listener_) listener_->reset();
    return previous;
}

std::vector<RecordCells> RecordTable::takeLastRecords(int n) {
    if (n < 0 || n > count_) throwOutOfRange();
    if (n == 0) return {};
    if (n == count_) return swapRecords({});
    const int first = count_ - n + 1;
    std::vector<RecordCells> taken(rows_.end() - n, rows_.end());
    // Copying the records that stay costs no more than taking these did, and
    // the room of the taken ones, written once, would stay resident.
    const int staying = count_ - n;
    std::vector<RecordCells> kept;
    if (n >= staying) kept.assign(rows_.begin(), rows_.begin() + staying);
    // Only now, with the memory found, is anyone told.
    if (listener_) listener_->aboutToRemoveRows(first, n);
    if (n >= staying)
        rows_.swap(kept);
    else
        rows_.resize(static_cast<std::size_t>(staying));
    count_ = staying;
    if (listener_) listener_->rowsRemoved(first, n);
    return taken;
}

void RecordTable::appendRecords(std::vector<RecordCells>&& records) {
    if (count_ != 0 || records.empty() ||
        records.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        appendRecords(static_cast<const std::vector<RecordCells>&>(records));
        // Copied: what the caller gave up goes now, not when it goes out of
        // scope, which may be never (a step of the undo history).
        std::vector<RecordCells>().swap(records);
        return;
    }
    if (listener_) listener_->aboutToReset();
    rows_.swap(records);
    count_ = static_cast<int>(rows_.size());
    if (listener_) listener_->reset();
    std::vector<RecordCells>().swap(records);  // the empty table's blank row
}

void RecordTable::appendRecords(const std::vector<RecordCells>& records) {
    if (records.empty()) return;
    const int n = count_;
    if (records.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() - n)) {
        throwOutOfRange();
    }
    const int added = static_cast<int>(records.size());
    // A loaded table is then edited one row at a time. Growing a big vector
    // means copying all of it into fresh memory, which takes longer than an
    // edit may; room reserved now costs address space, not resident memory.
    const std::size_t needed = static_cast<std::size_t>(n) + records.size();
    if (rows_.capacity() < needed) {
        std::vector<RecordCells> bigger;
        bigger.reserve(2 * needed);
        bigger.assign(rows_.begin(), rows_.end());
        // Only now, with the room made, is anyone told: when memory runs out
        // above, the table and its view are as they were.
        rows_.swap(bigger);
    }
    // Into an empty table row 1 turns from blank into a record and rows are
    // added: one reset says both.
    if (listener_) {
        if (n == 0) {
            listener_->aboutToReset();
        } else {
            listener_->aboutToInsertRows(n + 1, added);
        }
    }
    rows_.resize(static_cast<std::size_t>(n));  // drops the blank row 1 of an empty table
    rows_.insert(rows_.end(), records.begin(), records.end());
    count_ = n + added;
    if (listener_) {
        if (n == 0) {
            listener_->reset();
        } else {
            listener_->rowsInserted(n + 1, added);
        }
    }
}

}  // namespace velmora
