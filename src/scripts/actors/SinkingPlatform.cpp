// A platform that sinks once the character has landed on it, or once it hears "Sink" (from the
// character's block breaker): 300 ms later it starts down at a constant speed with its sinking
// look and sound, and it leaves play once it has dropped below the bottom of the scene.
#include "scripts/shared/ActorEvents.h"

namespace scripts {

class ActorEvents_1022 : public ActorEvents<ActorEvents_1022> {
 public:
  using ActorEvents::ActorEvents;
  static constexpr int32_t kPlayers = 0, kSinkSound = 1024, kSinkChannel = 2;
  static constexpr double kDelayMs = 300, kBottomDelayMs = 30, kSinkSpeed = 4.5;

  VIRELON_ONCE_FLAG()
  VIRELON_EVENT(Sink)() { trigger(); }

  void init() override {
    after(kBottomDelayMs, [this] { actor->moveToBottom(); });
    onCollision([this](Collision& c) {
      if (isOfGroup(c.otherActor.lock(), kPlayers) && c.thisFromTop) trigger();
    });
    onUpdate([this] {
      if (actor->getY() > getSceneHeight()) recycleSelf();
    });
  }

 private:
  void trigger() {
    if (!firstTime(_Hit)) return;
    after(kDelayMs, [this] {
      actor->setYVelocity(kSinkSpeed);
      actor->setAnimation("2");
      sound(kSinkSound, kSinkChannel);
    });
  }
};

VIRELON_REGISTER(ActorEvents_1022)

}  // namespace scripts
