// Pushers and movers. A pusher ends the dash of the character touching it (unless he is dashing
// up or falling), first throwing him sideways at a fixed speed when it has one; it acts again in
// every step the contact is delivered. The water's edge (923) is the pusher without a throw. A
// mover gives its own actor a sideways speed once, when it enters play; two of them also go
// beneath the other actors of their layer.
#include "scripts/shared/ActorEvents.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {


struct PusherRow {
  int32_t id;
  bool throws;
  double xVelocity;  // given to the character first when `throws`
};
constexpr PusherRow kPushers[] = {
    {844, true, -6}, {846, true, 6}, {856, true, -6}, {862, true, 6}, {923, false, 0},
};

class Pusher : public FamilyMember<Pusher, PusherRow> {
 public:
  using FamilyMember::FamilyMember;
  void init() override {
    onCollision([this](Collision& c) {
      const ActorPtr other = c.otherActor.lock();
      if (!isOfGroup(other, kPlayers)) return;
      if (isFlagSet(other->getActorValue("Dashing Up")) || isFlagSet(other->getActorValue("Falling"))) return;
      // The throw comes first, so what ends the dash sees the new speed.
      if (row.throws) other->setXVelocity(row.xVelocity);
      send(other, "StopDash");
    });
  }
};

struct MoverRow {
  int32_t id;
  bool toBottom;
  double xVelocity;
};
constexpr MoverRow kMovers[] = {
    {876, true, -6}, {880, true, -6}, {1160, false, 2}, {1162, false, 1}, {1164, false, 5},
};

class Mover : public FamilyMember<Mover, MoverRow> {
 public:
  using FamilyMember::FamilyMember;
  void init() override {
    if (row.toBottom) actor->moveToBottom();
    actor->setXVelocity(row.xVelocity);
  }
};

}  // namespace

void registerPushers() { registerFamily<Pusher>(kPushers); }
void registerMovers() { registerFamily<Mover>(kMovers); }

}  // namespace scripts
