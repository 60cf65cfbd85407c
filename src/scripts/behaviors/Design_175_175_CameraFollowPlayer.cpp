// Keeps the camera centred on its actor, shifted by fixed offsets, in every step.
#include "scripts/shared/ScriptBase.h"

namespace scripts {

class Design_175_175_CameraFollowPlayer : public ActorBehavior<Design_175_175_CameraFollowPlayer> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(double, _XOffset, "X Offset", 0.0)
  VIRELON_ATTR(double, _YOffset, "Y Offset", 0.0)

  void init() override {
    addWhenUpdatedListener(nullptr, [this](double, ListRef) {
      if (!enabled()) return;
      engine->moveCamera(actor->getXCenter() + _XOffset, actor->getYCenter() + _YOffset);
    });
  }
};

VIRELON_REGISTER(Design_175_175_CameraFollowPlayer)

}  // namespace scripts
