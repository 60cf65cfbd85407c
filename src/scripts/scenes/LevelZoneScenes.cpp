// The level scenes that take actors out of play as they enter regions of the scene: the lava
// temple's rooms whose drops are recycled where they land, the crystal temple's rooms whose
// falling objects are recycled at the floor, the crystal room whose zone rides just below a
// sliding spike block, and the last crystal room whose pit takes both the spike block and the
// character. One body per kind, one table row per scene.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "scripts/shared/Checks.h"
#include "scripts/shared/SceneSteps.h"
#include "virelon/models/actor/Region.h"

namespace scripts {

namespace {

using virelon::behavior::Script;
using virelon::models::Region;

constexpr int32_t kZoneLavaDrop = 1069;
constexpr int32_t kFallingObject = 1241;
constexpr int32_t kSpikeBlock = 1267;
constexpr int32_t kCharacter = 487;

// One zone: the region (by its id in the scene) and the actor type it recycles.
struct ZoneOnRegion {
  int32_t region;
  int32_t type;
};

// A zone's entry handler: recycles every entering actor of its type and nothing else. The type is
// looked up on every call; an actor already recycled is the engine's to ignore.
template <class S>
void addRecyclingZone(S& script, const std::shared_ptr<Region>& region, int32_t typeID) {
  script.addActorEntersRegionListener(region, [&script, typeID](ActorPtr entering, ListRef) {
    if (!script.enabled()) return;
    if (isOfType(entering, typeID)) Script::recycleActor(entering);
  });
}

struct ZoneSceneRow {
  int32_t id;
  bool hidesDecor;  // actors 23 and 22 drawn no more from the start
  std::vector<ZoneOnRegion> zones;
};

std::vector<ZoneSceneRow> zoneSceneRows() {
  std::vector<ZoneSceneRow> rows;
  for (int32_t id : {140, 141, 142, 143, 144, 145, 146, 147, 149, 150, 151, 152}) {
    rows.push_back({id, false, {{0, kZoneLavaDrop}}});
  }
  for (int32_t id : {153, 154, 156}) rows.push_back({id, true, {{0, kZoneLavaDrop}}});
  for (int32_t id : {175, 176, 177, 178, 179, 180, 182, 183, 184, 185, 186, 187, 188}) {
    rows.push_back({id, false, {{0, kFallingObject}}});
  }
  for (int32_t id : {189, 190, 191}) rows.push_back({id, false, {{0, kFallingObject}, {1, kFallingObject}}});
  // The crystal temple's last room: its pit takes the spike block and the character alike.
  rows.push_back({200, false, {{0, kSpikeBlock}, {0, kCharacter}}});
  return rows;
}

const std::vector<ZoneSceneRow>& zoneScenes() {
  static const std::vector<ZoneSceneRow> rows = zoneSceneRows();
  return rows;
}

class RecyclingZoneScene : public SceneFamilyMember<RecyclingZoneScene, ZoneSceneRow> {
 public:
  using SceneFamilyMember::SceneFamilyMember;

  void init() override {
    if (row.hidesDecor) {
      for (int32_t id : {23, 22}) {
        if (const ActorPtr decor = getActor(id)) decor->disableActorDrawing();
      }
    }
    // A region the scene lacks is traced by the adder; the other zones still come.
    for (const ZoneOnRegion& zone : row.zones) addRecyclingZone(*this, getRegion(zone.region), zone.type);
  }
};

// The crystal rooms with the "CrystalRemoving" region attribute: four floor zones for the falling
// objects, or (the first of them) one floor zone and a small zone of its own that follows the
// last live spike block in the engine's list, 8 pixels below its top edge.
struct CrystalSceneRow {
  int32_t id;
  bool followsSpikeBlock;
};

constexpr CrystalSceneRow kCrystalScenes[] = {{198, true}, {199, false}, {202, false}, {203, false}, {204, false}};

class CrystalZoneScene : public SceneFamilyMember<CrystalZoneScene, CrystalSceneRow> {
 public:
  using SceneFamilyMember::SceneFamilyMember;
  VIRELON_ATTR(std::shared_ptr<Region>, _CrystalRemoving, "CrystalRemoving")

  void init() override {
    if (!row.followsSpikeBlock) {
      for (int32_t region = 0; region < 4; ++region) addRecyclingZone(*this, getRegion(region), kFallingObject);
      return;
    }
    createBoxRegion(0, 0, 32, 2);
    _CrystalRemoving = getLastCreatedRegion();
    addRecyclingZone(*this, getRegion(0), kFallingObject);
    addWhenUpdatedListener(nullptr, [this](double, ListRef) {
      if (!enabled()) return;
      const ListRef blocks = getActorsOfType(Value(getActorType(kSpikeBlock)));
      for (size_t i = 0; i < blocks->size(); ++i) {
        const ActorPtr block = (*blocks)[i].objectAs<virelon::models::Actor>();
        if (!block || block->dead || block->recycled) continue;
        if (const std::shared_ptr<Region> zone = _CrystalRemoving.get()) {
          zone->setLocation(block->getX(true), block->getY(true) + 8);
        }
      }
    });
    addRecyclingZone(*this, _CrystalRemoving.get(), kFallingObject);
  }
};

}  // namespace

void registerRecyclingZoneScenes() {
  registerSceneFamily<RecyclingZoneScene>(zoneScenes());
  registerSceneFamily<CrystalZoneScene>(kCrystalScenes);
}

}  // namespace scripts
