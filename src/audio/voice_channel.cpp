#include "audio/voice_channel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/channels.h"

namespace velmora {

namespace {

// The mean power of the sound's milliseconds [from, to), each power window
// weighed by how much of it lies inside; none when no part of the sound does.
std::optional<double> meanPower(const std::vector<float>& power, std::int64_t from,
                                std::int64_t to) {
    constexpr std::int64_t w = SoundSummary::kPowerWindowMs;
    from = std::max<std::int64_t>(from, 0);
    to = std::min<std::int64_t>(to, std::int64_t(power.size()) * w);
    if (to <= from) return std::nullopt;
    double sum = 0.0;
    for (std::int64_t i = from / w; i * w < to; ++i) {
        const std::int64_t overlap = std::min(to, (i + 1) * w) - std::max(from, i * w);
        sum += double(power[std::size_t(i)]) * double(overlap);
    }
    return sum / double(to - from);
}

double levelDb(double power) {
    return power > 0.0 ? 10.0 * std::log10(power) : -std::numeric_limits<double>::infinity();
}

// The share of the way a one-pole filter with time constant `ms` goes in one
// step of `stepMs`.
double stepShare(int ms, int stepMs) {
    return ms <= 0 ? 1.0 : 1.0 - std::exp(-double(stepMs) / double(ms));
}

}  // namespace

std::vector<int> voiceChannelValues(const SoundSummary& sound, std::int64_t offsetMs,
                                    const VoiceChannelSettings& settings) {
    const std::int64_t stepMs = std::int64_t(std::max(1, settings.stepTicks)) * kTickMs;
    const std::int64_t endMs = offsetMs + sound.durationMs();
    if (endMs <= 0) return {};
    const std::size_t steps = std::size_t((endMs + stepMs - 1) / stepMs);

    // Each step's level, in dB; silence below the gate or before the sound.
    constexpr double kSilent = -std::numeric_limits<double>::infinity();
    std::vector<double> levels(steps, kSilent);
    double loudest = kSilent;
    for (std::size_t n = 0; n < steps; ++n) {
        const std::int64_t from = std::int64_t(n) * stepMs - offsetMs;
        const std::optional<double> power = meanPower(sound.power, from, from + stepMs);
        if (!power) continue;
        const double level = levelDb(*power);
        if (level < settings.gateDb) continue;
        levels[n] = level;
        loudest = std::max(loudest, level);
    }

    const double range = loudest - settings.gateDb;
    const double rise = stepShare(settings.attackMs, int(stepMs));
    const double fall = stepShare(settings.releaseMs, int(stepMs));
    const double span = double(settings.fullValue) - double(settings.silenceValue);
    std::vector<int> values(steps);
    double fraction = 0.0;
    for (std::size_t n = 0; n < steps; ++n) {
        double target = 0.0;
        if (levels[n] != kSilent)
            target =
                range > 0.0 ? std::clamp((levels[n] - settings.gateDb) / range, 0.0, 1.0) : 1.0;
        fraction += (target - fraction) * (target > fraction ? rise : fall);
        values[n] = int(std::lround(double(settings.silenceValue) + fraction * span));
    }
    return values;
}

}  // namespace velmora
