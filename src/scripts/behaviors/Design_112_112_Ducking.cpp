// Ducking: the held duck control becomes "Is Ducking?" and the duck animation, on the ground or in
// the air. The collision shape and the speed are left alone (slowdown reads the value).
#include "scripts/shared/PlatformerKit.h"

namespace scripts {

class Design_112_112_Ducking : public ActorBehavior<Design_112_112_Ducking> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(std::string, _DuckKey, "Duck Key")
  VIRELON_ATTR(std::string, _DuckRightAnimation, "Duck Right Animation")
  VIRELON_ATTR(std::string, _DuckLeftAnimation, "Duck Left Animation")
  VIRELON_ATTR(std::string, _AnimationCategory, "Animation Category", "Ducking")

  void init() override {
    addWhenUpdatedListener(nullptr, [this](double, ListRef) {
      if (!enabled()) return;
      if (isKeyDown(_DuckKey)) {
        setFlag(actor, kit::kIsDucking, true);
        kit::loopAnim(actor, kit::byFacing(actor, _DuckRightAnimation, _DuckLeftAnimation), _AnimationCategory);
      } else {
        setFlag(actor, kit::kIsDucking, false);
        kit::clearAnimCat(actor, _AnimationCategory);
      }
    });
  }
};

VIRELON_REGISTER(Design_112_112_Ducking)

}  // namespace scripts
