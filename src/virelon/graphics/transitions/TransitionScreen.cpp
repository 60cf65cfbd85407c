#include "virelon/graphics/transitions/TransitionScreen.h"

#include <algorithm>

#include "core/Numbers.h"
#include "virelon/engine/Engine.h"

namespace virelon::graphics {

int32_t TransitionScreen::pixelW() const { return std::max(1, core::toInt32(w)); }
int32_t TransitionScreen::pixelH() const { return std::max(1, core::toInt32(h)); }

TransitionScreen TransitionScreen::current() {
  return {Engine::SCALE * Engine::screenWidth, Engine::SCALE * Engine::screenHeight};
}

void addToTransitionLayer(const platform::DisplayObjectPtr& object) {
  Engine* engine = Engine::engine;
  if (!object || !engine || !engine->transitionLayer) return;
  engine->transitionLayer->addChild(object);
}

void removeFromTransitionLayer(const platform::DisplayObjectPtr& object) {
  Engine* engine = Engine::engine;
  if (!object || !engine || !engine->transitionLayer) return;
  if (object->parent() == engine->transitionLayer.get()) engine->transitionLayer->removeChild(object.get());
}

}  // namespace virelon::graphics
