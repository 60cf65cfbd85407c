/*
 * Tests flags by the kind of value held, and actors by looking up the type or group for an id and
 * comparing the objects.
 */
#include "scripts/shared/Checks.h"

#include "virelon/behavior/Script.h"

namespace scripts {

using virelon::behavior::Script;

bool isFlagSet(const core::Value& value) {
  if (const bool* b = value.getIfBool()) return *b;
  if (value.isNumber()) return value.asFloat() == 1.0;
  if (const std::string* s = value.getIfString()) return *s == "true";
  return !value.isNull() && value.toString() == "true";
}

bool isOfType(const virelon::models::ActorPtr& other, int32_t typeID) {
  if (!other) return false;
  const auto type = Script::getActorType(typeID);
  // The lookup is tested first, so an unknown id cannot match an actor whose own type is null.
  return type && other->getType() == type;
}

bool isOfGroup(const virelon::models::ActorPtr& other, int32_t groupID) {
  if (!other) return false;
  const auto group = Script::getActorGroup(groupID);
  return group && Script::getActorGroup(other->getGroupID()) == group;
}

}  // namespace scripts
