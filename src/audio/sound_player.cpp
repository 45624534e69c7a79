// The sound output: libsndfile decodes while Qt Multimedia's sink pulls.
#include "audio/sound_player.h"

#include <sndfile.h>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QFile>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace velmora {

namespace {

std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The sound in the sink's format: silence while idle, and from a cue on
// the file from a moment of it (silence first when the moment lies before
// it), mixed down to at most two channels and, when the device could not
// take the file's own rate, resampled linearly.
class SoundSource final : public QIODevice {
  public:
    bool openSound(const QString& path) {
        SF_INFO info{};
        file_ = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        if (!file_) return false;
        info_ = info;
        return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~SoundSource() override {
        if (file_) sf_close(file_);
    }
    // The file plays from `startFrame` of it on (negative: that many frames
    // of silence first). Gives the output frame the file's moment starts at.
    std::int64_t cue(std::int64_t startFrame) {
        in_.clear();
        inStart_ = 0;
        pos_ = 0;
        silence_ = 0;
        fileDone_ = false;
        if (startFrame >= info_.frames) {
            fileDone_ = true;
        } else if (startFrame > 0) {
            sf_seek(file_, startFrame, SEEK_SET);
        } else {
            sf_seek(file_, 0, SEEK_SET);
            silence_ = -startFrame;
        }
        playing_ = true;
        return delivered_;
    }
    void idle() { playing_ = false; }
    std::int64_t frames() const { return info_.frames; }
    int fileRate() const { return info_.samplerate; }
    int fileChannels() const { return std::min(info_.channels, 2); }
    void setOutput(const QAudioFormat& format) {
        out_ = format;
        step_ = double(info_.samplerate) / double(format.sampleRate());
    }

    bool isSequential() const override { return true; }
    // The sink asks before it reads.
    qint64 bytesAvailable() const override { return (1 << 20) + QIODevice::bytesAvailable(); }

  protected:
    qint64 readData(char* data, qint64 maxlen) override {
        const int outChannels = out_.channelCount();
        const int bytesPerFrame = out_.bytesPerFrame();
        const qint64 frames = maxlen / bytesPerFrame;
        qint64 made = 0;
        while (playing_ && made < frames) {
            // Two input frames around the position, for the interpolation.
            const auto whole = std::int64_t(pos_);
            if (!fill(whole + 2)) break;
            const double t = pos_ - double(whole);
            const float* a = &in_[std::size_t(whole - inStart_) * 2];
            const float* b = a + 2;
            float lr[2];
            for (int c = 0; c < 2; ++c) lr[c] = float(a[c] + (b[c] - a[c]) * t);
            for (int c = 0; c < outChannels; ++c) {
                float v;
                if (outChannels == 1)
                    v = inChannels() == 1 ? lr[0] : 0.5f * (lr[0] + lr[1]);
                else if (c < 2)
                    v = inChannels() == 1 ? lr[0] : lr[c];
                else
                    v = 0;
                put(data + made * bytesPerFrame, c, v);
            }
            ++made;
            pos_ += step_;
        }
        // What lies behind the position goes.
        const auto keepFrom = std::int64_t(pos_);
        if (keepFrom > inStart_ + 4096) {
            in_.erase(in_.begin(), in_.begin() + std::ptrdiff_t(keepFrom - inStart_) * 2);
            inStart_ = keepFrom;
        }
        if (made < frames) {
            // Idle, or the file is over: silence keeps the stream going.
            playing_ = false;
            std::memset(data + made * bytesPerFrame, 0,
                        std::size_t((frames - made) * bytesPerFrame));
        }
        delivered_ += frames;
        return frames * bytesPerFrame;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    int inChannels() const { return info_.channels == 1 ? 1 : 2; }

    // Frames [inStart_, end) decoded, as stereo floats; false at the end.
    bool fill(std::int64_t end) {
        while (inStart_ + std::int64_t(in_.size() / 2) < end) {
            if (silence_ > 0) {
                const std::int64_t n = std::min<std::int64_t>(silence_, 4096);
                in_.insert(in_.end(), std::size_t(n) * 2, 0.0f);
                silence_ -= n;
                continue;
            }
            if (fileDone_) return false;
            const int channels = info_.channels;
            block_.resize(std::size_t(4096 * channels));
            const sf_count_t got = sf_readf_float(file_, block_.data(), 4096);
            if (got <= 0) {
                fileDone_ = true;
                return false;
            }
            for (sf_count_t i = 0; i < got; ++i) {
                const float* frame = &block_[std::size_t(i * channels)];
                float left = 0, right = 0;
                if (channels == 1) {
                    left = right = frame[0];
                } else {
                    // More than two channels: the even ones to the left, the
                    // odd ones to the right.
                    int nl = 0, nr = 0;
                    for (int c = 0; c < channels; ++c) {
                        if (c % 2 == 0) {
                            left += frame[c];
                            ++nl;
                        } else {
                            right += frame[c];
                            ++nr;
                        }
                    }
                    left /= float(nl);
                    right /= float(nr);
                }
                in_.push_back(left);
                in_.push_back(right);
            }
        }
        return true;
    }
    void put(char* frame, int channel, float v) {
        v = std::clamp(v, -1.0f, 1.0f);
        switch (out_.sampleFormat()) {
            case QAudioFormat::Float: {
                std::memcpy(frame + channel * 4, &v, 4);
                break;
            }
            case QAudioFormat::Int32: {
                const auto s = std::int32_t(std::lround(double(v) * 2147483647.0));
                std::memcpy(frame + channel * 4, &s, 4);
                break;
            }
            case QAudioFormat::UInt8: {
                frame[channel] = char(std::uint8_t(std::lround(v * 127.0f) + 128));
                break;
            }
            default: {
                const auto s = std::int16_t(std::lround(v * 32767.0f));
                std::memcpy(frame + channel * 2, &s, 2);
                break;
            }
        }
    }

    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    QAudioFormat out_;
    double step_ = 1.0;
    double pos_ = 0;
    std::int64_t inStart_ = 0;
    std::vector<float> in_;
    std::vector<float> block_;
    std::int64_t silence_ = 0;
    bool fileDone_ = false;
    bool playing_ = false;
    std::int64_t delivered_ = 0;
};

}  // namespace

// The sink and its source on their thread. Only commands and the position
// cross threads: the commands through the thread's event queue, the
// position as atomics.
//
// The sink is opened when a sound is set and then runs on, silent while
// nothing plays: Qt 6.4's PulseAudio stream runs dry for a few hundred ms
// (up to about 1.5 s) right after it starts, every time it starts, and that
// gap would open at the start of every run of the show. A running stream
// only switches from silence to the show, with nothing to wait for.
class SoundPlayer::Engine : public QObject {
  public:
    // How far the position is carried forward between two reports of the
    // device. Beyond that the sound counts as standing where it was last
    // reported.
    static constexpr std::int64_t kCarryNs = 50'000'000;
    static constexpr int kPollMs = 5;

    Engine() {
        thread_.setObjectName(QStringLiteral("velmora-sound"));
        moveToThread(&thread_);
        thread_.start();
    }
    ~Engine() override {
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    enum class Started { Yes, NoFile, NoDevice };

    void prepare(const QString& path, std::int64_t offsetMs) {
        playing_ = false;
        QMetaObject::invokeMethod(
            this, [this, path, offsetMs] { open(path, offsetMs); }, Qt::QueuedConnection);
    }
    Started start(std::int64_t fromMs) {
        playing_ = false;
        Started result = Started::NoDevice;
        QMetaObject::invokeMethod(
            this, [&] { result = begin(fromMs); }, Qt::BlockingQueuedConnection);
        return result;
    }
    void stop() {
        playing_ = false;
        QMetaObject::invokeMethod(
            this, [this] { silence(); }, Qt::QueuedConnection);
    }
    std::optional<std::int64_t> heardMs() const {
        if (!playing_ || !heard_) return {};
        const std::int64_t since = std::clamp<std::int64_t>(steadyNs() - takenNs_, 0, kCarryNs);
        const std::int64_t ms = (heardUs_.load() * 1000 + since) / 1'000'000;
        if (ms >= endMs_) return {};
        return ms;
    }

  private:
    // The sound's file and its sink, playing silence.
    void open(const QString& path, std::int64_t offsetMs) {
        // The same sound moved in time keeps its stream: a new one would
        // open with the gap above.
        if (path == path_ && !path.isEmpty() && !sinkFailed()) {
            offsetMs_ = offsetMs;
            endMs_ = offsetMs + source_->frames() * 1000 / std::max(1, source_->fileRate());
            return;
        }
        close();
        path_ = path;
        offsetMs_ = offsetMs;
        if (path.isEmpty()) return;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return;
        auto source = std::make_unique<SoundSource>();
        if (!source->openSound(path)) return;
        QAudioFormat format;
        format.setSampleRate(source->fileRate());
        format.setChannelCount(source->fileChannels());
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) format = device.preferredFormat();
        source->setOutput(format);
        auto sink = std::make_unique<QAudioSink>(device, format);
        sink->start(source.get());
        if (sink->error() == QAudio::OpenError || sink->state() == QAudio::StoppedState) {
            sink->stop();
            return;
        }
        format_ = format;
        source_ = std::move(source);
        sink_ = std::move(sink);
        endMs_ = offsetMs + source_->frames() * 1000 / std::max(1, source_->fileRate());
    }

    bool sinkFailed() const {
        return !sink_ || sink_->error() == QAudio::OpenError ||
               sink_->error() == QAudio::FatalError || sink_->state() == QAudio::StoppedState;
    }

    Started begin(std::int64_t fromMs) {
        silence();
        // A device that went away, or one that came since: open afresh.
        if (sinkFailed()) open(path_, offsetMs_);
        if (!sink_) {
            SF_INFO info{};
            SNDFILE* file = sf_open(QFile::encodeName(path_).constData(), SFM_READ, &info);
            if (!file) return Started::NoFile;
            sf_close(file);
            return Started::NoDevice;
        }
        // Show time fromMs is the file's (fromMs - offsetMs).
        const std::int64_t startFrame = (fromMs - offsetMs_) * source_->fileRate() / 1000;
        const std::int64_t firstFrame = source_->cue(startFrame);
        cueUs_ = firstFrame * 1'000'000 / std::max(1, format_.sampleRate());
        fromUs_ = fromMs * 1000;
        heard_ = false;
        lastProcessed_ = -1;
        playing_ = true;
        if (!poll_) {
            poll_ = std::make_unique<QTimer>();
            poll_->setTimerType(Qt::PreciseTimer);
            QObject::connect(poll_.get(), &QTimer::timeout, this, [this] { takePosition(); });
        }
        poll_->start(kPollMs);
        return Started::Yes;
    }

    void takePosition() {
        if (sinkFailed()) {
            // The device went away.
            playing_ = false;
            return;
        }
        // On PulseAudio, Qt 6.4 reports the stream's playing time here, not
        // the bytes it wrote: interpolated between the server's timing
        // reports, with what is still buffered and the sink's latency left
        // out. The show's first sample went into the stream at cueUs_ of it.
        const qint64 processed = sink_->processedUSecs();
        if (processed == lastProcessed_ || processed < cueUs_) return;
        lastProcessed_ = processed;
        heardUs_ = fromUs_ + processed - cueUs_;
        takenNs_ = steadyNs();
        heard_ = true;
    }

    void silence() {
        if (poll_) poll_->stop();
        if (source_) source_->idle();
        heard_ = false;
    }

    void close() {
        silence();
        poll_.reset();
        if (sink_) sink_->stop();
        sink_.reset();
        source_.reset();
    }

    QThread thread_;
    QString path_;
    std::int64_t offsetMs_ = 0;
    QAudioFormat format_;
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<SoundSource> source_;
    std::unique_ptr<QTimer> poll_;
    std::int64_t fromUs_ = 0;
    std::int64_t cueUs_ = 0;
    qint64 lastProcessed_ = -1;
    std::atomic<bool> playing_{false};
    std::atomic<bool> heard_{false};
    std::atomic<std::int64_t> heardUs_{0};
    std::atomic<std::int64_t> takenNs_{0};
    std::atomic<std::int64_t> endMs_{0};
};

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent), engine_(std::make_unique<Engine>()) {}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::setSound(const QString& path, std::int64_t offsetMs) {
    path_ = path;
    offsetMs_ = offsetMs;
    engine_->prepare(path, offsetMs);
}

bool SoundPlayer::start(std::int64_t fromMs) {
    if (path_.isEmpty()) return false;
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        emit noDevice();
        return false;
    }
    switch (engine_->start(fromMs)) {
        case Engine::Started::Yes:
            return true;
        case Engine::Started::NoDevice:
            emit noDevice();
            return false;
        case Engine::Started::NoFile:
            return false;
    }
    return false;
}

void SoundPlayer::stop() {
    engine_->stop();
}

std::optional<std::int64_t> SoundPlayer::heardMs() {
    return engine_->heardMs();
}

}  // namespace velmora
