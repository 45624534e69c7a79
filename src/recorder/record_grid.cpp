/*
 * Keeps the grid's current row and raises the click callback only on a program row change, a
 * released press or a keyboard move. The free functions carry out New, Paste, Delete, Clear and
 * recording's append on the table. Every row change goes through moveSilently, the one place the
 * row is stored and the signal emitted.
 */
#include "recorder/record_grid.h"

#include <algorithm>

namespace velmora {

// Same row: no signal, so a view is not told twice.
void RecordGrid::moveSilently(int r) {
    if (r == row_) return;
    row_ = r;
    emit currentRowChanged(r);
}

void RecordGrid::setRow(int r) {
    // The header row is fixed and can never be current.
    if (r < 1 || r >= table_.rowCount()) throw CommandError("Grid index out of range");
    if (r == row_) return;
    moveSilently(r);
    if (onClick) onClick();
}

void RecordGrid::userPress(int r) {
    if (r < 1 || r >= table_.rowCount()) return;
    moveSilently(r);
}

// A release raises the click even when the press left the row as it was, so clicking the current
// row raises it again.
void RecordGrid::userRelease() {
    if (onClick) onClick();
}

void RecordGrid::userKeyMove(int r) {
    if (r < 1 || r >= table_.rowCount() || r == row_) return;
    moveSilently(r);
    if (onClick) onClick();
}

void RecordGrid::placeRow(int r) {
    moveSilently(std::clamp(r, 1, table_.rowCount() - 1));
}

void RecordGrid::clampRow() {
    moveSilently(std::clamp(row_, 1, table_.rowCount() - 1));
}

void insertNewRecord(RecordTable& table, int r, const ChannelValues& sliders, const RecFlags& rec,
                     int delay) {
    table.insertRecordRow(r);
    // The source row is read after the insert: for r = N it is row r itself,
    // whose texts are still those of the record that moved down.
    const int source = table.recordCount() - 1;
    const bool onlyRecord = table.recordCount() == 1;
    RecordCells cells{};
    for (int n = 1; n <= 8; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        cells[i] = (rec[i] || onlyRecord) ? sliders[i] : table.cell(source, n);
    }
    cells[kDelayColumn - 1] = delay;
    table.writeRecord(r, cells);
}

void pasteRecordAfter(RecordTable& table, int r, const RecordCells& clip) {
    // An empty table ignores r and puts the clip at row 1.
    const int at = table.recordCount() == 0 ? 1 : r + 1;
    table.insertRecordRow(at);
    table.writeRecord(at, clip);
}

void deleteCurrentRecord(RecordGrid& grid) {
    if (grid.recordCount() == 0) return;
    grid.table().removeRecord(grid.row());
    grid.clampRow();
}

void clearRecordTable(RecordGrid& grid) {
    grid.table().clear();
    grid.clampRow();
}

void fillAppendedRecord(RecordTable& table, const ChannelValues& sliders, const RecFlags& rec,
                        int delay) {
    const int last = table.recordCount();
    if (last == 0) return;
    RecordCells cells{};
    for (int c = 1; c <= 8; ++c) {
        const auto i = static_cast<std::size_t>(c - 1);
        // Example: with three records, a channel without REC takes record 2's value; a lone first
        // record takes every channel from the sliders.
        cells[i] = (rec[i] || last == 1) ? sliders[i] : table.cell(last - 1, c);
    }
    cells[kDelayColumn - 1] = delay;
    table.writeRecord(last, cells);
}

}  // namespace velmora
