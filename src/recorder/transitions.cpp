#include "recorder/transitions.h"

#include <algorithm>
#include <cstdint>

namespace velmora {

int transitionValue(int from, int to, Transition transition, int tick, int ticks) {
    if (transition == Transition::Jump || ticks <= 1 || tick <= 0) return from;
    // In whole numbers: a value exactly halfway (0 to 90 at 7 of 20 ticks is
    // 31.5) comes out of floating point a hair below and would round down.
    // 128 bits hold ticks³ times any difference of two cells.
    __extension__ using Wide = __int128;
    const Wide k = std::min(tick, ticks), t = ticks;
    // The way gone, as a fraction: u = k/t, or 3u² − 2u³ over t³.
    const Wide num = transition == Transition::Linear ? k : k * k * (3 * t - 2 * k);
    const Wide den = transition == Transition::Linear ? t : t * t * t;
    const Wide scaled = Wide(from) * den + (Wide(to) - from) * num;
    const Wide magnitude = (2 * (scaled < 0 ? -scaled : scaled) + den) / (2 * den);
    return int(scaled < 0 ? -magnitude : magnitude);
}

// A record whose values playback reads as numbers (a blank cell stops it).
bool playable(const RecordCells& cells) {
    for (std::size_t ch = 0; ch < std::size_t(kChannelCount); ++ch)
        if (cells[ch] == kBlankCell) return false;
    return true;
}

const RecordCells* transitionTarget(std::span<const RecordCells> records, int index, bool loop) {
    const int next = nextRecordIndex(index, int(records.size()), loop);
    if (next < 0 || transitionOf(records[std::size_t(index)]) == Transition::Jump ||
        !playable(records[std::size_t(next)]))
        return nullptr;
    return &records[std::size_t(next)];
}

namespace {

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

// Where the servos are, and how long ago the frame that put them there was
// sent: what the speed limits let the next frame do.
struct Motion {
    ChannelValues position{};
    int sinceLast = 1;
};

// Walks the pieces of inBetweenRecords(), handing each to `take`; returns
// where the motion ends.
template <typename Take>
Motion walkPieces(std::span<const RecordCells> records, bool loop, const ChannelSettings& settings,
                  int stepTicks, Motion motion, Take&& take) {
    const int count = int(records.size());
    const int step = std::max(1, stepTicks);
    ChannelValues& position = motion.position;
    int& sinceLast = motion.sinceLast;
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
        const RecordCells* to = transitionTarget(records, i, loop);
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
                // A servo standing still has no run-up: the next record's
                // first frame moves as far as one piece's frame may, as in
                // playback.
                piece[kDelayCell] += ticks - k - length;
                sinceLast = (ticks - 1) % step + 1;
                break;
            }
        }
        take(piece);
    }
    return motion;
}

// Where the motion starts: on record 1, or, for a sequence that loops,
// where a pass of it ends.
Motion startMotion(std::span<const RecordCells> records, bool loop, const ChannelSettings& settings,
                   int stepTicks) {
    Motion motion;
    if (records.empty()) return motion;
    if (playable(records.front())) motion.position = limitedBy(settings, valuesOf(records.front()));
    if (loop && anySpeedLimit(settings))
        motion = walkPieces(records, loop, settings, stepTicks, motion, [](const RecordCells&) {});
    return motion;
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
    walkPieces(records, loop, settings, stepTicks, startMotion(records, loop, settings, stepTicks),
               [&out](const RecordCells& piece) { out.push_back(piece); });
    return out;
}

std::size_t inBetweenRecordCount(std::span<const RecordCells> records, bool loop,
                                 const ChannelSettings& settings, int stepTicks) {
    std::size_t n = 0;
    walkPieces(records, loop, settings, stepTicks, startMotion(records, loop, settings, stepTicks),
               [&n](const RecordCells&) { ++n; });
    return n;
}

}  // namespace velmora
