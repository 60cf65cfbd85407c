// Decides when the airborne character counts as falling: moving down, not sliding on a wall, and
// more than 3 units from the ground height. Keeps "Is Falling?" and the fall animation; on the
// ground it only gives its animation category up.
#include "scripts/shared/PlatformerKit.h"

namespace scripts {

class Design_114_114_Falling : public ActorBehavior<Design_114_114_Falling> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  // The y of the previous airborne step.
  VIRELON_ATTR(double, _OldY, "Old Y", 0.0)
  VIRELON_ATTR(bool, _CanFall, "Can Fall?", false)
  VIRELON_ATTR(std::string, _FallRightAnimation, "Fall Right Animation")
  VIRELON_ATTR(std::string, _FallLeftAnimation, "Fall Left Animation")
  // Reference height of the 3-unit test; kept as stored, nothing here writes it.
  VIRELON_ATTR(double, _GroundY, "Ground Y", 0.0)
  VIRELON_ATTR(std::string, _AnimationCategory, "Animation Category", "Falling")

  VIRELON_EVENT(CheckFalling)() {
    const double y = actor->getY();
    if (y <= _OldY || flagOf(actor, kit::kIsWallSliding)) {
      _CanFall = false;
      return;
    }
    if (_CanFall) return;
    if (std::fabs(_GroundY - y) > 3) _CanFall = true;
  }

  void init() override {
    addWhenUpdatedListener(nullptr, [this](double, ListRef) {
      if (!enabled()) return;
      if (flagOf(actor, kit::kOnGround)) {
        kit::clearAnimCat(actor, _AnimationCategory);
        return;
      }
      _customEvent_CheckFalling();
      if (!_CanFall) {
        kit::clearAnimCat(actor, _AnimationCategory);
        setFlag(actor, kit::kIsFalling, false);
      } else {
        setFlag(actor, kit::kIsFalling, true);
        kit::loopAnim(actor, kit::byFacing(actor, _FallRightAnimation, _FallLeftAnimation), _AnimationCategory);
      }
      _OldY = actor->getY();
    });
  }
};

VIRELON_REGISTER(Design_114_114_Falling)

}  // namespace scripts
