// The buttons of a level's pause screen. The level's scene behaviour creates Resume (724) when it
// pauses; Resume sits at the bottom centre of the screen and creates Quit (722) 48 px to its left
// and Retry (726) 48 px to its right. Each shows "2" while pressed and "1" otherwise and acts when
// the mouse button is released over it. Resume asks the scene behaviour to resume by pressing
// "Esc"; Quit leaves for the menu scene of the level's temple (or its time-trial screen); Retry
// reloads the level and counts one more death. The scene behaviour's keyboard cursor sends Quit
// "Quiting" and Retry "Retry", which run the same routines. The buttons' actor types are not
// pausable, so they act and their timed tasks run while the game is paused.
#include <array>
#include <string>

#include "core/Trace.h"

#include "scripts/shared/ActorEvents.h"
#include "scripts/shared/ActorValues.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/utils/Utils.h"

namespace scripts {

namespace {

// The menu scene a quit from level `level` leads to, in a run of time-trial mode `trial` (0 or
// less: no trial), and the fade-in into it.
struct QuitTarget {
  int32_t scene;
  double fadeIn;
};

QuitTarget quitTarget(const Value& trial, double level) {
  const bool inTrial = trial.isNumber() && trial.asFloat() > 0;
  if (trial.isNumber() && trial.asFloat() == 6) return {169, 0.5};
  struct Temple {
    double first, last;
    int32_t entry, trialScreen;
  };
  static constexpr std::array<Temple, 5> kTemples{{{1, 30, 49, 165},
                                                   {31, 60, 59, 166},
                                                   {61, 90, 100, 167},
                                                   {91, 120, 126, 168},
                                                   {121, 150, 173, 174}}};
  for (const Temple& t : kTemples) {
    if (level > t.first - 1 && level < t.last + 1) return {inTrial ? t.trialScreen : t.entry, 0.4};
  }
  return {46, 0.4};
}

// The scene of that id in the game's scene table, or null.
std::shared_ptr<virelon::models::Scene> sceneOf(int32_t id) {
  const auto& scenes = virelon::models::GameModel::get().scenes;
  if (!scenes) return nullptr;
  const auto it = scenes->find(id);
  return it == scenes->end() ? nullptr : it->second;
}

}  // namespace

// Resume: bottom centre, its lower edge 16 px above the screen's bottom.
class ActorEvents_724 : public ActorEvents<ActorEvents_724> {
 public:
  using ActorEvents::ActorEvents;
  void init() override {
    actor->anchorToScreen();
    const double w = getScreenWidth(), h = getScreenHeight();
    actor->setX(w - w * 0.5 - actor->getWidth() * 0.5);
    actor->setY(h - (actor->getHeight() + 16));
    spawn(722, actor->getX() - 48, actor->getY(), FRONT);
    spawn(726, actor->getX() + 48, actor->getY(), FRONT);
    onMouse(-1, [this] { actor->setAnimation("1"); });
    onMouse(3, [this] { actor->setAnimation("2"); });
    onMouse(5, [this] {
      actor->setAnimation("1");
      simulateKeyPress("Esc");
      sound(605, 2);
    });
  }
};
VIRELON_REGISTER(ActorEvents_724)

// Quit: to the temple's entry scene (its time-trial screen in a trial, scene 169 in the
// whole-game trial), the music fading out and the menu music starting again.
class ActorEvents_722 : public ActorEvents<ActorEvents_722> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_EVENTS_ATTR(bool, _Quiting, "Quiting", false)
  VIRELON_EVENTS_ATTR(double, _LevelNumber, "Level Number", 0.0)

  VIRELON_EVENT(Quiting)() { quit(); }

  void init() override {
    actor->anchorToScreen();
    _LevelNumber = asNumber(getValueForScene("Scene Behavior", "_LevelNumber"));
    onMouse(3, [this] {
      if (!_Quiting) actor->setAnimation("2");
    });
    onMouse(-1, [this] {
      if (!_Quiting) actor->setAnimation("1");
    });
    onMouse(5, [this] { quit(); });
  }

 private:
  void quit() {
    actor->setAnimation("1");
    if (isTransitioning() || _Quiting) return;
    _Quiting = true;
    sound(489, 2);
    const Value completed = getGameAttribute("Levels Completed List");
    const Value startMarker(0);
    if (completed.isList() && !virelon::utils::Utils::contains(completed.asList(), startMarker)) {
      completed.asList()->push_back(startMarker);
    }
    const QuitTarget target = quitTarget(getGameAttribute("Time Trial Mode"), _LevelNumber);
    // The scene table is relied on to hold every target; a missing one is traced, not followed.
    if (const auto scene = sceneOf(target.scene)) {
      switchScene(scene->getID(), createFadeOut(1.0, 0), createFadeIn(target.fadeIn, 0));
    } else {
      core::trace("Quit: scene " + std::to_string(target.scene) + " is not in the game");
    }
    fadeOutSoundOnChannel(0, 0.8);
    after(900, [] {
      loopSoundOnChannel(getSound(612), 0);
      setPositionForChannel(0, 0);
    });
  }
};
VIRELON_REGISTER(ActorEvents_722)

// Retry: the level reloaded, the game unpaused and one more death counted.
class ActorEvents_726 : public ActorEvents<ActorEvents_726> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_EVENTS_ATTR(bool, _Retried, "Retried", false)

  VIRELON_EVENT(Retry)() {
    if (!isTransitioning()) retry(400);
  }

  void init() override {
    actor->anchorToScreen();
    onMouse(-1, [this] {
      if (!_Retried) actor->setAnimation("1");
    });
    onMouse(3, [this] {
      if (!_Retried) actor->setAnimation("2");
    });
    onMouse(5, [this] { retry(450); });
  }

 private:
  void retry(double unpauseDelay) {
    if (_Retried) return;
    _Retried = true;
    actor->setAnimation("1");
    sound(605, 2);
    reloadCurrentScene(createFadeOut(0.5, 0), createFadeIn(0.2, 0));
    after(unpauseDelay, [] { Engine::engine->unpause(); });
    after(400, [] { setGameAttribute("Death Counter", Value(numberOf(getGameAttribute("Death Counter")) + 1)); });
  }
};
VIRELON_REGISTER(ActorEvents_726)

}  // namespace scripts
