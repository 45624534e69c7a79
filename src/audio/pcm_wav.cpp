/*
 * Builds a 44-byte WAV header and the samples in memory, all little-endian, then writes them
 * through QSaveFile, so a failed write leaves no partial file.
 */
#include "audio/pcm_wav.h"

#include <QByteArray>
#include <QSaveFile>
#include <QtEndian>

namespace velmora {

bool writePcmWav(const QString& path, int rate, int channels,
                 std::span<const std::int16_t> interleaved) {
    QByteArray bytes;
    auto u32 = [&bytes](std::uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    };
    auto u16 = [&bytes](std::uint16_t v) {
        char b[2];
        qToLittleEndian(v, b);
        bytes.append(b, 2);
    };
    // Two bytes per sample; for example, 1000 stereo frames are 2000 samples, or 4000 bytes.
    const auto data = std::uint32_t(interleaved.size() * 2);
    bytes += "RIFF";
    // The RIFF size counts everything after this field: the 36 remaining header bytes plus the
    // data.
    u32(36 + data);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(std::uint16_t(channels));
    u32(std::uint32_t(rate));
    u32(std::uint32_t(rate * channels * 2));
    u16(std::uint16_t(channels * 2));
    u16(16);
    bytes += "data";
    u32(data);
    for (const std::int16_t sample : interleaved) u16(std::uint16_t(sample));
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace velmora
