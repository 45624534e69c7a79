// Small WAV files written by hand, for the player's tests and benchmark.
#pragma once

#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

namespace velmora::test {

// 16-bit PCM, `channels` interleaved.
inline bool writeWave(const QString& path, int rate, int channels,
                      const std::vector<std::int16_t>& samples) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    auto u32 = [&](std::uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    const auto dataBytes = std::uint32_t(samples.size() * 2);
    file.write("RIFF", 4);
    u32(36 + dataBytes);
    file.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(std::uint16_t(channels));
    u32(std::uint32_t(rate));
    u32(std::uint32_t(rate * channels * 2));
    u16(std::uint16_t(channels * 2));
    u16(16);
    file.write("data", 4);
    u32(dataBytes);
    file.write(reinterpret_cast<const char*>(samples.data()), qint64(dataBytes));
    return file.error() == QFile::NoError;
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
