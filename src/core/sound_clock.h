#pragma once

#include <cstdint>
#include <optional>

namespace velmora {

// The show's soundtrack as playback sees it: started at a moment of the show
// and asked where the listener is. Its clock leads: playback's frames follow
// what it says. Tests swap in a clock that runs fast, slow or stalls.
class SoundClock {
  public:
    virtual ~SoundClock() = default;
    // Starts the sound so that what plays now is show time `fromMs` (the
    // soundtrack's offset applied: before the sound begins there is
    // silence). False when no sound can play (none attached, no device).
    virtual bool start(std::int64_t fromMs) = 0;
    virtual void stop() = 0;
    // The show time the listener hears now: the device's position minus its
    // latency. Nothing while no sound plays: not started, past its end,
    // stopped, or the device went away.
    virtual std::optional<std::int64_t> heardMs() = 0;
};

}  // namespace velmora
