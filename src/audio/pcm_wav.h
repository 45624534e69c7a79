#pragma once

#include <QString>
#include <cstdint>
#include <span>

namespace velmora {

// Writes 16-bit PCM samples (channels interleaved) as a WAV file: the
// program's pictures of the timeline take a sound made on the spot.
bool writePcmWav(const QString& path, int rate, int channels,
                 std::span<const std::int16_t> interleaved);

}  // namespace velmora
