// Level scenes that change their placed actors: once when the level starts (doors shut, blocks
// and spikes brought to the front of their layer), or when a certain actor enters a region of
// the scene (a slide box stuck in its slot, a slab moved into place once the character arrives,
// the character told to die, a spike block set falling).
#include <cstdint>
#include <vector>

#include "scripts/shared/Checks.h"
#include "scripts/shared/SceneSteps.h"
#include "virelon/models/actor/Region.h"

namespace scripts {

namespace {

using virelon::behavior::Script;

// ---- region-triggered changes ------------------------------------------------------------------

enum class Trigger {
  StickBox,     // the entering box loses its "Slide Box Behavior" and shows "Stuck"
  PlaceActor2,  // actor 2 moved to (128, 144), then the region removed: once per visit
  SendDie,      // the entering actor is told "Die"
  StartFall,    // the entering actor gets y velocity 30 and shows "Fall"
};

struct TriggerRow {
  int32_t id;
  int32_t region;
  int32_t matched;  // an actor type id, or for PlaceActor2 the group id
  Trigger trigger;
};

constexpr int32_t kPlayersGroup = 0;
constexpr TriggerRow kTriggerScenes[] = {
    {65, 0, 706, Trigger::StickBox},
    {119, 0, kPlayersGroup, Trigger::PlaceActor2},
    {181, 1, 487, Trigger::SendDie},
    {192, 2, 1267, Trigger::StartFall},
};

class RegionTriggerScene : public SceneFamilyMember<RegionTriggerScene, TriggerRow> {
 public:
  using SceneFamilyMember::SceneFamilyMember;

  void init() override {
    addActorEntersRegionListener(getRegion(row.region), [this](ActorPtr entering, ListRef) {
      if (!enabled()) return;
      const bool matches = row.trigger == Trigger::PlaceActor2 ? isOfGroup(entering, row.matched)
                                                                : isOfType(entering, row.matched);
      if (matches) change(entering);
    });
  }

 private:
  void change(const ActorPtr& entering) {
    switch (row.trigger) {
      case Trigger::StickBox:
        entering->disableBehavior("Slide Box Behavior");
        entering->setAnimation("Stuck");
        break;
      case Trigger::PlaceActor2:
        // A scene without actor 2 skips the moves; a region already gone (two entries in one
        // step) is not removed twice.
        if (const ActorPtr a = getActor(2)) a->setX(128);
        if (const ActorPtr a = getActor(2)) a->setY(144);
        if (const auto region = getRegion(row.region)) removeRegion(region->getID());
        break;
      case Trigger::SendDie:
        entering->shout("_customEvent_Die");
        break;
      case Trigger::StartFall:
        entering->setYVelocity(30);
        entering->setAnimation("Fall");
        break;
    }
  }
};

// ---- start-of-level set-up ---------------------------------------------------------------------

struct SetUpRow {
  int32_t id;
  std::vector<int32_t> types;  // walked in this order
  const char* animation;       // given to each actor; null: brought to the front of its layer
};

const std::vector<SetUpRow>& setUpRows() {
  static const std::vector<SetUpRow> rows{{44, {536, 531}, nullptr}, {87, {734}, "Closed"}};
  return rows;
}

class LevelSetUpScene : public SceneFamilyMember<LevelSetUpScene, SetUpRow> {
 public:
  using SceneFamilyMember::SceneFamilyMember;

  void init() override {
    for (int32_t typeID : row.types) {
      // The engine's own list, its length read again before each entry; a dying actor counts.
      const ListRef actors = getActorsOfType(Value(getActorType(typeID)));
      for (size_t i = 0; i < actors->size(); ++i) {
        const ActorPtr a = (*actors)[i].objectAs<virelon::models::Actor>();
        if (!a || a->dead || a->recycled) continue;
        if (row.animation != nullptr) {
          a->setAnimation(row.animation);
        } else {
          a->moveToTop();
        }
      }
    }
  }
};

}  // namespace

void registerActorChangingScenes() {
  registerSceneFamily<RegionTriggerScene>(kTriggerScenes);
  registerSceneFamily<LevelSetUpScene>(setUpRows());
}

}  // namespace scripts
