/*
 * Rewrites a table's records so that one channel follows a list of per-step values. splitRecords
 * cuts every long playable record into pieces no longer than a step, taking each piece's values
 * from playback's own transition target and frame. withVoiceChannel splits first, then walks the
 * pieces while adding up their delays: the running start tick picks the step whose value a piece
 * takes. When the values outlast the show, it appends jump records for the remaining steps.
 */
#include "recorder/voice_records.h"

#include <algorithm>
#include <cstdint>

#include "recorder/transitions.h"

namespace velmora {

namespace {

// Only the leading cells the values cover are overwritten; the delay and transition cells of
// `cells` stay as they were.
RecordCells withValues(RecordCells cells, const ChannelValues& values) {
    std::copy(values.begin(), values.end(), cells.begin());
    return cells;
}

// Where the next record starts, for a delay as playback counts it.
std::int64_t ticksOf(const RecordCells& cells) {
    const std::int32_t delay = cells[kDelayCell];
    // A blank delay advances playback by nothing, and a negative one is clamped to 0, so the
    // running start never goes back.
    return delay == kBlankCell ? 0 : std::max<std::int32_t>(delay, 0);
}

}  // namespace

std::vector<RecordCells> splitRecords(std::span<const RecordCells> records, int stepTicks,
                                      bool loop) {
    // A step below 1 counts as 1, so the piece loop below always moves forward.
    const int step = std::max(1, stepTicks);
    const int count = int(records.size());
    std::vector<RecordCells> pieces;
    pieces.reserve(records.size());
    for (int i = 0; i < count; ++i) {
        const RecordCells& cells = records[std::size_t(i)];
        const int ticks = cells[kDelayCell];
        // A record of one step already plays as it should, an ease included.
        if (!playable(cells) || ticks < 1 || ticks <= step) {
            pieces.push_back(cells);
            continue;
        }
        // Playback's own choice of where a record goes.
        const RecordCells* to = transitionTarget(records, i, loop);
        // Example: ticks 10 and step 4 give k = 0, 4, 8 with delays 4, 4, 2; only k = 8 is last,
        // since 8 + 4 >= 10.
        for (int k = 0; k < ticks; k += step) {
            const bool last = k + step >= ticks;
            RecordCells piece = withValues(cells, transitionFrame(cells, to, k));
            piece[kDelayCell] = std::min(step, ticks - k);
            // With a target every piece is linear; without one, every piece but the last jumps,
            // and the last keeps the record's own transition.
            if (to)
                piece[kTransitionCell] = std::int32_t(Transition::Linear);
            else if (!last)
                piece[kTransitionCell] = std::int32_t(Transition::Jump);
            pieces.push_back(piece);
        }
    }
    return pieces;
}

std::vector<RecordCells> withVoiceChannel(std::span<const RecordCells> records, int channel,
                                          const std::vector<int>& stepValues, int stepTicks,
                                          bool loop, const ChannelValues& home) {
    if (channel < 1 || channel > kChannelCount)
        return std::vector<RecordCells>(records.begin(), records.end());
    const std::size_t cell = std::size_t(channel - 1);
    const std::int64_t step = std::max(1, stepTicks);
    std::vector<RecordCells> result = splitRecords(records, stepTicks, loop);
    const std::int64_t steps = std::int64_t(stepValues.size());

    std::int64_t start = 0;
    for (RecordCells& piece : result) {
        // Example: with step 4, pieces starting at ticks 0, 4 and 9 take values 0, 1 and 2; a
        // piece starting at or after steps × step keeps its own value.
        const std::int64_t n = start / step;
        if (n < steps) piece[cell] = stepValues[std::size_t(n)];
        start += ticksOf(piece);
    }

    // The show already reaches the end of the last step, so nothing is appended.
    if (start >= steps * step) return result;
    RecordCells tail{};
    if (result.empty()) {
        std::copy(home.begin(), home.end(), tail.begin());
    } else {
        tail = result.back();
        for (std::size_t ch = 0; ch < std::size_t(kChannelCount); ++ch)
            if (tail[ch] == kBlankCell) tail[ch] = home[ch];
    }
    tail[kTransitionCell] = std::int32_t(Transition::Jump);
    result.reserve(result.size() + std::size_t(steps - start / step));
    while (start < steps * step) {
        const std::int64_t n = start / step;
        tail[cell] = stepValues[std::size_t(n)];
        // The first tail record runs only to the next step boundary. Example: start 10, step 4,
        // five values: delays 2, 4, 4, with starts 12, 16, 20.
        tail[kDelayCell] = std::int32_t((n + 1) * step - start);
        result.push_back(tail);
        start = (n + 1) * step;
    }
    return result;
}

}  // namespace velmora
