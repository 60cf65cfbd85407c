// Every actor of every scene of the sample game shows a sprite whose atlas is active: each scene
// is entered in turn on the headless host and played for some steps (the levels with a few
// controls, so that their scripts make dust, bodies, covers and the pause screen), and after every
// step each live actor, placed or made by a script, must have its sprite's atlas active and the
// animation it shows loaded. A sprite moved into an atlas its scene does not load fails here.
#include <set>

#include "scripts/SampleGame.h"
#include "virelon/models/GameModel.h"

namespace scripttest {
namespace {

constexpr int kAtlasTestStepsPerScene = 60;
constexpr int32_t kAtlasTestFirstLevel = 14;

class SceneAtlases : public SampleLevelScenario {
 protected:
  // "scene S: actor type T sprite P (atlas A)" for every live actor whose sprite is not ready.
  void noteUnready(int32_t scene, std::set<std::string>& out) {
    for (const auto& [id, actor] : engine().allActors) {
      if (!actor || !actor->isAlive() || !actor->sprite) continue;
      const auto& sprite = *actor->sprite;
      bool ready = sprite.isAtlasActive();
      if (ready) {
        for (const auto& [animId, animation] : sprite.animations) {
          if (animation && animation->animName == actor->currAnimationName && !animation->graphicsLoaded) ready = false;
        }
      }
      if (ready) continue;
      const std::string type = actor->getType() ? actor->getType()->name : std::string("?");
      out.insert("scene " + std::to_string(scene) + ": actor type " + type + " sprite " + sprite.name + " (atlas " +
                 std::to_string(sprite.atlasID) + ")");
    }
  }

  void playScene(int32_t scene, const std::vector<ControlEvent>& controls, std::set<std::string>& out) {
    for (int i = 0; i < 400 && Script::getCurrentScene() != scene; ++i) {
      if (!Engine::engine->isTransitioning()) Engine::engine->switchScene(scene);
      step();
    }
    ASSERT_EQ(Script::getCurrentScene(), scene);
    std::vector<ControlEvent> events = controls;
    const int first = steps();
    for (ControlEvent& e : events) e.step += first;
    while (steps() < first + kAtlasTestStepsPerScene && Script::getCurrentScene() == scene) {
      runTo(steps() + 1, events);
      noteUnready(scene, out);
    }
    releaseAll();
  }
};

TEST_F(SceneAtlases, game_EveryActorOfEverySceneHasItsSpritesAtlasActiveAndItsAnimationLoaded) {
  startPacked(samplePackedGame());
  std::vector<int32_t> scenes;
  for (const auto& [id, scene] : *virelon::models::GameModel::get().scenes) scenes.push_back(id);
  ASSERT_GT(scenes.size(), 10u);
  // A hop and a dash right in every scene, then the first level's pause screen: what scripts make
  // on input is shown too.
  const std::vector<ControlEvent> moves = {{5, "Up", true}, {10, "Up", false}, {15, "Right", true}, {50, "Right", false}};
  std::set<std::string> unready;
  for (const int32_t scene : scenes) playScene(scene, moves, unready);
  playScene(kAtlasTestFirstLevel, {{10, "Esc", true}, {11, "Esc", false}}, unready);
  std::string text;
  for (const std::string& line : unready) text += "\n  " + line;
  EXPECT_TRUE(unready.empty()) << unready.size() << " actors show sprites that are not loaded:" << text;
}

}  // namespace
}  // namespace scripttest
