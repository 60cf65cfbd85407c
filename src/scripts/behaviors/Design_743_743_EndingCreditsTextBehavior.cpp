// A line of the credits: it stands still for 1.5 s, then rises at a constant speed and leaves
// play once its bottom edge has passed above the top of the scene.
#include "scripts/shared/ScriptBase.h"

namespace scripts {

class Design_743_743_EndingCreditsTextBehavior : public ActorBehavior<Design_743_743_EndingCreditsTextBehavior> {
 public:
  using Frame::Frame;

  void init() override {
    runLater(1500, [this](TimedTaskPtr) { actor->setYVelocity(-2); }, actor);
    addWhenUpdatedListener(nullptr, [this](double) {
      if (enabled() && actor->getY() + actor->getHeight() < 0) recycleActor(actor);
    });
  }
};

VIRELON_REGISTER(Design_743_743_EndingCreditsTextBehavior)

}  // namespace scripts
