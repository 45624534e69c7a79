/*
 * Keeps the view's left tick and zoom inside the sequence: fitAll shows it all from tick 0,
 * zoomAround rescales and then scrolls so the anchored tick stays under x, and scrollTo clamps the
 * origin.
 */
#include "timeline/time_scale.h"

#include <algorithm>

namespace velmora {

namespace {

// The widest zoom: the whole sequence, or one tick, in the width.
double widestTicksPerPixel(std::int64_t totalTicks, int width) {
    return double(std::max<std::int64_t>(totalTicks, 1)) / double(std::max(width, 1));
}

}  // namespace

void TimeScale::fitAll(std::int64_t totalTicks, int width) {
    origin_ = 0.0;
    ticksPerPixel_ = widestTicksPerPixel(totalTicks, width);
}

void TimeScale::zoomAround(double x, double factor, std::int64_t totalTicks, int width) {
    const double anchor = tickAt(x);
    const double widest = widestTicksPerPixel(totalTicks, width);
    // Taking the min keeps closest at or below widest, as std::clamp needs, when the whole
    // sequence spans less than one fortieth of a tick per pixel.
    const double closest = std::min(1.0 / kMaxPixelsPerTick, widest);
    ticksPerPixel_ = std::clamp(ticksPerPixel_ / factor, closest, widest);
    scrollTo(anchor - x * ticksPerPixel_, totalTicks, width);
}

void TimeScale::scrollTo(double tick, std::int64_t totalTicks, int width) {
    const double last = double(std::max<std::int64_t>(totalTicks, 0)) - width * ticksPerPixel_;
    origin_ = std::clamp(tick, 0.0, std::max(last, 0.0));
}

}  // namespace velmora
