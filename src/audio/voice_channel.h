#pragma once

#include <cstdint>
#include <vector>

#include "audio/sound_summary.h"

namespace velmora {

struct VoiceChannelSettings {
    int silenceValue = 150;
    int fullValue = 200;
    double gateDb = -40.0;
    int attackMs = 10;
    int releaseMs = 80;
    int stepTicks = 2;
};

std::vector<int> voiceChannelValues(const SoundSummary& sound, std::int64_t offsetMs,
                                    const VoiceChannelSettings& settings);

}  // namespace velmora
