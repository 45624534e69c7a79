#include "audio/sound_player.h"

namespace velmora {

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent) {}
SoundPlayer::~SoundPlayer() = default;
void SoundPlayer::setSound(const QString&, std::int64_t) {}
bool SoundPlayer::start(std::int64_t) {
    emit noDevice();
    return false;
}
void SoundPlayer::stop() {}
std::optional<std::int64_t> SoundPlayer::heardMs() {
    return {};
}

}  // namespace velmora
