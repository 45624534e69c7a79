// Undo and redo: how the recorder's commands become steps of the history.
#include <algorithm>
#include <utility>

#include "recorder/recorder.h"
#include "recorder/recorder_steps.h"

namespace velmora {

Recorder::StepScope::StepScope(Recorder& recorder, StepId id) : recorder_(recorder) {
    recorder_.beginStep(id);
}

Recorder::StepScope::~StepScope() {
    recorder_.endStep();
}

void Recorder::beginStep(StepId id) {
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

void Recorder::endStep() {
    if (!open_ || --open_->depth > 0) return;
    settleChanges();
    UndoStep step = std::move(open_->step);
    const std::optional<std::size_t> savedAfter = open_->savedAfter;
    open_.reset();
    step.rowAfter = grid_.row();
    const bool savedAsItEnds = savedAfter && *savedAfter == step.changes.size();
    // A command that changed nothing (Delete on an empty table, a cancelled
    // Open, a slider clicked in place) leaves nothing to undo.
    if (!step.changes.empty()) history_.push(std::move(step));
    if (savedAsItEnds)
        history_.markSaved();
    else if (savedAfter)
        history_.forgetSaved();  // saved halfway through a step: no undo leads back there
    // What undo offers now, and whether anything is unsaved: a step that
    // changed nothing was shown as one while it was open.
    emit stateChanged();
}

void Recorder::closeGesture() {
    if (!open_ || !open_->gesture) return;
    open_->gesture = false;
    open_->depth = 1;
    endStep();
}

void Recorder::endGesture() {
    closeGesture();
}

void Recorder::joinGesture(StepId id) {
    if (open_ && !open_->gesture) return;  // part of the command it runs inside
    if (open_ && open_->step.id == id) return;
    closeGesture();
    beginStep(id);
    open_->gesture = true;
}

void Recorder::touchRow(int row) {
    if (!open_) return;
    // Appends before this one are a change of their own; the row is compared
    // from here on.
    if (open_->appended > 0) settleChanges();
    open_->changedRows.try_emplace(row, table().record(row));
}

void Recorder::noteAppended(int count) {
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

void Recorder::addChange(std::unique_ptr<TableChange> change) {
    if (open_) open_->step.changes.push_back(std::move(change));
}

void Recorder::settleChanges() {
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

ControlStates Recorder::controls() const {
    return deriveControls(loop_, recordCount(), {undoable(), redoable()});
}

bool Recorder::touchedRowsDiffer() const {
    const auto& rows = open_->changedRows;
    return std::any_of(rows.begin(), rows.end(), [this](const auto& row) {
        return row.first >= table().rowCount() || table().record(row.first) != row.second;
    });
}

bool Recorder::changedSoFar() const {
    return !open_->step.changes.empty() || open_->appended > 0 || touchedRowsDiffer();
}

// A command's step still open (a recording run) is no step to take yet. An
// open gesture closes first: it is the step undo takes once it has changed
// anything, and until then it keeps the redo.
bool Recorder::undoable() const {
    if (!open_) return history_.canUndo();
    return open_->gesture && (changedSoFar() || history_.canUndo());
}

bool Recorder::redoable() const {
    if (!open_) return history_.canRedo();
    return open_->gesture && !changedSoFar() && history_.canRedo();
}

std::optional<StepId> Recorder::undoStep() const {
    if (!canUndo()) return {};
    return open_ && changedSoFar() ? open_->step.id : history_.nextUndo().id;
}

std::optional<StepId> Recorder::redoStep() const {
    if (!canRedo()) return {};
    return history_.nextRedo().id;
}

bool Recorder::modified() const {
    if (!open_) return history_.modified();
    // A step still being built (a drag, a recording run) counts already,
    // once it has changed anything.
    const StepInProgress& open = *open_;
    const bool changing = open.step.changes.size() > open.savedAfter.value_or(0) ||
                          open.appended > 0 || touchedRowsDiffer();
    return changing || (!open.savedAfter && history_.modified());
}

void Recorder::markSaved() {
    closeGesture();
    if (open_) {
        // Saved while a recording run goes on: what counts is whether the
        // run changes the table after this.
        settleChanges();
        open_->savedAfter = open_->step.changes.size();
    } else {
        history_.markSaved();
    }
    emit stateChanged();
}

void Recorder::undo() {
    if (!canUndo()) return;
    closeGesture();
    if (!history_.canUndo()) return;  // the gesture changed nothing
    UndoStep& step = history_.nextUndo();
    for (auto change = step.changes.rbegin(); change != step.changes.rend(); ++change)
        (*change)->undo(table());
    if (step.loopBefore) host_.setLoopBoxTicked(*step.loopBefore);
    history_.undone();
    // The row as it was, without loading it: the sliders stay.
    grid_.placeRow(step.rowBefore);
    emit stateChanged();
}

void Recorder::redo() {
    if (!canRedo()) return;
    closeGesture();
    UndoStep& step = history_.nextRedo();
    for (auto& change : step.changes) change->redo(table());
    if (step.loopAfter) host_.setLoopBoxTicked(*step.loopAfter);
    history_.redone();
    grid_.placeRow(step.rowAfter);
    emit stateChanged();
}

void Recorder::replaceRecords(std::vector<RecordCells> records, StepKind step,
                              std::optional<bool> loop) {
    StepScope scope(*this, {step});
    // No records in place of none, and the loop box as it was: nothing to undo.
    if (records.empty() && recordCount() == 0 && (!loop || *loop == host_.loopBoxTicked())) {
        grid_.placeRow(1);
        emit stateChanged();
        return;
    }
    if (loop) {
        open_->step.loopBefore = host_.loopBoxTicked();
        open_->step.loopAfter = *loop;
    }
    settleChanges();
    std::vector<RecordCells> previous = table().swapRecords(std::move(records));
    addChange(recordsReplaced(std::move(previous)));
    grid_.placeRow(1);
    if (loop) host_.setLoopBoxTicked(*loop);
    if (loop_.phase() == LoopPhase::Recording && recordCount() > 0) loop_.transportReleased = true;
    emit stateChanged();
}

}  // namespace velmora
