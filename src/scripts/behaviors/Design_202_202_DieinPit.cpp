// When its actor falls below the bottom of the screen, reloads the scene with a fade to black
// and back, and removes the actor.
#include "scripts/shared/ScriptBase.h"

namespace scripts {

class Design_202_202_DieinPit : public ActorBehavior<Design_202_202_DieinPit> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(double, _FadeTime, "Fade Time", 0.0)
  VIRELON_ATTR(double, _TimeBeforeReload, "Time Before Reload", 0.0)

  void init() override {
    addWhenUpdatedListener(nullptr, [this](double, ListRef) {
      if (!enabled() || !(actor->getScreenY() > getScreenHeight()) || isTransitioning()) return;
      reloadCurrentScene(createFadeOut(_FadeTime, 0), createFadeIn(_FadeTime, 0));
      recycleActor(actor);
    });
  }
};

VIRELON_REGISTER(Design_202_202_DieinPit)

}  // namespace scripts
