// Decorations of the level screen and of menus, placed once when they are created. The run
// timer's backings (631 behind the time, 633 behind the death count) follow their number on
// every drawn frame, showing "1", "2" or "3" as it gains digits. The pause screen's overlay (720)
// and panel (992), the collapse banner (560), the title entries (572, 578), the dialog corner
// (580), the record badge (1198) and the centred banner (568) set themselves on the screen or in
// the scene; 966, 968, 970, 972, 1208 and 1222 leave play as they arrive.
#include "scripts/shared/ActorEvents.h"
#include "scripts/shared/ActorValues.h"

namespace scripts {

namespace {

// A backing shows "3" above its upper bound, "2" above its lower bound, else "1" (also while the
// attribute is missing).
struct BackingRow {
  int32_t id;
  const char* attribute;
  double upper, lower;
  bool toTop;
};
constexpr BackingRow kBackings[] = {
    {631, "Time Trial Time", 6000, 600, false},
    {633, "Death Counter", 99, 9, true},
};

class Backing : public FamilyMember<Backing, BackingRow> {
 public:
  using FamilyMember::FamilyMember;
  void init() override {
    if (row.toTop) actor->moveToTop();
    onDrawing([this] {
      const double value = numberOf(getGameAttribute(row.attribute));
      actor->setAnimation(value > row.upper ? "3" : value > row.lower ? "2" : "1");
    });
  }
};

// Actors that take themselves out of play while they are being created.
struct GoneRow {
  int32_t id;
};
constexpr GoneRow kGone[] = {{966}, {968}, {970}, {972}, {1208}, {1222}};

class Gone : public FamilyMember<Gone, GoneRow> {
 public:
  using FamilyMember::FamilyMember;
  void init() override { recycleSelf(); }
};

const auto linear = [] { return Easing::linear(); };
double screenWidth() { return virelon::behavior::Script::getScreenWidth(); }
double screenHeight() { return virelon::behavior::Script::getScreenHeight(); }

}  // namespace

void registerCounterBackings() { registerFamily<Backing>(kBackings); }
void registerSelfRemovingDecorations() { registerFamily<Gone>(kGone); }

// The pause screen's dimming overlay over the whole screen, half transparent.
class ActorEvents_720 : public ActorEvents<ActorEvents_720> {
 public:
  using ActorEvents::ActorEvents;
  void init() override {
    actor->makeAlwaysSimulate();
    actor->anchorToScreen();
    actor->setX(0);
    actor->setY(0);
    actor->fadeTo(0.5, 0);
  }
};
VIRELON_REGISTER(ActorEvents_720)

// The pause screen's panel, centred and 4 px above the middle, from the screen size at creation.
class ActorEvents_992 : public ActorEvents<ActorEvents_992> {
 public:
  using ActorEvents::ActorEvents;
  void init() override {
    actor->anchorToScreen();
    const double w = screenWidth(), h = screenHeight();
    actor->setX(w - w * 0.5 - actor->getWidth() * 0.5);
    actor->setY(h - h * 0.5 - actor->getHeight() * 0.5 - 4);
  }
};
VIRELON_REGISTER(ActorEvents_992)

// The banner of a collapse, sliding down from above the scene's top to rest on it.
class ActorEvents_560 : public ActorEvents<ActorEvents_560> {
 public:
  using ActorEvents::ActorEvents;
  void init() override {
    actor->setX(0);
    actor->setY(-192);
    actor->moveBy(0, 192, 1.3, linear());
  }
};
VIRELON_REGISTER(ActorEvents_560)

// A banner centred at the top of the screen.
class ActorEvents_568 : public ActorEvents<ActorEvents_568> {
 public:
  using ActorEvents::ActorEvents;
  void init() override {
    actor->anchorToScreen();
    actor->setX(screenWidth() * 0.5 - actor->getWidth() * 0.5);
    actor->setY(2);
  }
};
VIRELON_REGISTER(ActorEvents_568)

// A title-screen entry in the lower right corner, 30 px in from the right, with its neighbour
// (574) just to its left.
class ActorEvents_572 : public ActorEvents<ActorEvents_572> {
 public:
  using ActorEvents::ActorEvents;
  void init() override {
    actor->setX(screenWidth() - actor->getWidth() - 30);
    actor->setY(screenHeight() - actor->getHeight());
    spawn(574, actor->getX() - actor->getWidth(), actor->getY(), FRONT);
  }
};
VIRELON_REGISTER(ActorEvents_572)

// The title-screen entry beside the button that creates it: fixed to the screen where it is put.
class ActorEvents_578 : public ActorEvents<ActorEvents_578> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_EVENTS_ATTR(bool, _Transitioning, "Transitioning", false)
  void init() override { actor->anchorToScreen(); }
};
VIRELON_REGISTER(ActorEvents_578)

// The dialog's corner piece: lower right on the screen, showing "2", fading in over 0.4 s.
class ActorEvents_580 : public ActorEvents<ActorEvents_580> {
 public:
  using ActorEvents::ActorEvents;
  void init() override {
    actor->anchorToScreen();
    actor->setX(screenWidth() - actor->getWidth());
    actor->setY(screenHeight() - actor->getHeight());
    actor->fadeTo(0, 0, linear());
    actor->fadeTo(1, 0.4, linear());
    actor->setAnimation("2");
  }
};
VIRELON_REGISTER(ActorEvents_580)

// The badge of a new best time: drawn above its layer, and 100 ms later the scene hears "Confetti".
class ActorEvents_1198 : public ActorEvents<ActorEvents_1198> {
 public:
  using ActorEvents::ActorEvents;
  void init() override {
    actor->moveToTop();
    after(100, [] { sendToScene("Confetti"); });
  }
};
VIRELON_REGISTER(ActorEvents_1198)

}  // namespace scripts
