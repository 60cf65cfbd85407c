/*
 * Keeps the latest 60 frame times in a sliding array and redraws them as bars, one pixel per
 * millisecond, on each enter-frame event.
 */
#include "virelon/engine/StatsOverlay.h"

#include <algorithm>

namespace virelon {

StatsOverlay::StatsOverlay(std::function<int32_t()> clock) : clock_(std::move(clock)) {
  setMouseEnabled(false);
  addEventListener(platform::events::kEnterFrame, [this](platform::Event&) { frame(); });
  frame();
}

void StatsOverlay::frame() {
  const int32_t now = clock_ ? clock_() : 0;
  // The first call has no earlier time to measure from.
  if (last_ >= 0) {
    std::rotate(times_.begin(), times_.begin() + 1, times_.end());
    times_.back() = now - last_;
  }
  last_ = now;
  platform::Graphics& g = graphics();
  g.clear();
  g.beginFill(0x000033, 0.8);
  g.drawRect(0, 0, kWidth, kHeight);
  g.endFill();
  g.beginFill(0x33FF66, 1);
  for (int i = 0; i < kBars; ++i) {
    const double h = std::clamp(double(times_[size_t(i)]), 0.0, kHeight);
    if (h > 0) g.drawRect(2.0 * i, kHeight - h, 1.5, h);
  }
  g.endFill();
  g.beginFill(0xFF3333, 1);
  // 1000 / 65 is about 15.4 ms, which puts the line at y 24.6.
  g.drawRect(0, kHeight - 1000.0 / 65, kWidth, 1);
  g.endFill();
}

}  // namespace virelon
