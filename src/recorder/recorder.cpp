#include "recorder/recorder.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace velmora {

Recorder::Recorder(Pacer& pacer, RecorderHost& host, MotionDesk& desk)
    : pacer_(pacer), host_(host), desk_(desk) {
    grid_.onClick = [this] { loadCurrentRecord(); };
}

void Recorder::newRecord() {
    if (editingLocked()) return;
    StepScope step(*this, {StepKind::NewRecord});
    settleChanges();
    const int row = grid_.row();
    insertNewRecord(table(), row, desk_.sliderValues(), desk_.recFlags(), host_.delayTicks());
    addChange(recordInserted(row, table().record(row)));
    emit stateChanged();
}

void Recorder::deleteRecord() {
    if (editingLocked() || recordCount() == 0) return;
    StepScope step(*this, {StepKind::Delete});
    settleChanges();
    const int row = grid_.row();
    const RecordCells cells = table().record(row);
    deleteCurrentRecord(grid_);
    addChange(recordRemoved(row, cells));
    emit stateChanged();
}

void Recorder::copyRecord() {
    if (recordCount() == 0) return;
    // Straight into the clipboard: a cell that does not convert leaves the
    // entries before it copied and the rest as they were.
    for (int col = 1; col <= kDelayColumn; ++col)
        clipboard_.cells[std::size_t(col - 1)] = table().strictRead(grid_.row(), col);
    clipboard_.filled = true;
    emit stateChanged();
}

void Recorder::cutRecord() {
    StepScope step(*this, {StepKind::Cut});
    // Deliberate: while a loop runs, Cut only copies (Delete holds back).
    copyRecord();
    deleteRecord();
}

void Recorder::pasteRecord() {
    if (editingLocked() || !clipboard_.filled) return;
    StepScope step(*this, {StepKind::Paste});
    settleChanges();
    const int at = recordCount() == 0 ? 1 : grid_.row() + 1;
    pasteRecordAfter(table(), grid_.row(), clipboard_.cells);
    addChange(recordInserted(at, clipboard_.cells));
    emit stateChanged();
}

void Recorder::deleteAllRecords() {
    if (editingLocked() || recordCount() == 0) return;
    StepScope step(*this, {StepKind::DeleteAll});
    clearTable();
}

void Recorder::clearTable() {
    // The records go into the step whole, moved, not copied.
    settleChanges();
    addChange(recordsReplaced(table().swapRecords({})));
    grid_.placeRow(1);
    emit stateChanged();
}

void Recorder::goToFirstRecord() {
    grid_.setRow(1);
}

void Recorder::goToLastRecord() {
    if (recordCount() >= 1) grid_.setRow(recordCount());
}

void Recorder::loadCurrentRecord() {
    if (editingLocked() || recordCount() == 0) return;
    // A value the controls cannot show comes back limited into the record:
    // those write-backs are one step.
    StepScope step(*this, {StepKind::LoadRecord});
    // Each control runs its change handler as it is set, and those may write
    // the limited value back into the record: read the row afresh each time.
    // The sliders take the value their range allows.
    host_.setDelayTicks(table().strictRead(grid_.row(), kDelayColumn));
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const std::int32_t value = table().strictRead(grid_.row(), channel);
        desk_.loadSliderValue(channel, valueOfPosition(limitedPositionOf(value)));
    }
}

void Recorder::writeDelayBack(int ticks) {
    // Deliberate: also while a loop runs, into whatever row is current.
    if (recordCount() == 0) return;
    // Held, an arrow steps the field over and over: one step for the hold.
    joinGesture({StepKind::Delay});
    touchRow(grid_.row());
    table().write(grid_.row(), kDelayColumn, ticks);
    emit stateChanged();
}

void Recorder::writeSliderValue(int channel, int value) {
    if (!desk_.recFlags()[std::size_t(channel - 1)] || recordCount() == 0) return;
    // A drag writes at every notification; all of them are one step, open
    // until the drag ends. Inside another command (a record being loaded)
    // the write is part of that command's step.
    joinGesture({StepKind::Slider, channel});
    touchRow(grid_.row());
    table().write(grid_.row(), channel, value);
    emit stateChanged();
}

void Recorder::appendRecords(std::vector<RecordCells> records) {
    StepScope step(*this, {StepKind::AddFromFile});
    const int before = recordCount();
    table().appendRecords(std::move(records));
    noteAppended(recordCount() - before);
    // Records a file brings while recording bring Play, Begin and End back,
    // as an append would; during playback they only join the run.
    if (loop_.phase() == LoopPhase::Recording && recordCount() > 0) loop_.transportReleased = true;
    emit stateChanged();
}

}  // namespace velmora
