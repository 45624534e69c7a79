#include "audio/voice_channel.h"

namespace velmora {

std::vector<int> voiceChannelValues(const SoundSummary&, std::int64_t,
                                    const VoiceChannelSettings&) {
    return {};
}

}  // namespace velmora
