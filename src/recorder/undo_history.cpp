/*
 * Keeps undoable changes to the record table in a bounded history. Each change kind stores only
 * the records it needs to reverse itself and reports its memory, which UndoStep and UndoHistory
 * sum. push drops the redo tail, appends the step, then trims the oldest steps by count and by
 * bytes. position_ counts applied steps and saved_ marks the position that matches the last save,
 * so truncating and trimming must shift or clear it.
 */
#include "recorder/undo_history.h"

#include <numeric>
#include <utility>

namespace velmora {

namespace {

// Each single-record change is charged this fixed size per record it stores, whatever its cells
// hold.
constexpr std::size_t kRecordBytes = sizeof(RecordCells);

class RecordInserted final : public TableChange {
  public:
    RecordInserted(int row, const RecordCells& cells) : row_(row), cells_(cells) {}
    void undo(RecordTable& table) override { table.removeRecord(row_); }
    void redo(RecordTable& table) override {
        table.insertRecordRow(row_);
        table.writeRecord(row_, cells_);
    }
    std::size_t storedBytes() const override { return kRecordBytes; }

  private:
    int row_;
    RecordCells cells_;
};

// Removal is insertion run backwards: undo puts the stored record back at its row, and redo
// removes it again.
class RecordRemoved final : public TableChange {
  public:
    RecordRemoved(int row, const RecordCells& cells) : inserted_(row, cells) {}
    void undo(RecordTable& table) override { inserted_.redo(table); }
    void redo(RecordTable& table) override { inserted_.undo(table); }
    std::size_t storedBytes() const override { return kRecordBytes; }

  private:
    RecordInserted inserted_;
};

class RecordChanged final : public TableChange {
  public:
    RecordChanged(int row, const RecordCells& before, const RecordCells& after)
        : row_(row), before_(before), after_(after) {}
    void undo(RecordTable& table) override { table.writeRecord(row_, before_); }
    void redo(RecordTable& table) override { table.writeRecord(row_, after_); }
    // It keeps both the old and the new record, so it counts twice.
    std::size_t storedBytes() const override { return 2 * kRecordBytes; }

  private:
    int row_;
    RecordCells before_;
    RecordCells after_;
};

// What a vector of records holds, spare room included.
std::size_t heldBytes(const std::vector<RecordCells>& records) {
    // Capacity, not size, so the spare room a vector keeps after a swap or a take counts against
    // the bound.
    return records.capacity() * kRecordBytes;
}

// Undo and redo are the same move: the records kept here and the table's
// trade places.
class RecordsReplaced final : public TableChange {
  public:
    explicit RecordsReplaced(std::vector<RecordCells>&& other) : other_(std::move(other)) {}
    void undo(RecordTable& table) override { other_ = table.swapRecords(std::move(other_)); }
    void redo(RecordTable& table) override { other_ = table.swapRecords(std::move(other_)); }
    std::size_t storedBytes() const override { return heldBytes(other_); }

  private:
    std::vector<RecordCells> other_;
};

// The appended records stay in the table; they are kept here only while
// undone, and handed back whole on redo.
class RecordsAppended final : public TableChange {
  public:
    explicit RecordsAppended(int count) : count_(count) {}
    // Undo relies on the appended records still being the last count_ records of the table; it
    // moves them into taken_, and redo appends them back.
    void undo(RecordTable& table) override { taken_ = table.takeLastRecords(count_); }
    void redo(RecordTable& table) override { table.appendRecords(std::move(taken_)); }
    std::size_t storedBytes() const override { return heldBytes(taken_); }

  private:
    int count_;
    std::vector<RecordCells> taken_;
};

}  // namespace

std::unique_ptr<TableChange> recordInserted(int row, const RecordCells& cells) {
    return std::make_unique<RecordInserted>(row, cells);
}

std::unique_ptr<TableChange> recordRemoved(int row, const RecordCells& cells) {
    return std::make_unique<RecordRemoved>(row, cells);
}

std::unique_ptr<TableChange> recordChanged(int row, const RecordCells& before,
                                           const RecordCells& after) {
    return std::make_unique<RecordChanged>(row, before, after);
}

std::unique_ptr<TableChange> recordsReplaced(std::vector<RecordCells>&& previous) {
    return std::make_unique<RecordsReplaced>(std::move(previous));
}

std::unique_ptr<TableChange> recordsAppended(int count) {
    return std::make_unique<RecordsAppended>(count);
}

std::size_t UndoStep::storedBytes() const {
    return std::accumulate(changes.begin(), changes.end(), std::size_t(0),
                           [](std::size_t sum, const auto& c) { return sum + c->storedBytes(); });
}

std::size_t UndoHistory::storedBytes() const {
    return std::accumulate(
        steps_.begin(), steps_.end(), std::size_t(0),
        [](std::size_t sum, const UndoStep& s) { return sum + s.storedBytes(); });
}

void UndoHistory::push(UndoStep step) {
    // The saved state may sit among the steps that can no longer come back.
    if (saved_ && *saved_ > position_) saved_.reset();
    steps_.erase(steps_.begin() + std::ptrdiff_t(position_), steps_.end());
    steps_.push_back(std::move(step));
    position_ = steps_.size();
    bound();
}

void UndoHistory::bound() {
    // Only just pushed, every step is applied: a step holds what it held when
    // it was pushed, so the bound needs counting only here.
    std::size_t bytes = storedBytes();
    // The oldest step goes while there are more than 100 steps, or while the bytes exceed the
    // bound and more than one step is left, so a single oversized step stays.
    while (steps_.size() > kMaxSteps || (steps_.size() > 1 && bytes > kMaxStoredBytes)) {
        bytes -= steps_.front().storedBytes();
        steps_.pop_front();
        --position_;
        // Positions shift down by one with the front step; a save at 0 was the state before the
        // dropped step, which no undo can reach any more.
        if (saved_) {
            if (*saved_ == 0)
                saved_.reset();
            else
                --*saved_;
        }
    }
}

void UndoHistory::markSaved() {
    saved_ = position_;
}

bool UndoHistory::modified() const {
    // With no saved position there is no reachable saved state, so the table counts as modified.
    return !saved_ || *saved_ != position_;
}

}  // namespace velmora
