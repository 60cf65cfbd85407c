#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/FramePacer.h"

namespace platform {
namespace {

// Runs frames that each take `workMicros` on a fake clock for `seconds`; returns frames run.
int framesIn(FramePacer& pacer, double seconds, int64_t workMicros) {
  int64_t now = 0;
  int frames = 0;
  while (now < int64_t(seconds * 1e6)) {
    now += workMicros;
    ++frames;
    now += pacer.waitAfterFrame(now);
  }
  return frames;
}

TEST(FramePacer, HoldsTheRequestedRateWhateverTheFrameCosts) {
  for (int64_t work : {0, 2000, 9000, 15000}) {
    FramePacer pacer(65);
    EXPECT_NEAR(framesIn(pacer, 10, work), 650, 1) << "frames of " << work << " us";
  }
  EXPECT_EQ(FramePacer(65).periodMicros(), 15385);
}

TEST(FramePacer, ASlowFrameDoesNotCauseABurst) {
  FramePacer pacer(65);
  const int64_t period = pacer.periodMicros();
  int64_t now = 0;
  now += pacer.waitAfterFrame(now);
  // One frame takes five periods: the next starts at once, and then the grid is new.
  now += 5 * period;
  EXPECT_EQ(pacer.waitAfterFrame(now), 0);
  now += 1000;
  EXPECT_EQ(pacer.waitAfterFrame(now), period - 1000);
}

TEST(FramePacer, AFrameLateByLessThanAPeriodKeepsTheGrid) {
  FramePacer pacer(50);  // 20 ms
  EXPECT_EQ(pacer.waitAfterFrame(0), 20000);
  // The frame started at 20 ms took 25: the next, due at 40 ms, starts at once...
  EXPECT_EQ(pacer.waitAfterFrame(45000), 0);
  // ...and the one after is due at 60 ms, as planned.
  EXPECT_EQ(pacer.waitAfterFrame(50000), 10000);
}

TEST(FramePacer, NoRateMeansNoWaiting) {
  for (double fps : {0.0, -5.0, std::nan("")}) {
    FramePacer pacer(fps);
    EXPECT_EQ(pacer.waitAfterFrame(0), 0);
    EXPECT_EQ(pacer.waitAfterFrame(100), 0);
  }
}

}  // namespace
}  // namespace platform
