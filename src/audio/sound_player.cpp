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

// The sound from a moment on, in the sink's format: silence until the file
// begins, then the file, mixed down to at most two channels and, when the
// device could not take the file's own rate, resampled linearly.
class SoundSource final : public QIODevice {
  public:
    // `startFrame` counts the file's frames from its first one; negative: that
    // many frames of silence come first.
    bool openSound(const QString& path, std::int64_t startFrame) {
        SF_INFO info{};
        file_ = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        if (!file_) return false;
        info_ = info;
        if (startFrame > 0) {
            if (startFrame >= info.frames)
                done_ = true;
            else
                sf_seek(file_, startFrame, SEEK_SET);
        } else {
            silence_ = -startFrame;
        }
        return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~SoundSource() override {
        if (file_) sf_close(file_);
    }
    int fileRate() const { return info_.samplerate; }
    int fileChannels() const { return std::min(info_.channels, 2); }
    void setOutput(const QAudioFormat& format) {
        out_ = format;
        step_ = double(info_.samplerate) / double(format.sampleRate());
    }

    bool isSequential() const override { return true; }
    // The sink asks before it reads.
    qint64 bytesAvailable() const override {
        return (done_ ? 0 : 1 << 20) + QIODevice::bytesAvailable();
    }

  protected:
    qint64 readData(char* data, qint64 maxlen) override {
        const int outChannels = out_.channelCount();
        const int bytesPerFrame = out_.bytesPerFrame();
        const qint64 frames = maxlen / bytesPerFrame;
        qint64 made = 0;
        while (made < frames) {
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
        if (made == 0 && frames > 0) done_ = true;
        return made * bytesPerFrame;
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
    bool done_ = false;
};

}  // namespace

// The sink and its source on their thread. Only start, stop and the
// position cross threads: the commands through the thread's event queue,
// the position as atomics.
class SoundPlayer::Engine : public QObject {
  public:
    // How far the position is carried forward between two of the device's
    // reports: about one of its periods. Beyond that the sound counts as
    // stalled where it was last reported.
    static constexpr std::int64_t kCarryNs = 50'000'000;
    static constexpr int kPollMs = 5;

    Engine() {
        thread_.setObjectName(QStringLiteral("velmora-sound"));
        moveToThread(&thread_);
        thread_.start();
    }
    ~Engine() override {
        QMetaObject::invokeMethod(
            this, [this] { halt(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    enum class Started { Yes, NoFile, NoDevice };

    Started start(const QString& path, std::int64_t offsetMs, std::int64_t fromMs) {
        playing_ = false;
        Started result = Started::NoDevice;
        QMetaObject::invokeMethod(
            this, [&] { result = begin(path, offsetMs, fromMs); }, Qt::BlockingQueuedConnection);
        return result;
    }
    void stop() {
        playing_ = false;
        QMetaObject::invokeMethod(
            this, [this] { halt(); }, Qt::QueuedConnection);
    }
    std::optional<std::int64_t> heardMs() const {
        if (!playing_ || !heard_) return {};
        const std::int64_t since = std::clamp<std::int64_t>(steadyNs() - takenNs_, 0, kCarryNs);
        const std::int64_t ms = (heardUs_.load() * 1000 + since) / 1'000'000;
        if (ms >= endMs_) return {};
        return ms;
    }

  private:
    Started begin(const QString& path, std::int64_t offsetMs, std::int64_t fromMs) {
        halt();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return Started::NoDevice;
        auto source = std::make_unique<SoundSource>();
        // Show time fromMs is the file's (fromMs - offsetMs): negative is
        // silence before it.
        SF_INFO probe{};
        SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &probe);
        if (!f) return Started::NoFile;
        sf_close(f);
        const std::int64_t startFrame = (fromMs - offsetMs) * probe.samplerate / 1000;
        if (!source->openSound(path, startFrame)) return Started::NoFile;

        QAudioFormat format;
        format.setSampleRate(source->fileRate());
        format.setChannelCount(source->fileChannels());
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) format = device.preferredFormat();
        source->setOutput(format);

        sink_ = std::make_unique<QAudioSink>(device, format);
        source_ = std::move(source);
        fromUs_ = fromMs * 1000;
        endMs_ = offsetMs + probe.frames * 1000 / std::max(1, probe.samplerate);
        heard_ = false;
        lastProcessed_ = 0;
        sink_->start(source_.get());
        if (sink_->error() == QAudio::OpenError || sink_->state() == QAudio::StoppedState) {
            halt();
            return Started::NoDevice;
        }
        playing_ = true;
        poll_ = std::make_unique<QTimer>();
        poll_->setTimerType(Qt::PreciseTimer);
        QObject::connect(poll_.get(), &QTimer::timeout, this, [this] { takePosition(); });
        poll_->start(kPollMs);
        return Started::Yes;
    }

    void takePosition() {
        if (!sink_) return;
        if (sink_->error() == QAudio::OpenError || sink_->error() == QAudio::FatalError) {
            // The device went away.
            playing_ = false;
            return;
        }
        // On PulseAudio, Qt 6.4 reports the stream's playing time here, not
        // the bytes it wrote: interpolated between the server's timing
        // reports, with what is still buffered and the sink's latency left
        // out. It stands still while the stream runs dry, which happens for
        // a few hundred ms right after a start on some servers: that is a
        // real gap in the sound, and playback waits for it like any stall.
        const qint64 processed = sink_->processedUSecs();
        if (processed <= 0 || processed == lastProcessed_) return;
        lastProcessed_ = processed;
        heardUs_ = fromUs_ + processed;
        takenNs_ = steadyNs();
        heard_ = true;
    }

    void halt() {
        poll_.reset();
        if (sink_) sink_->stop();
        sink_.reset();
        source_.reset();
        heard_ = false;
    }

    QThread thread_;
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<SoundSource> source_;
    std::unique_ptr<QTimer> poll_;
    std::int64_t fromUs_ = 0;
    qint64 lastProcessed_ = 0;
    std::atomic<bool> playing_{false};
    std::atomic<bool> heard_{false};
    std::atomic<std::int64_t> heardUs_{0};
    std::atomic<std::int64_t> takenNs_{0};
    std::atomic<std::int64_t> endMs_{0};
};

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent), engine_(std::make_unique<Engine>()) {}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::setSound(const QString& path, std::int64_t offsetMs) {
    engine_->stop();
    path_ = path;
    offsetMs_ = offsetMs;
}

bool SoundPlayer::start(std::int64_t fromMs) {
    if (path_.isEmpty()) return false;
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        emit noDevice();
        return false;
    }
    switch (engine_->start(path_, offsetMs_, fromMs)) {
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
