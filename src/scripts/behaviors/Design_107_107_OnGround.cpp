// Publishes, once per step, whether the character stood on level geometry in that step: a contact
// on his bottom side with a tile or a terrain shape (never with another actor, such as a moving
// platform), optionally tiles only, and never with an excluded group. The only writer of
// "On Ground?".
#include "scripts/shared/PlatformerKit.h"
#include "virelon/models/actor/Collision.h"
#include "virelon/models/actor/Group.h"

namespace scripts {

class Design_107_107_OnGround : public ActorBehavior<Design_107_107_OnGround> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _HitGround, "Hit Ground?", false)
  VIRELON_ATTR(bool, _LimitToTiles, "Limit To Tiles?", false)
  // Groups whose contacts never count: each entry is the group's text form ("[Group 4,Kill]") or
  // its id.
  VIRELON_ATTR(ListRef, _ExcludedGroups, "Excluded Groups")

  void init() override {
    addWhenUpdatedListener(nullptr, [this](double, ListRef) {
      if (!enabled()) return;
      actor->setActorValue(kit::kOnGround, Value(_HitGround.get()));
      _HitGround = false;
    });
    addCollisionListener(actor, [this](const std::shared_ptr<virelon::models::Collision>& c, ListRef) {
      if (!enabled() || c == nullptr) return;
      if (!c->thisFromBottom || c->thisCollidedWithActor) return;
      if (_LimitToTiles && !c->thisCollidedWithTile) return;
      if (excluded(*c)) return;
      _HitGround = true;
    });
  }

 private:
  bool excluded(const virelon::models::Collision& c) const {
    const ListRef& groups = _ExcludedGroups.get();
    if (!groups || groups->empty()) return false;
    const auto other = internalGetGroup(c.otherActor.lock(), c.otherShape, c);
    if (!other) return false;
    for (const Value& item : *groups) {
      if (item.isNumber() ? item.asFloat() == other->ID : virelon::behavior::convert::toText(item) == other->sID)
        return true;
    }
    return false;
  }
};

VIRELON_REGISTER(Design_107_107_OnGround)

}  // namespace scripts
