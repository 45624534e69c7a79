// Smooth playback worked out the long way, frame by frame with exact
// fractions, for checking the records the board is given to play alone.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/channel_settings.h"
#include "recorder/record_table.h"

namespace velmora::test {

// num / den rounded to the nearest whole number, halves away from zero;
// den > 0.
inline std::int64_t roundedQuotient(std::int64_t num, std::int64_t den) {
    const std::int64_t magnitude = (2 * (num < 0 ? -num : num) + den) / (2 * den);
    return num < 0 ? -magnitude : magnitude;
}

// A channel `tick` ticks into a record of `ticks` going from `from` to `to`:
// the value itself is rounded, not the way it went.
inline int referenceValue(int from, int to, Transition transition, int tick, int ticks) {
    const std::int64_t d = std::int64_t(to) - from;
    const std::int64_t k = tick, t = ticks;
    switch (transition) {
        case Transition::Jump:
            return from;
        case Transition::Linear:
            return int(roundedQuotient(from * t + d * k, t));
        case Transition::Ease:  // 3u² − 2u³ with u = k / t, over the common t³
            return int(
                roundedQuotient(from * t * t * t + d * (3 * k * k * t - 2 * k * k * k), t * t * t));
    }
    return from;
}

inline bool referencePlayable(const RecordCells& cells) {
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (cells[std::size_t(ch)] == kBlankCell) return false;
    return true;
}

// What playback sends for `records`, a frame every `step` ticks, as the
// records of each record in turn:
// each frame is worked out on its own (the record's value moved along its
// transition, kept within the limits, then within the speed limit of the
// frame before), and a frame equal to the one before it in the same record
// lengthens that one. A looping sequence is played twice and its second
// pass kept, so that it starts where a pass ends.
inline std::vector<std::vector<RecordCells>> referencePlayback(
    const std::vector<RecordCells>& records, bool loop, const ChannelSettings& settings, int step) {
    const int n = int(records.size());
    std::vector<std::vector<RecordCells>> groups;
    if (n == 0) return groups;
    std::array<int, kChannelCount> position{};
    if (referencePlayable(records[0]))
        for (int ch = 0; ch < kChannelCount; ++ch)
            position[std::size_t(ch)] =
                settings[std::size_t(ch)].limited(records[0][std::size_t(ch)]);
    int sinceFrame = 1;
    for (int pass = loop ? 0 : 1; pass < 2; ++pass) {
        groups.clear();
        for (int i = 0; i < n; ++i) {
            std::vector<RecordCells>& out = groups.emplace_back();
            const RecordCells& cells = records[std::size_t(i)];
            const int ticks = cells[kDelayCell];
            if (!referencePlayable(cells) || ticks < 1) {
                RecordCells kept = cells;
                kept[kTransitionCell] = 0;
                out.push_back(kept);
                if (referencePlayable(cells))
                    for (int ch = 0; ch < kChannelCount; ++ch)
                        position[std::size_t(ch)] =
                            settings[std::size_t(ch)].limited(cells[std::size_t(ch)]);
                sinceFrame = 1;
                continue;
            }
            std::optional<RecordCells> next;
            if (i + 1 < n)
                next = records[std::size_t(i + 1)];
            else if (loop)
                next = records[0];
            if (next && !referencePlayable(*next)) next.reset();
            const Transition transition = next ? transitionOf(cells) : Transition::Jump;
            for (int k = 0; k < ticks; k += step) {
                const int length = std::min(step, ticks - k);
                RecordCells frame{};
                for (int ch = 0; ch < kChannelCount; ++ch) {
                    const ChannelSetting& s = settings[std::size_t(ch)];
                    const int from = cells[std::size_t(ch)];
                    int v = s.limited(referenceValue(from, next ? (*next)[std::size_t(ch)] : from,
                                                     transition, k, ticks));
                    if (s.maxStep > 0) {
                        const int reach = s.maxStep * sinceFrame;
                        v = std::clamp(v, position[std::size_t(ch)] - reach,
                                       position[std::size_t(ch)] + reach);
                    }
                    frame[std::size_t(ch)] = v;
                    position[std::size_t(ch)] = v;
                }
                sinceFrame = length;
                frame[kDelayCell] = length;
                if (!out.empty() &&
                    std::equal(frame.begin(), frame.begin() + kChannelCount, out.back().begin()))
                    out.back()[kDelayCell] += length;
                else
                    out.push_back(frame);
            }
        }
    }
    return groups;
}

inline std::vector<RecordCells> flattened(const std::vector<std::vector<RecordCells>>& groups) {
    std::vector<RecordCells> out;
    for (const auto& group : groups) out.insert(out.end(), group.begin(), group.end());
    return out;
}

}  // namespace velmora::test
