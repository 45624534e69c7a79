// A 10-minute stereo sound at 44.1 kHz, as WAV and as FLAC: reading either
// into its summary must take at most 2 s, and the summary at most 1 MB.
// Prints each run's time, the best and the median, and the time the jaw
// channel takes to be made from the summary.
#include <sndfile.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "audio/sound_summary.h"
#include "audio/voice_channel.h"
#include "bench_util.h"

using namespace velmora;
using velmora::bench::bytesToMb;
using velmora::bench::figure;
using velmora::bench::timeMs;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kSeconds = 600;
constexpr int kRuns = 5;
constexpr double kDecodeTargetMs = 2000;
constexpr double kMemoryTargetMb = 1.0;

// Something like speech: syllables of 80..300 ms, each a buzz of a few
// harmonics or a hiss, at a level of its own, with pauses between them.
// Written to both files a second at a time.
bool writeVoice(const QString& wavPath, const QString& flacPath) {
    SF_INFO wavInfo{kSeconds * kRate, kRate, kChannels, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 0};
    SF_INFO flacInfo = wavInfo;
    flacInfo.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* wav = sf_open(QFile::encodeName(wavPath).constData(), SFM_WRITE, &wavInfo);
    SNDFILE* flac = sf_open(QFile::encodeName(flacPath).constData(), SFM_WRITE, &flacInfo);
    bool ok = wav && flac;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<short> second(std::size_t(kRate * kChannels));
    std::int64_t left = 0;  // frames left of the syllable or pause
    bool voiced = false, hiss = false;
    double level = 0, pitch = 0, phase = 0;
    for (int s = 0; ok && s < kSeconds; ++s) {
        for (int n = 0; n < kRate; ++n) {
            if (left-- <= 0) {
                voiced = !voiced;
                left = std::int64_t(
                    kRate * (voiced ? 0.08 + 0.22 * unit(random) : 0.03 + 0.3 * unit(random)));
                hiss = unit(random) < 0.25;
                level = 2000 + 14000 * unit(random);
                pitch = 110 + 150 * unit(random);
            }
            double x = 0;
            if (voiced) {
                phase += 2 * std::numbers::pi * pitch / kRate;
                x = hiss ? level * (2 * unit(random) - 1)
                         : level * (0.6 * std::sin(phase) + 0.3 * std::sin(2 * phase) +
                                    0.1 * std::sin(3 * phase));
            }
            second[std::size_t(2 * n)] = short(x);
            second[std::size_t(2 * n + 1)] = short(0.8 * x);
        }
        ok = sf_writef_short(wav, second.data(), kRate) == kRate &&
             sf_writef_short(flac, second.data(), kRate) == kRate;
    }
    if (wav) ok = sf_close(wav) == 0 && ok;
    if (flac) ok = sf_close(flac) == 0 && ok;
    return ok;
}

// Decodes `path` kRuns times; the figures of the runs, and the summary.
bool timeDecode(const char* what, const QString& path, SoundSummary& summary) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        SoundDecode decoded;
        times.push_back(timeMs([&] { decoded = decodeSound(path); }));
        if (decoded.error != SoundError::None) {
            std::fprintf(stderr, "%s: decoding failed (%d)\n", what, int(decoded.error));
            return false;
        }
        summary = std::move(decoded.summary);
        std::printf("%-36s run %d %10.3f ms\n", what, run + 1, times.back());
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("%-36s best %9.3f ms   median %9.3f ms   file %6.1f MB\n", what, times.front(),
                median, bytesToMb(double(QFileInfo(path).size())));
    figure(std::string(what) + " 10 min stereo 44.1 kHz, median", median, "ms", kDecodeTargetMs);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    const QString wavPath = dir.filePath("voice.wav");
    const QString flacPath = dir.filePath("voice.flac");
    std::printf("%-36s %10.3f ms\n", "writing the WAV and the FLAC",
                timeMs([&] { (void)writeVoice(wavPath, flacPath); }));
    if (!QFileInfo::exists(wavPath) || !QFileInfo::exists(flacPath)) {
        std::fprintf(stderr, "could not write the sound files\n");
        return 1;
    }

    SoundSummary fromWav, fromFlac;
    if (!timeDecode("decode WAV", wavPath, fromWav) ||
        !timeDecode("decode FLAC", flacPath, fromFlac))
        return 1;
    if (!(fromWav == fromFlac)) {
        std::fprintf(stderr, "the WAV and the FLAC summaries differ\n");
        return 1;
    }
    std::printf("%-36s %zu buckets, %zu windows, %zu bytes\n", "summary", fromWav.minima.size(),
                fromWav.power.size(), fromWav.memoryBytes());
    figure("sound summary 10 min stereo 44.1 kHz", bytesToMb(double(fromWav.memoryBytes())), "MB",
           kMemoryTargetMb);

    std::vector<int> values;
    const double voiceMs = timeMs([&] { values = voiceChannelValues(fromWav, 0, {}); });
    std::printf("%-36s %10.3f ms   %zu values\n", "voice channel, step 2 ticks", voiceMs,
                values.size());
    return 0;
}
