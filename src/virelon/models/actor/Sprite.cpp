#include "virelon/models/actor/Sprite.h"

#include "core/Numbers.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/ActorType.h"

namespace virelon::models {

int32_t Sprite::width() const {
  const auto it = animations.find(defaultAnimation);
  if (it == animations.end() || it->second->framesAcross == 0) return 0;
  return core::toInt32(double(it->second->imgWidth) / it->second->framesAcross);
}

int32_t Sprite::height() const {
  const auto it = animations.find(defaultAnimation);
  if (it == animations.end() || it->second->framesDown == 0) return 0;
  return core::toInt32(double(it->second->imgHeight) / it->second->framesDown);
}

void Sprite::loadGraphics() {
  for (const auto& [id, animation] : animations) animation->loadGraphics();
}

void Sprite::unloadGraphics() {
  for (const auto& [id, animation] : animations) animation->unloadGraphics();
}

void Sprite::reloadGraphics(int32_t animID) {
  if (animID == -1) {
    unloadGraphics();
    loadGraphics();
  } else if (const auto it = animations.find(animID); it != animations.end()) {
    it->second->unloadGraphics();
    it->second->loadGraphics();
  }
  if (SceneWorld::current == nullptr) return;
  for (const ActorPtr& actor : SceneWorld::current->actorList()) {
    if (!actor || actor->dead || actor->recycled || !actor->type || actor->type->spriteID != ID) continue;
    actor->reloadAnimationGraphics(animID);
  }
}

}  // namespace virelon::models
