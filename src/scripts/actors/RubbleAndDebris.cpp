// Rubble emitters and the debris and particles that fall through the screen.
//
// An emitter does nothing until it hears "Rubble"; then it drops one piece of its debris type at a
// random whole-pixel point of a band fixed in the scene and hears "Rubble" again one delay later,
// from a task bound to itself, so a chain runs until the emitter leaves play or the scene ends.
//
// Falling pieces may draw a look ("1"-"3") and a fall speed when they appear, and leave play by
// recycling themselves once their top edge is more than 16 px below the screen's height (in scene
// coordinates, whatever the camera shows), so their creators reuse them. The confetti piece drifts
// and is measured on the screen instead; 1184 is held from rising above y 85.
#include "scripts/shared/ActorEvents.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {

struct EmitterRow {
  int32_t id;
  int32_t debrisType;
  bool toTop;  // else to the bottom of its layer
  double delayMs;
};
constexpr EmitterRow kEmitters[] = {
    {1210, 597, true, 200},   {1212, 762, true, 200},   {1214, 940, true, 200},   {1218, 1009, true, 200},
    {1348, 1350, true, 400},  {594, 597, false, 400},   {760, 762, false, 400},   {942, 940, false, 400},
    {1007, 1009, false, 400}, {1346, 1350, false, 400},
};

class RubbleEmitter : public FamilyMember<RubbleEmitter, EmitterRow> {
 public:
  using FamilyMember::FamilyMember;

  VIRELON_EVENT(Rubble)() {
    const int32_t x = randomInt(192, 288);
    const int32_t y = randomInt(32, 128);
    spawn(row.debrisType, x, y, MIDDLE);
    after(row.delayMs, [this] { send(actor, "Rubble"); });
  }

  void init() override { row.toTop ? actor->moveToTop() : actor->moveToBottom(); }
};

struct DebrisRow {
  int32_t id;
  bool alwaysSimulate, randomLook, randomFallSpeed, toTop;
};
constexpr DebrisRow kDebris[] = {
    {518, false, true, false, false},  {558, false, true, true, false},   {597, false, true, true, true},
    {736, false, true, true, false},   {762, false, true, true, true},    {866, false, true, true, false},
    {940, false, true, true, true},    {1009, false, true, true, true},   {1011, false, true, true, false},
    {1049, false, true, false, false}, {1245, true, false, false, false}, {1249, true, true, true, false},
    {1350, false, true, true, true},
};

class Debris : public FamilyMember<Debris, DebrisRow> {
 public:
  using FamilyMember::FamilyMember;

  void init() override {
    if (row.alwaysSimulate) actor->makeAlwaysSimulate();
    if (row.randomLook) actor->setAnimation(std::to_string(randomInt(1, 3)));
    if (row.randomFallSpeed) actor->setYVelocity(randomInt(10, 15));
    if (row.toTop) actor->moveToTop();
    onUpdate([this] {
      if (actor->getY() > getScreenHeight() + kBelowScreenMargin) recycleSelf();
    });
  }
};

}  // namespace

void registerRubbleEmitters() { registerFamily<RubbleEmitter>(kEmitters); }
void registerDebris() { registerFamily<Debris>(kDebris); }

// Confetti: falls and drifts, in one of three looks, and leaves play once it is below the screen.
class ActorEvents_1360 : public ActorEvents<ActorEvents_1360> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_EVENTS_ATTR(double, _Animation, "Animation", 0.0)

  void init() override {
    actor->makeAlwaysSimulate();
    actor->setYVelocity(randomInt(6, 10));
    actor->setXVelocity(randomInt(-5, 5));
    _Animation = randomInt(1, 3);
    actor->setAnimation(std::to_string(static_cast<int32_t>(_Animation.get())));
    onUpdate([this] {
      if (actor->getScreenY() > getScreenHeight()) recycleSelf();
    });
  }
};
VIRELON_REGISTER(ActorEvents_1360)

// Never rises above y 85: stopped there on the way up, or put there when it starts higher.
class ActorEvents_1184 : public ActorEvents<ActorEvents_1184> {
 public:
  using ActorEvents::ActorEvents;

  void init() override {
    onUpdate([this] {
      if (actor->getY() > kHoldY) return;
      actor->setYVelocity(0);
      actor->setY(kHoldY);
    });
  }

 private:
  static constexpr double kHoldY = 85;
};
VIRELON_REGISTER(ActorEvents_1184)

}  // namespace scripts
