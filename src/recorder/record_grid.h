#pragma once

#include <QObject>
#include <array>
#include <functional>

#include "core/channels.h"
#include "recorder/record_table.h"

namespace velmora {

// Which channels' REC boxes are ticked, channel 1 first.
using RecFlags = std::array<bool, kChannelCount>;

// The record table with the grid's current row and its click event. The
// current row is always 1..rowCount()-1.
class RecordGrid : public QObject {
    Q_OBJECT
  public:
    RecordTable& table() { return table_; }
    const RecordTable& table() const { return table_; }
    int recordCount() const { return table_.recordCount(); }

    // Raised synchronously in the cases the grid raises its click event.
    std::function<void()> onClick;

    int row() const { return row_; }
    // The program sets the current row: throws "Grid index out of range"
    // outside the grid; raises the click event only when the row changes.
    void setRow(int r);

    // The user's side of the grid.
    void userPress(int r);    // left press on a record cell: row r current
    void userRelease();       // release after a press: click event
    void userKeyMove(int r);  // keyboard move to row r: row current, click event

    // Keeps the current row inside the grid after rows went away (no click).
    void clampRow();
    // Makes row r current, or the nearest row the grid has, without the
    // click event: nothing is loaded.
    void placeRow(int r);

  signals:
    // The current row moved, by the user or the program: a view shows it
    // (and scrolls it into view).
    void currentRowChanged(int row);

  private:
    void moveSilently(int r);

    RecordTable table_;
    int row_ = 1;
};

// Editing steps that need no window. `r` is the current row, N the count
// before the command.

// New: a record goes in at row r; channels from the sliders where REC is
// ticked (or when it is the only record), otherwise from the record that was
// number max(r, N - 1); the delay from DELAY.
void insertNewRecord(RecordTable& table, int r, const ChannelValues& sliders, const RecFlags& rec,
                     int delay);
// Paste: a record goes in after row r (at row 1 into an empty table).
void pasteRecordAfter(RecordTable& table, int r, const RecordCells& clip);
// Delete: removes the record at the current row; the grid keeps a valid row.
void deleteCurrentRecord(RecordGrid& grid);
// clearRecordTable's data part: no records, row 1 blank and current (no click).
void clearRecordTable(RecordGrid& grid);
// Recording's append: fills record N from the sliders (REC or first record),
// the previous record and DELAY.
void fillAppendedRecord(RecordTable& table, const ChannelValues& sliders, const RecFlags& rec,
                        int delay);

}  // namespace velmora
