#include "recorder/transitions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velmora {

int transitionValue(int from, int to, Transition transition, int tick, int ticks) {
    if (transition == Transition::Jump || ticks <= 1 || tick <= 0) return from;
    const double u = double(std::min(tick, ticks)) / double(ticks);
    const double f = transition == Transition::Linear ? u : u * u * (3.0 - 2.0 * u);
    return int(std::lround(double(from) + (double(to) - double(from)) * f));
}

namespace {

// A record whose values playback reads as numbers (a blank cell stops it).
bool playable(const RecordCells& cells) {
    for (std::size_t ch = 0; ch < std::size_t(kChannelCount); ++ch)
        if (cells[ch] == kBlankCell) return false;
    return true;
}

ChannelValues valuesOf(const RecordCells& cells) {
    ChannelValues values{};
    for (std::size_t ch = 0; ch < values.size(); ++ch) values[ch] = cells[ch];
    return values;
}

ChannelValues limitedBy(const ChannelSettings& settings, ChannelValues values) {
    for (std::size_t ch = 0; ch < values.size(); ++ch)
        values[ch] = settings[ch].limited(values[ch]);
    return values;
}

RecordCells pieceOf(const ChannelValues& frame, int ticks) {
    RecordCells piece{};
    std::copy(frame.begin(), frame.end(), piece.begin());
    piece[kDelayCell] = ticks;
    piece[kTransitionCell] = std::int32_t(Transition::Jump);
    return piece;
}

bool sameValues(const RecordCells& piece, const ChannelValues& frame) {
    return std::equal(frame.begin(), frame.end(), piece.begin());
}

// Walks the pieces of inBetweenRecords(), handing each to `take`; returns
// where the motion ends.
template <typename Take>
ChannelValues walkPieces(std::span<const RecordCells> records, bool loop,
                         const ChannelSettings& settings, int stepTicks, ChannelValues position,
                         Take&& take) {
    const int count = int(records.size());
    const int step = std::max(1, stepTicks);
    int sinceLast = 1;  // ticks since the frame before, for the speed limits
    for (int i = 0; i < count; ++i) {
        const RecordCells& cells = records[std::size_t(i)];
        const int ticks = cells[kDelayCell];
        if (!playable(cells) || ticks < 1) {
            RecordCells kept = cells;
            kept[kTransitionCell] = std::int32_t(Transition::Jump);
            take(kept);
            if (playable(cells)) position = limitedBy(settings, valuesOf(cells));
            sinceLast = 1;
            continue;
        }
        const int next = nextRecordIndex(i, count, loop);
        const RecordCells* to = nullptr;
        if (next >= 0 && transitionOf(cells) != Transition::Jump &&
            playable(records[std::size_t(next)]))
            to = &records[std::size_t(next)];
        RecordCells piece{};
        for (int k = 0; k < ticks; k += step) {
            const int length = std::min(step, ticks - k);
            const ChannelValues target = limitedBy(settings, transitionFrame(cells, to, k));
            // The board holds a piece's frame for its ticks: the next may
            // move as far as that many frames would, but a record that held
            // longer gives a servo no run-up.
            const ChannelValues frame =
                steppedToward(settings, position, target, std::min(sinceLast, step));
            position = frame;
            sinceLast = length;
            if (k > 0 && sameValues(piece, frame)) {
                piece[kDelayCell] += length;
            } else {
                if (k > 0) take(piece);
                piece = pieceOf(frame, length);
            }
            if (!to && frame == target) {
                // A jump that has arrived holds for the rest of its delay.
                piece[kDelayCell] += ticks - k - length;
                sinceLast += ticks - k - length;
                break;
            }
        }
        take(piece);
    }
    return position;
}

// Where the motion starts: on record 1, or, for a sequence that loops,
// where a pass of it ends.
ChannelValues startPosition(std::span<const RecordCells> records, bool loop,
                            const ChannelSettings& settings, int stepTicks) {
    ChannelValues position{};
    if (records.empty()) return position;
    if (playable(records.front())) position = limitedBy(settings, valuesOf(records.front()));
    if (loop && anySpeedLimit(settings))
        position =
            walkPieces(records, loop, settings, stepTicks, position, [](const RecordCells&) {});
    return position;
}

}  // namespace

ChannelValues transitionFrame(const RecordCells& from, const RecordCells* to, int tick) {
    ChannelValues frame{};
    const Transition transition = to ? transitionOf(from) : Transition::Jump;
    const int ticks = from[kDelayCell];
    for (std::size_t ch = 0; ch < frame.size(); ++ch)
        frame[ch] = to ? transitionValue(from[ch], (*to)[ch], transition, tick, ticks) : from[ch];
    return frame;
}

bool hasSmoothMotion(std::span<const RecordCells> records, const ChannelSettings& settings) {
    if (anySpeedLimit(settings)) return true;
    return std::any_of(records.begin(), records.end(), [](const RecordCells& cells) {
        return transitionOf(cells) != Transition::Jump;
    });
}

std::vector<RecordCells> inBetweenRecords(std::span<const RecordCells> records, bool loop,
                                          const ChannelSettings& settings, int stepTicks) {
    std::vector<RecordCells> out;
    out.reserve(inBetweenRecordCount(records, loop, settings, stepTicks));
    walkPieces(records, loop, settings, stepTicks,
               startPosition(records, loop, settings, stepTicks),
               [&out](const RecordCells& piece) { out.push_back(piece); });
    return out;
}

std::size_t inBetweenRecordCount(std::span<const RecordCells> records, bool loop,
                                 const ChannelSettings& settings, int stepTicks) {
    std::size_t n = 0;
    walkPieces(records, loop, settings, stepTicks,
               startPosition(records, loop, settings, stepTicks),
               [&n](const RecordCells&) { ++n; });
    return n;
}

}  // namespace velmora
