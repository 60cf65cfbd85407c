#pragma once
// Collision tests many game scripts share.
#include <cstdint>

#include "virelon/behavior/Script.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/Collision.h"

namespace scripts {

// Whether the other actor of a collision report "is N": the actor type of id N is its type, or
// the group of id N is its group. A type or group that the game lacks matches nothing, and a
// report whose other actor is gone matches nothing.
inline bool otherIs(const virelon::models::Collision& collision, int32_t id) {
  using virelon::behavior::Script;
  const auto other = collision.otherActor.lock();
  if (!other) return false;
  if (const auto type = Script::getActorType(id); type && other->getType() == type) return true;
  const auto group = Script::getActorGroup(id);
  return group && group == Script::getActorGroup(other->getGroupID());
}

}  // namespace scripts
