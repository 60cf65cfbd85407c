// Further jumps in mid-air after a jump from the ground: each press of the jump control while
// "Is Jumping?" is set stops the vertical motion and kicks the character upwards again, up to a
// number per ground jump. With "Must Be Rising?" a jump is allowed only while he rises, or while
// his descents since the ground jump add up to less than 150 ms.
#include "scripts/shared/PlatformerKit.h"

namespace scripts {

class Design_115_115_AirJumping : public ActorBehavior<Design_115_115_AirJumping> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _PreventAirJump, "Prevent Air Jump?", false)
  VIRELON_ATTR(double, _CurrentJumps, "Current Jumps", 0.0)
  VIRELON_ATTR(bool, _CanJump, "Can Jump?", false)
  // Milliseconds of descent counted while "Can Jump?" held, since the last ground jump.
  VIRELON_ATTR(double, _ElapsedTime, "Elapsed Time", 0.0)
  VIRELON_ATTR(double, _OldY, "Old Y", 0.0)
  VIRELON_ATTR(double, _MaxJumps, "Max Jumps", 999.0)
  VIRELON_ATTR(std::string, _JumpKey, "Jump Key")
  VIRELON_ATTR(bool, _MustBeRising, "Must Be Rising?", false)
  VIRELON_ATTR(double, _JumpForce, "Jump Force", 50.0)
  VIRELON_ATTR(std::string, _JumpRightAnimation, "Jump Right Animation")
  VIRELON_ATTR(std::string, _JumpLeftAnimation, "Jump Left Animation")
  VIRELON_ATTR(std::string, _AnimationCategory, "Animation Category", "Air Jumping")

  VIRELON_BLOCK(void, PreventAirJump)(bool on) { _PreventAirJump = on; }

  // Rising arms an air jump; descending spends the allowance while armed.
  VIRELON_EVENT(CheckPosition)() {
    const double y = actor->getY();
    if (_CanJump && y > _OldY) {
      _ElapsedTime += getStepSize();
      if (_ElapsedTime >= 150) _CanJump = false;
    }
    if (_OldY > y) _CanJump = true;
  }

  void init() override {
    addWhenUpdatedListener(nullptr, [this](double, ListRef) { step(); });
  }

 private:
  void step() {
    if (!enabled() || _PreventAirJump) return;
    const bool jumping = flagOf(actor, kit::kIsJumping);
    if (!jumping) {
      _CurrentJumps = 0;
      _ElapsedTime = 0;
      _CanJump = false;
    }
    if (flagOf(actor, kit::kIsAirJumping) && (flagOf(actor, kit::kOnGround) || flagOf(actor, kit::kIsFalling))) {
      setFlag(actor, kit::kIsAirJumping, false);
      kit::clearAnimCat(actor, _AnimationCategory);
    }
    _customEvent_CheckPosition();
    if (isKeyPressed(_JumpKey) && _MaxJumps > _CurrentJumps && jumping) {
      // Refused: "Old Y" keeps the previous step's value.
      if (_MustBeRising && !_CanJump) return;
      runLater(50, [this](TimedTaskPtr) {
        setFlag(actor, kit::kIsAirJumping, true);
        kit::loopAnim(actor, kit::byFacing(actor, _JumpRightAnimation, _JumpLeftAnimation), _AnimationCategory);
      }, actor);
      actor->setYVelocity(0);
      actor->applyImpulse(0, -1, _JumpForce);
      _CurrentJumps += 1;
    }
    _OldY = actor->getY();
  }
};

VIRELON_REGISTER(Design_115_115_AirJumping)

}  // namespace scripts
