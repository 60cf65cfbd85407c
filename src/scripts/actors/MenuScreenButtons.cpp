// The actor-type scripts of the menu screens' buttons and progress decorations.
//
// Most buttons share one look: "1" normal and "2" pressed (1204: "5" and "6"), switched by three
// mouse-over listeners on the button's own actor (press, leave, click); the click shows the
// normal look again and then does the button's action. The action's table row says whether a
// running scene transition stops it. The attribute-less types come from one table; the level
// buttons 639 and 586, the top-right time button 1204, the click-locked 1369 and the confetti
// spot 1363 carry attributes and have classes of their own.
#include <cstdint>
#include <memory>
#include <string>

#include "scripts/shared/ActorEvents.h"
#include "scripts/shared/Buttons.h"
#include "scripts/shared/Menus.h"
#include "virelon/models/Sound.h"
#include "virelon/models/scene/Scene.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {

using virelon::models::Scene;
using virelon::models::Sound;


// The three listeners of a pressed-look button; `click` runs after the normal look is back.
template <class S, class F>
void pressedLook(S* script, const char* normal, const char* pressed, F click) {
  onMouseState(script, kMousePressed, [script, pressed] { script->actor->setAnimation(pressed); });
  onMouseState(script, kMouseLeft, [script, normal] { script->actor->setAnimation(normal); });
  onMouseState(script, kMouseReleased, [script, normal, click] {
    script->actor->setAnimation(normal);
    click();
  });
}

bool transitioning() { return virelon::behavior::Script::isTransitioning(); }

// ---- the table of attribute-less buttons and decorations -------------------------------------

enum class Place { Stay, BottomCentre, BottomLeft, BottomRight, TopRightInset4, TopLeft };
// Both recycling set-ups make the actor always simulated before anything else.
enum class ButtonSetup { None, AlwaysSimulate, RecycleFirst, RecycleAfterPlace };
enum class Listeners { None, PressedLook, ReleaseOnly };

struct ButtonRow {
  int32_t id;
  ButtonSetup setup;
  bool anchor;
  Place place;
  Listeners listeners;
  void (*click)(const ActorPtr& actor);    // null: no action
  void (*created)(const ActorPtr& actor);  // after placing (null: nothing)
  enum Look { Kept, Normal, FullScreenMode } look = Kept;  // set at creation, or on every drawing
};

void play(const ActorPtr& actor) {
  if (transitioning()) return;
  menus::play(489, 2);
  if (menus::progressHolds(1)) {
    menus::switchTo(46, 0.3, 0.3, 0);
    return;
  }
  virelon::behavior::Script::fadeOutSoundOnChannel(0, 1.3);
  menus::switchTo(50, 1.5, 1.0, 0);
  virelon::behavior::Script::runLater(
      1400, core::Value::function([](std::span<const Value>) {
        menus::loop(613, 0);
        return Value();
      }),
      actor);
}

void options(const ActorPtr&) {
  if (transitioning()) return;
  menus::play(605, 2);
  menus::switchTo(208, 0.4, 0.4, 0);
}

void exitButton(const ActorPtr&) {
  menus::play(774, 1);
  if (!transitioning()) virelon::behavior::Script::exitGame();
}

void toErase(const ActorPtr&) {
  if (transitioning()) return;
  menus::play(605, 2);
  menus::switchTo(209, 0.5, 0.5, 0);
}

void backToOptions(const ActorPtr&) {
  if (transitioning()) return;
  menus::switchTo(208, 0.5, 0.5, 0);
  menus::play(605, 2);
}

// The erase's completion: back to the options menu with a shake and a sound, whatever the save
// reported.
void returnToOptions(bool) {
  menus::switchTo(208, 0.5, 0.5, 0);
  virelon::behavior::Script::startShakingScreen(0.02, 0.5);
  menus::play(609, 2);
}

void erase(const ActorPtr&) {
  if (transitioning()) return;
  const Value list = virelon::behavior::Script::getGameAttribute(menus::kProgress);
  if (list.isList()) list.asList()->clear();
  virelon::behavior::Script::saveGame("mySave", core::Value::function([](std::span<const Value> args) {
                                        returnToOptions(!args.empty() && args[0].isBool() && args[0].asBool());
                                        return Value();
                                      }));
}

void fullScreen(const ActorPtr&) {
  if (transitioning()) return;
  const bool full = Engine::engine != nullptr && Engine::engine->isInFullScreen();
  virelon::behavior::Script::setGameAttribute("Fullscreen", Value(!full));
  virelon::behavior::Script::toggleFullScreen();
  menus::play(605, 2);
}

// The options button's label, 4 px to its right with the top edges level.
void placeCompanion(const ActorPtr& actor) {
  virelon::behavior::Script::createRecycledActor(Value(virelon::behavior::Script::getActorType(578)),
                                                 actor->getX() + actor->getWidth() + 4, actor->getY(), FRONT);
}

// The gold decoration once the last level is won: its second look and sparkles around it.
constexpr int32_t kSparkle = 619;
void sparkleAround(const ActorPtr& actor);

// Hidden until the last level is won; first in its layer's drawing order.
void hideUntilWon(const ActorPtr& actor) {
  actor->moveToBottom();
  if (!menus::progressHolds(150)) actor->disableActorDrawing();
}

constexpr ButtonRow kButtons[] = {
    {570, ButtonSetup::None, true, Place::BottomCentre, Listeners::PressedLook, play, nullptr},
    {576, ButtonSetup::AlwaysSimulate, true, Place::BottomLeft, Listeners::PressedLook, options, placeCompanion},
    {1390, ButtonSetup::AlwaysSimulate, true, Place::BottomRight, Listeners::PressedLook, exitButton, nullptr,
     ButtonRow::Normal},
    {1194, ButtonSetup::RecycleFirst, true, Place::TopRightInset4, Listeners::PressedLook, nullptr, nullptr},
    {1224, ButtonSetup::RecycleAfterPlace, true, Place::TopLeft, Listeners::PressedLook, nullptr, nullptr},
    {1367, ButtonSetup::RecycleAfterPlace, true, Place::Stay, Listeners::PressedLook, nullptr, nullptr},
    {1234, ButtonSetup::RecycleFirst, false, Place::Stay, Listeners::PressedLook, nullptr, nullptr},
    {1379, ButtonSetup::None, false, Place::Stay, Listeners::ReleaseOnly, toErase, nullptr},
    {1383, ButtonSetup::None, false, Place::Stay, Listeners::ReleaseOnly, backToOptions, nullptr},
    {1385, ButtonSetup::None, false, Place::Stay, Listeners::ReleaseOnly, erase, nullptr},
    // Always shows the current mode: "1" full screen, "2" a window.
    {1377, ButtonSetup::None, false, Place::Stay, Listeners::ReleaseOnly, fullScreen, nullptr, ButtonRow::FullScreenMode},
    {563, ButtonSetup::None, false, Place::Stay, Listeners::None, nullptr, sparkleAround},
    {1187, ButtonSetup::None, false, Place::Stay, Listeners::None, nullptr, hideUntilWon},
};

class MenuButton : public FamilyMember<MenuButton, ButtonRow> {
 public:
  using FamilyMember::FamilyMember;

  void init() override {
    if (row.setup != ButtonSetup::None) actor->makeAlwaysSimulate();
    if (row.setup == ButtonSetup::RecycleFirst) recycleSelf();
    if (row.anchor) actor->anchorToScreen();
    place();
    if (row.setup == ButtonSetup::RecycleAfterPlace) recycleSelf();
    if (row.look == ButtonRow::Normal) actor->setAnimation("1");
    if (row.look == ButtonRow::FullScreenMode) {
      onDrawing([this] { actor->setAnimation(Engine::engine != nullptr && Engine::engine->isInFullScreen() ? "1" : "2"); });
    }
    if (row.created != nullptr) row.created(actor);
    const auto action = [this] {
      if (row.click != nullptr) row.click(actor);
    };
    if (row.listeners == Listeners::PressedLook) pressedLook(this, "1", "2", action);
    if (row.listeners == Listeners::ReleaseOnly) onMouseState(this, kMouseReleased, action);
  }

 private:
  void place() {
    const double w = actor->getWidth(), h = actor->getHeight();
    switch (row.place) {
      case Place::Stay: return;
      case Place::BottomCentre: return moveTo(screenW() * 0.5 - w * 0.5, screenH() - h);
      case Place::BottomLeft: return moveTo(0, screenH() - h);
      case Place::BottomRight: return moveTo(screenW() - w, screenH() - h);
      case Place::TopRightInset4: return moveTo(screenW() - w - 4, 0);
      case Place::TopLeft: return moveTo(0, 0);
    }
  }
  void moveTo(double x, double y) {
    actor->setX(x);
    actor->setY(y);
  }
};

void sparkleAround(const ActorPtr& actor) {
  if (!menus::progressHolds(150)) return;
  actor->setAnimation("2");
  const std::weak_ptr<virelon::models::Actor> weak = actor;
  using virelon::behavior::Script;
  const auto sparkle = [](double xLow, double xHigh, double yLow, double yHigh) {
    const int32_t x = Script::randomInt(core::toInt32(xLow), core::toInt32(xHigh));
    const int32_t y = Script::randomInt(core::toInt32(yLow), core::toInt32(yHigh));
    Script::createRecycledActor(Value(Script::getActorType(kSparkle)), x, y, FRONT);
  };
  Script::runPeriodically(600, core::Value::function([weak, sparkle](std::span<const Value>) {
                            const ActorPtr self = weak.lock();
                            if (!self || !self->isAlive()) return Value();
                            Script::runLater(100, core::Value::function([weak, sparkle](std::span<const Value>) {
                                               if (const ActorPtr a = weak.lock()) {
                                                 const double x0 = a->getX(), y0 = a->getY();
                                                 sparkle(x0 + 57, x0 + 149, y0 - 4, y0 + 40);
                                               }
                                               return Value();
                                             }),
                                             self);
                            const double x0 = self->getX(), y0 = self->getY();
                            const double w = self->getWidth(), h = self->getHeight();
                            sparkle(x0 - 4, x0 + w - 4, y0 + 32, y0 + h - 8);
                            return Value();
                          }),
                          actor);
}

// ---- the buttons with attributes --------------------------------------------------------------

// A level-select button that leads to one fixed scene whatever its attributes say.
struct FixedTarget {
  int32_t scene;
  double out, in;
  bool music;  // the intro music: channel 0 faded at the click, 613 looped 900 ms later
};

template <class Self>
class FixedTargetButton : public ActorEvents<Self> {
 public:
  using ActorEvents<Self>::ActorEvents;

 protected:
  void listenFor(const FixedTarget& target) {
    pressedLook(this, "1", "2", [this, target] {
      if (transitioning()) return;
      menus::play(489, 2);
      if (target.music) virelon::behavior::Script::fadeOutSoundOnChannel(0, 0.8);
      menus::switchTo(target.scene, target.out, target.in, 0);
      if (target.music) this->after(900, [] { menus::loop(613, 0); });
    });
  }
};

}  // namespace

class ActorEvents_639 : public FixedTargetButton<ActorEvents_639> {
 public:
  using FixedTargetButton::FixedTargetButton;
  VIRELON_EVENTS_ATTR(std::string, _UnlockNumberText, "Unlock Number Text", "")
  VIRELON_EVENTS_ATTR(double, _UnlockNumber, "Unlock Number", 0.0)
  VIRELON_EVENTS_ATTR(std::shared_ptr<Scene>, _ScenetoMoveto, "Scene to Move to")
  VIRELON_EVENTS_ATTR(std::shared_ptr<Sound>, _LevelMusic, "Level Music")
  void init() override { listenFor({50, 1.0, 0.5, true}); }
};
VIRELON_REGISTER(ActorEvents_639)

class ActorEvents_586 : public FixedTargetButton<ActorEvents_586> {
 public:
  using FixedTargetButton::FixedTargetButton;
  VIRELON_EVENTS_ATTR(double, _UnlockNumber, "Unlock Number", 0.0)
  VIRELON_EVENTS_ATTR(std::string, _UnlockNumberText, "Unlock Number Text", "")
  VIRELON_EVENTS_ATTR(std::shared_ptr<Scene>, _ScenetoMoveto, "Scene to Move to")
  void init() override { listenFor({49, 0.4, 0.3, false}); }
};
VIRELON_REGISTER(ActorEvents_586)

// The whole-game time entry in the top-right corner, 6 px in from the edge.
class ActorEvents_1204 : public ActorEvents<ActorEvents_1204> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_EVENTS_ATTR(std::shared_ptr<Scene>, _ScenetoMoveto, "Scene to Move to")
  void init() override {
    actor->makeAlwaysSimulate();
    actor->anchorToScreen();
    actor->setX(screenW() - actor->getWidth() - 6);
    actor->setY(0);
    actor->setAnimation("5");
    pressedLook(this, "5", "6", [] {
      if (transitioning()) return;
      menus::play(605, 2);
      menus::switchTo(169, 0.4, 0.4, 0);
    });
  }
};
VIRELON_REGISTER(ActorEvents_1204)

// A button that only shows its press and locks itself for 400 ms after each click.
class ActorEvents_1369 : public ActorEvents<ActorEvents_1369> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_EVENTS_ATTR(bool, _Pressed, "Pressed?", false)
  void init() override {
    actor->anchorToScreen();
    pressedLook(this, "1", "2", [this] {
      if (transitioning() || _Pressed) return;
      _Pressed = true;
      after(400, [this] { _Pressed = false; });
    });
  }
};
VIRELON_REGISTER(ActorEvents_1369)

// An invisible spot in the top-right corner: every click sends "Confetti" to the scene.
class ActorEvents_1363 : public ActorEvents<ActorEvents_1363> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_EVENTS_ATTR(double, _LockCounter, "Lock Counter", 0.0)
  void init() override {
    actor->anchorToScreen();
    actor->disableActorDrawing();
    actor->setX(screenW() - actor->getWidth());
    actor->setY(0);
    onMouseState(this, kMouseReleased, [] { sendToScene("Confetti"); });
  }
};
VIRELON_REGISTER(ActorEvents_1363)

void registerMenuScreenButtons() { registerFamily<MenuButton>(kButtons); }

}  // namespace scripts
