// Small WAV files, for the player's tests and benchmark.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "audio/pcm_wav.h"

namespace velmora::test {

// 16-bit PCM, `channels` interleaved.
inline bool writeWave(const QString& path, int rate, int channels,
                      const std::vector<std::int16_t>& samples) {
    return writePcmWav(path, rate, channels, samples);
}

// `ms` of a quiet tone.
inline std::vector<std::int16_t> tone(int rate, int channels, int ms) {
    std::vector<std::int16_t> out(std::size_t(rate) * std::size_t(ms) / 1000 *
                                  std::size_t(channels));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = std::int16_t((i / std::size_t(channels)) % 100 < 50 ? 3000 : -3000);
    return out;
}

}  // namespace velmora::test
