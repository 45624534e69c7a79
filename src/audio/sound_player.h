#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/sound_clock.h"

namespace velmora {

// The show's sound on the default audio output. The device is fed from a
// thread of its own, because playback's loop holds the GUI thread between
// its pumps; the GUI thread only queues commands and reads where the
// listener is. While a sound is set its stream stays open, silent between
// runs, so that a run's start does not wait for a stream to get going.
class SoundPlayer : public QObject, public SoundClock {
    Q_OBJECT
  public:
    explicit SoundPlayer(QObject* parent = nullptr);
    ~SoundPlayer() override;
    // The file to play and where it sits in the show: its first sample plays at show time
    // offsetMs (negative: its start is cut). Empty path: no sound; start() is false.
    void setSound(const QString& path, std::int64_t offsetMs);
    bool start(std::int64_t fromMs) override;
    void stop() override;
    std::optional<std::int64_t> heardMs() override;

  signals:
    // start() found no audio output device (or the device failed to open): the show plays silent.
    void noDevice();

  private:
    class Engine;
    std::unique_ptr<Engine> engine_;
    QString path_;
    std::int64_t offsetMs_ = 0;
};

}  // namespace velmora
