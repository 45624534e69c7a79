#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/pacer.h"
#include "core/sound_clock.h"
#include "recorder/loop_state.h"
#include "recorder/record_grid.h"
#include "recorder/sound_follower.h"

namespace velmora {

class MotionDesk;
class RecorderHost;
class UndoRecorder;

// The playback and recording loops and the state they share. Each runs
// nested inside the handler of its button and pumps pending events between
// its waits, where any command of the window may run, another loop's start
// among them: after every pump the loops read the port, the record count,
// the current row, the delay and the loop box afresh.
class TransportLoops {
  public:
    TransportLoops(Pacer& pacer, RecorderHost& host, MotionDesk& desk, RecordGrid& grid,
                   UndoRecorder& steps)
        : pacer_(pacer), host_(host), desk_(desk), grid_(grid), steps_(steps) {}
    TransportLoops(const TransportLoops&) = delete;
    TransportLoops& operator=(const TransportLoops&) = delete;

    const LoopState& state() const { return loop_; }
    // The loop state changed, or a recorded record came: the recorder says so.
    std::function<void()> onStateChanged;

    // Return when their loop has. A recording run is one undo step, from
    // Record until the run stops going on.
    void play();
    void record();
    void stop();
    // The window closes: every loop returns at its next check.
    void stopForClose();
    // Records came from a file or the board: while recording they bring
    // Play, Begin and End back, as an append would; during playback they
    // only join the run.
    void recordsArrived();

    // The show's sound (none: null). Each playback run starts it at show
    // time 0 with record 1 and its ticks fall due when the listener hears
    // their time; while it says nothing the pacer leads, as without one.
    void setSoundClock(SoundClock* clock);
    // Recording along the sound: Record starts it where the record the first
    // pass writes begins, the passes keep its time, and a pass that
    // overwrites a record sends that record's frame. Needs a clock.
    void setRecordAlong(bool along) { recordAlong_ = along; }
    bool recordAlong() const { return recordAlong_; }

  private:
    class LoopFrame;

    // Playback's clock: tick k of a run falls due at base + k × 20 ms, so
    // that time lost in a pump or a slow send is made up, not added up.
    struct Schedule {
        std::uint32_t base = 0;
        std::uint32_t ticks = 0;  // the ticks begun since base
        std::optional<std::uint32_t> lastFrameAt;
        std::uint32_t deadline(std::uint32_t tick) const { return base + tick * kTickMs; }
    };

    // The run stops going on: the recording run's step, if one is open, ends
    // with it, so that what comes while a loop finishes its wait is a step of
    // its own.
    void endRun();
    void runPlaybackLoop();
    void runRecordingLoop();
    void playRecord(int row, Schedule& schedule);
    // From the last frame sent to record 1, a tick at a time, where the
    // channels' speeds do not let one frame get there.
    void rampToFirstRecord(Schedule& schedule);
    // Before a tick: true when the tick is dropped to catch up (only
    // `droppable` ones: frames in between, never a record's own). After a
    // long stall the clock moves on instead.
    bool catchUp(Schedule& schedule, bool droppable);
    void sendFrame(const ChannelValues& values, Schedule& schedule);
    void waitTick(Schedule& schedule);
    // The sound, when one plays: `fromMs` is the show time of the
    // schedule's tick 0.
    void startSound(Schedule& schedule, std::int64_t fromMs);
    void stopSound();
    // The schedule's base where the sound says it is.
    void followSound(Schedule& schedule);
    // Until the tick is due as the sound says, pumping a tick at a time
    // while the sound holds it back.
    void awaitTick(Schedule& schedule);
    // Where the record the recording loop writes first begins.
    std::int64_t recordingStartMs();
    ChannelValues overwrittenFrame(int row, const ChannelValues& sliders,
                                   const RecFlags& rec) const;
    ChannelValues recordValues(int row) const;
    void stateChanged() {
        if (onStateChanged) onStateChanged();
    }
    RecordTable& table() { return grid_.table(); }
    int recordCount() const { return grid_.recordCount(); }

    Pacer& pacer_;
    RecorderHost& host_;
    MotionDesk& desk_;
    RecordGrid& grid_;
    UndoRecorder& steps_;
    LoopState loop_;
    SoundClock* clock_ = nullptr;
    bool recordAlong_ = false;
    bool soundPlaying_ = false;
    std::int64_t soundFromMs_ = 0;
    SoundFollower follower_;
};

}  // namespace velmora
