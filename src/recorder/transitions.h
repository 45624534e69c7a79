#pragma once

#include <span>
#include <vector>

#include "core/channel_settings.h"
#include "core/channels.h"
#include "recorder/record_table.h"

namespace velmora {

// The value `tick` ticks into a record of `ticks` ticks whose channel goes
// from `from` to `to` (the next record's value): the record's own at tick 0,
// rounded to the nearest unit, halves away from zero. A jump holds `from`.
int transitionValue(int from, int to, Transition transition, int tick, int ticks);

// The frame playback sends `tick` ticks into record `from` on its way to
// `to`; with no next record (`to` null) the record holds.
ChannelValues transitionFrame(const RecordCells& from, const RecordCells* to, int tick);

// The record playback goes on to after record `index` (0-based) of `count`:
// the next, after the last the first when the sequence loops, or none (-1).
inline int nextRecordIndex(int index, int count, bool loop) {
    if (index + 1 < count) return index + 1;
    return loop && count > 0 ? 0 : -1;
}

// Whether every channel of the record has a value (none is blank).
bool playable(const RecordCells& cells);

// What record `index` (0-based) of `records` moves towards during its
// delay, as playback chooses: the next record, unless the record jumps or
// the next one cannot be played; null then.
const RecordCells* transitionTarget(std::span<const RecordCells> records, int index, bool loop);

// Whether playing `records` sends anything but one frame per record: a
// transition other than a jump, or a channel with a speed limit.
bool hasSmoothMotion(std::span<const RecordCells> records, const ChannelSettings& settings);

// The frames playback sends for `records`, as records that play the same
// motion alone: each record followed by its in-between frames, a frame every
// `stepTicks` ticks of its delay (the last piece takes the rest), as far as
// the channels' speeds let each frame move (a speed limit of s per tick
// moves s × the ticks since the frame before). A frame equal to the one
// before within a record lengthens that one instead. Every record keeps a
// record of its own, first; the delays of its pieces add up to its own.
// Values are the frames' (within the limits); a record with a blank or
// out-of-range cell, or a delay below 1, stays as it is. With `loop` the
// last record goes on to the first, and the motion starts where a pass
// ends; without, it starts on record 1. Every result has jump transitions.
std::vector<RecordCells> inBetweenRecords(std::span<const RecordCells> records, bool loop,
                                          const ChannelSettings& settings, int stepTicks = 1);

// How many records inBetweenRecords() makes, without making them.
std::size_t inBetweenRecordCount(std::span<const RecordCells> records, bool loop,
                                 const ChannelSettings& settings, int stepTicks = 1);

}  // namespace velmora
