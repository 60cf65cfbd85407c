/*
 * Runs the two centred-window wipes and holds the CPU photograph of the scene. Each frame the
 * shape is cleared, filled with the plain colour, and given a window on top that is filled with
 * the fresh photograph. The constructors fix the window's begin and end sizes, start() tweens
 * between them, and the tween's completion ends the wipe.
 */
#include "virelon/graphics/transitions/ShapedTransitions.h"

#include <cmath>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"
#include "virelon/graphics/transitions/TransitionScreen.h"

namespace virelon::graphics {

void photographScene(platform::BitmapData& image) {
  models::SceneWorld* engine = models::SceneWorld::current;
  // Without a current world the image simply keeps what it held.
  if (!engine) return;
  // The colour layer goes first, because the scene container has to lie over it.
  if (engine->colorLayer) image.draw(*engine->colorLayer);
  if (engine->master) image.draw(*engine->master);
}

RectangleTransition::RectangleTransition(const std::string& dir, double durationSeconds, uint32_t fillColor)
    : Transition(durationSeconds), color(fillColor) {
  direction = dir;
  const TransitionScreen screen = TransitionScreen::current();
  if (!knownDirection(direction)) {
    complete_ = true;
    return;
  }
  // Only the full-screen end is assigned; the other keeps its initial 0. At 800 x 600 entering
  // runs from 0 x 0 to 800 x 600, and leaving runs the other way.
  const bool in = direction == IN;
  (in ? endWidth : beginWidth) = core::toInt32(screen.w);
  (in ? endHeight : beginHeight) = core::toInt32(screen.h);
}

void RectangleTransition::start() {
  active_ = true;
  const TransitionScreen screen = TransitionScreen::current();
  size = std::make_shared<utils::motion::TweenFloat2>();
  // Must precede adding rect, so that on the GPU the photographing step is reached before the
  // shape that uses its picture.
  photo_.begin(screen.pixelW(), screen.pixelH());
  rectangleImg = photo_.image;
  rect = std::make_shared<platform::Shape>();
  if (direction == IN) fillOpaque(rect->graphics(), color, screen.w, screen.h);
  addToTransitionLayer(rect);
  // The arguments are begin and end pairs, width first: value1 is then the window's width and
  // value2 its height.
  size->tween(beginWidth, endWidth, beginHeight, endHeight, utils::motion::Easing::linear(),
              core::toInt32(duration * 1000));
  size->doOnComplete([this] { stop(); });
}

void RectangleTransition::draw() {
  if (!rect || !size || !rectangleImg) return;
  const TransitionScreen screen = TransitionScreen::current();
  platform::Graphics& g = rect->graphics();
  g.clear();
  fillOpaque(g, color, screen.w, screen.h);
  photo_.retake();
  const double w = size->value1, h = size->value2;
  g.beginBitmapFill(rectangleImg, nullptr, true, false);
  // Centres the window: 400 x 300 on an 800 x 600 screen starts at (200, 150). With no matrix on
  // the fill, the photograph stays in place while only the window's edges move.
  g.drawRect((screen.w - w) * 0.5, (screen.h - h) * 0.5, w, h);
  g.endFill();
}

void RectangleTransition::cleanup() {
  photo_.end();
  removeFromTransitionLayer(rect);
  // A null rect makes any later draw() return at once.
  rect = nullptr;
}

CircleTransition::CircleTransition(const std::string& dir, double durationSeconds, uint32_t fillColor)
    : Transition(durationSeconds), color(fillColor) {
  direction = dir;
  if (!knownDirection(direction)) {
    complete_ = true;
    return;
  }
  // Half the screen's diagonal, rounded up: a circle of that radius covers the whole screen.
  const double cx = EngineState::screenWidthHalf * EngineState::SCALE, cy = EngineState::screenHeightHalf * EngineState::SCALE;
  // For an 800 x 600 screen the half sizes are 400 and 300, which gives a radius of 500, just
  // reaching the corners.
  const int32_t full = core::toInt32(std::ceil(std::sqrt(cx * cx + cy * cy)));
  (direction == IN ? endRadius : beginRadius) = full;
}

void CircleTransition::start() {
  active_ = true;
  const TransitionScreen screen = TransitionScreen::current();
  s = std::make_shared<platform::Shape>();
  photo_.begin(screen.pixelW(), screen.pixelH());
  circleImg = photo_.image;
  radius = std::make_shared<utils::motion::TweenFloat>();
  if (direction == IN) fillOpaque(s->graphics(), color, screen.w, screen.h);
  addToTransitionLayer(s);
  radius->tween(beginRadius, endRadius, utils::motion::Easing::linear(), core::toInt32(duration * 1000));
  radius->doOnComplete([this] { stop(); });
}

void CircleTransition::draw() {
  if (!s || !radius || !circleImg) return;
  const TransitionScreen screen = TransitionScreen::current();
  platform::Graphics& g = s->graphics();
  g.clear();
  fillOpaque(g, color, screen.w, screen.h);
  photo_.retake();
  // At radius 0, where entering begins and leaving ends, no window is drawn and the plain colour
  // fills the screen.
  if (radius->value > 0) {
    g.beginBitmapFill(circleImg, nullptr, true, false);
    // The centre must match the one the constructor measured the full radius from, or that radius
    // would no longer reach every corner.
    g.drawCircle(EngineState::screenWidthHalf * EngineState::SCALE, EngineState::screenHeightHalf * EngineState::SCALE, radius->value);
    g.endFill();
  }
}

void CircleTransition::cleanup() {
  photo_.end();
  removeFromTransitionLayer(s);
  s = nullptr;
}

}  // namespace virelon::graphics
