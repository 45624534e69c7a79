#include "recorder/undo_recorder.h"

#include <algorithm>
#include <utility>

namespace velmora {

void UndoRecorder::stateChanged() {
    if (onStateChanged) onStateChanged();
}

void UndoRecorder::beginStep(StepId id) {
    if (open_ && open_->gesture) closeGesture();
    if (open_) {
        ++open_->depth;
        return;
    }
    open_.emplace();
    open_->depth = 1;
    open_->step.id = id;
    open_->step.rowBefore = grid_.row();
}

void UndoRecorder::endStep() {
    if (!open_ || --open_->depth > 0) return;
    settleChanges();
    UndoStep step = std::move(open_->step);
    const std::optional<std::size_t> savedAfter = open_->savedAfter;
    open_.reset();
    step.rowAfter = grid_.row();
    const bool savedAsItEnds = savedAfter && *savedAfter == step.changes.size();
    // A command that changed nothing (Delete on an empty table, a cancelled
    // Open, a slider clicked in place) leaves nothing to undo.
    if (!step.changes.empty() || step.settingsAfter || step.sound) history_.push(std::move(step));
    if (savedAsItEnds)
        history_.markSaved();
    else if (savedAfter)
        history_.forgetSaved();  // saved halfway through a step: no undo leads back there
    // What undo offers now, and whether anything is unsaved: a step that
    // changed nothing was shown as one while it was open.
    stateChanged();
}

void UndoRecorder::beginRecordingStep() {
    beginStep({StepKind::Recording});
    recordingStepOpen_ = true;
}

void UndoRecorder::endRecordingStep() {
    if (!recordingStepOpen_) return;
    recordingStepOpen_ = false;
    endStep();
}

void UndoRecorder::closeGesture() {
    if (!open_ || !open_->gesture) return;
    open_->gesture = false;
    open_->depth = 1;
    endStep();
}

void UndoRecorder::joinGesture(StepId id) {
    if (open_ && !open_->gesture) return;  // part of the command it runs inside
    if (open_ && open_->step.id == id) return;
    closeGesture();
    beginStep(id);
    open_->gesture = true;
}

void UndoRecorder::touchRow(int row) {
    if (!open_) return;
    // Appends before this one are a change of their own; the row is compared
    // from here on.
    if (open_->appended > 0) settleChanges();
    open_->changedRows.try_emplace(row, table().record(row));
}

void UndoRecorder::noteAppended(int count) {
    if (!open_) return;
    // The appended records are behind every changed row, so the rows can be
    // compared now as well as later; now keeps the changes in their order.
    if (!open_->changedRows.empty()) {
        const int appended = open_->appended;
        open_->appended = 0;
        settleChanges();
        open_->appended = appended;
    }
    open_->appended += count;
}

void UndoRecorder::addChange(std::unique_ptr<TableChange> change) {
    if (open_) open_->step.changes.push_back(std::move(change));
}

void UndoRecorder::noteLoopChange(bool before, bool after) {
    if (!open_) return;
    open_->step.loopBefore = before;
    open_->step.loopAfter = after;
}

void UndoRecorder::noteSettingsChange(const ChannelSettings& before, const ChannelSettings& after) {
    if (!open_ || before == after) return;
    if (!open_->step.settingsBefore) open_->step.settingsBefore = before;
    open_->step.settingsAfter = after;
}

void UndoRecorder::noteSoundChange(const std::optional<Soundtrack>& before,
                                   const std::optional<Soundtrack>& after) {
    if (!open_) return;
    std::optional<SoundtrackChange>& sound = open_->step.sound;
    if (!sound) sound = SoundtrackChange{before, after};
    sound->after = after;
    // Moved and moved back within one step: nothing to undo.
    if (sound->before == sound->after) sound.reset();
}

void UndoRecorder::settleChanges() {
    if (!open_) return;
    StepInProgress& open = *open_;
    for (const auto& [row, before] : open.changedRows) {
        const RecordCells after = table().record(row);
        if (after != before) open.step.changes.push_back(recordChanged(row, before, after));
    }
    open.changedRows.clear();
    if (open.appended > 0) {
        open.step.changes.push_back(recordsAppended(open.appended));
        open.appended = 0;
    }
}

bool UndoRecorder::touchedRowsDiffer() const {
    const auto& rows = open_->changedRows;
    return std::any_of(rows.begin(), rows.end(), [this](const auto& row) {
        return row.first >= table().rowCount() || table().record(row.first) != row.second;
    });
}

bool UndoRecorder::changedSoFar() const {
    return !open_->step.changes.empty() || open_->step.settingsAfter || open_->step.sound ||
           open_->appended > 0 || touchedRowsDiffer();
}

// A command's step still open (a recording run) is no step to take yet. An
// open gesture closes first: it is the step undo takes once it has changed
// anything, and until then it keeps the redo.
bool UndoRecorder::undoable() const {
    if (!open_) return history_.canUndo();
    return open_->gesture && (changedSoFar() || history_.canUndo());
}

bool UndoRecorder::redoable() const {
    if (!open_) return history_.canRedo();
    return open_->gesture && !changedSoFar() && history_.canRedo();
}

std::optional<StepId> UndoRecorder::undoStep() const {
    if (!undoable()) return {};
    return open_ && changedSoFar() ? open_->step.id : history_.nextUndo().id;
}

std::optional<StepId> UndoRecorder::redoStep() const {
    if (!redoable()) return {};
    return history_.nextRedo().id;
}

std::optional<UndoRecorder::Taken> UndoRecorder::undo() {
    if (!undoable()) return {};
    closeGesture();
    if (!history_.canUndo()) return {};  // the gesture changed nothing
    UndoStep& step = history_.nextUndo();
    for (auto change = step.changes.rbegin(); change != step.changes.rend(); ++change)
        (*change)->undo(table());
    history_.undone();
    Taken taken{step.rowBefore, step.loopBefore, step.settingsBefore, {}};
    if (step.sound) taken.sound = step.sound->before;
    return taken;
}

std::optional<UndoRecorder::Taken> UndoRecorder::redo() {
    if (!redoable()) return {};
    closeGesture();
    UndoStep& step = history_.nextRedo();
    for (auto& change : step.changes) change->redo(table());
    history_.redone();
    Taken taken{step.rowAfter, step.loopAfter, step.settingsAfter, {}};
    if (step.sound) taken.sound = step.sound->after;
    return taken;
}

bool UndoRecorder::modified() const {
    if (!open_) return history_.modified();
    // A step still being built (a drag, a recording run) counts already,
    // once it has changed anything.
    const StepInProgress& open = *open_;
    const bool changing = open.step.changes.size() > open.savedAfter.value_or(0) ||
                          open.appended > 0 || touchedRowsDiffer();
    return changing || (!open.savedAfter && history_.modified());
}

void UndoRecorder::markSaved() {
    closeGesture();
    if (open_) {
        // Saved while a recording run goes on: what counts is whether the
        // run changes the table after this.
        settleChanges();
        open_->savedAfter = open_->step.changes.size();
    } else {
        history_.markSaved();
    }
    stateChanged();
}

}  // namespace velmora
