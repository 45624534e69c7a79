#include "recorder/recorder.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace velmora {

Recorder::Recorder(Pacer& pacer, RecorderHost& host) : pacer_(pacer), host_(host) {
    grid_.onClick = [this] { loadCurrentRecord(); };
}

void Recorder::newRecord() {
    if (editingLocked()) return;
    insertNewRecord(table(), grid_.row(), host_.sliderValues(), host_.recFlags(),
                    host_.delayTicks());
    host_.showRecorderState();
}

void Recorder::deleteRecord() {
    if (editingLocked() || recordCount() == 0) return;
    deleteCurrentRecord(grid_);
    host_.showRecorderState();
}

void Recorder::copyRecord() {
    if (recordCount() == 0) return;
    // Straight into the clipboard: a cell that does not convert leaves the
    // entries before it copied and the rest as they were.
    for (int col = 1; col <= kDelayColumn; ++col)
        clipboard_.cells[std::size_t(col - 1)] = table().strictRead(grid_.row(), col);
    clipboard_.filled = true;
    host_.showRecorderState();
}

void Recorder::cutRecord() {
    // Deliberate: while a loop runs, Cut only copies (Delete holds back).
    copyRecord();
    deleteRecord();
}

void Recorder::pasteRecord() {
    if (editingLocked() || !clipboard_.filled) return;
    pasteRecordAfter(table(), grid_.row(), clipboard_.cells);
    host_.showRecorderState();
}

void Recorder::deleteAllRecords() {
    if (editingLocked() || recordCount() == 0) return;
    clearTable();
}

void Recorder::clearTable() {
    clearRecordTable(grid_);
    host_.showRecorderState();
}

void Recorder::goToFirstRecord() {
    grid_.setRow(1);
}

void Recorder::goToLastRecord() {
    if (recordCount() >= 1) grid_.setRow(recordCount());
}

void Recorder::loadCurrentRecord() {
    if (editingLocked() || recordCount() == 0) return;
    // Each control runs its change handler as it is set, and those may write
    // the limited value back into the record: read the row afresh each time.
    host_.setDelayTicks(table().strictRead(grid_.row(), kDelayColumn));
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const std::int32_t value = table().strictRead(grid_.row(), channel);
        host_.setSliderPosition(channel, limitedPositionOf(value));
    }
}

void Recorder::writeDelayBack(int ticks) {
    // Deliberate: also while a loop runs, into whatever row is current.
    if (recordCount() == 0) return;
    table().write(grid_.row(), kDelayColumn, ticks);
}

void Recorder::writeSliderValue(int channel, int value) {
    if (!host_.recFlags()[std::size_t(channel - 1)] || recordCount() == 0) return;
    table().write(grid_.row(), channel, value);
}

void Recorder::appendRecords(std::vector<RecordCells> records) {
    table().appendRecords(std::move(records));
    // Records a file brings while recording bring Play, Begin and End back,
    // as an append would; during playback they only join the run.
    if (loop_.phase() == LoopPhase::Recording && recordCount() > 0) loop_.transportReleased = true;
    host_.showRecorderState();
}

}  // namespace velmora
