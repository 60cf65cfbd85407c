// Keeps its actor simulated off screen and, when asked, unable to tunnel through terrain.
#include "scripts/shared/ScriptBase.h"

namespace scripts {

class Design_123_123_AlwaysSimulate : public ActorBehavior<Design_123_123_AlwaysSimulate> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _ContinuousCollision, "Continuous Collision?", false)

  void init() override {
    actor->makeAlwaysSimulate();
    if (_ContinuousCollision) makeActorNotPassThroughTerrain(actor);
  }
};

VIRELON_REGISTER(Design_123_123_AlwaysSimulate)

}  // namespace scripts
