#pragma once

#include <span>
#include <vector>

#include "core/channels.h"
#include "recorder/record_table.h"

namespace velmora {

// `records` split so that no record is longer than `stepTicks` (below 1
// counts as 1): a record of d ticks becomes ⌈d / step⌉ pieces, each `step`
// long but the last, which takes the rest, so the show keeps its length.
//
// A record that holds its values (a jump, or one with no playable record
// after it) becomes pieces with those values, jumps, the last keeping the
// record's own transition. A linear or ease record becomes linear pieces,
// each starting at the frame playback sends at its first tick (towards the
// next record; with `loop` the last goes on to the first) and going to the
// next piece's, the last to the next record. Linear pieces play a linear
// record's frames to within one unit (exactly where its pieces start on
// whole values); an ease record's S becomes a chain of straight lines, off
// it by at most 0.75 × |change| × (step / d)² units plus one for rounding.
// Records no longer than a step, and those with a blank cell or a delay
// below 1, stay as they are.
std::vector<RecordCells> splitRecords(std::span<const RecordCells> records, int stepTicks,
                                      bool loop);

// The records with `channel` (1..8) following `stepValues`, one value per
// step of `stepTicks` × 20 ms from the show's start (voiceChannelValues()):
// split as above, then each record takes the value of the step its start
// falls in; records starting after the last step keep theirs. When the show
// is shorter than the values, records are appended for the rest, one per
// step (the first only up to the next step's start when the show ends
// within a step), jumps, their other channels the last record's (a blank
// cell at `home`'s value) or, on an empty table, `home`. A channel out of
// range leaves the records as they are.
std::vector<RecordCells> withVoiceChannel(std::span<const RecordCells> records, int channel,
                                          const std::vector<int>& stepValues, int stepTicks,
                                          bool loop, const ChannelValues& home);

}  // namespace velmora
