#include "platform/app/FramePacer.h"

#include <cmath>

namespace platform {

void FramePacer::setFrameRate(double fps) {
  period_ = (fps > 0 && std::isfinite(fps)) ? int64_t(std::llround(1e6 / fps)) : 0;
  started_ = false;
}

int64_t FramePacer::waitAfterFrame(int64_t now) {
  if (period_ <= 0) return 0;
  if (!started_) {
    started_ = true;
    due_ = now;
  }
  due_ += period_;
  if (due_ <= now) {
    // Late. Within one frame: run the next at once and keep the grid; further behind: restart it.
    if (now - due_ > period_) due_ = now;
    return 0;
  }
  return due_ - now;
}

}  // namespace platform
