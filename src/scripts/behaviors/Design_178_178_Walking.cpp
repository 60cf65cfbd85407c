// Walks the character left and right while one of two controls is held: a push every step up to a
// speed limit in the facing direction, no friction while walking and a firm one while standing on
// the ground, the "Facing Right?" value, and the walk or idle animation while on the ground. Other
// behaviours retune the push and the limit (running), brake to the limit (slowdown) or switch
// walking off for a moment (wall jumping) through the blocks.
#include "scripts/shared/PlatformerKit.h"

namespace scripts {

class Design_178_178_Walking : public ActorBehavior<Design_178_178_Walking> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(std::string, _MoveRightKey, "Move Right Key")
  VIRELON_ATTR(std::string, _MoveLeftKey, "Move Left Key")
  VIRELON_ATTR(double, _Acceleration, "Acceleration", 85.0)
  VIRELON_ATTR(double, _MaxWalkingSpeed, "Max Walking Speed", 20.0)
  VIRELON_ATTR(bool, _LimitSpeed, "Limit Speed?", false)
  VIRELON_ATTR(std::string, _WalkRightAnimation, "Walk Right Animation")
  VIRELON_ATTR(std::string, _WalkLeftAnimation, "Walk Left Animation")
  VIRELON_ATTR(std::string, _IdleRightAnimation, "Idle Right Animation")
  VIRELON_ATTR(std::string, _IdleLeftAnimation, "Idle Left Animation")
  VIRELON_ATTR(bool, _PreventWalking, "Prevent Walking?", false)
  // Names of actor values; while any of them is set, walking does nothing.
  VIRELON_ATTR(ListRef, _DisableStatuses, "Disable Statuses")
  VIRELON_ATTR(std::string, _AnimationCategory, "Animation Category", "Walking")

  VIRELON_BLOCK(void, WalkAccel)(double value) { _Acceleration = value; }
  VIRELON_BLOCK(double, GetWalkAccel)() { return _Acceleration; }
  VIRELON_BLOCK(void, MaxWalkSpeed)(double value) { _MaxWalkingSpeed = value; }
  VIRELON_BLOCK(double, GetMaxWalkSpeed)() { return _MaxWalkingSpeed; }
  VIRELON_BLOCK(void, LimitSpeed)(bool on) { _LimitSpeed = on; }
  VIRELON_BLOCK(void, PreventWalk)(bool on) { _PreventWalking = on; }

  // Whether the speed in the facing direction has reached the limit (speed the other way never
  // counts); with "Limit Speed?" the speed is then set to exactly the limit.
  VIRELON_BLOCK(bool, AtMaxWalkingSpeed)() {
    const double limit = _MaxWalkingSpeed;
    const double speed = actor->getXVelocity();
    if (flagOf(actor, kit::kFacingRight)) {
      if (speed < limit) return false;
      if (_LimitSpeed) actor->setXVelocity(limit);
      return true;
    }
    if (speed > -limit) return false;
    if (_LimitSpeed) actor->setXVelocity(-limit);
    return true;
  }

  // Brakes by the factor only above the limit.
  VIRELON_BLOCK(void, SlowToMax)(double factor) {
    const double speed = actor->getXVelocity();
    if (std::fabs(speed) > _MaxWalkingSpeed) actor->setXVelocity(speed * factor);
  }

  void init() override {
    setFlag(actor, kit::kFacingRight, true);
    addWhenUpdatedListener(nullptr, [this](double, ListRef) { step(); });
  }

 private:
  void step() {
    if (!enabled()) return;
    if (const ListRef& statuses = _DisableStatuses.get()) {
      for (const Value& name : *statuses) {
        if (flagOf(actor, virelon::behavior::convert::toText(name))) return;
      }
    }
    if (_PreventWalking) return;
    const bool right = isKeyDown(_MoveRightKey);
    const bool left = isKeyDown(_MoveLeftKey);
    if (right != left) {
      setFlag(actor, kit::kFacingRight, right);
      if (flagOf(actor, kit::kOnGround))
        kit::loopAnim(actor, right ? _WalkRightAnimation : _WalkLeftAnimation, _AnimationCategory);
      if (_customBlock_AtMaxWalkingSpeed()) return;
      actor->push(right ? 1 : -1, 0, _Acceleration);
      actor->setFriction(0);
      return;
    }
    // Both held: nothing at all this step.
    if (right) return;
    if (!flagOf(actor, kit::kOnGround)) return;
    kit::loopAnim(actor, kit::byFacing(actor, _IdleRightAnimation, _IdleLeftAnimation), _AnimationCategory);
    actor->setFriction(2);
  }
};

VIRELON_REGISTER(Design_178_178_Walking)

}  // namespace scripts
