#pragma once
// The patterned wipes. Bubbles: a grid of square cells over the screen with one circle at a
// random point of each cell, all growing together until each covers its cell; leaving ("out")
// the circles are of the colour and swallow the live scene, entering ("in") the screen starts as
// the colour and the circles show a photograph of the new scene. Blinds: the screen is divided
// into vertical slots of equal width with one coloured stripe in each; leaving, the stripes grow
// from the left edge of their slots until the colour closes; entering, they start closed and
// shrink toward the right edge of their slots.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"
#include "virelon/graphics/transitions/FadeTransitions.h"
#include "virelon/graphics/transitions/GpuTransitionStep.h"
#include "virelon/graphics/transitions/Transition.h"
#include "virelon/utils/motion/Tween.h"

namespace virelon::graphics {

class BubblesTransition : public Transition {
 public:
  // A direction other than "in" or "out" traces and makes the transition complete at once.
  BubblesTransition(const std::string& direction, double durationSeconds, int32_t numBubbles = 50,
                    uint32_t color = kDefaultTransitionColor);
  void start() override;
  void draw() override;
  void cleanup() override;

  uint32_t color;
  int32_t numBubbles;
  std::shared_ptr<utils::motion::TweenFloat> radius;  // common radius, device pixels
  double beginRadius = 0, endRadius = 0;
  platform::ShapePtr rect;
  std::shared_ptr<platform::BitmapData> drawBitmap;
  std::vector<platform::Point> bubblePositions;  // centres in layout order
  int32_t screenWidth = 0, screenHeight = 0;

 private:
  ScenePhotograph photo_;  // drawBitmap of the entering form
};

class BlindsTransition : public Transition {
 public:
  // A direction other than "in" or "out" traces and makes the transition complete at once.
  BlindsTransition(const std::string& direction, double durationSeconds, int32_t numBlinds, uint32_t color);
  void start() override;
  void draw() override;
  void cleanup() override;

  uint32_t color;
  int32_t numBlinds;
  std::shared_ptr<utils::motion::TweenFloat> blindWidth;  // common stripe width, device pixels
  double beginBlindWidth = 0, endBlindWidth = 0;
  platform::Rectangle blindRect;
  platform::ShapePtr rect;
};

}  // namespace virelon::graphics
