// Moving platforms: back and forth along a line at a constant speed, turning after a fixed period,
// optionally easing into and out of each turn and optionally waiting until something lands on
// them. The platform's velocity does the moving; riders are carried by their own behaviour. Two
// classes of the game data carry this one body.
#include <cmath>

#include "scripts/shared/ScriptBase.h"
#include "virelon/models/actor/Collision.h"

namespace scripts {

using virelon::models::Collision;

class PlatformMotion : public virelon::behavior::ActorScript {
 public:
  using ScriptSelf = PlatformMotion;
  using ActorScript::ActorScript;

  // Steps over which the speed ramps up after a turn and down before the next.
  static constexpr double kRampSteps = 100;

  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(double, _Direction, "Direction", 0.0)
  VIRELON_ATTR(bool, _ReverseStartingDirection, "Reverse Starting Direction?", false)
  VIRELON_ATTR(double, _Period, "Period", 0.0)
  VIRELON_ATTR(double, _Speed, "Speed", 0.0)
  VIRELON_ATTR(bool, _ApplySmoothing, "Apply Smoothing?", false)
  VIRELON_ATTR(double, _ElapsedTime, "Elapsed Time", 0.0)
  VIRELON_ATTR(double, _CurrentDirection, "Current Direction", 0.0)
  VIRELON_ATTR(double, _SlowdownSpeed, "Slowdown Speed", 0.0)
  VIRELON_ATTR(double, _ReverseDirection, "Reverse Direction", 0.0)
  VIRELON_ATTR(double, _CurrentSpeed, "Current Speed", 0.0)
  VIRELON_ATTR(bool, _StartMovingWhenOnTop, "Start Moving When On Top?", false)
  VIRELON_ATTR(bool, _HoldMovement, "Hold_Movement", false)

  void init() override {
    actor->makeAlwaysSimulate(true);
    _Period = _Period * 1000;
    if (!_StartMovingWhenOnTop) startMoving();
    addCollisionListener(actor, bound([this](std::shared_ptr<Collision> c, ListRef) {
      if (!enabled() || !_StartMovingWhenOnTop || !c || !c->thisFromTop) return;
      startMoving();
      _StartMovingWhenOnTop = false;
    }));
    addWhenUpdatedListener(nullptr, bound([this](double, ListRef) {
      if (enabled() && !_StartMovingWhenOnTop) onStep();
    }));
  }

 private:
  template <class F>
  Value bound(F f) const {
    return virelon::behavior::bindToScript(*this, std::move(f));
  }

  // The speed along the line: vertical, horizontal, or one of the two diagonals.
  void apply(double v) {
    const double direction = _Direction;
    if (direction == 0) {
      actor->setYVelocity(v);
    } else if (direction == 1) {
      actor->setXVelocity(v);
    } else {
      actor->setXVelocity(direction == 2 ? v : -v);
      actor->setYVelocity(v);
    }
  }

  void startMoving() {
    if (!_ReverseStartingDirection) _Speed = -_Speed;
    _CurrentSpeed = _Speed.get();
    apply(_Speed);
  }

  void onStep() {
    const double period = _Period / getStepSize();
    _ElapsedTime += 1;
    if (_ElapsedTime >= period) {
      _ElapsedTime = 0;
      _Speed = -_Speed;
      _CurrentSpeed = _Speed.get();
      apply(_Speed);
      return;
    }
    if (!_ApplySmoothing) return;
    if (_ElapsedTime >= period - kRampSteps) {
      _SlowdownSpeed = std::abs((_ElapsedTime - period) / kRampSteps);
      _CurrentSpeed = _SlowdownSpeed * _Speed;
    } else if (_ElapsedTime < kRampSteps) {
      _SlowdownSpeed = _ElapsedTime / kRampSteps;
      _CurrentSpeed = _SlowdownSpeed * _Speed;
    }
    apply(_CurrentSpeed);
  }
};

#define PLATFORM_MOTION_CLASS(Name)                                         \
  class Name : public virelon::behavior::Frame<Name, PlatformMotion> {      \
   public:                                                                 \
    using Frame::Frame;                                                    \
  };                                                                       \
  VIRELON_REGISTER(Name)

PLATFORM_MOTION_CLASS(Design_253_253_PlatformMotion)
PLATFORM_MOTION_CLASS(Design_505_505_PlatformMotion2)

#undef PLATFORM_MOTION_CLASS

}  // namespace scripts
