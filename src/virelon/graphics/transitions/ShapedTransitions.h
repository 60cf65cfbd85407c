#pragma once
// The rectangle and circle wipes: the screen is covered with a plain colour except for a centred
// window (a rectangle, or a circle around the screen's centre) showing the scene in place. Leaving
// ("out") the window shrinks from the whole screen to nothing; entering ("in") it grows from
// nothing to the whole screen. The window shows a photograph of the background-colour layer and
// the scene container retaken every frame (on the GPU where the GL renderer draws), so the HUD
// stays hidden while the wipe runs.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"
#include "virelon/graphics/transitions/FadeTransitions.h"
#include "virelon/graphics/transitions/GpuTransitionStep.h"
#include "virelon/graphics/transitions/Transition.h"
#include "virelon/utils/motion/Tween.h"

namespace virelon::graphics {

// Photographs the background-colour layer and then the scene container onto the image, over its
// present contents, each as if it stood at the origin.
void photographScene(platform::BitmapData& image);

class RectangleTransition : public Transition {
 public:
  // A direction other than "in" or "out" traces and makes the transition complete at once.
  RectangleTransition(const std::string& direction, double durationSeconds, uint32_t color = kDefaultTransitionColor);
  void start() override;
  void draw() override;
  void cleanup() override;

  std::shared_ptr<platform::BitmapData> rectangleImg;
  uint32_t color;
  std::shared_ptr<utils::motion::TweenFloat2> size;  // window width and height, device pixels
  int32_t beginWidth = 0, endWidth = 0, beginHeight = 0, endHeight = 0;
  platform::ShapePtr rect;

 private:
  ScenePhotograph photo_;
};

class CircleTransition : public Transition {
 public:
  // A direction other than "in" or "out" traces and makes the transition complete at once, as for
  // the rectangle.
  CircleTransition(const std::string& direction, double durationSeconds, uint32_t color = kDefaultTransitionColor);
  void start() override;
  void draw() override;
  void cleanup() override;

  uint32_t color;
  std::shared_ptr<utils::motion::TweenFloat> radius;  // window radius, device pixels
  int32_t beginRadius = 0, endRadius = 0;
  std::shared_ptr<platform::BitmapData> circleImg;
  platform::ShapePtr s;

 private:
  ScenePhotograph photo_;
};

}  // namespace virelon::graphics
