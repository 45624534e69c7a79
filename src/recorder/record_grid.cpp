#include "record_grid.h"

#include <algorithm>

namespace velmora {

void RecordGrid::moveSilently(int r) {
    if (r == row_) return;
    row_ = r;
    if (listener_) listener_->currentRowChanged(r);
}

void RecordGrid::setRow(int r) {
    // The header row is fixed and can never be current.
    if (r < 1 || r >= table_.rowCount()) throw VelmoraError("Grid index out of range");
    if (r == row_) return;
    moveSilently(r);
    if (onClick) onClick();
}

void RecordGrid::userPress(int r) {
    if (r < 1 || r >= table_.rowCount()) return;
    moveSilently(r);
}

void RecordGrid::userRelease() {
    if (onClick) onClick();
}

void RecordGrid::userKeyMove(int r) {
    if (r < 1 || r >= table_.rowCount() || r == row_) return;
    moveSilently(r);
    if (onClick) onClick();
}

void RecordGrid::clampRow() {
    moveSilently(std::clamp(row_, 1, table_.rowCount() - 1));
}

void NewRecordAt(RecordTable& table, int r, const ChannelArray& sliders, const RecFlags& rec,
                 int delay) {
    table.InsertRecordRow(r);
    // The source row is read after the insert: for r = N it is row r itself,
    // whose texts are still those of the record that moved down.
    const int source = table.RecordCount() - 1;
    const bool onlyRecord = table.RecordCount() == 1;
    RecordCells cells{};
    for (int n = 1; n <= 8; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        cells[i] = (rec[i] || onlyRecord) ? sliders[i] : table.cell(source, n);
    }
    cells[kDelayColumn - 1] = delay;
    table.writeRecord(r, cells);
}

void PasteRecordAfter(RecordTable& table, int r, const RecordCells& clip) {
    const int at = table.RecordCount() == 0 ? 1 : r + 1;
    table.InsertRecordRow(at);
    table.writeRecord(at, clip);
}

void DeleteCurrentRecord(RecordGrid& grid) {
    if (grid.RecordCount() == 0) return;
    grid.table().removeRecord(grid.Row());
    grid.clampRow();
}

void ClearRecordTable(RecordGrid& grid) {
    grid.table().clear();
    grid.clampRow();
}

void FillAppendedRecord(RecordTable& table, const ChannelArray& sliders, const RecFlags& rec,
                        int delay) {
    const int last = table.RecordCount();
    if (last == 0) return;
    RecordCells cells{};
    for (int c = 1; c <= 8; ++c) {
        const auto i = static_cast<std::size_t>(c - 1);
        cells[i] = (rec[i] || last == 1) ? sliders[i] : table.cell(last - 1, c);
    }
    cells[kDelayColumn - 1] = delay;
    table.writeRecord(last, cells);
}

}  // namespace velmora
