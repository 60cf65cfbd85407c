// The ground pound: in the air after a jump, a press of the pound control (with the down control
// held, when required) slams the character straight down, holds his x and loops the pound
// animation until he lands, when the screen shakes briefly. Wall sliding ends it without a shake.
#include "scripts/shared/PlatformerKit.h"

namespace scripts {

class Design_181_181_GroundPound : public ActorBehavior<Design_181_181_GroundPound> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  // Cleared whenever a pound starts or ends; nothing reads it.
  VIRELON_ATTR(bool, _CanPound, "Can Pound?", false)
  VIRELON_ATTR(std::string, _GroundPoundKey, "Ground Pound Key")
  VIRELON_ATTR(std::string, _DownKey, "Down Key")
  VIRELON_ATTR(bool, _DownKeyRequired, "Down Key Required?", true)
  VIRELON_ATTR(double, _Force, "Force", 0.0)
  VIRELON_ATTR(std::string, _PoundRightAnimation, "Pound Right Animation")
  VIRELON_ATTR(std::string, _PoundLeftAnimation, "Pound Left Animation")
  // The x at the end of the previous step: the x held while pounding.
  VIRELON_ATTR(double, _OldX, "Old X", 0.0)
  VIRELON_ATTR(std::string, _AnimationCategory, "Animation Category", "Ground Pounding")

  void init() override {
    addWhenUpdatedListener(nullptr, [this](double, ListRef) { step(); });
  }

 private:
  void endPound() {
    _CanPound = false;
    setFlag(actor, kit::kIsGroundPounding, false);
    kit::clearAnimCat(actor, _AnimationCategory);
  }

  void step() {
    if (!enabled()) return;
    if (flagOf(actor, kit::kIsWallSliding)) {
      endPound();
      return;
    }
    const bool onGround = flagOf(actor, kit::kOnGround);
    if (!flagOf(actor, kit::kIsJumping) || onGround) {
      if (onGround && flagOf(actor, kit::kIsGroundPounding)) startShakingScreen(0.01, 0.2);
      endPound();
      return;
    }
    if (isKeyPressed(_GroundPoundKey)) {
      if (_DownKeyRequired && !isKeyDown(_DownKey)) return;
      _CanPound = false;
      setFlag(actor, kit::kIsGroundPounding, true);
      actor->applyImpulse(0, 1, _Force);
    }
    if (flagOf(actor, kit::kIsGroundPounding)) {
      actor->setXVelocity(0);
      actor->setX(_OldX);
      kit::loopAnim(actor, kit::byFacing(actor, _PoundRightAnimation, _PoundLeftAnimation), _AnimationCategory);
    }
    _OldX = actor->getX();
  }
};

VIRELON_REGISTER(Design_181_181_GroundPound)

}  // namespace scripts
