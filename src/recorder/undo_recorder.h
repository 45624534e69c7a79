#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "recorder/record_grid.h"
#include "recorder/recorder_steps.h"
#include "recorder/undo_history.h"

namespace velmora {

// The undo step a command is building. Commands that run inside another
// one's scope (inside a recording run) join its step. (At namespace scope:
// some compilers refuse an optional of a nested type with member
// initializers inside its enclosing class.)
struct StepInProgress {
    UndoStep step;
    int depth = 0;
    std::map<int, RecordCells> changedRows;  // row -> its cells before the step
    int appended = 0;                        // records appended, not yet a change
    bool gesture = false;  // a slider's or the delay field's writes, open until it ends
    // Saved (or opened) while the step was open, when it held this many
    // changes: the saved table is the one the step leaves only if no more come.
    std::optional<std::size_t> savedAfter;
};

// Turns what the recorder's commands change in the grid into steps of the
// undo history, takes them back and makes them again, and knows whether the
// table differs from what was saved. It knows nothing of the loops: whether
// undo may run now is the recorder's to say.
class UndoRecorder {
  public:
    explicit UndoRecorder(RecordGrid& grid) : grid_(grid) {}
    UndoRecorder(const UndoRecorder&) = delete;
    UndoRecorder& operator=(const UndoRecorder&) = delete;

    // A step ended, kept or not, or the saved state moved: what undo offers
    // and whether anything is unsaved may differ now.
    std::function<void()> onStateChanged;

    // Collects what a command changes into one step (or into the step of
    // the command it runs inside).
    class Scope {
      public:
        Scope(UndoRecorder& steps, StepId id) : steps_(steps) { steps_.beginStep(id); }
        ~Scope() { steps_.endStep(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        UndoRecorder& steps_;
    };

    void beginStep(StepId id);
    void endStep();
    // The recording run's step, open from Record until the run stops going
    // on; ending it when none is open does nothing.
    void beginRecordingStep();
    void endRecordingStep();
    // A write of a slider or the delay field: it joins the command it runs
    // inside, or the gesture of the same control, or begins a gesture.
    void joinGesture(StepId id);
    // The drag, key press or arrow press ended: what it wrote is one step.
    void closeGesture();

    // The command is about to change the cells of record `row`.
    void touchRow(int row);
    // The command is about to insert, remove or replace records: the cell
    // changes so far become changes of their own first.
    void settleChanges();
    void noteAppended(int count);
    void addChange(std::unique_ptr<TableChange> change);
    // The open step sets the loop box (a download); undo puts it back.
    void noteLoopChange(bool before, bool after);
    // The open step changes the channels' settings; undo puts them back.
    void noteSettingsChange(const ChannelSettings& before, const ChannelSettings& after);
    // The open step changes the soundtrack; undo puts it back.
    void noteSoundChange(const std::optional<Soundtrack>& before,
                         const std::optional<Soundtrack>& after);

    // Whether there is a step to take each way, loops aside.
    bool undoable() const;
    bool redoable() const;
    // The step the next undo or redo takes, while there is one.
    std::optional<StepId> undoStep() const;
    std::optional<StepId> redoStep() const;

    // What an undo or redo did beyond the table: the row to make current
    // and the loop box, where the step changed it.
    struct Taken {
        int row = 1;
        std::optional<bool> loop;
        std::optional<ChannelSettings> settings;
        // The soundtrack to put in place, where the step changed it.
        std::optional<std::optional<Soundtrack>> sound;
    };
    // Takes the next step back, or makes it again, in the table; nothing
    // when there is none (a gesture that changed nothing).
    std::optional<Taken> undo();
    std::optional<Taken> redo();

    // The table differs from what was last saved or opened.
    bool modified() const;
    void markSaved();
    const UndoHistory& history() const { return history_; }

  private:
    RecordTable& table() { return grid_.table(); }
    const RecordTable& table() const { return grid_.table(); }
    void stateChanged();
    // While a step is open: it has changed the table so far; a row it
    // touched differs from before.
    bool changedSoFar() const;
    bool touchedRowsDiffer() const;

    RecordGrid& grid_;
    UndoHistory history_;
    std::optional<StepInProgress> open_;
    bool recordingStepOpen_ = false;
};

}  // namespace velmora
