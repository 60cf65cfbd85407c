// Running while a run control is held. It moves nothing itself: it retunes the walking behaviour
// through its blocks, a stronger push and a middle speed limit from the run start, the full limit
// once the character has kept the middle speed for a set time, and the saved walking values back
// on release. It chooses the run, full-run and slip (turning against the motion) animations.
#include "scripts/shared/PlatformerKit.h"

namespace scripts {

class Design_110_110_Running : public ActorBehavior<Design_110_110_Running> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _PreventRunning, "Prevent Running?", false)
  VIRELON_ATTR(std::string, _RunKey, "Run Key")
  VIRELON_ATTR(bool, _KeyReleased, "Key Released?", true)
  // The walking values saved at the run start.
  VIRELON_ATTR(double, _OldAccel, "Old Accel", 0.0)
  VIRELON_ATTR(double, _OldMaxSpeed, "Old Max Speed", 0.0)
  VIRELON_ATTR(bool, _AtFullSpeed, "At Full Speed?", false)
  // Steps counted at the middle speed or above.
  VIRELON_ATTR(double, _ElapsedTime, "Elapsed Time", 0.0)
  VIRELON_ATTR(double, _Acceleration, "Acceleration", 100.0)
  VIRELON_ATTR(double, _MidRunSpeed, "Mid Run Speed", 25.0)
  VIRELON_ATTR(double, _MaxRunSpeed, "Max Run Speed", 35.0)
  VIRELON_ATTR(std::string, _RightKey, "Right Key")
  VIRELON_ATTR(std::string, _LeftKey, "Left Key")
  VIRELON_ATTR(double, _TimeToMaxSpeed, "Time To Max Speed", 0.4)
  VIRELON_ATTR(bool, _CanSlide, "Can Slide?", true)
  VIRELON_ATTR(std::string, _RunRightAnimation, "Run Right Animation")
  VIRELON_ATTR(std::string, _RunLeftAnimation, "Run Left Animation")
  VIRELON_ATTR(std::string, _SlipRightAnimation, "Slip Right Animation")
  VIRELON_ATTR(std::string, _SlipLeftAnimation, "Slip Left Animation")
  VIRELON_ATTR(std::string, _FullRunRightAnimation, "Full Run Right Animation")
  VIRELON_ATTR(std::string, _FullRunLeftAnimation, "Full Run Left Animation")
  // Only used when giving the category up; requests go under "Running".
  VIRELON_ATTR(std::string, _AnimationCategory, "Animation Category", "Running")

  VIRELON_EVENT(SetAnimation)() {
    const bool right = isKeyDown(_RightKey), left = isKeyDown(_LeftKey);
    if (!right && !left) return;
    if (!flagOf(actor, kit::kOnGround)) return;
    const double speed = actor->getXVelocity();
    const std::string* animation;
    if (!flagOf(actor, kit::kFacingRight)) {
      if (left && speed >= 1 && _CanSlide) {
        animation = &_SlipLeftAnimation.get();
      } else {
        animation = _AtFullSpeed ? &_FullRunLeftAnimation.get() : &_RunLeftAnimation.get();
      }
    } else if (right && speed <= -1 && _CanSlide) {
      animation = &_SlipRightAnimation.get();
    } else {
      animation = _AtFullSpeed ? &_FullRunRightAnimation.get() : &_RunRightAnimation.get();
    }
    kit::loopAnim(actor, *animation, "Running");
  }

  void init() override {
    addWhenUpdatedListener(nullptr, [this](double, ListRef) { step(); });
  }

 private:
  void setWalking(double accel, double maxSpeed) {
    kit::tell(actor, kit::kWalking, "_customBlock_WalkAccel", Value(accel));
    kit::tell(actor, kit::kWalking, "_customBlock_MaxWalkSpeed", Value(maxSpeed));
  }

  void stopRunning() {
    setFlag(actor, kit::kIsRunning, false);
    kit::clearAnimCat(actor, _AnimationCategory);
  }

  void step() {
    if (!enabled() || _PreventRunning) return;
    const bool run = isKeyDown(_RunKey);
    if (run && _KeyReleased && flagOf(actor, kit::kOnGround)) {
      setFlag(actor, kit::kIsRunning, true);
      _KeyReleased = false;
      _OldAccel = numberOf(kit::ask(actor, kit::kWalking, "_customBlock_GetWalkAccel"));
      _OldMaxSpeed = numberOf(kit::ask(actor, kit::kWalking, "_customBlock_GetMaxWalkSpeed"));
      setWalking(_Acceleration, _MidRunSpeed);
      return;
    }
    if (!_KeyReleased && !run) {
      stopRunning();
      _AtFullSpeed = false;
      _KeyReleased = true;
      _ElapsedTime = 0;
      setWalking(_OldAccel, _OldMaxSpeed);
    }
    const bool right = isKeyDown(_RightKey), left = isKeyDown(_LeftKey);
    if (!right && !left) {
      stopRunning();
      _AtFullSpeed = false;
      return;
    }
    if (run) setFlag(actor, kit::kIsRunning, true);
    if (!flagOf(actor, kit::kIsRunning)) return;
    _customEvent_SetAnimation();
    const double speed = std::fabs(actor->getXVelocity());
    if (_MaxRunSpeed > speed) _AtFullSpeed = false;
    if (_MidRunSpeed > speed) return;
    _ElapsedTime += 1;
    if (_ElapsedTime < kit::stepsFor(_TimeToMaxSpeed)) return;
    if (_AtFullSpeed) return;
    _AtFullSpeed = true;
    kit::tell(actor, kit::kWalking, "_customBlock_MaxWalkSpeed", Value(_MaxRunSpeed.get()));
  }
};

VIRELON_REGISTER(Design_110_110_Running)

}  // namespace scripts
