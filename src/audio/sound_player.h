#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/sound_clock.h"

namespace velmora {

class SoundPlayer : public QObject, public SoundClock {
    Q_OBJECT
  public:
    explicit SoundPlayer(QObject* parent = nullptr);
    ~SoundPlayer() override;
    void setSound(const QString& path, std::int64_t offsetMs);
    bool start(std::int64_t fromMs) override;
    void stop() override;
    std::optional<std::int64_t> heardMs() override;
  signals:
    void noDevice();
};

}  // namespace velmora
