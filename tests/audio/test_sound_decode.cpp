// Sound files of every kind the program opens, written here with a known
// signal, read back into their summary; and the files it must refuse.
#include <sndfile.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "audio/sound_summary.h"

using namespace velmora;

// Registers SoundError with Qt's meta-type system, so it can be a column type in the QTest data
// tables and be read back with QFETCH in refusesWhatIsNoWholeSound.
Q_DECLARE_METATYPE(velmora::SoundError)

namespace {

// A 1 kHz tone of amplitude kTone on the last channel from kToneFromMs to
// kToneToMs, silence elsewhere and on the other channels; kExtraFrames past
// kLengthMs leave a last bucket and window only partly filled.
constexpr int kTone = 16000;
constexpr int kToneFromMs = 200;
constexpr int kToneToMs = 400;
constexpr int kLengthMs = 600;
// At 8 kHz, 600 ms plus the extra frames is 4807 frames, and the tone covers frames 1600 to 3199.
constexpr int kExtraFrames = 7;

// How far from the tone's edges a lossy coder's smearing has died away.
constexpr int kEdgeMs = 40;

// Computes frame bounds with 64-bit arithmetic. Each tone sample goes to index n * channels +
// channels - 1, the last channel of frame n. At 44.1 kHz stereo the tone starts at frame 8820, so
// its first sample sits at index 17641. The sine's phase counts from `from`, so the tone's first
// sample is 0.
std::vector<short> toneSamples(int rate, int channels, std::int64_t frames) {
    // Zero-filled, so every sample the loop below leaves alone is silence.
    std::vector<short> samples(std::size_t(frames * channels), 0);
    const std::int64_t from = std::int64_t(kToneFromMs) * rate / 1000;
    // A file shorter than the tone holds what of it fits.
    const std::int64_t to = std::min(std::int64_t(kToneToMs) * rate / 1000, frames);
    // When the file ends before 200 ms, `from` is not below `to` and the loop never runs. The
    // 4410-frame header test file, which is 100 ms long, comes out all silence this way.
    for (std::int64_t n = from; n < to; ++n)
        samples[std::size_t(n * channels + channels - 1)] = short(std::lround(
            kTone * std::sin(2 * std::numbers::pi * 1000.0 * double(n - from) / double(rate))));
    return samples;
}

// Writes `samples` (full scale ±32767) with libsndfile; false when it cannot write that format.
bool writeSound(const QString& path, int format, int rate, int channels,
                const std::vector<short>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    // sf_format_check rejects a combination of format, rate and channels that libsndfile cannot
    // write, so the caller gets false before any file is created.
    if (!sf_format_check(&info)) return false;
    // encodeName turns the QString into the local 8-bit encoding that the C API expects.
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file) return false;
    // Written as floats that come back as the same 16-bit samples: the MP3
    // writer of libsndfile 1.2.0 garbles 16-bit samples handed to it.
    std::vector<float> scaled(samples.begin(), samples.end());
    for (float& x : scaled) x /= 32767.0f;
    // With empty `samples` this is 0 frames. The write then returns 0, `written` is true, and the
    // result is a file with only a header, as the empty WAV row needs.
    const sf_count_t frames = sf_count_t(samples.size()) / channels;
    const bool written = sf_writef_float(file, scaled.data(), frames) == frames;
    // The file is closed even when the write fell short; the result is true only if both the write
    // and the close succeeded.
    return sf_close(file) == 0 && written;
}

// The decode of a tone file of `seconds` length, for the tests that need a
// few blocks of samples but no signal in particular.
QString writeToneFile(const QTemporaryDir& dir, double seconds) {
    const QString path = dir.filePath("long.wav");
    // At 3 s this is 132300 stereo frames, with the tone between frames 8820 and 17640. Both tests
    // that call this function reuse the same long.wav path. An empty return means the write
    // failed, and callers check for it.
    const auto frames = std::int64_t(44100 * seconds);
    if (!writeSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                    toneSamples(44100, 2, frames)))
        return {};
    return path;
}

// Shrinks the file to `share` of its byte size, truncated to whole bytes; a share of 0.6 keeps the
// first 60%. A failed QVERIFY here returns only from this helper, which is why
// refusesWhatIsNoWholeSound checks currentTestFailed afterwards.
void cutFile(const QString& path, double share) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(qint64(double(file.size()) * share)));
}

}  // namespace

class TestSoundDecode : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private slots:
    // Every row writes its files by name into dir_, so this check guards all later tests; rows
    // that reuse a name overwrite the earlier file.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void readsTheSignal_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        // How far the tone's peak and power may come out off (a share), and
        // the loudest sample allowed in the silence.
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<int>("quiet");
        // For lossy rows, the frame count only has to come within 50 ms, and the bucket and window
        // counts are not checked.
        QTest::addColumn<bool>("lossy");

        const int wav = SF_FORMAT_WAV, flac = SF_FORMAT_FLAC;
        QTest::newRow("WAV PCM16 mono 8 kHz")
            << "a.wav" << (wav | SF_FORMAT_PCM_16) << 8000 << 1 << 0.002 << 0 << false;
        QTest::newRow("WAV PCM16 stereo 44.1 kHz")
            << "b.wav" << (wav | SF_FORMAT_PCM_16) << 44100 << 2 << 0.005 << 0 << false;
        QTest::newRow("WAV float stereo 48 kHz")
            << "c.wav" << (wav | SF_FORMAT_FLOAT) << 48000 << 2 << 0.005 << 1 << false;
        QTest::newRow("WAV PCM24 three channels 22.05 kHz")
            << "d.wav" << (wav | SF_FORMAT_PCM_24) << 22050 << 3 << 0.01 << 0 << false;
        QTest::newRow("FLAC mono 44.1 kHz")
            << "e.flac" << (flac | SF_FORMAT_PCM_16) << 44100 << 1 << 0.005 << 0 << false;
        QTest::newRow("FLAC stereo 48 kHz")
            << "f.flac" << (flac | SF_FORMAT_PCM_16) << 48000 << 2 << 0.005 << 0 << false;
        QTest::newRow("Ogg Vorbis stereo 44.1 kHz")
            << "g.ogg" << (SF_FORMAT_OGG | SF_FORMAT_VORBIS) << 44100 << 2 << 0.12 << 300 << true;
        QTest::newRow("MP3 stereo 44.1 kHz")
            << "h.mp3" << (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) << 44100 << 2 << 0.12 << 300
            << true;
    }

    void readsTheSignal() {
        QFETCH(QString, name);
        QFETCH(int, format);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(double, tolerance);
        QFETCH(int, quiet);
        QFETCH(bool, lossy);
        // At 44.1 kHz this is 26460 + 7 = 26467 frames.
        const std::int64_t frames = std::int64_t(kLengthMs) * rate / 1000 + kExtraFrames;
        const QString path = dir_.filePath(name);
        if (!writeSound(path, format, rate, channels, toneSamples(rate, channels, frames))) {
            // SF_FORMAT_TYPEMASK keeps only the container part of the format. Only an MP3 that
            // cannot be written skips the row; any other write failure fails it.
            if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG)
                QSKIP("this libsndfile cannot write MP3 (built without LAME)");
            QFAIL("libsndfile could not write the file");
        }

        const SoundDecode decoded = decodeSound(path);
        QCOMPARE(decoded.error, SoundError::None);
        const SoundSummary& s = decoded.summary;
        QCOMPARE(s.sampleRate, rate);
        QCOMPARE(s.channels, channels);
        if (lossy) {
            // rate / 20 frames is 50 ms of audio, for example 2205 frames at 44.1 kHz.
            QVERIFY2(std::abs(s.frames - frames) <= rate / 20,
                     qPrintable(QString::number(s.frames)));
        } else {
            QCOMPARE(s.frames, frames);
            // 26467 frames at 44.1 kHz is about 600.16 ms, and the test still expects 600.
            QCOMPARE(s.durationMs(), kLengthMs);
            // The partly filled last bucket and window are there too.
            QCOMPARE(s.minima.size(), std::size_t(kLengthMs / SoundSummary::kBucketMs + 1));
            QCOMPARE(s.power.size(), std::size_t(kLengthMs / SoundSummary::kPowerWindowMs + 1));
        }
        QCOMPARE(s.maxima.size(), s.minima.size());

        // With a tolerance of 0.005, a tone bucket's maximum must lie in 15920..16080 and its
        // minimum in the mirrored range.
        const double peak = kTone * (1 - tolerance);
        const double ceiling = kTone * (1 + tolerance);
        for (int b = 0; b < int(s.minima.size()); ++b) {
            const int ms = b * SoundSummary::kBucketMs;
            const auto at = qPrintable(QStringLiteral("bucket %1: %2..%3")
                                           .arg(b)
                                           .arg(s.minima[std::size_t(b)])
                                           .arg(s.maxima[std::size_t(b)]));
            // Checks only buckets that lie wholly inside [240, 360) ms, which is buckets 48
            // through 71. Buckets near the tone's edges are not tested.
            if (ms >= kToneFromMs + kEdgeMs &&
                ms + SoundSummary::kBucketMs <= kToneToMs - kEdgeMs) {
                QVERIFY2(s.maxima[std::size_t(b)] >= peak && s.maxima[std::size_t(b)] <= ceiling,
                         at);
                QVERIFY2(s.minima[std::size_t(b)] <= -peak && s.minima[std::size_t(b)] >= -ceiling,
                         at);
            } else if (ms + SoundSummary::kBucketMs <= kToneFromMs - kEdgeMs ||
                       (ms >= kToneToMs + kEdgeMs && ms + 5 <= kLengthMs - kEdgeMs)) {
                // Silent buckets are those ending by 160 ms (0 to 31) and those in [440, 560) ms
                // (88 to 111). The tail near the file's end is left unchecked.
                QVERIFY2(s.maxima[std::size_t(b)] <= quiet && s.minima[std::size_t(b)] >= -quiet,
                         at);
            }
        }
        // A sine's mean square is half its peak's, shared among the channels.
        const double tonePower = std::pow(kTone / 32767.0, 2) / 2 / channels;
        for (int w = 0; w < int(s.power.size()); ++w) {
            const int ms = w * SoundSummary::kPowerWindowMs;
            const float p = s.power[std::size_t(w)];
            const auto at = qPrintable(QStringLiteral("window %1: %2").arg(w).arg(p));
            // The tone windows checked here are 12 to 17. Power is amplitude squared, so the
            // allowed error is twice the amplitude tolerance. Windows before the tone, 0 to 7,
            // must lie at least 30 dB below the tone's power; windows after it are not checked.
            if (ms >= kToneFromMs + kEdgeMs && ms + 20 <= kToneToMs - kEdgeMs)
                QVERIFY2(std::abs(p - tonePower) <= 2 * tolerance * tonePower, at);
            else if (ms + 20 <= kToneFromMs - kEdgeMs)
                QVERIFY2(p <= tonePower * 1e-3, at);
        }
    }

    // The last window holds fewer samples than the others: it is their
    // mean, not their sum spread over a whole window.
    void aPartialLastWindowIsTheMeanOfWhatItHas() {
        // The signal is constant on both channels, so every window's mean square is (20000 /
        // 32767)², about 0.3725, whatever its length. If the 5 ms tail were summed over a whole 20
        // ms window, its power would come out a quarter of that.
        const int level = 20000;
        const QString path = dir_.filePath("level.wav");
        // 45 ms at 8 kHz: windows of 20, 20 and 5 ms, buckets of 5 ms.
        QVERIFY(writeSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2,
                           std::vector<short>(360 * 2, short(level))));
        const SoundDecode decoded = decodeSound(path);
        QCOMPARE(decoded.error, SoundError::None);
        const float expected = float(std::pow(level / 32767.0, 2));
        QCOMPARE(decoded.summary.power.size(), std::size_t(3));
        for (float p : decoded.summary.power) QCOMPARE(p, expected);
        // 45 ms makes nine 5 ms buckets. A constant signal puts both the minimum and the maximum
        // of each bucket at the level itself.
        QCOMPARE(decoded.summary.maxima, std::vector<std::int16_t>(9, std::int16_t(level)));
        QCOMPARE(decoded.summary.minima, std::vector<std::int16_t>(9, std::int16_t(level)));
    }

    // The 5 ms buckets of 44.1 kHz hold 220 or 221 frames: a sample lands in
    // the bucket its time falls in, so a click is found where it was.
    void aClickLandsInTheBucketOfItsTime_data() {
        QTest::addColumn<int>("frame");
        QTest::newRow("first frame") << 0;
        // 220 × 1000 / 44100 is 4 ms, which falls in bucket 0; frame 221 gives 5 ms, which falls
        // in bucket 1.
        QTest::newRow("last frame of bucket 0") << 220;
        QTest::newRow("first frame of bucket 1") << 221;
        QTest::newRow("last frame of bucket 1") << 441;
        QTest::newRow("first frame of bucket 2") << 442;
        // 88199 gives 1999 ms, which is bucket 399; 88200 gives exactly 2000 ms, which is bucket
        // 400.
        QTest::newRow("deep in, bucket 399") << 88200 - 1;
        QTest::newRow("bucket 400") << 88200;
    }

    void aClickLandsInTheBucketOfItsTime() {
        QFETCH(int, frame);
        // 3 s of mono silence with a single click, so every bucket except the click's must have a
        // maximum of 0.
        std::vector<short> samples(44100 * 3, 0);
        samples[std::size_t(frame)] = 12345;
        const QString path = dir_.filePath("click.wav");
        QVERIFY(writeSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, samples));
        const SoundDecode decoded = decodeSound(path);
        QCOMPARE(decoded.error, SoundError::None);
        const auto& maxima = decoded.summary.maxima;
        // Integer division truncates first to whole milliseconds and then to a bucket. This
        // matches dividing the sample time by 5 ms and rounding down.
        const auto bucket = std::size_t(std::int64_t(frame) * 1000 / 44100 / 5);
        for (std::size_t b = 0; b < maxima.size(); ++b)
            QCOMPARE(maxima[b], std::int16_t(b == bucket ? 12345 : 0));
    }

    void refusesWhatIsNoWholeSound_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::function<void(const QString&)>>("make");
        QTest::addColumn<SoundError>("error");

        // Returns a maker that writes a 1 s stereo 44.1 kHz tone and then, when share is below 1,
        // cuts the file to that share of its bytes.
        const auto tone = [](int format, double share) {
            return [format, share](const QString& path) {
                QVERIFY(writeSound(path, format, 44100, 2, toneSamples(44100, 2, 44100)));
                if (share < 1) cutFile(path, share);
            };
        };
        QTest::newRow("missing file")
            << "missing.wav" << std::function<void(const QString&)>([](const QString&) {})
            << SoundError::NotFound;
        // A directory named like a WAV file is expected to report NotFound, the same as a missing
        // file.
        QTest::newRow("a folder") << "folder.wav"
                                  << std::function<void(const QString&)>(
                                         [](const QString& path) { QVERIFY(QDir().mkpath(path)); })
                                  << SoundError::NotFound;
        QTest::newRow("text named .wav")
            << "text.wav" << std::function<void(const QString&)>([](const QString& path) {
                   QFile file(path);
                   QVERIFY(file.open(QIODevice::WriteOnly));
                   file.write("Not a sound, just some words in a file.\n");
               })
            << SoundError::NotSound;
        QTest::newRow("WAV cut in its data")
            << "cut.wav"
            << std::function<void(const QString&)>(tone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.6))
            << SoundError::Damaged;
        QTest::newRow("WAV cut in its header")
            << "header.wav" << std::function<void(const QString&)>([](const QString& path) {
                   QVERIFY(writeSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                                      toneSamples(44100, 2, 4410)));
                   // Keeps about 30 bytes, fewer than even the smallest 44-byte WAV header, so the
                   // cut falls inside the header itself.
                   cutFile(path, 30.0 / QFileInfo(path).size());
               })
            << SoundError::Damaged;
        QTest::newRow("FLAC cut") << "cut.flac"
                                  << std::function<void(const QString&)>(
                                         tone(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.6))
                                  << SoundError::Damaged;
        QTest::newRow("Ogg Vorbis cut")
            << "cut.ogg"
            << std::function<void(const QString&)>(tone(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.6))
            << SoundError::Damaged;
        QTest::newRow("empty WAV")
            << "empty.wav" << std::function<void(const QString&)>([](const QString& path) {
                   QVERIFY(writeSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, {}));
               })
            << SoundError::NoAudio;
    }

    void refusesWhatIsNoWholeSound() {
        QFETCH(QString, name);
        QFETCH(std::function<void(const QString&)>, make);
        QFETCH(SoundError, error);
        const QString path = dir_.filePath(name);
        make(path);
        // Stops before decoding when the file could not be prepared, since a failed QVERIFY inside
        // `make` only returned from the lambda.
        if (QTest::currentTestFailed()) return;
        const SoundDecode decoded = decodeSound(path);
        QCOMPARE(decoded.error, error);
        // A refused file must also come back with a default-constructed summary, not a partly
        // filled one.
        QCOMPARE(decoded.summary, SoundSummary{});
    }

    // Expects at least 10 progress reports over the 3 s file. The reports must never decrease,
    // must start above zero and must end at exactly 1.0.
    void progressRisesToTheEnd() {
        const QString path = writeToneFile(dir_, 3.0);
        QVERIFY(!path.isEmpty());
        std::vector<double> heard;
        const SoundDecode decoded = decodeSound(path, [&](double f) { heard.push_back(f); });
        QCOMPARE(decoded.error, SoundError::None);
        QVERIFY2(heard.size() >= 10, qPrintable(QString::number(heard.size())));
        QVERIFY(std::is_sorted(heard.begin(), heard.end()));
        QVERIFY(heard.front() > 0.0);
        QCOMPARE(heard.back(), 1.0);
    }

    void aCancelStopsTheReading() {
        const QString path = writeToneFile(dir_, 3.0);
        QVERIFY(!path.isEmpty());
        // Atomic because decodeSound is given the flag by pointer and reads it while the callback
        // sets it.
        std::atomic<bool> cancel{false};
        double lastHeard = 0;
        const SoundDecode decoded = decodeSound(
            path,
            [&](double f) {
                lastHeard = f;
                if (f >= 0.3) cancel = true;
            },
            &cancel);
        QCOMPARE(decoded.error, SoundError::Cancelled);
        QCOMPARE(decoded.summary, SoundSummary{});
        // The flag is set at the first report of 0.3 or more. A last report below 0.5 shows the
        // reading stopped soon after that.
        QVERIFY2(lastHeard < 0.5, qPrintable(QString::number(lastHeard)));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSoundDecode)
#include "test_sound_decode.moc"
