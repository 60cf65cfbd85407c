// The heavy objects of the levels. The slide box ends the character's dash when he runs into one
// of its sides and slides away from him until a side meets a wall (a tile, another box of type
// 706 or an actor of type 734), then drops until it lands and rests. The pushing minecart slides
// only on "SlideLeft"/"SlideRight", stops at tiles and at type-1269 actors, drops the same way and
// may be held at its creation height. The looping minecart rolls one way at a constant speed from
// its creation on, simulated off screen too.
#include "scripts/shared/ActorEvents.h"
#include "scripts/shared/Collisions.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {
constexpr double kSlideSpeed = 30, kDropSpeed = 30, kLoopSpeed = 6;
constexpr int32_t kBoxType = 706, kBoxObstacleType = 734, kCartStopType = 1269;

// What the box and the pushing cart share: sliding on the two events (ignored while stuck) and
// dropping when a side meets a wall while sliding.
template <class Self>
class Pushable : public ActorEvents<Self> {
 public:
  using ActorEvents<Self>::ActorEvents;

 protected:
  void drop(virelon::behavior::Attr<bool>& sliding, virelon::behavior::Attr<bool>& falling) {
    sliding = false;
    falling = true;
    this->actor->setAnimation("Fall");
    this->actor->setXVelocity(0);
    this->actor->setYVelocity(kDropSpeed);
  }
};

}  // namespace

class Design_398_398_SlideBoxBehavior : public Pushable<Design_398_398_SlideBoxBehavior> {
 public:
  using Pushable::Pushable;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _Sliding, "Sliding?", false)
  VIRELON_ATTR(bool, _Stuck, "Stuck?", false)
  VIRELON_ATTR(double, _StuckX, "Stuck X", 0.0)
  VIRELON_ATTR(double, _StuckY, "Stuck Y", 0.0)
  VIRELON_ATTR(bool, _Falling, "Falling?", false)

  VIRELON_EVENT(SlideLeft)() { slide(-kSlideSpeed); }
  VIRELON_EVENT(SlideRight)() { slide(kSlideSpeed); }

  void init() override {
    onCollision([this](Collision& c) {
      if (isOfGroup(c.otherActor.lock(), kPlayers)) pushedBy(c);
    });
    onCollision([this](Collision& c) {
      if (c.thisCollidedWithTile) stopAt(c);
    });
    for (int32_t obstacle : {kBoxType, kBoxObstacleType}) {
      onCollision([this, match = TypeOrGroup(obstacle)](Collision& c) {
        if (match.matches(c)) stopAt(c);
      });
    }
    onUpdate([this] {
      if (actor->getAnimation() == "Idle") actor->setYVelocity(0);
    });
  }

 private:
  void slide(double vx) {
    if (_Stuck) return;
    _Sliding = true;
    _Falling = false;
    actor->setXVelocity(vx);
    actor->setYVelocity(0);
  }
  // The character ran into a side (the box slides away from him) or touched it from below.
  void pushedBy(const Collision& c) {
    if (_Sliding) return;
    const auto push = [this](const char* away) {
      actor->setAnimation("Slide");
      actor->setXVelocity(0);
      send(virelon::models::Actor::lastCollided.lock(), "StopDash");
      send(actor, away);
    };
    if (c.thisFromLeft) push("SlideRight");
    if (c.thisFromRight) push("SlideLeft");
    if (c.thisFromBottom) drop(_Sliding, _Falling);
  }
  void stopAt(const Collision& c) {
    if (c.thisFromLeft || c.thisFromRight) {
      if (_Sliding) drop(_Sliding, _Falling);
    } else if (c.thisFromBottom && _Falling) {
      _Falling = false;
      actor->setXVelocity(0);
      actor->setYVelocity(0);
      actor->setAnimation("Idle");
    }
  }
};
VIRELON_REGISTER(Design_398_398_SlideBoxBehavior)

class Design_824_824_MinecartPushingBehavior : public Pushable<Design_824_824_MinecartPushingBehavior> {
 public:
  using Pushable::Pushable;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _Sliding, "Sliding?", false)
  VIRELON_ATTR(bool, _Falling, "Falling?", false)
  VIRELON_ATTR(bool, _Stuck, "Stuck?", false)
  VIRELON_ATTR(bool, _OnlyMovesSideways, "Only Moves Sideways?", false)
  VIRELON_ATTR(double, _CreationX, "Creation X", 0.0)
  VIRELON_ATTR(double, _CreationY, "Creation Y", 0.0)

  VIRELON_EVENT(SlideLeft)() { slide(-kSlideSpeed); }
  VIRELON_EVENT(SlideRight)() { slide(kSlideSpeed); }

  void init() override {
    _CreationX = actor->getX();
    _CreationY = actor->getY();
    onCollision([this](Collision& c) {
      if (c.thisCollidedWithTile) stopAt(c);
    });
    onCollision([this, stop = TypeOrGroup(kCartStopType)](Collision& c) {
      if (stop.matches(c)) stopAt(c);
    });
    onUpdate([this] {
      if (_OnlyMovesSideways) actor->setY(_CreationY);
    });
  }

 private:
  void slide(double vx) {
    if (_Stuck) return;
    actor->setYVelocity(0);
    actor->setAnimation("Slide");
    _Sliding = true;
    _Falling = false;
    actor->setXVelocity(vx);
  }
  // Any floor contact rests the cart, which keeps its downward speed while it rests.
  void stopAt(const Collision& c) {
    if (c.thisFromLeft || c.thisFromRight) {
      if (_Sliding) drop(_Sliding, _Falling);
    } else if (c.thisFromBottom) {
      _Falling = false;
      actor->setXVelocity(0);
      actor->setYVelocity(kDropSpeed);
      actor->setAnimation("Idle");
    }
  }
};
VIRELON_REGISTER(Design_824_824_MinecartPushingBehavior)

class Design_811_811_MinecartLoopingDirection : public ActorEvents<Design_811_811_MinecartLoopingDirection> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _MovingRight, "Moving Right?", false)

  void init() override {
    actor->makeAlwaysSimulate();
    actor->setXVelocity(_MovingRight ? kLoopSpeed : -kLoopSpeed);
    actor->setAnimation(_MovingRight ? "Right" : "Left");
  }
};
VIRELON_REGISTER(Design_811_811_MinecartLoopingDirection)

}  // namespace scripts
