// A platform the character passes through from below and stands on from above: every step it
// shows its solid animation (whose shape he lands on) while his feet are level with or above its
// top, or while something touched its top during the last step, and its pass-through animation
// (without a solid shape) otherwise.
#include <memory>
#include <string>

#include "scripts/shared/ScriptBase.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/actor/Collision.h"

namespace scripts {

using virelon::models::ActorType;
using virelon::models::Collision;

class Design_251_251_OneWayPlatform : public ActorBehavior<Design_251_251_OneWayPlatform> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(std::shared_ptr<ActorType>, _PlayerActorType, "Player Actor Type")
  VIRELON_ATTR(ActorPtr, _PlayerActor, "Player Actor")
  VIRELON_ATTR(double, _PlayerFeetPosition, "Player Feet Position", 0.0)
  VIRELON_ATTR(std::string, _PlatformSolidAnimation, "Platform Solid Animation")
  VIRELON_ATTR(std::string, _PlatformPassThroughAnimation, "Platform Pass Through Animation")
  VIRELON_ATTR(bool, _Colliding, "Colliding?", false)
  VIRELON_ATTR(bool, _Collided, "Collided?", false)

  void init() override {
    // The last live actor of the player's type is the one watched.
    const ListRef players = getActorsOfType(Value(_PlayerActorType.get()));
    for (size_t i = 0; i < players->size(); ++i) {
      const ActorPtr candidate = (*players)[i].objectAs<virelon::models::Actor>();
      if (candidate && candidate->isAlive()) _PlayerActor = candidate;
    }
    if (_PlayerActor.get()) makeActorNotPassThroughTerrain(_PlayerActor.get());
    addCollisionListener(actor, [this](std::shared_ptr<Collision> c, ListRef) {
      if (enabled() && c && c->thisFromTop) _Collided = true;
    });
    addWhenUpdatedListener(nullptr, [this](double, ListRef) {
      if (enabled()) onStep();
    });
  }

 private:
  void onStep() {
    _Colliding = _Collided.get();
    _Collided = false;
    const ActorPtr player = _PlayerActor.get();
    if (!player || !player->isAlive()) return;
    _PlayerFeetPosition = player->getY() + player->getHeight();
    const bool solid = _PlayerFeetPosition <= actor->getY() || _Colliding;
    actor->setAnimation(solid ? _PlatformSolidAnimation.get() : _PlatformPassThroughAnimation.get());
  }
};

VIRELON_REGISTER(Design_251_251_OneWayPlatform)

}  // namespace scripts
