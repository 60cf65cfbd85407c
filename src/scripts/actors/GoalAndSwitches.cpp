// The level goal and the floor switches: level objects that react once, to the character's first
// touch. The goal is never drawn; touched, it sends "Win" to the scene, to every collapse
// countdown and to the character, and leaves play. A switch is drawn beneath the other actors of
// its layer; touched, it shows "2", changes other actors of the level, plays its sound and (some
// of them) shakes the screen, and then stays as it is.
#include <array>
#include <utility>

#include "scripts/shared/ActorEvents.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {
constexpr int32_t kCountdownType = 556;
}  // namespace

class ActorEvents_510 : public ActorEvents<ActorEvents_510> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_ONCE_FLAG()

  void init() override {
    actor->disableActorDrawing();
    onCollision([this](Collision& c) {
      const ActorPtr other = c.otherActor.lock();
      if (!isOfGroup(other, kPlayers) || !firstTime(_Hit)) return;
      sendToScene("Win");
      eachLiveActorOfType(kCountdownType, [](const ActorPtr& countdown) { send(countdown, "Win"); });
      send(other, "Win");
      recycleSelf();
    });
  }
};

VIRELON_REGISTER(ActorEvents_510)

namespace {

struct SwitchRow {
  int32_t id;
  int32_t targetType;      // every live actor of it shows targetAnimation; 0: none
  const char* targetAnimation;
  bool replace;            // the replacements below
  bool shake;
};

constexpr SwitchRow kSwitches[] = {
    {501, 499, "2", false, false},
    {738, 734, "Up", false, false},
    {740, 734, "Down", true, true},
    {840, 0, nullptr, true, true},
};

// Each live actor of the first type gives way to one of the second at its place, on the bottom layer.
constexpr std::array<std::pair<int32_t, int32_t>, 4> kReplacements{{{750, 748}, {752, 744}, {754, 742}, {758, 756}}};

constexpr int32_t kSwitchSound = 503;

class FloorSwitch : public FamilyMember<FloorSwitch, SwitchRow> {
 public:
  using FamilyMember::FamilyMember;
  VIRELON_ONCE_FLAG()

  void init() override {
    actor->moveToBottom();
    onCollision([this](Collision& c) {
      if (!isOfGroup(c.otherActor.lock(), kPlayers) || !firstTime(_Hit)) return;
      actor->setAnimation("2");
      if (row.targetType != 0) {
        eachLiveActorOfType(row.targetType, [this](const ActorPtr& a) { a->setAnimation(row.targetAnimation); });
      }
      if (row.replace) {
        for (const auto& [from, to] : kReplacements) {
          eachLiveActorOfType(from, [to = to](const ActorPtr& a) {
            spawn(to, a->getX(), a->getY(), BACK);
            recycleActor(a);
          });
        }
      }
      sound(kSwitchSound, 2);
      if (row.shake) startShakingScreen(0.01, 0.2);
    });
  }
};

}  // namespace

void registerFloorSwitches() { registerFamily<FloorSwitch>(kSwitches); }

}  // namespace scripts
