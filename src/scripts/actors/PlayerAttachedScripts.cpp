// The actor types that show the player character. The kit character (479) stays on top of its
// layer, loses its friction while off the ground and restarts the level on "Restart". The level
// character (487), the body left by a death (495) and the cut-scene character (566) trail
// sparkles while the golden skin is chosen; the body and the cut-scene character also show the
// golden forms of their animations then. The body is pushed upwards when it appears and, outside
// time trials, asks the scene to show an advertisement.
#include <span>

#include "core/Numbers.h"
#include "scripts/shared/ActorEvents.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {

constexpr int32_t kSparkleType = 619;

// The golden skin is chosen when "Player Skin" holds exactly 999; a missing value is the normal skin.
bool goldenSkin() {
  const Value skin = virelon::behavior::Script::getGameAttribute("Player Skin");
  return skin.isNumber() && skin.asFloat() == kGoldenSkin;
}

}  // namespace

class ActorEvents_479 : public ActorEvents<ActorEvents_479> {
 public:
  using ActorEvents::ActorEvents;

  void init() override {
    actor->moveToTop();
    onUpdate([this] {
      if (!isFlagSet(actor->getActorValue("On Ground?"))) actor->setFriction(0);
    });
    onKey("Restart", [](bool pressed, bool) {
      if (pressed && !isTransitioning()) reloadCurrentScene(nullptr, createCrossfadeTransition(0.4));
    });
  }
};

VIRELON_REGISTER(ActorEvents_479)

namespace {

struct GoldenName {
  const char* plain;
  const char* golden;
};

constexpr GoldenName kBodyNames[] = {{"L", "LG"}, {"R", "RG"}};
constexpr GoldenName kHeroNames[] = {
    {"Dash L", "Dash LG"}, {"Dash R", "Dash RG"}, {"Flex", "Flex G"},     {"Idle L", "Idle LG"},
    {"Idle R", "Idle RG"}, {"Press", "Press G"},  {"Run L", "Run LG"},    {"Run R", "Run RG"},
    {"Shock L", "Shock LG"}, {"Shock R", "Shock RG"}, {"Run Sack", "Run Sack G"},
};

struct LookRow {
  int32_t id;
  double sparkleInterval;  // milliseconds
  bool pushUp;             // an upward push when created
  bool adOutsideTrials;    // "ShowAd" to the scene unless a time trial runs
  std::span<const GoldenName> goldenNames;
};

constexpr LookRow kLooks[] = {
    {487, 300, false, false, {}},
    {495, 500, true, true, kBodyNames},
    {566, 500, false, false, kHeroNames},
};

class CharacterLook : public FamilyMember<CharacterLook, LookRow> {
 public:
  using FamilyMember::FamilyMember;

  void init() override {
    if (row.pushUp) actor->setYVelocity(-4);
    // Whether the sparkles run is settled here, once: a skin chosen or dropped later neither
    // starts nor stops them.
    if (goldenSkin()) every(row.sparkleInterval, [this] { sparkle(); });
    if (row.adOutsideTrials) {
      const Value mode = getGameAttribute("Time Trial Mode");
      if (mode.isNull() || (mode.isNumber() && mode.asFloat() == 0)) sendToScene("ShowAd");
    }
    if (!row.goldenNames.empty()) {
      onDrawing([this] {
        if (!goldenSkin()) return;
        const std::string& current = actor->getAnimation();
        for (const GoldenName& name : row.goldenNames) {
          if (current == name.plain) {
            actor->setAnimation(name.golden);
            return;
          }
        }
      });
    }
  }

 private:
  // One sparkle on the top layer at a whole-pixel point over the actor: x from 4 to 40 pixels
  // right of its left edge, y from its top edge to its bottom edge (x drawn first).
  void sparkle() {
    if (!actor->isAlive()) return;
    const double x0 = actor->getX(), y0 = actor->getY();
    const int32_t x = randomInt(core::toInt32(x0 + 4), core::toInt32(x0 + 40));
    const int32_t y = randomInt(core::toInt32(y0), core::toInt32(y0 + actor->getHeight()));
    spawn(kSparkleType, x, y, FRONT);
  }
};

}  // namespace

void registerCharacterLooks() { registerFamily<CharacterLook>(kLooks); }

}  // namespace scripts
