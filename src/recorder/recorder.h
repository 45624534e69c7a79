#pragma once

#include <QObject>
#include <optional>
#include <vector>

#include "core/channels.h"
#include "core/pacer.h"
#include "core/sound_clock.h"
#include "recorder/loop_state.h"
#include "recorder/record_grid.h"
#include "recorder/recorder_steps.h"
#include "recorder/soundtrack.h"
#include "recorder/transport_loops.h"
#include "recorder/undo_history.h"
#include "recorder/undo_recorder.h"

namespace velmora {

// What the recorder needs of the window around it: the delay field and the
// loop box.
class RecorderHost {
  public:
    virtual ~RecorderHost() = default;

    virtual int delayTicks() const = 0;
    virtual bool loopBoxTicked() const = 0;
    // A download (and undoing one) sets the loop box.
    virtual void setLoopBoxTicked(bool ticked) = 0;
    // Loading a record puts its delay into the field, which limits it to
    // 1..65000 and, when it changes, runs its change handler before
    // returning.
    virtual void setDelayTicks(int ticks) = 0;
};

// The sliders and the line to the board, as the recorder sees them (in the
// program, the motion library's LiveSliders over its FrameRoad).
class MotionDesk {
  public:
    virtual ~MotionDesk() = default;

    virtual ChannelValues sliderValues() const = 0;
    virtual RecFlags recFlags() const = 0;
    // Loading a record puts a channel's value (already within a slider's
    // usual ends, but not within its limits) into the sliders. When it changes, the move's REC
    // write and frame happen before this returns, as for a slider the user moved.
    virtual void loadSliderValue(int channel, int value) = 0;  // channel 1..8

    virtual bool portOpen() const = 0;
    // Playback's frame on its schedule: returns once the pacer's clock has
    // reached `until`.
    virtual void sendPlaybackFrame(const ChannelValues& values, std::uint32_t until) = 0;
    // The last frame is where `values` ask (or nothing is known of it), so
    // a record whose frame went out needs no more frames.
    virtual bool frameReached(const ChannelValues& /*values*/) const { return true; }
    // Getting from the last frame to `values` takes more than one frame: a
    // channel's speed holds it back.
    virtual bool frameRampsTo(const ChannelValues& /*values*/) const { return false; }
    // The live frame of all eight sliders.
    virtual void sendSliderPositions() = 0;
    // A live frame of these values, within the channels' limits: recording
    // along the sound shows the record a pass overwrites.
    virtual void sendLiveFrame(const ChannelValues& values) = 0;
};

// The motion recorder: the record table with its current row and the
// editing commands. What the commands change becomes undo steps through its
// UndoRecorder; the playback and recording loops are its TransportLoops. No
// window is needed: the host stands for the delay field and the loop box, the
// desk for the sliders and the line, and the pacer for time and the event
// pump. Whenever the loop state, the record count, the clipboard or what undo
// offers may have changed, it emits stateChanged().
//
// The loops pump pending events between their waits, and every command may
// run inside such a pump; after a pump the loops read the table, the count
// and the current row afresh.
class Recorder : public QObject {
    Q_OBJECT
  public:
    Recorder(Pacer& pacer, RecorderHost& host, MotionDesk& desk);
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    RecordGrid& grid() { return grid_; }
    const RecordGrid& grid() const { return grid_; }
    RecordTable& table() { return grid_.table(); }
    const RecordTable& table() const { return grid_.table(); }
    int recordCount() const { return grid_.recordCount(); }

    const LoopState& loopState() const { return loops_.state(); }
    ControlStates controls() const;
    bool editingLocked() const { return controls().editingLocked; }

    // What Copy took, and whether a Copy ever completed (Paste needs one).
    struct Clipboard {
        RecordCells cells{};
        bool filled = false;
    };
    Clipboard& clipboard() { return clipboard_; }
    const Clipboard& clipboard() const { return clipboard_; }

    // Editing. The commands that add or remove records, and loading a
    // record, do nothing while a loop runs (until Stop is pressed).
    void newRecord();
    void deleteRecord();
    void copyRecord();
    void cutRecord();
    void pasteRecord();
    void deleteAllRecords();
    void goToFirstRecord();
    void goToLastRecord();
    // The grid's click event: the current record into the delay field and
    // the sliders.
    void loadCurrentRecord();
    // The delay field changed: its value into the current record. A press
    // or hold of its arrows writes at every step; all of them are one step,
    // open until the press ends (endGesture()).
    void writeDelayBack(int ticks);
    // A slider moved while no loop holds the table: with its REC box ticked,
    // its value goes into the current record.
    void writeSliderValue(int channel, int value);

    // The timeline's drags. `record` is the current record (the press on
    // it loaded it, as a click on its row does); every move writes, and all
    // the moves of one drag are one step, open until endGesture(). Nothing
    // while a loop holds the table.
    // A keyframe: `channel` of the record becomes `value`, kept within the
    // channel's limits and the sliders' range; the slider, and with it the
    // servo, follows.
    void dragRecordValue(int record, int channel, int value);
    // The record's right edge: its delay becomes `ticks`, kept within
    // 1..65000; the delay field follows.
    void dragRecordDelay(int record, int ticks);

    // How playback goes from `record` (1..N), or from every record, to the
    // next: one undo step; nothing while a loop holds the table, or when
    // nothing changes.
    void setTransition(int record, Transition transition);
    void setAllTransitions(Transition transition);
    // The frames in between that playback makes (transitions, speed
    // limits) become records of the table in place of their records, the
    // same ones an upload writes; one undo step. Nothing while a loop holds
    // the table or when playback has no frames in between to make.
    void bakeTransitions();

    // Records that came from a file or the board, behind the last one. When
    // memory runs out the table and its view stay as they were and
    // std::bad_alloc leaves.
    void appendRecords(std::vector<RecordCells> records);
    // The records of a file or the board in place of the table's (Open, a
    // download), row 1 current; with `loop` the loop box is set too, with
    // `settings` the channels' settings (a show). The records that go are
    // kept, not copied, for undo.
    // With `sound` the soundtrack is set too (a show: its own, or none).
    void replaceRecords(std::vector<RecordCells> records, StepKind step,
                        std::optional<bool> loop = {}, std::optional<ChannelSettings> settings = {},
                        std::optional<std::optional<Soundtrack>> sound = {});

    // The channels' names, limits, home pulses, directions and speeds. They
    // belong to the show, not to a file: opening a .vlm, which keeps none,
    // leaves them as they are, so the servos' limits hold for it too.
    const ChannelSettings& channelSettings() const { return channels_; }
    // New settings as one undo step; nothing while a loop holds the table,
    // or when they are the same.
    void changeChannelSettings(const ChannelSettings& settings);

    // The show's soundtrack, like the channels' settings, belongs to the
    // show: opening a .vlm leaves it. Each change is one undo step; nothing
    // while a loop holds the table, or when nothing changes.
    const std::optional<Soundtrack>& soundtrack() const { return sound_; }
    void attachSound(const Soundtrack& sound);
    void removeSound();
    // The soundtrack's place in time (a drag of its waveform).
    void setSoundOffset(std::int64_t offsetMs);
    // `channel` (1..8) following `stepValues`, one per step of `stepTicks`
    // from the show's start (a channel made from the soundtrack): longer
    // records split into steps first, the show grown to the values' length
    // (other channels at home on an empty table), the row kept where it can
    // be; one undo step (withVoiceChannel()).
    void writeVoiceChannel(int channel, const std::vector<int>& stepValues, int stepTicks);

    // Undo and redo. Every change of the table that a command makes is one
    // step; neither does anything while a loop runs (controls() says so),
    // and neither moves a slider or sends a frame.
    void undo();
    void redo();
    bool canUndo() const { return controls().undo; }
    bool canRedo() const { return controls().redo; }
    // The step the next undo or redo takes, while it can.
    std::optional<StepId> undoStep() const;
    std::optional<StepId> redoStep() const;
    // The table differs from what was last saved or opened.
    bool modified() const;
    void markSaved();
    const UndoHistory& history() const { return steps_.history(); }
    // A slider's drag or key press, or a press of the delay field's arrows,
    // ended: what it wrote is one step.
    void endGesture();

    // The loops. play() and record() return when their loop has.
    void play();
    void record();
    void stop();
    // The show's sound, which playback (and recording along) follows; null:
    // none. See TransportLoops.
    void setSoundClock(SoundClock* clock) { loops_.setSoundClock(clock); }
    void setRecordAlong(bool along) { loops_.setRecordAlong(along); }
    bool recordAlong() const { return loops_.recordAlong(); }
    // The window closes: every loop returns at its next check.
    void stopForClose();

  signals:
    // The loop state, the record count, the clipboard or the undo steps
    // changed: whoever shows them shows them afresh.
    void stateChanged();
    // channelSettings() differ now (their dialog, a show opened, undo).
    void channelSettingsChanged();
    // soundtrack() differs now: another file, none, or another offset.
    void soundtrackChanged();

  private:
    using StepScope = UndoRecorder::Scope;

    void clearTable();
    void applySettings(const std::optional<ChannelSettings>& settings);
    // `records` in place of the table's, kept whole for undo, `row` current
    // (or the last record).
    void swapInRecords(std::vector<RecordCells> records, int row);
    void changeSound(const std::optional<Soundtrack>& sound, StepKind step);
    void applySound(const std::optional<Soundtrack>& sound);

    RecorderHost& host_;
    MotionDesk& desk_;
    // A timeline drag is moving a control to the value it wrote: the
    // control's write-back would open a step of its own.
    bool controlFollowsDrag_ = false;
    RecordGrid grid_;
    Clipboard clipboard_;
    ChannelSettings channels_ = defaultChannelSettings();
    std::optional<Soundtrack> sound_;
    UndoRecorder steps_{grid_};
    TransportLoops loops_;
};

}  // namespace velmora
