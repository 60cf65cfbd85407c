// The cut-scenes' skip control: the actor leaves play as it is created, and what stays of it is a
// listener on "Esc" that, when the key comes up while no scene transition runs, shouts Skip to
// the scene.
#include "scripts/shared/ActorEvents.h"

namespace scripts {

class ActorEvents_606 : public ActorEvents<ActorEvents_606> {
 public:
  using ActorEvents::ActorEvents;
  void init() override {
    recycleSelf();
    onKey("Esc", [](bool, bool released) {
      if (released && !isTransitioning()) sendToScene("Skip");
    });
  }
};
VIRELON_REGISTER(ActorEvents_606)

}  // namespace scripts
