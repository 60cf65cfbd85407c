// Every actor of every scene of the sample game shows a sprite whose atlas is active: each scene
// is entered in turn on the headless host and played for some steps (the levels with a few
// controls, so that their scripts make dust, bodies, covers and the pause screen), and after every
// step each live actor, placed or made by a script, must have its sprite's atlas active and the
// animation it shows loaded, and each background layer its picture. A sprite or a background moved
// into an atlas its scene does not load fails here.
// The cut-scenes make their dialog boxes only once their story reaches them, so they are played to
// their end, and a table of the boxes each must have shown makes a run that stops short fail too.
#include <map>
#include <set>

#include "scripts/SampleGame.h"
#include "scripts/ShownSprites.h"
#include "virelon/models/GameModel.h"

namespace scripttest {
namespace {

constexpr int kAtlasTestStepsPerScene = 60;
constexpr int32_t kAtlasTestFirstLevel = 14;
// A cut-scene runs some twenty seconds; a key tapped every half second dismisses each dialog box
// soon after it takes presses, and Esc (which skips) is never used.
constexpr int kAtlasTestCutsceneSteps = 4000;
constexpr int kAtlasTestCutsceneTapEvery = 50;

// The dialog boxes each cut-scene's script makes as its story goes on.
struct CutsceneDialogs {
  int32_t scene;
  std::set<int32_t> dialogs;
};
const CutsceneDialogs kAtlasTestCutscenes[] = {
    {50, {601, 603}},   {89, {764, 766}},   {124, {930, 934}},   {125, {1013, 1015}}, {205, {1352, 1354}},
    {54, {621, 623}},   {90, {768, 770}},   {122, {936, 938}},   {159, {1145, 1147}}, {206, {1356, 1358}},
};

class SceneAtlases : public SampleLevelScenario {
 protected:
  void noteUnready(int32_t scene, std::set<std::string>& out) { noteUnreadySprites(scene, out, &seen[scene]); }

  // Enters the scene and plays it until it leaves by itself or `limit` steps have run.
  void playScene(int32_t scene, const std::vector<ControlEvent>& controls, std::set<std::string>& out,
                 int limit = kAtlasTestStepsPerScene) {
    for (int i = 0; i < 400 && Script::getCurrentScene() != scene; ++i) {
      if (!Engine::engine->isTransitioning()) Engine::engine->switchScene(scene);
      step();
    }
    ASSERT_EQ(Script::getCurrentScene(), scene);
    std::vector<ControlEvent> events = controls;
    const int first = steps();
    for (ControlEvent& e : events) e.step += first;
    while (steps() < first + limit && Script::getCurrentScene() == scene) {
      runTo(steps() + 1, events);
      noteUnready(scene, out);
    }
    releaseAll();
  }

  // Type ids seen live in each scene.
  std::map<int32_t, std::set<int32_t>> seen;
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
  EXPECT_TRUE(unready.empty()) << unready.size() << " actors show sprites that are not loaded:" << listedLines(unready);
}

TEST_F(SceneAtlases, game_EveryCutscenePlayedToItsEndShowsItsDialogBoxesLoaded) {
  startPacked(samplePackedGame());
  std::vector<ControlEvent> taps;
  for (int at = kAtlasTestCutsceneTapEvery; at < kAtlasTestCutsceneSteps; at += kAtlasTestCutsceneTapEvery) {
    taps.push_back({at, "Space", true});
    taps.push_back({at + 1, "Space", false});
  }
  std::set<std::string> unready;
  std::set<std::string> missed;
  for (const CutsceneDialogs& c : kAtlasTestCutscenes) {
    playScene(c.scene, taps, unready, kAtlasTestCutsceneSteps);
    EXPECT_NE(Script::getCurrentScene(), c.scene) << "cut-scene " << c.scene << " did not come to its end";
    for (const int32_t dialog : c.dialogs) {
      if (!seen[c.scene].contains(dialog)) {
        missed.insert("scene " + std::to_string(c.scene) + ": dialog box " + std::to_string(dialog));
      }
    }
  }
  EXPECT_TRUE(missed.empty()) << "dialog boxes the run never reached:" << listedLines(missed);
  EXPECT_TRUE(unready.empty()) << unready.size() << " actors show sprites that are not loaded:" << listedLines(unready);
}

}  // namespace
}  // namespace scripttest
