// The temple-select screen from the keyboard: seven places (back, the five temples, the time
// entry) with a cursor at the chosen one. The arrows walk the places; Enter or Space enters an
// open place; Esc goes back to the title. A temple opens once the last level of the one before it
// has been won; the first is open with the start marker or an empty list.
#include <array>
#include <cstdint>

#include "core/Value.h"
#include "scripts/shared/Menus.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {


enum class Target { Centre, ScreenOffset, CentreOffset };

struct TemplePlace {
  int32_t markerType;
  Target target;
  double dx, dy;
  double unlockNumber;  // -1: always open
  int32_t scene;
};

// Places 0 (back) to 6 (time entry).
constexpr std::array<TemplePlace, 7> kTemplePlaces{{
    {582, Target::Centre, 0, 0, -1, 45},
    {586, Target::ScreenOffset, 32, 64, 0, 49},
    {588, Target::ScreenOffset, 32, 64, 30, 59},
    {590, Target::ScreenOffset, 32, 64, 60, 100},
    {592, Target::ScreenOffset, 32, 64, 90, 126},
    {1340, Target::ScreenOffset, 32, 64, 120, 173},
    {1204, Target::CentreOffset, 16, 8, -1, 169},
}};

bool isOpen(const TemplePlace& place) {
  if (place.unlockNumber < 0) return true;
  if (menus::progressHolds(place.unlockNumber)) return true;
  // The first temple is also open while nothing at all has been recorded.
  if (place.unlockNumber == 0) {
    const Value list = virelon::behavior::Script::getGameAttribute(menus::kProgress);
    return list.isList() && list.asList()->empty();
  }
  return false;
}

}  // namespace

class Design_897_897_DungeonSelectKeyboardControls
    : public SceneBehavior<Design_897_897_DungeonSelectKeyboardControls> {
 public:
  using Frame::Frame;

  VIRELON_ATTR(double, _BackX, "Back X", 0.0)
  VIRELON_ATTR(double, _BackY, "Back Y", 0.0)
  VIRELON_ATTR(double, _SelectNumber, "Position", 1.0)
  VIRELON_ATTR(double, _TimeX, "Time X", 0.0)
  VIRELON_ATTR(double, _TimeY, "Time Y", 0.0)
  VIRELON_ATTR(bool, _Transitioning, "Transitioning", false)

  void init() override {
    engine->unpause();
    createRecycledActor(Value(getActorType(kCursor)), 64, 80, 0);
    if (const ActorPtr cursor = getLastCreatedActor()) {
      cursor->anchorToScreen();
      cursor->moveToTop();
    }
    addWhenDrawingListener(nullptr, [this](Value, double, double, ListRef) {
      if (enabled()) placeCursor();
    });
    key("Left", [](double p) { return p >= 1 ? p - 1 : kStay; });
    key("Right", [](double p) { return p <= 5 ? p + 1 : kStay; });
    key("Up", [](double p) { return p > 5 ? kStay : p > 0 ? 6 : 1; });
    key("Down", [](double p) { return p <= 0 ? kStay : p > 5 ? p - 1 : 0; });
    for (const char* confirm : {"Enter", "Space"}) {
      addKeyStateListener(confirm, [this](bool pressed, bool, ListRef) {
        if (pressed && enabled() && !isTransitioning()) enter();
      });
    }
    addKeyStateListener("Esc", [this](bool pressed, bool, ListRef) {
      if (!pressed || !enabled() || isTransitioning()) return;
      menus::play(584, 1);
      menus::switchTo(45, 0.4, 0.3);
    });
  }

 private:
  static constexpr double kStay = -1e300;

  // An arrow: `move` gives the new place, or kStay for none (then nothing plays).
  template <class F>
  void key(const char* control, F move) {
    addKeyStateListener(control, [this, move](bool pressed, bool, ListRef) {
      if (!pressed || !enabled() || isTransitioning()) return;
      const double next = move(_SelectNumber.get());
      if (next == kStay) return;
      menus::play(1387, 1);
      _SelectNumber = next;
    });
  }

  // The place of `_SelectNumber` (0 to 6), or -1.
  int32_t place() const {
    const double p = _SelectNumber;
    return p >= 0 && p <= 6 && p == double(int32_t(p)) ? int32_t(p) : -1;
  }

  void placeCursor() {
    const int32_t p = place();
    if (p < 0) return;
    const TemplePlace& spec = kTemplePlaces[size_t(p)];
    const bool time = p == 6;
    for (const ActorPtr& marker : menus::liveOfType(spec.markerType)) {
      const bool screen = spec.target == Target::ScreenOffset;
      const double x = (screen ? marker->getScreenX() : marker->getXCenter()) + spec.dx;
      const double y = (screen ? marker->getScreenY() : marker->getYCenter()) + spec.dy;
      (time ? _TimeX : _BackX) = x;
      (time ? _TimeY : _BackY) = y;
    }
    for (const ActorPtr& cursor : menus::liveOfType(kCursor)) {
      cursor->setX(time ? _TimeX : _BackX, true, true);
      cursor->setY(time ? _TimeY : _BackY, true, true);
      if (time) cursor->moveToTop();
    }
  }

  void enter() {
    const int32_t p = place();
    if (p < 0 || !isOpen(kTemplePlaces[size_t(p)])) return;
    menus::switchTo(kTemplePlaces[size_t(p)].scene, 0.4, 0.4);
    menus::play(605, 1);
  }
};

VIRELON_REGISTER(Design_897_897_DungeonSelectKeyboardControls)

}  // namespace scripts
