/*
 * Takes its frame size from the default animation alone, while loading and unloading go through
 * the whole table of animations. A reload renews the animations first and only then tells the
 * matching actors of the current scene, if there is one.
 */
#include "virelon/models/actor/Sprite.h"

#include "core/Numbers.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/ActorType.h"

namespace virelon::models {

int32_t Sprite::width() const {
  const AnimationPtr* found = animations.find(defaultAnimation);
  // The image is a sheet with framesAcross columns, so 96 pixels over 4 columns give 24. A count
  // of 0 answers 0 instead of dividing by it.
  if (found == nullptr || (*found)->framesAcross == 0) return 0;
  return core::toInt32(double((*found)->imgWidth) / (*found)->framesAcross);
}

int32_t Sprite::height() const {
  const AnimationPtr* found = animations.find(defaultAnimation);
  if (found == nullptr || (*found)->framesDown == 0) return 0;
  return core::toInt32(double((*found)->imgHeight) / (*found)->framesDown);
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
  } else if (const AnimationPtr* found = animations.find(animID)) {
    (*found)->unloadGraphics();
    (*found)->loadGraphics();
  }
  if (SceneWorld::current == nullptr) return;
  for (const ActorPtr& actor : SceneWorld::current->actorList()) {
    // An actor without a type has no sprite to compare.
    if (!actor || actor->dead || actor->recycled || !actor->type || actor->type->spriteID != ID) continue;
    actor->reloadAnimationGraphics(animID);
  }
}

}  // namespace virelon::models
