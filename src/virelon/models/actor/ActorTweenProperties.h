#pragma once
// The four tweens of one actor: its position (left and top edge), angle (degrees), alpha and
// scale. One tween per kind of change, so a second move restarts the first instead of
// overlapping it, while a move, a spin, a fade and a growth run together.
#include <array>
#include <memory>

#include "virelon/utils/motion/Tween.h"

namespace virelon::models {

struct ActorTweenProperties {
  ActorTweenProperties()
      : xy_(std::make_shared<utils::motion::TweenFloat2>()),
        angle_(std::make_shared<utils::motion::TweenFloat>()),
        alpha_(std::make_shared<utils::motion::TweenFloat>()),
        realScaleXY_(std::make_shared<utils::motion::TweenFloat2>()) {}

  // The tween to start for each kind of change. (The actor notes that one was handed out, in its
  // per-step state: until then its step reads nothing of these.)
  utils::motion::TweenFloat2& xyToStart() { return *xy_; }
  utils::motion::TweenFloat& angleToStart() { return *angle_; }
  utils::motion::TweenFloat& alphaToStart() { return *alpha_; }
  utils::motion::TweenFloat2& realScaleXYToStart() { return *realScaleXY_; }
  // The tweens as they stand.
  const utils::motion::TweenFloat2& xy() const { return *xy_; }
  const utils::motion::TweenFloat& angle() const { return *angle_; }
  const utils::motion::TweenFloat& alpha() const { return *alpha_; }
  const utils::motion::TweenFloat2& realScaleXY() const { return *realScaleXY_; }
  // Marks all four paused (or not), running or not.
  void pause() { setPaused(true); }
  void unpause() { setPaused(false); }
  // Stops the running ones where they are.
  void cancel() {
    for (utils::motion::TweenObject* t : all()) {
      if (t->active) utils::motion::TweenManager::cancel(*t);
    }
  }

 private:
  std::array<utils::motion::TweenObject*, 4> all() const {
    return {xy_.get(), angle_.get(), alpha_.get(), realScaleXY_.get()};
  }
  void setPaused(bool p) {
    for (utils::motion::TweenObject* t : all()) t->paused = p;
  }

  std::shared_ptr<utils::motion::TweenFloat2> xy_;
  std::shared_ptr<utils::motion::TweenFloat> angle_;
  std::shared_ptr<utils::motion::TweenFloat> alpha_;
  std::shared_ptr<utils::motion::TweenFloat2> realScaleXY_;
};

}  // namespace virelon::models
