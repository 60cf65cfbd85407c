#pragma once

#include <cstdint>

namespace platform {

// Paces a main loop to a frame rate on a clock in microseconds. After each frame the loop asks
// how long to wait before the next one. Frames are due on a fixed grid, so short sleeps and
// jitter do not drift the rate; a loop that falls more than a frame behind starts a new grid
// from now instead of rushing frames to catch up.
class FramePacer {
 public:
  explicit FramePacer(double framesPerSecond = 65) { setFrameRate(framesPerSecond); }

  // Rates <= 0 (or NaN) mean no pacing.
  void setFrameRate(double framesPerSecond);
  int64_t periodMicros() const { return period_; }

  // Called when a frame has finished at `now`; returns the microseconds to wait (>= 0) before
  // the next frame starts.
  int64_t waitAfterFrame(int64_t now);

 private:
  int64_t period_ = 0;
  int64_t due_ = 0;
  bool started_ = false;
};

}  // namespace platform
