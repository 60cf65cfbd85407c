// The character's horizontal friction: every step the x speed is multiplied by a factor chosen by
// whether he is on the ground, ducking, or steered. On the ground while steered the braking is left
// to walking's SlowToMax, which brakes only above the walking speed limit.
#include "scripts/shared/PlatformerKit.h"

namespace scripts {

class Design_108_108_Slowdown : public ActorBehavior<Design_108_108_Slowdown> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(std::string, _RightKey, "Right Key")
  VIRELON_ATTR(std::string, _LeftKey, "Left Key")
  // Factors per step.
  VIRELON_ATTR(double, _GroundSlowdown, "Ground Slowdown", 0.9)
  VIRELON_ATTR(double, _AirSlowdown, "Air Slowdown", 0.99)
  VIRELON_ATTR(double, _DuckingSlowdown, "Ducking Slowdown", 0.975)
  VIRELON_ATTR(double, _MovingAirSlowdown, "Moving Air Slowdown", 0.975)
  VIRELON_ATTR(double, _MovingGroundSlowdown, "Moving Ground Slowdown", 0.9)

  void init() override {
    addWhenUpdatedListener(nullptr, [this](double, ListRef) { step(); });
  }

 private:
  void scale(double factor) { actor->setXVelocity(actor->getXVelocity() * factor); }

  void step() {
    if (!enabled() || flagOf(actor, kit::kIsSlopeSliding)) return;
    const bool ducking = flagOf(actor, kit::kIsDucking);
    const bool onGround = flagOf(actor, kit::kOnGround);
    if (ducking && onGround) {
      scale(_DuckingSlowdown);
      return;
    }
    const bool steered = isKeyDown(_RightKey) || isKeyDown(_LeftKey);
    if (!steered && !ducking) {
      scale(onGround ? _GroundSlowdown : _AirSlowdown);
    } else if (onGround) {
      kit::tell(actor, kit::kWalking, "_customBlock_SlowToMax", Value(_MovingGroundSlowdown.get()));
    } else {
      scale(_MovingAirSlowdown);
    }
  }
};

VIRELON_REGISTER(Design_108_108_Slowdown)

}  // namespace scripts
