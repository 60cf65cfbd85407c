#include "virelon/models/actor/ActorType.h"

#include "virelon/Data.h"

namespace virelon::models {

void ActorType::loadGraphics() {
  if (ResourcePtr sprite = Data::get().resources.get(spriteID)) sprite->loadGraphics();
}

void ActorType::unloadGraphics() {
  if (ResourcePtr sprite = Data::get().resources.get(spriteID)) sprite->unloadGraphics();
}

}  // namespace virelon::models
