// Carries its actor along with the moving platform it stands on: while a platform of the platform
// group touches its underside and none of its movement or jump controls is held, the actor takes
// the platform's velocity every step.
#include <memory>
#include <string>

#include "scripts/shared/ScriptBase.h"
#include "virelon/models/actor/Collision.h"
#include "virelon/models/actor/Group.h"

namespace scripts {

using virelon::models::Collision;
using virelon::models::Group;

class Design_252_252_RidePlatforms : public ActorBehavior<Design_252_252_RidePlatforms> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _OnPlatform, "On Platform?", false)
  VIRELON_ATTR(bool, _HitPlatform, "Hit Platform?", false)
  VIRELON_ATTR(std::shared_ptr<Group>, _PlatformActorGroup, "Platform Actor Group")
  VIRELON_ATTR(ActorPtr, _PlatformActor, "Platform Actor")
  VIRELON_ATTR(std::string, _LeftKey, "Left Key")
  VIRELON_ATTR(std::string, _RightKey, "Right Key")
  VIRELON_ATTR(std::string, _JumpKey, "Jump Key")

  void init() override {
    addWhenUpdatedListener(nullptr, [this](double, ListRef) {
      if (enabled()) onStep();
    });
    addCollisionListener(actor, [this](std::shared_ptr<Collision> c, ListRef) {
      if (enabled() && c && c->thisFromBottom) onUnderside(*c);
    });
  }

 private:
  void onUnderside(const Collision& c) {
    const ActorPtr other = c.otherActor.lock();
    std::shared_ptr<Group> group = internalGetGroup(other, c.otherShape, c);
    if (!group && other) group = getActorGroup(other->getGroupID());
    if (!group || group != _PlatformActorGroup.get()) return;
    _HitPlatform = true;
    _PlatformActor = other;
  }

  void onStep() {
    _OnPlatform = _HitPlatform.get();
    _HitPlatform = false;
    if (!_OnPlatform) return;
    for (const std::string* control : {&_RightKey.get(), &_LeftKey.get(), &_JumpKey.get()}) {
      if (isKeyDown(*control)) return;
    }
    if (isKeyDown("Space")) return;
    const ActorPtr platform = _PlatformActor.get();
    if (!platform || !platform->isAlive()) return;
    actor->setXVelocity(platform->getXVelocity());
    actor->setYVelocity(platform->getYVelocity());
  }
};

VIRELON_REGISTER(Design_252_252_RidePlatforms)

}  // namespace scripts
