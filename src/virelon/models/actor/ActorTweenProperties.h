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
      : xy(std::make_shared<utils::motion::TweenFloat2>()),
        angle(std::make_shared<utils::motion::TweenFloat>()),
        alpha(std::make_shared<utils::motion::TweenFloat>()),
        realScaleXY(std::make_shared<utils::motion::TweenFloat2>()) {}

  // Marks all four paused (or not), running or not.
  void pause() { setPaused(true); }
  void unpause() { setPaused(false); }
  // Stops the running ones where they are.
  void cancel() {
    for (utils::motion::TweenObject* t : all()) {
      if (t->active) utils::motion::TweenManager::cancel(*t);
    }
  }

  std::shared_ptr<utils::motion::TweenFloat2> xy;
  std::shared_ptr<utils::motion::TweenFloat> angle;
  std::shared_ptr<utils::motion::TweenFloat> alpha;
  std::shared_ptr<utils::motion::TweenFloat2> realScaleXY;

 private:
  std::array<utils::motion::TweenObject*, 4> all() const { return {xy.get(), angle.get(), alpha.get(), realScaleXY.get()}; }
  void setPaused(bool p) {
    for (utils::motion::TweenObject* t : all()) t->paused = p;
  }
};

}  // namespace virelon::models
