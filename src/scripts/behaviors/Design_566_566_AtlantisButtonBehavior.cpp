// The water-level switch: the character's first touch of a ready switch shows "2", plays the two
// press sounds, lowers every water actor by "Drain By" pixels over "Drain Time" seconds, lowers
// every spike ball for that time and locks every switch (type 925) for that time. A switch works
// once; what it moves is found by type at the moment of the press.
#include <memory>

#include "scripts/shared/ActorEvents.h"
#include "scripts/shared/Collisions.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {
constexpr int32_t kWaterType = 921, kSpikeBallType = 850, kSwitchType = 925;
}  // namespace

class Design_566_566_AtlantisButtonBehavior : public ActorEvents<Design_566_566_AtlantisButtonBehavior> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _CanBePressed, "Can Be Pressed?", true)
  VIRELON_ATTR(bool, _BeenPressed, "Been Pressed?", false)
  VIRELON_ATTR(double, _DrainBy, "Drain By", 48.0)
  VIRELON_ATTR(double, _DrainTime, "Drain Time", 2.0)
  VIRELON_ATTR(double, _SpikeBallLoweringSpeed, "Spike Ball Lowering Speed", 4.0)

  // Locked for the drain time; each lock ends on its own, so the first to end unlocks.
  VIRELON_EVENT(nopress)() {
    _CanBePressed = false;
    after(_DrainTime * 1000, [this] { _CanBePressed = true; });
  }

  void init() override {
    actor->moveToBottom();
    onCollision([this](Collision& c) {
      if (isOfGroup(c.otherActor.lock(), kPlayers) && _CanBePressed && !_BeenPressed) press();
    });
  }

 private:
  void press() {
    _BeenPressed = true;
    actor->setAnimation("2");
    sound(503, 1);
    sound(927, 2);
    eachLiveActorOfType(kWaterType, [this](const ActorPtr& water) {
      water->moveBy(0, _DrainBy, _DrainTime, Easing::linear());
    });
    eachLiveActorOfType(kSpikeBallType, [this](const ActorPtr& ball) {
      ball->setYVelocity(_SpikeBallLoweringSpeed);
      after(_DrainTime * 1000, [weak = std::weak_ptr<virelon::models::Actor>(ball)] {
        if (const ActorPtr b = weak.lock()) b->setYVelocity(0);
      });
    });
    eachLiveActorOfType(kSwitchType, [](const ActorPtr& other) { send(other, "nopress"); });
  }
};
VIRELON_REGISTER(Design_566_566_AtlantisButtonBehavior)

}  // namespace scripts
