#pragma once
// The fades and the crossfade: one full-screen shape on the engine's transition layer whose
// opacity follows a linear tween of the transition's duration. A fade-out covers the screen with
// a colour, a fade-in uncovers it, and the crossfade fades a photograph of a display object (the
// whole game display, as its factory passes it) away over what lies below.
#include <cstdint>
#include <memory>

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"
#include "virelon/graphics/transitions/Transition.h"
#include "virelon/utils/motion/Tween.h"

namespace virelon::graphics {

// The colour a script's null colour stands for.
inline constexpr uint32_t kDefaultTransitionColor = 0xFF000000u;

// The common part of the two fades: their rectangle, its tween, update and cleanup.
class FadeTransition : public Transition {
 public:
  void update(double elapsedMs) override;
  void cleanup() override;

  uint32_t color;
  platform::ShapePtr rect;
  std::shared_ptr<utils::motion::TweenFloat> rectAlpha;

 protected:
  FadeTransition(double durationSeconds, uint32_t fillColor) : Transition(durationSeconds), color(fillColor) {}
  // Builds the rectangle at the given opacity and tweens it to the other one.
  void begin(double fromAlpha, double toAlpha);
};

class FadeOutTransition : public FadeTransition {
 public:
  explicit FadeOutTransition(double durationSeconds, uint32_t fillColor = kDefaultTransitionColor)
      : FadeTransition(durationSeconds, fillColor) {}
  void start() override { begin(0, 1); }
};

class FadeInTransition : public FadeTransition {
 public:
  explicit FadeInTransition(double durationSeconds, uint32_t fillColor = kDefaultTransitionColor)
      : FadeTransition(durationSeconds, fillColor) {}
  void start() override { begin(1, 0); }
};

class CrossfadeTransition : public Transition {
 public:
  CrossfadeTransition(platform::DisplayObjectPtr oldImage, double durationSeconds)
      : Transition(durationSeconds), oldImg(std::move(oldImage)) {}
  void start() override;
  void update(double elapsedMs) override;
  void cleanup() override;

  platform::DisplayObjectPtr oldImg;
  std::shared_ptr<platform::BitmapData> bitmap;
  platform::ShapePtr rect;
  std::shared_ptr<utils::motion::TweenFloat> rectAlpha;
};

}  // namespace virelon::graphics
