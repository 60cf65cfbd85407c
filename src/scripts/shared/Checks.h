#pragma once
// Small tests many game scripts make of values and of other actors.
#include <cstdint>

#include "core/Value.h"
#include "virelon/models/actor/Actor.h"

namespace scripts {

// Whether a value used as a flag (an actor value, a dynamic attribute) is set: the boolean true, a
// number equal to 1, or a value whose text form is "true". Null, false, "True" and every other
// value are not set. (The actor-type scripts count a 1 as set; the behaviours' isTrue of
// ActorValues.h does not.)
bool isFlagSet(const core::Value& value);

// The filters of the actor-type scripts: whether `other` is an actor of type `typeID` (its type is
// that type resource), or a member of group `groupID` (its group is that group object). Unlike
// TypeOrGroup (Collisions.h), each asks about one kind only: a group filter never passes an actor
// merely because its type has the same id. A null actor, or an id the game has no type or group
// for, never matches.
bool isOfType(const virelon::models::ActorPtr& other, int32_t typeID);
bool isOfGroup(const virelon::models::ActorPtr& other, int32_t groupID);

}  // namespace scripts
