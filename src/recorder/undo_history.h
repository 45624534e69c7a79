#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "core/channel_settings.h"
#include "recorder/record_table.h"
#include "recorder/recorder_steps.h"
#include "recorder/soundtrack.h"

namespace velmora {

// One change of the record table that can be taken back and made again. A
// change keeps what it changed, never a copy of the table: a removed record,
// the old and new value of a cell, or a whole table moved aside.
class TableChange {
  public:
    virtual ~TableChange() = default;
    virtual void undo(RecordTable& table) = 0;
    virtual void redo(RecordTable& table) = 0;
    // The memory it holds now, in bytes, as the history's bound counts it:
    // the room its records take, spare room included.
    virtual std::size_t storedBytes() const = 0;
};

// A record went in at `row` (New, Paste).
std::unique_ptr<TableChange> recordInserted(int row, const RecordCells& cells);
// The record at `row` went away (Delete, Cut).
std::unique_ptr<TableChange> recordRemoved(int row, const RecordCells& cells);
// Cells of the record at `row` changed (a slider, the delay, a recording pass).
std::unique_ptr<TableChange> recordChanged(int row, const RecordCells& before,
                                           const RecordCells& after);
// The table's records were replaced; `previous` are the ones that went
// (Delete all, Open, a download).
std::unique_ptr<TableChange> recordsReplaced(std::vector<RecordCells>&& previous);
// `count` records were added behind the last one (Add from file, recording).
std::unique_ptr<TableChange> recordsAppended(int count);

// What one command changed, undone and redone as one.
struct UndoStep {
    StepId id;  // the command that made it
    int rowBefore = 1;
    int rowAfter = 1;
    // The loop box, where the step changed it (a download).
    std::optional<bool> loopBefore;
    std::optional<bool> loopAfter;
    // The channels' settings, where the step changed them (their dialog, a
    // show opened).
    std::optional<ChannelSettings> settingsBefore;
    std::optional<ChannelSettings> settingsAfter;
    // The soundtrack, where the step changed it.
    std::optional<SoundtrackChange> sound;
    std::vector<std::unique_ptr<TableChange>> changes;

    std::size_t storedBytes() const;
};

// The steps that can be undone and redone, and whether the table differs
// from what was last saved or opened. The history is bounded: at most 100
// steps and 64 MB of memory held; the oldest steps go first, but the newest
// step stays whatever it holds, so that the last command can always be
// taken back.
class UndoHistory {
  public:
    static constexpr std::size_t kMaxSteps = 100;
    static constexpr std::size_t kMaxStoredBytes = std::size_t(64) << 20;

    // A new step: the steps that could be redone are gone.
    void push(UndoStep step);

    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ < steps_.size(); }
    // The step the next undo or redo takes; only while it can.
    UndoStep& nextUndo() { return steps_[position_ - 1]; }
    UndoStep& nextRedo() { return steps_[position_]; }
    const UndoStep& nextUndo() const { return steps_[position_ - 1]; }
    const UndoStep& nextRedo() const { return steps_[position_]; }
    void undone() { --position_; }
    void redone() { ++position_; }

    std::size_t size() const { return steps_.size(); }
    std::size_t storedBytes() const;

    // The table as it is now was saved, or opened.
    void markSaved();
    // What was saved is no state that undo or redo can bring back.
    void forgetSaved() { saved_.reset(); }
    // Any step since then (undoing back to it clears this).
    bool modified() const;

  private:
    void bound();

    std::deque<UndoStep> steps_;
    std::size_t position_ = 0;  // steps applied; the next undo is steps_[position_ - 1]
    // The position at the last save, or none once that state cannot come back.
    std::optional<std::size_t> saved_ = 0;
};

}  // namespace velmora
