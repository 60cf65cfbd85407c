/*
 * Gives transitions the scaled screen size, guarded access to the engine's transition layer, a
 * check of the direction word and an opaque cover fill. The layer functions look up
 * SceneWorld::current on each call, so adding and removing may meet different engines if the scene
 * changes in between.
 */
#include "virelon/graphics/transitions/TransitionScreen.h"

#include <algorithm>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"
#include "virelon/graphics/transitions/Transition.h"

namespace virelon::graphics {

// A width of 0 gives 1, so sizes taken from here are never zero or negative.
int32_t TransitionScreen::pixelW() const { return std::max(1, core::toInt32(w)); }
int32_t TransitionScreen::pixelH() const { return std::max(1, core::toInt32(h)); }

TransitionScreen TransitionScreen::current() {
  return {EngineState::SCALE * EngineState::screenWidth, EngineState::SCALE * EngineState::screenHeight};
}

void addToTransitionLayer(const platform::DisplayObjectPtr& object) {
  models::SceneWorld* engine = models::SceneWorld::current;
  if (!object || !engine || !engine->transitionLayer) return;
  engine->transitionLayer->addChild(object);
}

void removeFromTransitionLayer(const platform::DisplayObjectPtr& object) {
  models::SceneWorld* engine = models::SceneWorld::current;
  if (!object || !engine || !engine->transitionLayer) return;
  // The parent test skips an object that sits elsewhere, for example on the layer of an earlier
  // engine.
  if (object->parent() == engine->transitionLayer.get()) engine->transitionLayer->removeChild(object.get());
}

bool knownDirection(const std::string& direction) {
  if (direction == Transition::IN || direction == Transition::OUT) return true;
  core::trace("Invalid transition direction: " + direction);
  return false;
}

void fillOpaque(platform::Graphics& g, uint32_t color, double w, double h) {
  // The mask drops the top 8 bits: 0x80FF0000 fills with FF0000 at alpha 1, not at half strength.
  g.beginFill(color & 0xFFFFFFu, 1);
  g.drawRect(0, 0, w, h);
  g.endFill();
}

}  // namespace virelon::graphics
