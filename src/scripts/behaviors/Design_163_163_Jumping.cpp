// Jumps from the ground with a variable height: a press on the ground sets the upward speed,
// holding keeps it for a short time, a release while still rising cuts it. "Is Jumping?" is set
// 75 ms after the jump starts. A press up to 150 ms before landing is remembered and jumps on
// landing while the control is still held. A second listener damps the horizontal speed in the
// air when neither "Left" nor "Right" is held, at most once every 150 ms.
#include "scripts/shared/PlatformerKit.h"

namespace scripts {

class Design_163_163_Jumping : public ActorBehavior<Design_163_163_Jumping> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _KeyReleased, "Key Released?", false)
  VIRELON_ATTR(bool, _CanJump, "Can Jump?", false)
  VIRELON_ATTR(std::string, _JumpKey, "Jump Key")
  VIRELON_ATTR(double, _MaxJumpTime, "Max Jump Time", 0.075)
  VIRELON_ATTR(std::string, _JumpRightAnimation, "Jump Right Animation")
  VIRELON_ATTR(std::string, _JumpLeftAnimation, "Jump Left Animation")
  // Offered by name; no step reads it.
  VIRELON_ATTR(bool, _PreventJumping, "Prevent Jumping?", false)
  // Steps counted since "Is Jumping?" was set.
  VIRELON_ATTR(double, _ElapsedJumpTime, "Elapsed Jump Time", 0.0)
  VIRELON_ATTR(double, _CurrentJumpTime, "Current Jump Time", 0.0)
  VIRELON_ATTR(double, _oldY, "oldY", 0.0)
  VIRELON_ATTR(double, _JumpingSlowdown, "Jumping Slowdown", 0.75)
  VIRELON_ATTR(Value, _JumpSound, "Jump Sound")
  VIRELON_ATTR(double, _JumpForce, "Jump Force", 35.0)
  VIRELON_ATTR(std::string, _AnimationCategory, "Animation Category", "Jumping")
  VIRELON_ATTR(bool, _AirSlowdown, "Air Slowdown", false)

  void init() override {
    addWhenUpdatedListener(nullptr, [this](double, ListRef) { jumpStep(); });
    addWhenUpdatedListener(nullptr, [this](double, ListRef) { airDamping(); });
  }

 private:
  bool onGround() const { return flagOf(actor, kit::kOnGround); }

  void jumpStep() {
    if (!enabled()) return;
    if (onGround()) {
      setFlag(actor, kit::kIsJumping, false);
      kit::clearAnimCat(actor, _AnimationCategory);
      if (_KeyReleased) _CanJump = true;
    }
    // A press in the air stays good for 150 ms: landing within them finds the control released.
    if (isKeyPressed(_JumpKey) && !onGround()) {
      runLater(150, [this](TimedTaskPtr) {
        if (actor->isAlive() && !onGround()) _KeyReleased = false;
      }, actor);
    }
    if (!_KeyReleased && !isKeyDown(_JumpKey)) {
      _KeyReleased = true;
      if (flagOf(actor, kit::kIsJumping) && actor->getY() < _oldY)
        actor->setYVelocity(actor->getYVelocity() * _JumpingSlowdown);
    }
    if (isKeyDown(_JumpKey) && _CanJump && _KeyReleased && onGround()) {
      playSound(_JumpSound);
      _ElapsedJumpTime = 0;
      actor->setYVelocity(-_JumpForce);
      _CanJump = false;
      _KeyReleased = false;
      runLater(75, [this](TimedTaskPtr) {
        if (actor->isAlive()) setFlag(actor, kit::kIsJumping, true);
      }, actor);
      return;
    }
    if (flagOf(actor, kit::kIsJumping)) {
      _ElapsedJumpTime += 1;
      const bool rising = actor->getY() < _oldY;
      if (rising) kit::loopAnim(actor, kit::byFacing(actor, _JumpRightAnimation, _JumpLeftAnimation), _AnimationCategory);
      if (rising && _ElapsedJumpTime <= kit::stepsFor(_MaxJumpTime) && isKeyDown(_JumpKey) && !_KeyReleased)
        actor->setYVelocity(-_JumpForce);
    }
    _oldY = actor->getY();
  }

  void airDamping() {
    if (!enabled() || onGround()) return;
    // These two control names are fixed, whatever controls the walking behaviour uses.
    if (isKeyDown("Left") || isKeyDown("Right")) return;
    const double speed = actor->getXVelocity();
    if (speed == 0 || _AirSlowdown) return;
    _AirSlowdown = true;
    actor->setXVelocity(speed / 3);
    runLater(150, [this](TimedTaskPtr) { _AirSlowdown = false; }, actor);
  }
};

VIRELON_REGISTER(Design_163_163_Jumping)

}  // namespace scripts
