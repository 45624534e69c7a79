#include "recorder/recorder.h"

#include "recorder/transitions.h"
#include "recorder/voice_records.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace velmora {

Recorder::Recorder(Pacer& pacer, RecorderHost& host, MotionDesk& desk)
    : host_(host), desk_(desk), loops_(pacer, host, desk, grid_, steps_) {
    grid_.onClick = [this] { loadCurrentRecord(); };
    steps_.onStateChanged = [this] { emit stateChanged(); };
    loops_.onStateChanged = [this] { emit stateChanged(); };
}

void Recorder::newRecord() {
    if (editingLocked()) return;
    StepScope step(steps_, {StepKind::NewRecord});
    steps_.settleChanges();
    const int row = grid_.row();
    insertNewRecord(table(), row, desk_.sliderValues(), desk_.recFlags(), host_.delayTicks());
    steps_.addChange(recordInserted(row, table().record(row)));
    emit stateChanged();
}

void Recorder::deleteRecord() {
    if (editingLocked() || recordCount() == 0) return;
    StepScope step(steps_, {StepKind::Delete});
    steps_.settleChanges();
    const int row = grid_.row();
    const RecordCells cells = table().record(row);
    deleteCurrentRecord(grid_);
    steps_.addChange(recordRemoved(row, cells));
    emit stateChanged();
}

void Recorder::copyRecord() {
    if (recordCount() == 0) return;
    // Straight into the clipboard: a cell that does not convert leaves the
    // entries before it copied and the rest as they were.
    for (int col = 1; col <= kDelayColumn; ++col)
        clipboard_.cells[std::size_t(col - 1)] = table().strictRead(grid_.row(), col);
    clipboard_.cells[kTransitionCell] = std::int32_t(table().transition(grid_.row()));
    clipboard_.filled = true;
    emit stateChanged();
}

void Recorder::cutRecord() {
    StepScope step(steps_, {StepKind::Cut});
    // Deliberate: while a loop runs, Cut only copies (Delete holds back).
    copyRecord();
    deleteRecord();
}

void Recorder::pasteRecord() {
    if (editingLocked() || !clipboard_.filled) return;
    StepScope step(steps_, {StepKind::Paste});
    steps_.settleChanges();
    const int at = recordCount() == 0 ? 1 : grid_.row() + 1;
    pasteRecordAfter(table(), grid_.row(), clipboard_.cells);
    steps_.addChange(recordInserted(at, clipboard_.cells));
    emit stateChanged();
}

void Recorder::deleteAllRecords() {
    if (editingLocked() || recordCount() == 0) return;
    StepScope step(steps_, {StepKind::DeleteAll});
    clearTable();
}

void Recorder::clearTable() {
    // The records go into the step whole, moved, not copied.
    steps_.settleChanges();
    steps_.addChange(recordsReplaced(table().swapRecords({})));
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
    StepScope step(steps_, {StepKind::LoadRecord});
    // Each control runs its change handler as it is set, and those may write
    // the limited value back into the record: read the row afresh each time.
    // The sliders take the value their usual ends allow; a channel's limits
    // are the frame road's to keep.
    host_.setDelayTicks(table().strictRead(grid_.row(), kDelayColumn));
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const std::int32_t value = table().strictRead(grid_.row(), channel);
        desk_.loadSliderValue(channel,
                              channels_[std::size_t(channel - 1)].loadedSliderValue(value));
    }
}

void Recorder::writeDelayBack(int ticks) {
    // Deliberate: also while a loop runs, into whatever row is current.
    if (recordCount() == 0 || controlFollowsDrag_) return;
    // Held, an arrow steps the field over and over: one step for the hold.
    steps_.joinGesture({StepKind::Delay});
    steps_.touchRow(grid_.row());
    table().write(grid_.row(), kDelayColumn, ticks);
    emit stateChanged();
}

void Recorder::writeSliderValue(int channel, int value) {
    if (!desk_.recFlags()[std::size_t(channel - 1)] || recordCount() == 0 || controlFollowsDrag_)
        return;
    // A drag writes at every notification; all of them are one step, open
    // until the drag ends. Inside another command (a record being loaded)
    // the write is part of that command's step.
    steps_.joinGesture({StepKind::Slider, channel});
    steps_.touchRow(grid_.row());
    table().write(grid_.row(), channel, value);
    emit stateChanged();
}

void Recorder::dragRecordValue(int record, int channel, int value) {
    if (editingLocked() || record < 1 || record > recordCount() || channel < 1 ||
        channel > kChannelCount)
        return;
    // Where the slider can stand, and where the channel may go.
    value = valueOfPosition(limitedPositionOf(value));
    value = channels_[std::size_t(channel - 1)].limited(value);
    steps_.joinGesture({StepKind::TimelineValue, channel});
    steps_.touchRow(record);
    table().write(record, channel, value);
    if (record == grid_.row()) {
        controlFollowsDrag_ = true;
        desk_.loadSliderValue(channel, valueOfPosition(limitedPositionOf(value)));
        controlFollowsDrag_ = false;
    }
    emit stateChanged();
}

void Recorder::dragRecordDelay(int record, int ticks) {
    if (editingLocked() || record < 1 || record > recordCount()) return;
    ticks = std::clamp(ticks, kMinDelayTicks, kMaxDelayTicks);
    steps_.joinGesture({StepKind::TimelineDelay});
    steps_.touchRow(record);
    table().write(record, kDelayColumn, ticks);
    if (record == grid_.row()) {
        controlFollowsDrag_ = true;
        host_.setDelayTicks(ticks);
        controlFollowsDrag_ = false;
    }
    emit stateChanged();
}

void Recorder::setTransition(int record, Transition transition) {
    if (editingLocked() || record < 1 || record > recordCount() ||
        table().transition(record) == transition)
        return;
    StepScope step(steps_, {StepKind::Transition});
    steps_.touchRow(record);
    table().setTransition(record, transition);
    emit stateChanged();
}

void Recorder::setAllTransitions(Transition transition) {
    if (editingLocked()) return;
    const int count = recordCount();
    bool changes = false;
    for (int r = 1; r <= count && !changes; ++r) changes = table().transition(r) != transition;
    if (!changes) return;
    // A new table with the step keeping the old one whole: cheaper for a
    // million records than a change per row.
    const std::span<const RecordCells> now = table().records();
    std::vector<RecordCells> records(now.begin(), now.end());
    for (RecordCells& cells : records) cells[kTransitionCell] = std::int32_t(transition);
    StepScope step(steps_, {StepKind::AllTransitions});
    swapInRecords(std::move(records), grid_.row());
}

void Recorder::bakeTransitions() {
    if (editingLocked() || recordCount() == 0) return;
    if (!hasSmoothMotion(table().records(), channels_)) return;
    std::vector<RecordCells> baked =
        inBetweenRecords(table().records(), host_.loopBoxTicked(), channels_, 1);
    StepScope step(steps_, {StepKind::BakeTransitions});
    swapInRecords(std::move(baked), 1);
}

void Recorder::swapInRecords(std::vector<RecordCells> records, int row) {
    steps_.settleChanges();
    steps_.addChange(recordsReplaced(table().swapRecords(std::move(records))));
    grid_.placeRow(std::min(row, std::max(1, recordCount())));
    emit stateChanged();
}

void Recorder::appendRecords(std::vector<RecordCells> records) {
    StepScope step(steps_, {StepKind::AddFromFile});
    const int before = recordCount();
    table().appendRecords(std::move(records));
    steps_.noteAppended(recordCount() - before);
    loops_.recordsArrived();
    emit stateChanged();
}

void Recorder::replaceRecords(std::vector<RecordCells> records, StepKind step,
                              std::optional<bool> loop, std::optional<ChannelSettings> settings,
                              std::optional<std::optional<Soundtrack>> sound) {
    StepScope scope(steps_, {step});
    if (settings) {
        steps_.noteSettingsChange(channels_, *settings);
        applySettings(settings);
    }
    if (sound && *sound != sound_) {
        steps_.noteSoundChange(sound_, *sound);
        applySound(*sound);
    }
    // No records in place of none, and the loop box as it was: nothing to undo.
    if (records.empty() && recordCount() == 0 && (!loop || *loop == host_.loopBoxTicked())) {
        grid_.placeRow(1);
        emit stateChanged();
        return;
    }
    if (loop) steps_.noteLoopChange(host_.loopBoxTicked(), *loop);
    steps_.settleChanges();
    std::vector<RecordCells> previous = table().swapRecords(std::move(records));
    steps_.addChange(recordsReplaced(std::move(previous)));
    grid_.placeRow(1);
    if (loop) host_.setLoopBoxTicked(*loop);
    loops_.recordsArrived();
    emit stateChanged();
}

void Recorder::changeChannelSettings(const ChannelSettings& settings) {
    if (editingLocked() || settings == channels_) return;
    StepScope scope(steps_, {StepKind::ChannelSettings});
    steps_.noteSettingsChange(channels_, settings);
    applySettings(settings);
    emit stateChanged();
}

void Recorder::applySettings(const std::optional<ChannelSettings>& settings) {
    if (!settings || *settings == channels_) return;
    channels_ = *settings;
    emit channelSettingsChanged();
}

void Recorder::attachSound(const Soundtrack& sound) {
    changeSound(sound, StepKind::AttachSound);
}

void Recorder::removeSound() {
    changeSound(std::nullopt, StepKind::RemoveSound);
}

void Recorder::setSoundOffset(std::int64_t offsetMs) {
    if (!sound_) return;
    Soundtrack moved = *sound_;
    moved.offsetMs = offsetMs;
    changeSound(moved, StepKind::SoundOffset);
}

void Recorder::changeSound(const std::optional<Soundtrack>& sound, StepKind step) {
    if (editingLocked() || sound == sound_) return;
    StepScope scope(steps_, {step});
    steps_.noteSoundChange(sound_, sound);
    applySound(sound);
    emit stateChanged();
}

void Recorder::applySound(const std::optional<Soundtrack>& sound) {
    if (sound == sound_) return;
    sound_ = sound;
    emit soundtrackChanged();
}

void Recorder::writeVoiceChannel(int channel, const std::vector<int>& stepValues, int stepTicks) {
    if (editingLocked()) return;
    ChannelValues home{};
    for (std::size_t ch = 0; ch < home.size(); ++ch) home[ch] = channels_[ch].home;
    std::vector<RecordCells> records = withVoiceChannel(table().records(), channel, stepValues,
                                                        stepTicks, host_.loopBoxTicked(), home);
    StepScope step(steps_, {StepKind::VoiceChannel});
    swapInRecords(std::move(records), grid_.row());
}

ControlStates Recorder::controls() const {
    return deriveControls(loops_.state(), recordCount(), {steps_.undoable(), steps_.redoable()},
                          clipboard_.filled);
}

void Recorder::undo() {
    if (!canUndo()) return;
    const std::optional<UndoRecorder::Taken> taken = steps_.undo();
    if (!taken) return;  // a gesture that changed nothing
    if (taken->loop) host_.setLoopBoxTicked(*taken->loop);
    applySettings(taken->settings);
    if (taken->sound) applySound(*taken->sound);
    // The row as it was, without loading it: the sliders stay.
    grid_.placeRow(taken->row);
    emit stateChanged();
}

void Recorder::redo() {
    if (!canRedo()) return;
    const std::optional<UndoRecorder::Taken> taken = steps_.redo();
    if (!taken) return;
    if (taken->loop) host_.setLoopBoxTicked(*taken->loop);
    applySettings(taken->settings);
    if (taken->sound) applySound(*taken->sound);
    grid_.placeRow(taken->row);
    emit stateChanged();
}

std::optional<StepId> Recorder::undoStep() const {
    if (!canUndo()) return {};
    return steps_.undoStep();
}

std::optional<StepId> Recorder::redoStep() const {
    if (!canRedo()) return {};
    return steps_.redoStep();
}

bool Recorder::modified() const {
    return steps_.modified();
}

void Recorder::markSaved() {
    steps_.markSaved();
}

void Recorder::endGesture() {
    steps_.closeGesture();
}

void Recorder::play() {
    loops_.play();
}

void Recorder::record() {
    loops_.record();
}

void Recorder::stop() {
    loops_.stop();
}

void Recorder::stopForClose() {
    loops_.stopForClose();
}

}  // namespace velmora
