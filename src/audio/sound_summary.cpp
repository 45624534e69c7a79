#include "audio/sound_summary.h"

namespace velmora {

SoundDecode decodeSound(const QString&, const std::function<void(double)>&,
                        const std::atomic<bool>*) {
    return {{}, SoundError::NotFound};
}

}  // namespace velmora
