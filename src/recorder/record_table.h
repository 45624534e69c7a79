#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/channels.h"
#include "core/error.h"

namespace velmora {

inline constexpr int kColumnCount = 10;  // 0 number, 1..8 channels, 9 delay
inline constexpr int kDelayColumn = 9;

// How playback goes from a record to the next during the record's delay: at
// once (the board's own way), in a straight line, or easing in and out.
enum class Transition : std::int32_t { Jump = 0, Linear = 1, Ease = 2 };

// One record row: columns 1..9 (index 0 = column 1), then the record's
// transition, which is no column of the grid. A cell is a number or blank;
// blank reads as the empty text. Kept in the row so that whatever moves a
// record (copy, paste, undo) moves its transition with it.
using RecordCells = std::array<std::int32_t, kChannelCount + 2>;
// Where the delay sits in RecordCells, behind the channels.
inline constexpr std::size_t kDelayCell = kDelayColumn - 1;
inline constexpr std::size_t kTransitionCell = kDelayCell + 1;
inline constexpr std::int32_t kBlankCell = std::numeric_limits<std::int32_t>::min();

// A record's transition; anything unknown plays as a jump.
inline Transition transitionOf(const RecordCells& cells) {
    const std::int32_t t = cells[kTransitionCell];
    return t == std::int32_t(Transition::Linear) || t == std::int32_t(Transition::Ease)
               ? Transition(t)
               : Transition::Jump;
}

// The motion sequence as the grid shows it. Row 0 is the header, rows 1..N
// are records; with no records row 1 is a blank row. Cells hold integers, so
// a million records cost 40 MB, not a million strings.
class RecordTable {
  public:
    // Told of every change so a view can follow.
    class Listener {
      public:
        virtual ~Listener() = default;
        virtual void rowsInserted(int row, int count) = 0;  // grid rows
        virtual void rowsRemoved(int row, int count) = 0;
        virtual void cellsChanged(int firstRow, int lastRow) = 0;
        virtual void reset() = 0;
        // Called before the matching change, for views that must be warned
        // first (Qt item models). cellsChanged needs no warning.
        virtual void aboutToInsertRows(int /*row*/, int /*count*/) {}
        virtual void aboutToRemoveRows(int /*row*/, int /*count*/) {}
        virtual void aboutToReset() {}
    };
    void setListener(Listener* l) { listener_ = l; }

    int recordCount() const;
    int rowCount() const;  // grid rows incl. the header: max(2, N + 1)

    std::string cellText(int row, int col) const;  // row 0 = header texts
    std::int32_t cell(int row, int col) const;     // raw value or kBlankCell
    // Throws CommandError "'%s' is not a valid integer value".
    std::int32_t strictRead(int row, int col) const;
    std::int32_t lenientRead(int row, int col) const;  // 0 for blank
    void write(int row, int col, std::int32_t value);
    RecordCells record(int row) const;
    // Records 1..N as they are, valid until the table next changes.
    std::span<const RecordCells> records() const {
        return {rows_.data(), std::size_t(recordCount())};
    }
    void writeRecord(int row, const RecordCells& cells);
    // A record's transition (row 1..N; the blank row's is a jump).
    Transition transition(int row) const;
    void setTransition(int row, Transition transition);

    // Table operations; they keep the row and numbering invariants.
    void insertRecordRow(int p);  // 1 <= p <= N + 1; row p keeps its old texts
    void appendRecordRow();
    void removeRecord(int r);  // Delete's data part: rows below move up
    void clear();              // N = 0, row 1 blank
    // Appends many whole records at once (loaders).
    void appendRecords(const std::vector<RecordCells>& records);
    // The same for records the caller gives up: an empty table takes the
    // vector over as it is, so a big file costs the table's size only once.
    // Once appended, `records` is left empty and holds no memory; when
    // memory runs out it is left as it was.
    void appendRecords(std::vector<RecordCells>&& records);

    // Puts `records` in place of the table's records, which come back: no
    // record is copied either way, so a whole table can be kept aside (for
    // undo) at no cost. An empty vector leaves the table empty.
    std::vector<RecordCells> swapRecords(std::vector<RecordCells>&& records);
    // Removes the last `n` records and gives them back: all of them as the
    // table's own vector, as swapRecords() does, fewer in a vector of their
    // exact size. When they are at least as many as the records that stay,
    // the table gives back its spare room as well.
    std::vector<RecordCells> takeLastRecords(int n);

    // The memory the records take, spare room included, in bytes.
    std::size_t storedBytes() const { return rows_.capacity() * sizeof(RecordCells); }

    // The text of column 0..9 in the header row.
    static std::string headerText(int col);

  private:
    void checkRecordRow(int row) const;
    void checkCell(int row, int col) const;

    std::vector<RecordCells> rows_{RecordCells{
        kBlankCell, kBlankCell, kBlankCell, kBlankCell, kBlankCell, kBlankCell, kBlankCell,
        kBlankCell, kBlankCell, std::int32_t(Transition::Jump)}};  // rows_[k-1] = row k
    int count_ = 0;
    Listener* listener_ = nullptr;
};

}  // namespace velmora
