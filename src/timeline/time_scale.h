#pragma once

#include <cstdint>

namespace velmora {

// Where time lies on the screen: the tick at the lanes' left edge and the
// ticks one pixel spans. Zooming keeps the moment under the mouse where it
// is; the view never starts before the sequence does.
class TimeScale {
  public:
    // The closest zoom shows one 20 ms tick over this many pixels.
    static constexpr double kMaxPixelsPerTick = 40.0;

    double ticksPerPixel() const { return ticksPerPixel_; }
    double originTick() const { return origin_; }

    double tickAt(double x) const { return origin_ + x * ticksPerPixel_; }
    double xAt(double tick) const { return (tick - origin_) / ticksPerPixel_; }

    // The whole sequence of `totalTicks` across `width` pixels.
    void fitAll(std::int64_t totalTicks, int width);
    // Zooms by `factor` (above 1: closer) around the pixel column `x`,
    // within the closest zoom and the zoom that shows `totalTicks` in
    // `width` pixels.
    void zoomAround(double x, double factor, std::int64_t totalTicks, int width);
    // Scrolls so that `tick` is at the left edge, within the sequence.
    void scrollTo(double tick, std::int64_t totalTicks, int width);

  private:
    double origin_ = 0.0;
    double ticksPerPixel_ = 1.0;
};

}  // namespace velmora
