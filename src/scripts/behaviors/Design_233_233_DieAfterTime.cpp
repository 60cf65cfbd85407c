// Removes its actor a fixed time after its creation (unless the behaviour is disabled by then).
#include "scripts/shared/ScriptBase.h"

namespace scripts {

class Design_233_233_DieAfterTime : public ActorBehavior<Design_233_233_DieAfterTime> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(double, _Time, "Time", 1.0)

  void init() override {
    runLater(1000 * _Time, [this](TimedTaskPtr) {
      if (enabled() && actor->isAlive()) recycleActor(actor);
    }, actor);
  }
};

VIRELON_REGISTER(Design_233_233_DieAfterTime)

}  // namespace scripts
