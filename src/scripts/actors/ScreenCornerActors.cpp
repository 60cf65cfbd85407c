// Actors that fix themselves to a corner of the screen when they are created.
//
// The on-screen controls (542-554) take their corner, create their partner beside them where the
// table names one, and stay undrawn when the player has hidden the controls ("Hide Controls" at
// creation). They react to nothing themselves.
//
// The hidden progress buttons are never drawn but still take clicks: after a run of clicks the
// unlock button (994, top left) appends every level number 0-150 to "Levels Completed List" and
// reloads the scene; the reset button (996, top right) cuts the list down to [0], saves 100 ms
// later and reloads once the save has reported.
#include "scripts/shared/ActorEvents.h"
#include "scripts/shared/ActorValues.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {


enum class Corner { BottomLeft, BottomRight, TopRight, WhereCreated };

struct ControlRow {
  int32_t id;
  Corner corner;
  int32_t partner;  // 0: none
  double partnerOffset;
};
constexpr ControlRow kControls[] = {
    {542, Corner::BottomLeft, 544, 48},   {552, Corner::BottomLeft, 550, 32}, {546, Corner::BottomRight, 0, 0},
    {554, Corner::BottomRight, 0, 0},     {548, Corner::TopRight, 0, 0},      {544, Corner::WhereCreated, 0, 0},
    {550, Corner::WhereCreated, 0, 0},
};

class ScreenControl : public FamilyMember<ScreenControl, ControlRow> {
 public:
  using FamilyMember::FamilyMember;
  void init() override {
    actor->anchorToScreen();
    const double w = actor->getWidth(), h = actor->getHeight();
    switch (row.corner) {
      case Corner::BottomLeft:
        actor->setX(0);
        actor->setY(screenH() - h);
        break;
      case Corner::BottomRight:
        actor->setX(screenW() - w);
        actor->setY(screenH() - h);
        break;
      case Corner::TopRight:
        actor->setX(screenW() - w);
        actor->setY(0);
        break;
      case Corner::WhereCreated:
        break;
    }
    if (row.partner != 0) spawn(row.partner, actor->getX() + row.partnerOffset, actor->getY(), FRONT);
    if (isTrue(getGameAttribute("Hide Controls"))) actor->disableActorDrawing();
  }
};

// A click at or past the limit acts; one below it only counts.
constexpr double kUnlockClicks = 9;
constexpr double kResetClicks = 9;

enum class ProgressChange { UnlockAll, Reset };

struct ProgressRow {
  int32_t id;
  const char* field;
  const char* display;
  double limit;
  ProgressChange change;
  int32_t sound;  // on channel 1
};
constexpr ProgressRow kProgressButtons[] = {
    {994, "_UnlockCounter", "Unlock Counter", kUnlockClicks, ProgressChange::UnlockAll, 503},
    {996, "_LockCounter", "Lock Counter", kResetClicks, ProgressChange::Reset, 609},
};

class ProgressButton : public FamilyMember<ProgressButton, ProgressRow> {
 public:
  using FamilyMember::FamilyMember;
  virelon::behavior::Attr<double, EventValue<double>> counter{this, row.field, row.display, 0.0};

  void init() override {
    actor->anchorToScreen();
    if (row.change == ProgressChange::UnlockAll) {
      actor->setX(0);
      actor->setY(0);
      actor->disableActorDrawing();
    } else {
      actor->disableActorDrawing();
      actor->setX(screenW() - actor->getWidth());
      actor->setY(0);
    }
    onMouse(5, [this] { clicked(); });
  }

 private:
  void clicked() {
    if (counter < row.limit) {
      counter += 1;
      return;
    }
    sound(row.sound, 1);
    const Value completed = getGameAttribute("Levels Completed List");
    const ListRef list = completed.isList() ? completed.asList() : nullptr;
    if (row.change == ProgressChange::UnlockAll) {
      if (list) {
        for (int32_t level = 0; level <= 150; ++level) {
          const Value number(level);
          list->push_back(number);
        }
      }
      reload();
      return;
    }
    if (list) {
      const Value startMarker(0);
      list->clear();
      list->push_back(startMarker);
    }
    after(100, [this] { saveGame("mySave", fn([](bool) { reload(); })); });
  }

  static void reload() { reloadCurrentScene(nullptr, createCrossfadeTransition(0.2)); }
};

}  // namespace

void registerScreenControls() { registerFamily<ScreenControl>(kControls); }
void registerProgressButtons() { registerFamily<ProgressButton>(kProgressButtons); }

}  // namespace scripts
