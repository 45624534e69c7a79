#pragma once

#include <QString>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace velmora::test {

// Mono, `ms` long at `rate`: a 400 Hz tone of nearly full amplitude during
// the spans [from, to) given in milliseconds, silence elsewhere.
inline std::vector<std::int16_t> toneBursts(int ms, const std::vector<std::pair<int, int>>& spans,
                                            int rate = 8000) {
    std::vector<std::int16_t> samples(std::size_t(std::int64_t(ms) * rate / 1000), 0);
    for (const auto& [from, to] : spans)
        for (std::int64_t i = std::int64_t(from) * rate / 1000;
             i < std::int64_t(to) * rate / 1000 && i < std::int64_t(samples.size()); ++i)
            samples[std::size_t(i)] =
                std::int16_t(std::lround(32000 * std::sin(2 * M_PI * 400.0 * double(i) / rate)));
    return samples;
}

}  // namespace velmora::test
