#pragma once
// The frame-rate overlay: a small panel with one bar per recent frame, its height the frame's
// time (a line marks the 65 frames per second the window asks for). It redraws each frame.
#include <array>
#include <cstdint>
#include <functional>

#include "platform/display/DisplayObjectContainer.h"

namespace virelon {

class StatsOverlay : public platform::Sprite {
 public:
  static constexpr int kBars = 60;
  static constexpr double kWidth = 2.0 * kBars;
  static constexpr double kHeight = 40;

  explicit StatsOverlay(std::function<int32_t()> clock);

  // The frame times last drawn, oldest first.
  const std::array<int32_t, kBars>& frameTimes() const { return times_; }

 private:
  void frame();

  std::function<int32_t()> clock_;
  std::array<int32_t, kBars> times_{};
  int32_t last_ = -1;
};

}  // namespace virelon
