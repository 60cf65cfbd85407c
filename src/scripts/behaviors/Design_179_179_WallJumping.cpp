// Kicking off a wall tile: in the air, with a wall tile touched on one side, a fresh press of the
// jump control stops the vertical motion and kicks the character up and away from the wall, turns
// him to face away, and for 200 ms switches walking, air jumping and wall sliding off through their
// blocks. "Is Wall Jumping?" is set from the 100 ms mark until the next wall-tile contact or landing.
#include "scripts/shared/PlatformerKit.h"
#include "virelon/models/actor/Collision.h"

namespace scripts {

class Design_179_179_WallJumping : public ActorBehavior<Design_179_179_WallJumping> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _CollidingLeft, "Colliding Left?", false)
  VIRELON_ATTR(bool, _CollidingRight, "Colliding Right?", false)
  VIRELON_ATTR(bool, _CollidedLeft, "Collided Left?", false)
  VIRELON_ATTR(bool, _CollidedRight, "Collided Right?", false)
  VIRELON_ATTR(bool, _KeyReleased, "Key Released?", true)
  // A wall jump was made and its lock is running.
  VIRELON_ATTR(bool, _Jumped, "Jumped?", false)
  VIRELON_ATTR(std::string, _JumpKey, "Jump Key")
  VIRELON_ATTR(bool, _CanJump, "Can Jump?", false)
  // Fixed steps since the last wall jump.
  VIRELON_ATTR(double, _ElapsedTime, "Elapsed Time", 0.0)
  // Degrees, y down: 290 is up and to the right, 250 up and to the left.
  VIRELON_ATTR(double, _JumpRightAngle, "Jump Right Angle", 290.0)
  VIRELON_ATTR(double, _JumpLeftAngle, "Jump Left Angle", 250.0)
  VIRELON_ATTR(double, _JumpForce, "Jump Force", 65.0)
  VIRELON_ATTR(std::string, _WallJumpRightAnimation, "Wall Jump Right Animation")
  VIRELON_ATTR(std::string, _WallJumpLeftAnimation, "Wall Jump Left Animation")
  VIRELON_ATTR(bool, _PreventWallJump, "Prevent Wall Jump", false)
  VIRELON_ATTR(std::string, _AnimationCategory, "Animation Category", "Wall Jumping")

  VIRELON_BLOCK(void, PreventWallJump)(bool on) { _PreventWallJump = on; }

  void init() override {
    addCollisionListener(actor, [this](const std::shared_ptr<virelon::models::Collision>& c, ListRef) {
      if (!enabled() || c == nullptr || c->thisCollidedWithSensor || !c->thisCollidedWithTile) return;
      if (c->thisFromLeft) touchWall(_CollidingLeft);
      if (c->thisFromRight) touchWall(_CollidingRight);
    });
    addWhenUpdatedListener(nullptr, [this](double, ListRef) { step(); });
  }

 private:
  void touchWall(virelon::behavior::Attr<bool>& side) {
    side = true;
    setFlag(actor, kit::kIsWallJumping, false);
    kit::clearAnimCat(actor, _AnimationCategory);
  }

  // Walking, air jumping and wall sliding are switched off for the lock, and back on after it.
  void lockOthers(bool on) {
    kit::tell(actor, kit::kWalking, "_customBlock_PreventWalk", Value(on));
    kit::tell(actor, kit::kAirJumping, "_customBlock_PreventAirJump", Value(on));
    kit::tell(actor, kit::kWallSliding, "_customBlock_PreventWallSlide", Value(on));
  }

  void kick(double angle, bool faceRight) {
    _Jumped = true;
    _ElapsedTime = 0;
    _CanJump = false;
    actor->setYVelocity(0);
    actor->applyImpulseInDirection(angle, _JumpForce);
    setFlag(actor, kit::kFacingRight, faceRight);
    lockOthers(true);
  }

  void step() {
    if (!enabled() || _PreventWallJump) return;
    _CollidedLeft = _CollidingLeft.get();
    _CollidedRight = _CollidingRight.get();
    _CollidingLeft = false;
    _CollidingRight = false;
    if (flagOf(actor, kit::kOnGround)) {
      // Standing ends the wall jump, but a lock still running stays until the first airborne step.
      setFlag(actor, kit::kIsWallJumping, false);
      kit::clearAnimCat(actor, _AnimationCategory);
      _KeyReleased = false;
      _Jumped = false;
      return;
    }
    if (_KeyReleased) _CanJump = true;
    const bool held = isKeyDown(_JumpKey);
    if (!_KeyReleased && !held) _KeyReleased = true;
    if (held && _CanJump && _KeyReleased) {
      _KeyReleased = false;
      _Jumped = false;
      // Tiles on both sides give both kicks; the second decides the facing.
      if (_CollidedLeft) kick(_JumpRightAngle, true);
      if (_CollidedRight) kick(_JumpLeftAngle, false);
    }
    bool locked = false;
    if (_Jumped) {
      _ElapsedTime += 1;
      const double step = getStepSize();
      if (_ElapsedTime >= 100 / step) setFlag(actor, kit::kIsWallJumping, true);
      locked = _ElapsedTime < 200 / step;
    }
    if (!locked) lockOthers(false);
    if (flagOf(actor, kit::kIsWallJumping))
      kit::loopAnim(actor, kit::byFacing(actor, _WallJumpRightAnimation, _WallJumpLeftAnimation), _AnimationCategory);
  }
};

VIRELON_REGISTER(Design_179_179_WallJumping)

}  // namespace scripts
