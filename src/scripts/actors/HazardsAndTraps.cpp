// The level's hazards and traps. Falling spikes (531) are pinned to the x they were created at,
// driven down at a constant speed and kill the character landing on them or touching them from
// below. Water (921) and the spike blocks (1267, 1273) keep invisible companions glued to
// themselves; what the companions do is their own scripts' business. The drops (1069, 1152) fall
// once set going and leave play on the first tile they touch; the first of them also kills. The
// invisible markers (1269, 1392) are simulated everywhere and never drawn. The ceiling trap (1239)
// watches a column below itself; the first time the character enters it, it shows "2", and 530 ms
// later "3", dropping an object (1241) from where it hangs.
#include <vector>

#include "scripts/shared/ActorEvents.h"
#include "virelon/models/actor/Region.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {
using ActorAttr = virelon::behavior::Attr<ActorPtr, EventValue<ActorPtr>>;
}  // namespace

class ActorEvents_531 : public ActorEvents<ActorEvents_531> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_EVENTS_ATTR(double, _StartingX, "Starting X", 0.0)
  VIRELON_ONCE_FLAG()  // declared with the type's data; nothing reads it

  void init() override {
    _StartingX = actor->getX();
    onCollision([](Collision& c) {
      const ActorPtr other = c.otherActor.lock();
      if (!isOfGroup(other, kPlayers)) return;
      // A side touch alone is harmless; every delivered top or bottom contact kills again.
      if (c.thisFromTop || c.thisFromBottom) send(other, "Die");
    });
    onUpdate([this] {
      actor->setX(_StartingX);
      actor->setYVelocity(17);
    });
  }
};
VIRELON_REGISTER(ActorEvents_531)

// Owners of invisible companions: each companion is made at the owner's position plus its offset
// on the top layer, hidden at once, and put back at that offset (x, then y) in every step, in the
// order they were made. The owner never removes them; once it leaves play they stay where they
// were last put.
template <class Self>
class CompanionOwner : public ActorEvents<Self> {
 public:
  using ActorEvents<Self>::ActorEvents;

 protected:
  void keep(ActorAttr& slot, int32_t typeID, double dx, double dy, const char* animation) {
    this->spawn(typeID, this->actor->getX() + dx, this->actor->getY() + dy, FRONT);
    slot = virelon::behavior::Script::getLastCreatedActor();
    if (const ActorPtr companion = slot.get()) {
      if (animation != nullptr) companion->setAnimation(animation);
      companion->disableActorDrawing();
    }
    companions_.push_back({&slot, dx, dy});
  }
  void follow() {
    this->onUpdate([this] {
      for (const Companion& c : companions_) {
        const ActorPtr companion = c.slot->get();
        if (!companion) continue;
        companion->setX(this->actor->getX() + c.dx);
        companion->setY(this->actor->getY() + c.dy);
      }
    });
  }

 private:
  struct Companion {
    ActorAttr* slot;
    double dx, dy;
  };
  std::vector<Companion> companions_;
};

constexpr int32_t kWaterEdgeType = 923;
constexpr int32_t kSpikeType = 1257;

class ActorEvents_921 : public CompanionOwner<ActorEvents_921> {
 public:
  using CompanionOwner::CompanionOwner;
  VIRELON_EVENTS_ATTR(ActorPtr, _Water, "Water")
  void init() override {
    keep(_Water, kWaterEdgeType, 0, 8, nullptr);
    follow();
  }
};
VIRELON_REGISTER(ActorEvents_921)

class ActorEvents_1267 : public CompanionOwner<ActorEvents_1267> {
 public:
  using CompanionOwner::CompanionOwner;
  VIRELON_EVENTS_ATTR(ActorPtr, _Spikes, "Spikes")
  void init() override {
    keep(_Spikes, kSpikeType, 0, 0, "1");
    follow();
  }
};
VIRELON_REGISTER(ActorEvents_1267)

class ActorEvents_1273 : public CompanionOwner<ActorEvents_1273> {
 public:
  using CompanionOwner::CompanionOwner;
  VIRELON_EVENTS_ATTR(ActorPtr, _Spikes, "Spikes")
  VIRELON_EVENTS_ATTR(ActorPtr, _Spikes2, "Spikes2")
  void init() override {
    keep(_Spikes, kSpikeType, 0, 0, "1");
    keep(_Spikes2, kSpikeType, 32, 0, "1");
    follow();
  }
};
VIRELON_REGISTER(ActorEvents_1273)

namespace {

// Drops: set falling once; the first tile they touch takes them out of play. A killing drop
// sends "Die" to the first character it touches (from any side) and leaves play with it.
struct DropRow {
  int32_t id;
  bool kills;
};
constexpr DropRow kDrops[] = {{1069, true}, {1152, false}};

class Drop : public FamilyMember<Drop, DropRow> {
 public:
  using FamilyMember::FamilyMember;
  VIRELON_ONCE_FLAG()

  void init() override {
    actor->setYVelocity(13.5);
    if (row.kills) {
      onCollision([this](Collision& c) {
        const ActorPtr other = c.otherActor.lock();
        if (!isOfGroup(other, kPlayers) || !firstTime(_Hit)) return;
        send(other, "Die");
        recycleSelf();
      });
    }
    onCollision([this](Collision& c) {
      if (c.thisCollidedWithTile) recycleSelf();
    });
  }
};

// Markers: simulated on every step wherever the camera is, and never drawn.
struct MarkerRow {
  int32_t id;
};
constexpr MarkerRow kMarkers[] = {{1269}, {1392}};

class Marker : public FamilyMember<Marker, MarkerRow> {
 public:
  using FamilyMember::FamilyMember;
  void init() override {
    actor->makeAlwaysSimulate();
    actor->disableActorDrawing();
  }
};

}  // namespace

void registerDrops() { registerFamily<Drop>(kDrops); }
void registerMarkers() { registerFamily<Marker>(kMarkers); }

class ActorEvents_1239 : public ActorEvents<ActorEvents_1239> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_EVENTS_ATTR(std::shared_ptr<virelon::models::Region>, _TriggerRegion, "Trigger Region")

  void init() override {
    actor->makeAlwaysSimulate();
    createBoxRegion(actor->getX() + 2, actor->getY(), 12, 128);
    _TriggerRegion = getLastCreatedRegion();
    actor->moveToBottom();
    addActorEntersRegionListener(_TriggerRegion.get(), [this](ActorPtr entering, ListRef) {
      if (!enabled() || !isOfGroup(entering, kPlayers)) return;
      // The column goes with the first entry, so the trap fires once.
      removeRegion(_TriggerRegion.get()->getID());
      actor->setAnimation("2");
      after(530, [this] {
        actor->setAnimation("3");
        spawn(1241, actor->getX(), actor->getY(), MIDDLE);
      });
    });
  }
};
VIRELON_REGISTER(ActorEvents_1239)

// The object the ceiling trap drops: always simulated, falling from its start, and heard when it
// leaves play.
class ActorEvents_1241 : public ActorEvents<ActorEvents_1241> {
 public:
  using ActorEvents::ActorEvents;
  void init() override {
    actor->makeAlwaysSimulate();
    actor->setYVelocity(20);
    addWhenKilledListener(actor, [this](ListRef) {
      if (enabled()) sound(1275, 2);
    });
  }
};
VIRELON_REGISTER(ActorEvents_1241)

}  // namespace scripts
