#include "motion/live_sliders.h"

namespace velmora {

LiveSliders::LiveSliders(FrameRoad& road, Recorder& recorder) : road_(road), recorder_(recorder) {
    values_.fill(valueOfPosition(kSliderStartPosition));
    rampTimer_.setTimerType(Qt::PreciseTimer);
    rampTimer_.setInterval(kTickMs);
    connect(&rampTimer_, &QTimer::timeout, this, &LiveSliders::continueRamp);
}

void LiveSliders::sendPlaybackFrame(const ChannelValues& values, std::uint32_t until) {
    road_.sendPacedUntil(values, until);
    // Playback may stop before a slow channel arrived at its last record:
    // the live ramp takes over then.
    keepRamping();
}

void LiveSliders::sendSliderPositions() {
    road_.sendLive(values_);
    keepRamping();
}

void LiveSliders::sendLiveFrame(const ChannelValues& values) {
    road_.sendLive(values);
    keepRamping();
}

void LiveSliders::keepRamping() {
    if (road_.ramping() && !rampTimer_.isActive()) rampTimer_.start();
}

void LiveSliders::continueRamp() {
    // Playback, also while it finishes its record after Stop, sends its own.
    const LoopState& loop = recorder_.loopState();
    if (loop.depth > 0 && loop.running == LoopState::Kind::Playback) return;
    if (!road_.continueRamp()) rampTimer_.stop();
}

void LiveSliders::move(int channel, int value) {
    values_[std::size_t(channel - 1)] = value;
    writeAndSend(channel, value);
}

void LiveSliders::setRecTicked(int channel, bool ticked) {
    rec_[std::size_t(channel - 1)] = ticked;
}

void LiveSliders::goHome() {
    if (recorder_.editingLocked()) return;
    const ChannelSettings& settings = recorder_.channelSettings();
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const int home = settings[std::size_t(channel - 1)].home;
        values_[std::size_t(channel - 1)] = home;
        emit valueLoaded(channel, home);
    }
    sendSliderPositions();
}

void LiveSliders::loadSliderValue(int channel, int value) {
    // A slider set where it stands does not notify, and sends nothing.
    if (values_[std::size_t(channel - 1)] == value) return;
    values_[std::size_t(channel - 1)] = value;
    emit valueLoaded(channel, value);
    writeAndSend(channel, value);
}

void LiveSliders::writeAndSend(int channel, int value) {
    if (recorder_.editingLocked()) return;
    recorder_.writeSliderValue(channel, value);
    sendSliderPositions();
}

}  // namespace velmora
