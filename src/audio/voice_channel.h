#pragma once

#include <cstdint>
#include <vector>

#include "audio/sound_summary.h"

namespace velmora {

// How a voice's loudness becomes a channel's values (a jaw that opens as the
// voice speaks).
struct VoiceChannelSettings {
    int silenceValue = 150;  // channel value (table units of 10 us) at silence
    int fullValue = 200;     // at full loudness
    double gateDb = -40.0;   // windows quieter than this (dBFS of their RMS) count as silence
    int attackMs = 10;       // how fast the value rises towards a louder target (time constant)
    int releaseMs = 80;      // how fast it falls back
    int stepTicks = 2;       // one value per step of stepTicks × 20 ms
};

// One value per step of the show, from show time 0 to the end of the sound,
// which starts at show time `offsetMs` (negative: its first part is skipped).
// Step n covers show time [n × step, (n+1) × step); steps before the sound
// starts are silence.
//
// A step's loudness is the RMS of the sound over its time, in dB of full
// scale (a full-scale square wave is 0 dB, a full-scale sine −3 dB). Steps
// below the gate are silence; above it the level maps linearly in dB onto
// 0..1, the loudest step of the sound being 1. Linear in dB, because a voice
// spans some 30 dB between its quiet and its loud syllables: in amplitude
// the quiet ones would barely move the jaw, and a jaw that only moves on the
// loudest words looks like a puppet with a stuck mouth. The fraction follows
// that target through a one-pole filter per step, with the attack's time
// constant while rising and the release's while falling (0: at once), then
// becomes silence + fraction × (full − silence), rounded; full may lie below
// silence. A step count below 1 counts as 1.
std::vector<int> voiceChannelValues(const SoundSummary& sound, std::int64_t offsetMs,
                                    const VoiceChannelSettings& settings);

}  // namespace velmora
