// Hides its actor from its creation on; the actor still moves and collides.
#include "scripts/shared/ScriptBase.h"

namespace scripts {

class Design_448_448_HideSprite : public ActorBehavior<Design_448_448_HideSprite> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _HideSprite, "Hide Sprite?", false)

  void init() override {
    if (_HideSprite) actor->disableActorDrawing();
  }
};

VIRELON_REGISTER(Design_448_448_HideSprite)

}  // namespace scripts
