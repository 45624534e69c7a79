#include "audio/sound_summary.h"

#include <sndfile.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace velmora {

namespace {

struct FileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, FileCloser>;

// Frames read at a time: big enough that libsndfile's per-call cost vanishes,
// small enough to stay in the cache (8 channels × 4096 × 2 bytes = 64 kB).
constexpr int kBlockFrames = 4096;

constexpr int kLowestRate = 1000;
constexpr std::int64_t kTrustedSeconds = 4 * 3600;

// A full-scale square wave's mean square: the power's unit.
constexpr double kFullScaleSquare = 32767.0 * 32767.0;

// Envelope buckets per second and power windows per second.
constexpr std::int64_t kBucketsPerSecond = 1000 / SoundSummary::kBucketMs;
constexpr int kBucketsPerWindow = SoundSummary::kPowerWindowMs / SoundSummary::kBucketMs;
static_assert(SoundSummary::kPowerWindowMs % SoundSummary::kBucketMs == 0,
              "a power window must be whole buckets, so the two share one walk");

// The first frame of bucket `index`: frame f lies in bucket ⌊f × 200 / rate⌋.
std::int64_t bucketStart(std::int64_t index, int rate) {
    return (index * rate + kBucketsPerSecond - 1) / kBucketsPerSecond;
}

std::int64_t bucketCount(std::int64_t frames, int rate) {
    return frames > 0 ? (frames - 1) * kBucketsPerSecond / rate + 1 : 0;
}

SoundError openError(int code) {
    switch (code) {
        case SF_ERR_SYSTEM:
            return SoundError::NotFound;
        case SF_ERR_UNRECOGNISED_FORMAT:
        case SF_ERR_UNSUPPORTED_ENCODING:
            return SoundError::NotSound;
        default:
            // Malformed, or one of libsndfile's own codes for a header that
            // breaks off: a sound file, but not a whole one.
            return SoundError::Damaged;
    }
}

// libsndfile trims a WAV or AIFF whose data ends before its header says to
// the frames that are there, and tells only its log: "data : 176400 (should
// be 105822)". A header that claims less than the file holds, or the
// streaming writers' 0 / 0xFFFFFFFF, is no loss.
bool logTellsOfCutData(SNDFILE* file) {
    std::string log(16384, '\0');
    sf_command(file, SFC_GET_LOG_INFO, log.data(), int(log.size()));
    log.resize(std::strlen(log.c_str()));
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        at = end + 1;
        if (line.rfind("data :", 0) != 0 && line.rfind("SSND :", 0) != 0) continue;
        const std::size_t should = line.find("(should be ");
        if (should == std::string::npos) continue;
        const unsigned long long claimed = std::strtoull(line.c_str() + 6, nullptr, 0);
        const unsigned long long actual =
            std::strtoull(line.c_str() + should + std::strlen("(should be "), nullptr, 0);
        if (claimed != 0 && claimed != 0xFFFFFFFFull && actual < claimed) return true;
    }
    return false;
}

// An Ogg file cut short leaves libsndfile without its length, and then it
// may read nothing at all. (It says "ended unexpectedly" of whole files it
// wrote itself too, so only the lost length tells.)
bool logTellsOfLostEnd(SNDFILE* file) {
    std::string log(16384, '\0');
    sf_command(file, SFC_GET_LOG_INFO, log.data(), int(log.size()));
    return log.find("ended unexpectedly") != std::string::npos;
}

// The walk over the samples: one bucket at a time, its extremes and its sum
// of squares, the sums gathered into windows of kBucketsPerWindow buckets.
class Summariser {
  public:
    Summariser(SoundSummary& summary, int channels, int rate)
        : summary_(summary), channels_(channels), rate_(rate) {
        nextStart_ = bucketStart(1, rate_);
    }

    void take(const std::int16_t* samples, std::int64_t frames) {
        while (frames > 0) {
            const std::int64_t n = std::min(frames, nextStart_ - frame_);
            const std::int64_t count = n * channels_;
            int lo = lo_, hi = hi_;
            std::int64_t squares = 0;
            for (std::int64_t i = 0; i < count; ++i) {
                const int s = samples[i];
                lo = std::min(lo, s);
                hi = std::max(hi, s);
                squares += s * s;
            }
            lo_ = lo;
            hi_ = hi;
            squares_ += squares;
            samples += count;
            frames -= n;
            frame_ += n;
            if (frame_ == nextStart_) closeBucket();
        }
    }

    // Closes a bucket or window the last frames left open.
    void finish() {
        if (frame_ > bucketFirst_) closeBucket();
        if (windowSamples_ > 0) closeWindow();
    }

    std::int64_t frames() const { return frame_; }

  private:
    void closeBucket() {
        summary_.minima.push_back(std::int16_t(lo_));
        summary_.maxima.push_back(std::int16_t(hi_));
        windowSquares_ += squares_;
        windowSamples_ += (frame_ - bucketFirst_) * channels_;
        lo_ = std::numeric_limits<std::int16_t>::max();
        hi_ = std::numeric_limits<std::int16_t>::min();
        squares_ = 0;
        bucketFirst_ = frame_;
        ++bucket_;
        nextStart_ = bucketStart(bucket_ + 1, rate_);
        if (bucket_ % kBucketsPerWindow == 0) closeWindow();
    }

    void closeWindow() {
        summary_.power.push_back(
            float(double(windowSquares_) / double(windowSamples_) / kFullScaleSquare));
        windowSquares_ = 0;
        windowSamples_ = 0;
    }

    SoundSummary& summary_;
    const int channels_;
    const int rate_;
    std::int64_t frame_ = 0;
    std::int64_t bucket_ = 0;
    std::int64_t bucketFirst_ = 0;
    std::int64_t nextStart_ = 0;
    int lo_ = std::numeric_limits<std::int16_t>::max();
    int hi_ = std::numeric_limits<std::int16_t>::min();
    std::int64_t squares_ = 0;
    std::int64_t windowSquares_ = 0;
    std::int64_t windowSamples_ = 0;
};

// Up to `frames` frames read as floats, full scale ±1, into `shorts` at full
// scale ±32767, louder samples clipped.
sf_count_t readFloatsAsShorts(SNDFILE* file, std::vector<float>& floats,
                              std::vector<std::int16_t>& shorts, sf_count_t frames) {
    const sf_count_t got = sf_readf_float(file, floats.data(), frames);
    const std::size_t count =
        std::size_t(std::max<sf_count_t>(got, 0)) * shorts.size() / std::size_t(frames);
    for (std::size_t i = 0; i < count; ++i) {
        const float x = floats[i] * 32767.0f;
        // NaN, which a damaged float file may hold, is no sample: silence.
        shorts[i] = std::int16_t(x == x ? std::lrint(std::clamp(x, -32767.0f, 32767.0f)) : 0);
    }
    return got;
}

SoundDecode failed(SoundError error) {
    return {{}, error};
}

}  // namespace

SoundDecode decodeSound(const QString& path, const std::function<void(double)>& progress,
                        const std::atomic<bool>* cancel) {
    {
        // libsndfile says "unrecognised" for a file it may not read; the user
        // is better told the file cannot be read.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) return failed(SoundError::NotFound);
    }
    SF_INFO info{};
    const SoundFile file(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    if (!file) return failed(openError(sf_error(nullptr)));
    // Below kLowestRate a 5 ms bucket could hold no frame at all: no sound
    // has such a rate, only a header gone wrong.
    if (info.channels < 1 || info.samplerate < kLowestRate) return failed(SoundError::Damaged);
    // Lossy decoders overshoot full scale a little; without clipping those
    // samples would wrap round to the other side.
    sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

    const bool knownLength = info.frames > 0 && info.frames != SF_COUNT_MAX;
    SoundDecode result;
    SoundSummary& summary = result.summary;
    summary.sampleRate = info.samplerate;
    summary.channels = info.channels;
    // A header's length is trusted with the room it asks for up to a few
    // hours: a damaged one may claim days.
    if (knownLength && info.frames / info.samplerate <= kTrustedSeconds) {
        const std::int64_t buckets = bucketCount(info.frames, info.samplerate);
        summary.minima.reserve(std::size_t(buckets));
        summary.maxima.reserve(std::size_t(buckets));
        summary.power.reserve(std::size_t((buckets + kBucketsPerWindow - 1) / kBucketsPerWindow));
    }

    Summariser summariser(summary, info.channels, info.samplerate);
    std::vector<std::int16_t> block(std::size_t(kBlockFrames) * std::size_t(info.channels));
    // libsndfile hands out a float file's samples as shorts unscaled (0.5
    // comes out 0) unless told to scale them by the file's own peak, which
    // would lose the sound's level: they are scaled here instead.
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    const bool floating = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
    std::vector<float> floats(floating ? block.size() : 0);
    // Told about every hundredth of the file; of a file of unknown length
    // there is no fraction to tell until it ends.
    const std::int64_t reportEvery = std::max<std::int64_t>(1, info.frames / 100);
    std::int64_t nextReport = knownLength ? reportEvery : std::numeric_limits<std::int64_t>::max();
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return failed(SoundError::Cancelled);
        const sf_count_t got = floating
                                   ? readFloatsAsShorts(file.get(), floats, block, kBlockFrames)
                                   : sf_readf_short(file.get(), block.data(), kBlockFrames);
        if (got <= 0) break;
        summariser.take(block.data(), got);
        if (progress && summariser.frames() >= nextReport) {
            progress(std::min(1.0, double(summariser.frames()) / double(info.frames)));
            nextReport = summariser.frames() + reportEvery;
        }
    }
    summariser.finish();
    summary.frames = summariser.frames();

    if (sf_error(file.get()) != SF_ERR_NO_ERROR) return failed(SoundError::Damaged);
    if (knownLength && summary.frames < info.frames) {
        // An MP3 without a frame count in its first frame gets its length
        // guessed from the bit rate, so falling a little short of it is no
        // damage.
        const bool guessed = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
        if (!guessed || summary.frames < info.frames - info.frames / 100)
            return failed(SoundError::Damaged);
    }
    if (logTellsOfCutData(file.get())) return failed(SoundError::Damaged);
    if (info.frames == SF_COUNT_MAX && logTellsOfLostEnd(file.get()))
        return failed(SoundError::Damaged);
    if (summary.frames == 0) return failed(SoundError::NoAudio);
    // A length that was guessed or unknown may have let the vectors grow by
    // doubling.
    if (summary.minima.capacity() > summary.minima.size()) {
        summary.minima.shrink_to_fit();
        summary.maxima.shrink_to_fit();
        summary.power.shrink_to_fit();
    }
    if (progress) progress(1.0);
    return result;
}

}  // namespace velmora
