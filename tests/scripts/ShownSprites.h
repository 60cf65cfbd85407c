#pragma once
// Whether what the scene shows is in memory: an actor's sprite must belong to an active atlas and
// the animation the actor shows must have its frames loaded, and so must the picture of each
// background layer. A resource whose atlas its scene does not load would draw a placeholder.
#include <cstdint>
#include <set>
#include <string>

#include "virelon/engine/Engine.h"
#include "virelon/models/background/BackgroundLayer.h"
#include "virelon/models/background/Backgrounds.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/actor/Animation.h"
#include "virelon/models/actor/Sprite.h"

namespace scripttest {

// Adds "scene S: actor type T sprite P (atlas A)" to `out` for every live actor whose sprite is not
// ready and "scene S: background B (atlas A)" for every background layer whose picture is not, and
// the type id of every live actor with a sprite to `seen` (when given).
inline void noteUnreadySprites(int32_t scene, std::set<std::string>& out, std::set<int32_t>* seen = nullptr) {
  for (const auto& [id, actor] : virelon::Engine::engine->allActors) {
    if (!actor || !actor->isAlive() || !actor->sprite) continue;
    if (seen != nullptr && actor->getType()) seen->insert(actor->getType()->ID);
    const auto& sprite = *actor->sprite;
    bool ready = sprite.isAtlasActive();
    if (ready) {
      for (const auto& [animId, animation] : sprite.animations) {
        if (animation && animation->animName == actor->currAnimationName && !animation->graphicsLoaded) ready = false;
      }
    }
    if (ready) continue;
    const std::string type = actor->getType() ? actor->getType()->name : std::string("?");
    out.insert("scene " + std::to_string(scene) + ": actor type " + type + " sprite " + sprite.name + " (atlas " +
               std::to_string(sprite.atlasID) + ")");
  }
  for (const auto& layer : virelon::Engine::engine->backgroundLayers) {
    if (!layer || !layer->model || (layer->model->isAtlasActive() && layer->model->graphicsLoaded)) continue;
    out.insert("scene " + std::to_string(scene) + ": background " + layer->model->name + " (atlas " +
               std::to_string(layer->model->atlasID) + ")");
  }
}

// The lines of a set, each on its own indented line.
inline std::string listedLines(const std::set<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

}  // namespace scripttest
