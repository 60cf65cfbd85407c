#pragma once
// The actors of a type or a group that are in play, as the level and time-trial behaviours walk
// them: taken over the list as it stands, skipping entries that are null or not alive (dead,
// dying or recycled). A removed actor stays in its type's and its group's lists until the next
// frame takes it out; it is not handed out in the meantime.
#include <cstdint>
#include <vector>

#include "scripts/shared/ScriptBase.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/actor/Group.h"

namespace scripts {

// The type missing from the game data gives none.
inline std::vector<ActorPtr> liveOfType(int32_t typeID) {
  std::vector<ActorPtr> out;
  const auto type = virelon::behavior::Script::getActorType(typeID);
  if (!type) return out;
  const ListRef actors = virelon::behavior::Script::getActorsOfType(Value(type));
  for (const Value& entry : *actors) {
    const auto actor = entry.objectAs<virelon::models::Actor>();
    if (actor && actor->isAlive()) out.push_back(actor);
  }
  return out;
}

inline std::vector<ActorPtr> liveOfGroup(int32_t groupID) {
  std::vector<ActorPtr> out;
  const auto group = virelon::behavior::Script::getActorGroup(groupID);
  if (!group) return out;
  for (const ActorPtr& actor : group->list) {
    if (actor && actor->isAlive()) out.push_back(actor);
  }
  return out;
}

}  // namespace scripts
