/*
 * Recognises swipes from mouse and touch events on the target's stage. A press or touch start
 * records position and time in begin, and the matching end measures the way and the duration and
 * calls onSwipe_ if both are within bounds. Mouse and touch share one tracking state, so a new
 * start replaces the earlier one.
 */
#include "virelon/input/SwipeDetector.h"

#include <cmath>

#include "platform/display/Stage.h"

namespace virelon {

SwipeDetector::SwipeDetector(platform::DisplayObject& target, Clock clock, OnSwipe onSwipe)
    : clock_(std::move(clock)), onSwipe_(std::move(onSwipe)) {
  platform::Stage* stage = target.stage();
  if (stage == nullptr) return;
  // Held weakly, so the detector does not keep the stage alive and detach can tell whether it
  // still exists.
  stage_ = stage->weak_from_this();
  auto listen = [&](std::string_view type, platform::EventListener fn) {
    // The returned id is kept with its type because detach needs both to remove the listener. The
    // listeners capture this, so they must be gone before the detector is.
    listeners_.emplace_back(std::string(type), stage->addEventListener(type, std::move(fn)));
  };
  listen(platform::events::kMouseDown, [this](platform::Event& e) {
    const auto& m = static_cast<platform::MouseEvent&>(e);
    begin(m.stageX, m.stageY);
  });
  listen(platform::events::kMouseUp, [this](platform::Event& e) {
    const auto& m = static_cast<platform::MouseEvent&>(e);
    end(m.stageX, m.stageY);
  });
  listen(platform::events::kTouchBegin, [this](platform::Event& e) {
    const auto& t = static_cast<platform::TouchEvent&>(e);
    begin(t.stageX, t.stageY);
  });
  listen(platform::events::kTouchEnd, [this](platform::Event& e) {
    const auto& t = static_cast<platform::TouchEvent&>(e);
    end(t.stageX, t.stageY);
  });
}

SwipeDetector::~SwipeDetector() { detach(); }

// Can be called more than once: after the first call there is no stage and no listener left to
// remove.
void SwipeDetector::detach() {
  if (auto stage = stage_.lock()) {
    auto* dispatcher = static_cast<platform::EventDispatcher*>(stage.get());
    for (const auto& [type, id] : listeners_) dispatcher->removeEventListener(type, id);
  }
  listeners_.clear();
  stage_.reset();
  tracking_ = false;
}

void SwipeDetector::begin(double x, double y) {
  tracking_ = true;
  startX_ = x;
  startY_ = y;
  startTime_ = clock_ ? clock_() : 0;
}

void SwipeDetector::end(double x, double y) {
  // An end without a start is ignored, for example when the press came before the detector was
  // attached.
  if (!tracking_) return;
  tracking_ = false;
  const double dx = x - startX_;
  const double dy = y - startY_;
  const int64_t duration = (clock_ ? clock_() : 0) - startTime_;
  // The distance is the straight line: dx = 30, dy = 40 gives 50. Both limits are inclusive.
  if (std::hypot(dx, dy) >= kMinDistance && duration <= kMaxDuration && onSwipe_) onSwipe_(dx, dy);
}

}  // namespace virelon
