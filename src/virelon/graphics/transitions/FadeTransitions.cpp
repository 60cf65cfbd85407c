/*
 * Runs the fades and the crossfade by putting a rectangle on the transition layer and copying a
 * tween's value into its alpha on each update. Starting builds the shape and the tween, the
 * tween's completion calls stop, and cleanup takes the shape off the layer.
 */
#include "virelon/graphics/transitions/FadeTransitions.h"

#include "core/Numbers.h"
#include "virelon/utils/EngineState.h"
#include "virelon/graphics/transitions/TransitionScreen.h"

namespace virelon::graphics {

void FadeTransition::begin(double fromAlpha, double toAlpha) {
  active_ = true;
  rect = std::make_shared<platform::Shape>();
  // Opacity comes from the shape's alpha alone. The fill is opaque and its mask drops the colour's
  // top byte, so 0xFF000000 fills as 0x000000.
  rect->setAlpha(fromAlpha);
  const TransitionScreen screen = TransitionScreen::current();
  // A little larger than the screen, so no edge of the scene shows at fractional scales.
  rect->graphics().beginFill(color & 0xFFFFFFu, 1);
  rect->graphics().drawRect(0, 0, screen.w + 4, screen.h + 4);
  rect->graphics().endFill();
  addToTransitionLayer(rect);
  rectAlpha = std::make_shared<utils::motion::TweenFloat>();
  rectAlpha->tween(fromAlpha, toAlpha, utils::motion::Easing::linear(), core::toInt32(duration * 1000));
  rectAlpha->doOnComplete([this] { stop(); });
}

void FadeTransition::update(double /*elapsedMs*/) {
  // The tween manager has already advanced the tween earlier in this step.
  if (rect && rectAlpha) rect->setAlpha(rectAlpha->value);
}

void FadeTransition::cleanup() {
  removeFromTransitionLayer(rect);
  rect = nullptr;
}

void CrossfadeTransition::start() {
  active_ = true;
  const TransitionScreen screen = TransitionScreen::current();
  bitmap = platform::BitmapData::create(screen.pixelW(), screen.pixelH());
  // Drawn before the rectangle joins the layer, so the photograph cannot contain its own cover.
  if (oldImg) bitmap->draw(*oldImg);
  rect = std::make_shared<platform::Shape>();
  rect->graphics().beginBitmapFill(bitmap, nullptr, true, false);
  rect->graphics().drawRect(0, 0, screen.w, screen.h);
  rect->graphics().endFill();
  addToTransitionLayer(rect);
  rectAlpha = std::make_shared<utils::motion::TweenFloat>();
  rectAlpha->tween(1, 0, utils::motion::Easing::linear(), core::toInt32(duration * 1000));
  rectAlpha->doOnComplete([this] { stop(); });
}

void CrossfadeTransition::update(double /*elapsedMs*/) {
  if (rect && rectAlpha) rect->setAlpha(rectAlpha->value);
}

// Also lets go of the photographed object and the bitmap, which this transition would otherwise
// keep alive.
void CrossfadeTransition::cleanup() {
  oldImg = nullptr;
  bitmap = nullptr;
  removeFromTransitionLayer(rect);
  rect = nullptr;
}

}  // namespace virelon::graphics
