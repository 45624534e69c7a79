#pragma once

#include <QFile>
#include <QString>
#include <QtEndian>
#include <cmath>
#include <cstdint>
#include <vector>

namespace velmora::test {

// A 16-bit PCM WAV file, written without any library, so that what the
// program reads is checked against bytes made another way.
inline bool writeWav(const QString& path, int rate, int channels,
                     const std::vector<std::int16_t>& interleaved) {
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
    const auto data = std::uint32_t(interleaved.size() * 2);
    bytes += "RIFF";
    u32(36 + data);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(std::uint16_t(channels));
    u32(std::uint32_t(rate));
    u32(std::uint32_t(rate * channels * 2));
    u16(std::uint16_t(channels * 2));
    u16(16);
    bytes += "data";
    u32(data);
    for (const std::int16_t s : interleaved) u16(std::uint16_t(s));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Mono, `ms` long at 8 kHz: a 400 Hz tone of full amplitude during the
// spans [from, to) given in milliseconds, silence elsewhere.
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
