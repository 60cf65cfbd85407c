// Rolling lava rocks. The spawner makes a rock (type 1125) at its own place at a fixed interval
// and tells it which way to roll; the rock drops until it lands on a tile or a solid object, rolls
// at a fixed speed, turns back at walls, kills the character on every contact and leaves play once
// it is below the screen.
#include "scripts/shared/ActorEvents.h"
#include "scripts/shared/Collisions.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {
constexpr int32_t kRockType = 1125;
constexpr int32_t kSolidObjects = 5;
constexpr double kRollSpeed = 7, kFallSpeed = 15;
constexpr int32_t kRockSound = 609, kRockChannel = 2;
}  // namespace

class Design_705_705_LavaRockSpawningBehavior : public ActorEvents<Design_705_705_LavaRockSpawningBehavior> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(double, _SpawnTime, "Spawn Time", 1.0)
  VIRELON_ATTR(double, _SpawnAgain, "Spawn Again", 2.0)
  VIRELON_ATTR(bool, _Left, "Left", false)

  VIRELON_EVENT(Spawn)() {
    spawn(kRockType, actor->getX(), actor->getY(), BACK);
    send(getLastCreatedActor(), _Left ? "Left" : "Right");
    after(_SpawnAgain * 1000, [this] { send(actor, "Spawn"); });
  }

  void init() override {
    after(_SpawnTime * 1000, [this] { send(actor, "Spawn"); });
  }
};
VIRELON_REGISTER(Design_705_705_LavaRockSpawningBehavior)

class Design_703_703_LavaRockRolling : public ActorEvents<Design_703_703_LavaRockRolling> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _Left, "Left?", true)
  VIRELON_ATTR(bool, _Falling, "Falling", true)

  VIRELON_EVENT(Left)() { _Left = true; }
  VIRELON_EVENT(Right)() { _Left = false; }

  void init() override {
    sound(kRockSound, kRockChannel);
    onUpdate([this] {
      if (_Falling) {
        actor->setXVelocity(0);
        actor->setYVelocity(kFallSpeed);
      } else {
        actor->setYVelocity(kFallSpeed);
        actor->setXVelocity(_Left ? -kRollSpeed : kRollSpeed);
        actor->setAnimation(_Left ? "Left" : "Right");
      }
      if (actor->getY() > getScreenHeight() + kBelowScreenMargin) recycleSelf();
    });
    onCollision([this](Collision& c) {
      if (!c.thisCollidedWithTile) return;
      if (c.thisFromLeft) {
        _Left = false;
      } else if (c.thisFromRight) {
        _Left = true;
      }
      if (c.thisFromBottom) _Falling = false;
    });
    onCollision([](Collision& c) {
      if (isOfGroup(c.otherActor.lock(), kPlayers)) send(c.otherActor.lock(), "Die");
    });
    onCollision([this, solid = TypeOrGroup(kSolidObjects)](Collision& c) {
      if (solid.matches(c)) _Falling = false;
    });
  }
};
VIRELON_REGISTER(Design_703_703_LavaRockRolling)

}  // namespace scripts
