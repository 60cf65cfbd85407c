// Blocks the character breaks. Rubble blocks (516, 522, 534, 536, 538) break once, on the
// character's touch or on "Break": they show "2", throw three rubble pieces (518), may end his
// dash, and leave play 600 ms later, heard as they go. Timed blocks: 1041 and 1053 can be hit
// only some time after they appear and then vanish at once; 1055 turns into a 1057 after 600 ms;
// 1057 vanishes when the character enters the region laid on it.
#include <array>
#include <optional>

#include "scripts/shared/ActorEvents.h"
#include "virelon/models/actor/Region.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {

constexpr int32_t kRubbleType = 518;
constexpr int32_t kBreakSound = 605, kGoneSound = 609;

// The places of the three rubble pieces, added to the block's x and y.
using RubbleSet = std::array<std::array<double, 2>, 3>;
constexpr RubbleSet kSetA{{{4, 10}, {8, 22}, {3, 36}}};
constexpr RubbleSet kSetB{{{10, 4}, {22, 12}, {36, 3}}};

// Who gets "StopDash" when a block breaks.
enum class StopDash { Nobody, Toucher, LastCollided };

struct BreakWay {
  const RubbleSet* rubble;
  StopDash stopDash;
};
struct RubbleBlockRow {
  int32_t id;
  BreakWay touched;   // broken by the character's touch
  BreakWay onBreak;   // broken by "Break"
  bool storesSpawn;   // keeps its place in "Spawn X" and "Spawn Y"
};
constexpr RubbleBlockRow kRubbleBlocks[] = {
    {516, {&kSetB, StopDash::Nobody}, {&kSetA, StopDash::Nobody}, false},
    {522, {&kSetA, StopDash::Nobody}, {&kSetA, StopDash::LastCollided}, false},
    {534, {&kSetB, StopDash::Toucher}, {&kSetA, StopDash::Nobody}, true},
    {536, {&kSetA, StopDash::Toucher}, {&kSetA, StopDash::LastCollided}, false},
    {538, {&kSetB, StopDash::Toucher}, {&kSetA, StopDash::Nobody}, false},
};

class RubbleBlock : public FamilyMember<RubbleBlock, RubbleBlockRow> {
 public:
  RubbleBlock(ActorPtr owner, const RubbleBlockRow* r, const core::ClassInfo* record)
      : FamilyMember(std::move(owner), r, record) {
    if (row.storesSpawn) {
      _SpawnX.emplace(this, "_SpawnX", "Spawn X", 0.0);
      _SpawnY.emplace(this, "_SpawnY", "Spawn Y", 0.0);
    }
  }
  VIRELON_ONCE_FLAG()

  VIRELON_EVENT(Break)() { breakUp(row.onBreak, nullptr); }

  void init() override {
    if (row.storesSpawn) {
      *_SpawnX = actor->getX();
      *_SpawnY = actor->getY();
    }
    onCollision([this](Collision& c) {
      const ActorPtr other = c.otherActor.lock();
      if (isOfGroup(other, kPlayers)) breakUp(row.touched, other);
    });
    addWhenKilledListener(actor, [this](ListRef) {
      if (enabled()) sound(kGoneSound, 2);
    });
  }

 private:
  void breakUp(const BreakWay& way, const ActorPtr& toucher) {
    if (!firstTime(_Hit)) return;
    actor->setAnimation("2");
    sound(kBreakSound, 2);
    const double x = actor->getX(), y = actor->getY();
    for (const auto& [dx, dy] : *way.rubble) spawn(kRubbleType, x + dx, y + dy, FRONT);
    if (way.stopDash == StopDash::Toucher) send(toucher, "StopDash");
    if (way.stopDash == StopDash::LastCollided) send(virelon::models::Actor::lastCollided.lock(), "StopDash");
    after(600, [this] { recycleSelf(); });
  }

  using NumberAttr = virelon::behavior::Attr<double, EventValue<double>>;
  std::optional<NumberAttr> _SpawnX, _SpawnY;
};

// Blocks that can be hit a while after they appear, and then vanish at once without rubble.
struct HittableBlockRow {
  int32_t id;
  bool sendToBack;
  double hittableAfterMs;
};
constexpr HittableBlockRow kHittableBlocks[] = {{1041, false, 200}, {1053, true, 500}};

class HittableBlock : public FamilyMember<HittableBlock, HittableBlockRow> {
 public:
  using FamilyMember::FamilyMember;
  VIRELON_CAN_BE_HIT_FLAG()

  VIRELON_EVENT(Break)() { hit(virelon::models::Actor::lastCollided.lock()); }

  void init() override {
    if (row.sendToBack) actor->sendToBack();
    actor->moveToBottom();
    after(row.hittableAfterMs, [this] { _CanBeHit = true; });
    onCollision([this](Collision& c) {
      const ActorPtr other = c.otherActor.lock();
      if (isOfGroup(other, kPlayers)) hit(other);
    });
  }

 private:
  void hit(const ActorPtr& stopped) {
    if (!actor->isAlive() || !_CanBeHit) return;
    _CanBeHit = false;
    sound(kBreakSound, 2);
    send(stopped, "StopDash");
    recycleSelf();
  }
};

}  // namespace

void registerRubbleBlocks() { registerFamily<RubbleBlock>(kRubbleBlocks); }
void registerHittableBlocks() { registerFamily<HittableBlock>(kHittableBlocks); }

// Gives way to a 1057 block at its own place 600 ms after it appears.
class ActorEvents_1055 : public ActorEvents<ActorEvents_1055> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_CAN_BE_HIT_FLAG()  // declared with the type's data; nothing reads it

  void init() override {
    actor->sendToBack();
    actor->moveToBottom();
    after(600, [this] {
      spawn(1057, actor->getX(), actor->getY(), BACK);
      recycleSelf();
    });
  }
};
VIRELON_REGISTER(ActorEvents_1055)

// Never reacts to touches: the character entering the 14 x 32 region laid on it (2 px in from its
// left edge, fixed where the block stood) takes the region and the block away.
class ActorEvents_1057 : public ActorEvents<ActorEvents_1057> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_CAN_BE_HIT_FLAG()  // declared with the type's data; nothing reads it
  VIRELON_EVENTS_ATTR(std::shared_ptr<virelon::models::Region>, _BreakRegion, "Break Region")

  void init() override {
    actor->moveToBottom();
    createBoxRegion(actor->getX() + 2, actor->getY(), 14, 32);
    _BreakRegion = getLastCreatedRegion();
    addActorEntersRegionListener(_BreakRegion.get(), [this](ActorPtr entering, ListRef) {
      if (!enabled() || !isOfGroup(entering, kPlayers)) return;
      if (_BreakRegion.get()) removeRegion(_BreakRegion.get()->getID());
      sound(kGoneSound, 1);
      recycleSelf();
    });
  }
};
VIRELON_REGISTER(ActorEvents_1057)

}  // namespace scripts
