#include "motion/live_sliders.h"

namespace velmora {

LiveSliders::LiveSliders(FrameRoad& road, Recorder& recorder) : road_(road), recorder_(recorder) {
    values_.fill(valueOfPosition(kSliderStartPosition));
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
