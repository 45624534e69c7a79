// The playback and recording loops.
#include "recorder/transport_loops.h"

#include <algorithm>
#include <exception>

#include "recorder/recorder.h"
#include "recorder/transitions.h"
#include "recorder/undo_recorder.h"

namespace velmora {

// A loop on the stack: keeps the loop state right however the loop ends,
// by itself or by an error (a cell that does not convert) that escapes it.
class TransportLoops::LoopFrame {
  public:
    LoopFrame(TransportLoops& loops, LoopState::Kind kind)
        : loops_(loops), kind_(kind), exceptions_(std::uncaught_exceptions()) {
        LoopState& loop = loops_.loop_;
        ++loop.depth;
        loop.running = kind;
        loop.loopActive = true;
        loop.startPending = true;
        if (kind == LoopState::Kind::Playback)
            loop.menusHeld = true;
        else
            loop.transportReleased = false;
        loops_.stateChanged();
    }
    ~LoopFrame() {
        LoopState& loop = loops_.loop_;
        // A loop that cannot go on ends as a finished playback run does.
        if (std::uncaught_exceptions() > exceptions_) loop.loopActive = false;
        --loop.depth;
        if (kind_ == LoopState::Kind::Playback) loop.menusHeld = false;
        loops_.stateChanged();
    }
    LoopFrame(const LoopFrame&) = delete;
    LoopFrame& operator=(const LoopFrame&) = delete;

  private:
    TransportLoops& loops_;
    LoopState::Kind kind_;
    int exceptions_;
};

void TransportLoops::play() {
    LoopFrame frame(*this, LoopState::Kind::Playback);
    try {
        runPlaybackLoop();
    } catch (...) {
        stopSound();
        throw;
    }
    stopSound();
}

void TransportLoops::record() {
    // The whole run, from Record to Stop, is one step; what other commands
    // change meanwhile joins it.
    steps_.beginRecordingStep();
    try {
        LoopFrame frame(*this, LoopState::Kind::Recording);
        runRecordingLoop();
    } catch (...) {
        stopSound();
        steps_.endRecordingStep();
        throw;
    }
    stopSound();
    steps_.endRecordingStep();
}

void TransportLoops::stop() {
    endRun();
    stateChanged();
}

void TransportLoops::endRun() {
    loop_.loopActive = false;
    stopSound();
    steps_.endRecordingStep();
}

void TransportLoops::stopForClose() {
    // The buttons stay as they are: the window is on its way out.
    loop_.loopActive = false;
}

void TransportLoops::setSoundClock(SoundClock* clock) {
    if (clock == clock_) return;
    stopSound();
    clock_ = clock;
}

void TransportLoops::startSound(Schedule& schedule, std::int64_t fromMs) {
    if (!clock_) return;
    // Tick 0 is where the sound starts; the base moves by whole ticks, so
    // nothing else of the schedule changes.
    schedule.base = schedule.deadline(schedule.ticks);
    schedule.ticks = 0;
    soundFromMs_ = fromMs;
    follower_.reset();
    soundPlaying_ = clock_->start(fromMs);
    if (!soundPlaying_) return;
    // A device takes a moment to begin: the first tick waits for it (not
    // long, and pumping), so that the show does not run ahead of its sound.
    constexpr std::uint32_t kBeginWaitMs = 500;
    constexpr std::uint32_t kLookMs = 5;
    const std::uint32_t since = pacer_.tickCount();
    std::uint32_t pumpedAt = since;
    while (loop_.loopActive && !clock_->heardMs() && pacer_.tickCount() - since < kBeginWaitMs) {
        pacer_.sleep(kLookMs);
        if (pacer_.tickCount() - pumpedAt >= std::uint32_t(kTickMs)) {
            pacer_.pump();
            pumpedAt = pacer_.tickCount();
        }
    }
    schedule.base = pacer_.tickCount();
}

void TransportLoops::stopSound() {
    if (!soundPlaying_) return;
    soundPlaying_ = false;
    if (clock_) clock_->stop();
}

void TransportLoops::followSound(Schedule& schedule) {
    if (!soundPlaying_) return;
    std::optional<std::int64_t> heard = clock_->heardMs();
    if (heard) *heard -= soundFromMs_;
    schedule.base = follower_.follow(schedule.base, pacer_.tickCount(), heard);
}

void TransportLoops::awaitTick(Schedule& schedule) {
    // A sound that holds back keeps the tick waiting, a tick at a time with
    // a pump between, until it moves on or the follower gives up on it.
    std::uint32_t since = pacer_.tickCount();
    for (;;) {
        followSound(schedule);
        const std::uint32_t now = pacer_.tickCount();
        const auto left = static_cast<std::int32_t>(schedule.deadline(schedule.ticks) - now);
        if (left <= 0 || !loop_.loopActive) return;
        const auto waited = static_cast<std::int32_t>(now - since);
        if (waited >= kTickMs) {
            pacer_.pump();
            since = pacer_.tickCount();
            continue;
        }
        pacer_.sleep(std::uint32_t(std::min(left, kTickMs - waited)));
    }
}

void TransportLoops::recordsArrived() {
    if (loop_.phase() == LoopPhase::Recording && recordCount() > 0) loop_.transportReleased = true;
}

void TransportLoops::runPlaybackLoop() {
    Schedule schedule;
    schedule.base = pacer_.tickCount();
    for (;;) {
        bool startRun = false;
        bool playPressed = false;
        bool playNext = true;
        if (loop_.startPending) {
            loop_.startPending = false;
            startRun = true;
            playPressed = true;
        } else if (loop_.stepIndex == recordCount()) {
            // The run is over. The loop box is read only here, so ticking or
            // unticking it decides what happens at the end of this run.
            if (host_.loopBoxTicked()) {
                startRun = true;
            } else {
                endRun();
                stateChanged();
                playNext = false;
            }
        } else if (loop_.stepIndex < recordCount()) {
            // The step count picks the record; a click in the grid meanwhile
            // only moved the highlight, so it goes back to the record played.
            grid_.setRow(loop_.stepIndex + 1);
        } else {
            // Records went away under the run: it cannot go on.
            endRun();
            stateChanged();
            return;
        }
        if (startRun) {
            loop_.stepIndex = 0;
            grid_.setRow(1);
        }
        if (playPressed && playNext && recordCount() > 0) {
            rampToFirstRecord(schedule);
            if (!loop_.loopActive) return;
        }
        if (startRun && playNext && recordCount() > 0) startSound(schedule, 0);
        if (playNext) {
            playRecord(loop_.stepIndex + 1, schedule);
            ++loop_.stepIndex;
        }
        pacer_.pump();
        if (!loop_.loopActive) return;
    }
}

ChannelValues TransportLoops::recordValues(int row) const {
    ChannelValues values{};
    for (int channel = 1; channel <= kChannelCount; ++channel)
        values[std::size_t(channel - 1)] = grid_.table().strictRead(row, channel);
    return values;
}

bool TransportLoops::catchUp(Schedule& schedule, bool droppable) {
    // A modal box that held the pump, or a machine that slept: the record
    // goes on with the rest of its wait rather than rushing through it.
    // While the sound leads, it alone moves the clock: behind it, the show
    // hurries to where the listener is.
    constexpr std::int32_t kStallMs = 100;
    followSound(schedule);
    const auto behind =
        static_cast<std::int32_t>(pacer_.tickCount() - schedule.deadline(schedule.ticks));
    if (behind > kStallMs && !follower_.leading()) {
        schedule.base += std::uint32_t(behind);
        return false;
    }
    if (droppable && behind >= kTickMs) {
        ++schedule.ticks;
        return true;
    }
    return false;
}

void TransportLoops::sendFrame(const ChannelValues& values, Schedule& schedule) {
    // Late frames never bunch up: none goes in the tick the last one went
    // in, nor within half a tick of it. A late frame does not push the next
    // one back, so lateness heals instead of piling up.
    if (schedule.lastFrameAt) {
        const std::uint32_t last = *schedule.lastFrameAt;
        const auto sinceBase = static_cast<std::int32_t>(last - schedule.base);
        const std::int32_t lastTick =
            sinceBase >= 0 ? sinceBase / kTickMs : -((-sinceBase + kTickMs - 1) / kTickMs);
        const std::uint32_t nextTick = schedule.base + std::uint32_t(lastTick + 1) * kTickMs;
        const std::uint32_t halfTickOn = last + kTickMs / 2;
        pacer_.sleepUntil(static_cast<std::int32_t>(nextTick - halfTickOn) > 0 ? nextTick
                                                                               : halfTickOn);
    }
    schedule.lastFrameAt = pacer_.tickCount();
    ++schedule.ticks;
    if (!soundPlaying_) {
        desk_.sendPlaybackFrame(values, schedule.deadline(schedule.ticks));
        return;
    }
    // The sound may move the deadline while the frame waits for it.
    const std::uint32_t tickOn = pacer_.tickCount() + kTickMs;
    const std::uint32_t due = schedule.deadline(schedule.ticks);
    desk_.sendPlaybackFrame(values, static_cast<std::int32_t>(due - tickOn) > 0 ? tickOn : due);
    awaitTick(schedule);
}

void TransportLoops::waitTick(Schedule& schedule) {
    ++schedule.ticks;
    if (soundPlaying_)
        awaitTick(schedule);
    else
        pacer_.sleepUntil(schedule.deadline(schedule.ticks));
}

void TransportLoops::rampToFirstRecord(Schedule& schedule) {
    if (!desk_.portOpen()) return;
    const ChannelValues first = recordValues(1);
    while (loop_.loopActive && desk_.frameRampsTo(first)) {
        catchUp(schedule, false);
        sendFrame(first, schedule);
        pacer_.pump();
    }
}

void TransportLoops::playRecord(int row, Schedule& schedule) {
    // The cells are read at each send, so an edit takes effect the next time
    // the record is played; without a port none is read at all. The port is
    // looked at once a record.
    const bool port = desk_.portOpen();
    ChannelValues held{};
    if (port) {
        held = recordValues(row);
        catchUp(schedule, false);
        sendFrame(held, schedule);
    } else {
        catchUp(schedule, false);
        waitTick(schedule);
    }
    // A delay below 1 from a file or the board plays as 1.
    const int ticks = std::max(1, table().strictRead(row, kDelayColumn));
    // Deliberate: one more pump than the waits need. The send step already
    // took a tick; without it input would wait two ticks once per record.
    pacer_.pump();
    if (ticks == 1) return;

    // The record's way to the next one: read once, as its frame was.
    std::optional<RecordCells> next;
    if (port && table().transition(row) != Transition::Jump) {
        const int index = nextRecordIndex(row - 1, recordCount(), host_.loopBoxTicked());
        if (index >= 0) {
            RecordCells to = table().record(index + 1);
            if (std::none_of(to.begin(), to.begin() + kChannelCount,
                             [](std::int32_t v) { return v == kBlankCell; }))
                next = to;
        }
    }
    RecordCells from{};
    std::copy(held.begin(), held.end(), from.begin());
    from[kDelayCell] = ticks;
    from[kTransitionCell] = std::int32_t(table().transition(row));
    for (int tick = 1; tick < ticks; ++tick) {
        if (next) {
            if (catchUp(schedule, true)) continue;
            sendFrame(transitionFrame(from, &*next, tick), schedule);
        } else if (port && !desk_.frameReached(held)) {
            // A channel's speed still holds the servo back from the record.
            if (catchUp(schedule, true)) continue;
            sendFrame(held, schedule);
        } else {
            catchUp(schedule, false);
            waitTick(schedule);
        }
        pacer_.pump();
    }
}

std::int64_t TransportLoops::recordingStartMs() {
    // The first pass overwrites the current row, or appends behind the last.
    const int row = grid_.row();
    const int before = row >= 1 && row < recordCount() ? row - 1 : recordCount();
    std::int64_t ticks = 0;
    for (int r = 1; r <= before; ++r) ticks += std::max(1, table().lenientRead(r, kDelayColumn));
    return ticks * kTickMs;
}

ChannelValues TransportLoops::overwrittenFrame(int row, const ChannelValues& sliders,
                                               const RecFlags& rec) const {
    ChannelValues values = sliders;
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const std::int32_t cell = grid_.table().cell(row, channel);
        if (!rec[std::size_t(channel - 1)] && cell != kBlankCell)
            values[std::size_t(channel - 1)] = cell;
    }
    return values;
}

void TransportLoops::runRecordingLoop() {
    const bool along = recordAlong_ && clock_;
    Schedule schedule;
    schedule.base = pacer_.tickCount();
    if (along) startSound(schedule, recordingStartMs());
    do {
        int row = grid_.row();
        if (row < recordCount()) {
            // Overwrite the REC channels and the delay of the next record.
            // Deliberate: the pass that finds Record's start still pending
            // overwrites the current row itself, not the one below. That is
            // the first pass, or, when the first pass appended, the first
            // overwrite after the user moved the row up.
            if (loop_.startPending) {
                loop_.startPending = false;
            } else {
                grid_.setRow(row + 1);
                row = grid_.row();
            }
            steps_.touchRow(row);
            const ChannelValues sliders = desk_.sliderValues();
            const RecFlags rec = desk_.recFlags();
            for (int channel = 1; channel <= kChannelCount; ++channel)
                if (rec[std::size_t(channel - 1)])
                    table().write(row, channel, sliders[std::size_t(channel - 1)]);
            table().write(row, kDelayColumn, host_.delayTicks());
            // The figure moves with what is already recorded.
            if (along) desk_.sendLiveFrame(overwrittenFrame(row, sliders, rec));
        } else {
            table().appendRecordRow();
            steps_.noteAppended(1);
            loop_.transportReleased = true;
            fillAppendedRecord(table(), desk_.sliderValues(), desk_.recFlags(), host_.delayTicks());
            grid_.setRow(recordCount());
            stateChanged();
            desk_.sendSliderPositions();
        }
        // The delay is read once per wait: a change counts from the next one.
        const int ticks = host_.delayTicks();
        for (int i = 0; i < ticks; ++i) {
            pacer_.pump();
            if (soundPlaying_) {
                catchUp(schedule, false);
                ++schedule.ticks;
                awaitTick(schedule);
            } else {
                pacer_.sleep(kTickMs);
            }
        }
    } while (loop_.loopActive);
}

}  // namespace velmora
