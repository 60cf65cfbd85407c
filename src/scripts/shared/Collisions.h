#pragma once
// Collision tests many game scripts share.
#include <cstdint>
#include <memory>

#include "virelon/behavior/Script.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/Collision.h"
#include "virelon/models/actor/Group.h"

namespace scripts {

// "Type or group N" as the game's collision tests mean it: an actor matches when the actor type
// of id N is its type or the group of id N is its group. A type or group that the game lacks
// matches nothing. Both are looked up once, when the test is made (scripts make theirs in init,
// so a missing id is traced once, not at every contact).
class TypeOrGroup {
 public:
  TypeOrGroup() = default;
  explicit TypeOrGroup(int32_t id)
      : type_(virelon::behavior::Script::getActorType(id)), group_(virelon::behavior::Script::getActorGroup(id)) {}

  bool matches(const virelon::models::Actor& other) const {
    if (type_ && other.getType() == type_) return true;
    return group_ && group_ == virelon::behavior::Script::getActorGroup(other.getGroupID());
  }
  // The other actor of a collision report; a report whose other actor is gone matches nothing.
  bool matches(const virelon::models::Collision& collision) const {
    const auto other = collision.otherActor.lock();
    return other && matches(*other);
  }

 private:
  std::shared_ptr<virelon::models::ActorType> type_;
  std::shared_ptr<virelon::models::Group> group_;
};

}  // namespace scripts
