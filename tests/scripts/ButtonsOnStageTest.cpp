// Every button a screen of the sample game offers lies wholly on the 320 x 180 stage: each scene
// is entered in turn on the headless host with the collapse counter on, left to place its
// actors, and then (in a level) paused, and every live button must lie inside the screen. A
// button is an actor that takes the mouse (some script listens to the pointer over it) or an
// entry that a keyboard menu puts its cursor on. A level's pause screen must also cover the
// collapse countdown: the overlay, the panel and the menu's entries are drawn above it.
#include <set>
#include <string>

#include "scripts/SampleGame.h"
#include "scripts/ShownSprites.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/actor/ActorType.h"

namespace scripttest {
namespace {

constexpr double kStageWidth = 320, kStageHeight = 180;
// Steps a scene runs before its buttons are looked at, counted from its first one, and the step
// of the Esc press that pauses a level.
constexpr int kButtonsSettleSteps = 40;
constexpr int kButtonsPauseSteps = 30;
constexpr int32_t kCountdown = 556;

// The entries the keyboard menus place their cursor on (title, temple select, pause screen),
// whether or not they take the mouse too.
const std::set<int32_t> kMenuEntries = {576, 578, 570, 574, 572, 1390, 582, 586, 588,
                                        590, 592, 1340, 1204, 722, 724, 726, 728, 730};
// The pause screen's actors that must be drawn over the countdown.
const std::set<int32_t> kPauseCover = {720, 992, 722, 724, 726, 728, 730};

// A hidden actor (the pause screen hides the on-screen controls) is offered to nobody.
bool isButton(const Actor& actor) {
  if (!actor.drawsImage()) return false;
  if (actor.mouseOverListeners && !actor.mouseOverListeners->empty()) return true;
  return actor.getType() && kMenuEntries.contains(actor.getType()->ID);
}

std::string actorText(const Actor& actor) {
  const std::string type = actor.getType() ? std::to_string(actor.getType()->ID) + " " + actor.getType()->name : "?";
  return "actor type " + type + " at (" + std::to_string(actor.getScreenX()) + ", " +
         std::to_string(actor.getScreenY()) + ") size " + std::to_string(actor.getWidth()) + " x " +
         std::to_string(actor.getHeight());
}

class ButtonsOnStage : public SampleLevelScenario {
 protected:
  // Enters the scene from wherever the game is; false when it could not.
  bool reach(int32_t scene) {
    for (int i = 0; i < 400 && (Script::getCurrentScene() != scene || Engine::engine->isTransitioning()); ++i) {
      if (Script::getCurrentScene() != scene && !Engine::engine->isTransitioning()) Engine::engine->switchScene(scene);
      step();
    }
    return Script::getCurrentScene() == scene && !Engine::engine->isTransitioning();
  }
  // Notes every live button of the current scene that is not wholly on the stage, and every
  // pause-screen actor drawn below a countdown.
  void look(int32_t scene, const char* when, std::set<std::string>& off, std::set<std::string>& under) {
    std::vector<ActorPtr> countdowns, covers;
    for (const auto& [id, actor] : Engine::engine->allActors) {
      if (!actor || !actor->isAlive()) continue;
      const int32_t type = actor->getType() ? actor->getType()->ID : -1;
      if (type == kCountdown) countdowns.push_back(actor);
      if (kPauseCover.contains(type)) covers.push_back(actor);
      if (!isButton(*actor)) continue;
      const double x = actor->getScreenX(), y = actor->getScreenY();
      if (x < 0 || y < 0 || x + actor->getWidth() > kStageWidth || y + actor->getHeight() > kStageHeight) {
        off.insert("scene " + std::to_string(scene) + " (" + when + "): " + actorText(*actor));
      }
    }
    for (const ActorPtr& countdown : countdowns) {
      for (const ActorPtr& cover : covers) {
        if (cover->parent() != countdown->parent() || cover->getZIndex() < countdown->getZIndex()) {
          under.insert("scene " + std::to_string(scene) + ": " + actorText(*cover));
        }
      }
    }
  }
};

TEST_F(ButtonsOnStage, game_EveryButtonOfEveryScreenLiesWhollyOnTheStage) {
  startPacked(samplePackedGame());
  std::vector<int32_t> scenes;
  for (const auto& [id, scene] : *virelon::models::GameModel::get().scenes) scenes.push_back(id);
  ASSERT_GT(scenes.size(), 100u);
  std::set<std::string> off, under, unreached;
  int paused = 0;
  for (const int32_t scene : scenes) {
    // Every level counts down to its collapse, as in a time trial; the menus ignore it.
    Script::setGameAttribute("Collapse Counter On", Value(true));
    if (!reach(scene)) {
      unreached.insert(std::to_string(scene));
      continue;
    }
    for (int i = 0; i < kButtonsSettleSteps && Script::getCurrentScene() == scene; ++i) step();
    if (Script::getCurrentScene() != scene || Engine::engine->isTransitioning()) continue;  // left by itself
    look(scene, "shown", off, under);
    // The pause screen of a level (a menu takes Esc as its own and may leave: then nothing more).
    tap("Esc");
    for (int i = 0; i < kButtonsPauseSteps && Script::getCurrentScene() == scene; ++i) step();
    if (Script::getCurrentScene() != scene || Engine::engine->isTransitioning()) continue;
    if (Engine::paused) {
      ++paused;
      look(scene, "paused", off, under);
      tap("Esc");  // resumed, so that the next scene starts unpaused
      step();
    }
  }
  EXPECT_GT(paused, 100) << "levels whose pause screen was looked at";
  EXPECT_TRUE(unreached.empty()) << "scenes never entered:" << listedLines(unreached);
  EXPECT_TRUE(off.empty()) << off.size() << " buttons reach beyond the stage:" << listedLines(off);
  EXPECT_TRUE(under.empty()) << "pause-screen actors drawn below the collapse countdown:" << listedLines(under);
}

}  // namespace
}  // namespace scripttest
