// Undo and redo: how the recorder's commands become steps of the history.
#include <utility>

#include "recorder/recorder.h"
#include "recorder/recorder_steps.h"

namespace velmora {

Recorder::StepScope::StepScope(Recorder& recorder, const std::string& name) : recorder_(recorder) {
    recorder_.beginStep(name);
}

Recorder::StepScope::~StepScope() {
    recorder_.endStep();
}

void Recorder::beginStep(const std::string& name) {
    if (open_ && open_->gesture) closeGesture();
    if (open_) {
        ++open_->depth;
        return;
    }
    open_.emplace();
    open_->depth = 1;
    open_->step.name = name;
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
    // Open) leaves nothing to undo.
    const bool kept = !step.changes.empty();
    if (kept) history_.push(std::move(step));
    if (savedAsItEnds)
        history_.markSaved();
    else if (savedAfter)
        history_.forgetSaved();  // saved halfway through a step: no undo leads back there
    if (kept || savedAfter) host_.showRecorderState();  // what undo offers now
}

void Recorder::closeGesture() {
    if (!open_ || !open_->gesture) return;
    open_->gesture = false;
    open_->depth = 1;
    endStep();
}

void Recorder::endSliderGesture() {
    closeGesture();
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

bool Recorder::canUndo() const {
    return (open_ && open_->gesture) || history_.canUndo();
}

bool Recorder::canRedo() const {
    return !(open_ && open_->gesture) && history_.canRedo();
}

std::string Recorder::undoName() const {
    if (open_ && open_->gesture) return open_->step.name;
    return history_.canUndo() ? history_.nextUndo().name : std::string();
}

std::string Recorder::redoName() const {
    return canRedo() ? history_.nextRedo().name : std::string();
}

bool Recorder::modified() const {
    if (!open_) return history_.modified();
    // A step still being built (a drag, a recording run) counts already.
    const StepInProgress& open = *open_;
    const bool changing = open.gesture || !open.changedRows.empty() || open.appended > 0 ||
                          open.step.changes.size() > open.savedAfter.value_or(0);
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
    host_.showRecorderState();
}

void Recorder::undo() {
    if (editingLocked() || (open_ && !open_->gesture)) return;
    closeGesture();
    if (!history_.canUndo()) return;
    UndoStep& step = history_.nextUndo();
    for (auto change = step.changes.rbegin(); change != step.changes.rend(); ++change)
        (*change)->undo(table());
    if (step.loopBefore) host_.setLoopBoxTicked(*step.loopBefore);
    history_.undone();
    // The row as it was, without loading it: the sliders stay.
    grid_.placeRow(step.rowBefore);
    host_.showRecorderState();
}

void Recorder::redo() {
    if (editingLocked() || (open_ && !open_->gesture)) return;
    closeGesture();
    if (!history_.canRedo()) return;
    UndoStep& step = history_.nextRedo();
    for (auto& change : step.changes) change->redo(table());
    if (step.loopAfter) host_.setLoopBoxTicked(*step.loopAfter);
    history_.redone();
    grid_.placeRow(step.rowAfter);
    host_.showRecorderState();
}

void Recorder::replaceRecords(std::vector<RecordCells> records, const std::string& stepName,
                              std::optional<bool> loop) {
    StepScope scope(*this, stepName);
    // No records in place of none, and the loop box as it was: nothing to undo.
    if (records.empty() && recordCount() == 0 && (!loop || *loop == host_.loopBoxTicked())) {
        grid_.placeRow(1);
        host_.showRecorderState();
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
    host_.showRecorderState();
}

}  // namespace velmora
