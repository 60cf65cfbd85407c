#pragma once
// Recognises swipes in the pointer input of a display object: a press (mouse button or touch)
// that travels at least kMinDistance stage pixels and is released within kMaxDuration
// milliseconds. It reports the travel vector (x to the right, y downward).
//
// It listens on the object's stage, where every pointer event of the window arrives (the game's
// root covers the whole window), so it needs the object to be on a stage when attached.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/display/EventDispatcher.h"

namespace platform {
class DisplayObject;
}

namespace virelon {

class SwipeDetector {
 public:
  static constexpr double kMinDistance = 40;
  static constexpr int64_t kMaxDuration = 750;

  using OnSwipe = std::function<void(double dx, double dy)>;
  using Clock = std::function<int64_t()>;

  SwipeDetector(platform::DisplayObject& target, Clock clock, OnSwipe onSwipe);
  ~SwipeDetector();
  SwipeDetector(const SwipeDetector&) = delete;
  SwipeDetector& operator=(const SwipeDetector&) = delete;

  // Stops listening; also done by the destructor.
  void detach();

 private:
  void begin(double x, double y);
  void end(double x, double y);

  std::weak_ptr<core::Object> stage_;
  std::vector<std::pair<std::string, platform::ListenerId>> listeners_;
  Clock clock_;
  OnSwipe onSwipe_;
  bool tracking_ = false;
  double startX_ = 0, startY_ = 0;
  int64_t startTime_ = 0;
};

}  // namespace virelon
