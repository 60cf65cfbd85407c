#pragma once
// The slide: a still picture of the old scene slides off the screen while a live picture of the
// new one slides in from the opposite edge, one screen apart, as if the camera moved one screen
// in the named direction. It is an entering transition: start() photographs the old scene,
// which the engine has not yet unloaded then. Both pictures hold only the background layer and
// the scene container, so the HUD is hidden while the slide runs. Where the GL renderer draws,
// the new picture and the composition are made on the GPU (newBitmap and drawBitmap then stand
// for textures); the old picture is taken once, at start().
#include <memory>
#include <string>

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Matrix.h"
#include "virelon/graphics/transitions/GpuTransitionStep.h"
#include "virelon/graphics/transitions/Transition.h"
#include "virelon/utils/motion/Tween.h"

namespace virelon::graphics {

class SlideTransition : public Transition {
 public:
  static inline const std::string SLIDE_UP = "up";
  static inline const std::string SLIDE_DOWN = "down";
  static inline const std::string SLIDE_LEFT = "left";
  static inline const std::string SLIDE_RIGHT = "right";

  // Any direction other than the four words traces and makes the slide complete at once.
  SlideTransition(platform::DisplayObjectPtr sceneSprite, platform::DisplayObjectPtr sceneColor,
                  double durationSeconds, const std::string& direction);
  void start() override;
  void update(double elapsedMs) override;
  void draw() override;
  void cleanup() override;

  platform::DisplayObjectPtr sceneSpr;
  platform::DisplayObjectPtr sceneCol;
  std::shared_ptr<platform::BitmapData> oldBitmap, newBitmap, drawBitmap;
  platform::Matrix oldSceneMatrix, newSceneMatrix;  // only the translations move
  std::shared_ptr<utils::motion::TweenFloat2> osm_xy, nsm_xy;
  double tx = 0, ty = 0;  // where the old picture ends, device pixels
  platform::ShapePtr rect;

 private:
  std::shared_ptr<platform::render::gl::GlRenderTarget> newTarget_, drawTarget_;
  std::shared_ptr<GpuTransitionStep> step_;
};

}  // namespace virelon::graphics
