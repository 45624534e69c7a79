#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace velmora {

// What the program keeps of a sound file: enough to draw it and to measure
// its loudness, never the samples themselves (a 10-minute stereo file at
// 44.1 kHz keeps well under 1 MB).
struct SoundSummary {
    // The envelope's buckets and the loudness's windows, in milliseconds of
    // the sound.
    static constexpr int kBucketMs = 5;
    static constexpr int kPowerWindowMs = 20;

    int sampleRate = 0;
    int channels = 0;
    std::int64_t frames = 0;
    // Bucket i covers the sound's milliseconds [i × kBucketMs, (i+1) × kBucketMs):
    // the lowest and highest sample of any channel, full scale ±32767.
    std::vector<std::int16_t> minima;
    std::vector<std::int16_t> maxima;
    // Window i covers [i × kPowerWindowMs, (i+1) × kPowerWindowMs): the mean
    // square of the samples (all channels), 1.0 for a full-scale square wave.
    std::vector<float> power;

    std::int64_t durationMs() const { return sampleRate > 0 ? frames * 1000 / sampleRate : 0; }
    std::size_t memoryBytes() const {
        return (minima.capacity() + maxima.capacity()) * sizeof(std::int16_t) +
               power.capacity() * sizeof(float);
    }
    bool operator==(const SoundSummary&) const = default;
};

enum class SoundError {
    None,
    NotFound,  // no such file, or it cannot be read
    NotSound,  // not a sound file libsndfile knows
    Damaged,   // a sound file that ends early or fails to decode
    NoAudio,   // a sound file without a single frame
    Cancelled,
};

struct SoundDecode {
    SoundSummary summary;
    SoundError error = SoundError::None;
};

// Reads the whole file at `path` into its summary. `progress` (may be empty)
// hears the fraction done now and then, from the calling thread; `cancel`
// (may be null), when it turns true, ends the reading with Cancelled.
// Runs on any thread: the window calls it from a worker.
SoundDecode decodeSound(const QString& path, const std::function<void(double)>& progress = {},
                        const std::atomic<bool>* cancel = nullptr);

}  // namespace velmora
