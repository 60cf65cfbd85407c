// The sample game's second temple played headless: every level is won by a fixed control table.
#include <filesystem>
#include <string>
#include <vector>

#include "scripts/GameScenario.h"

namespace scripttest {
namespace {

namespace fs = std::filesystem;

packer::DescriptionFiles sampleGame(int initScene) {
  packer::DescriptionFiles files;
  const fs::path root(VIRELON_SAMPLE_GAME);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = fs::relative(entry.path(), root).generic_string();
    files[path] = sampleFile(path);
  }
  std::string& game = files["game.json"];
  const std::string key = "\"initSceneID\": ";
  const size_t at = game.find(key);
  const size_t end = game.find_first_of(",\n}", at + key.size());
  game.replace(at + key.size(), end - at - key.size(), std::to_string(initScene));
  return files;
}

bool listHolds(const Value& list, double number) {
  const core::List* items = list.getIfList();
  if (items == nullptr) return false;
  for (const Value& v : *items) {
    if (v.isNumber() && v.asFloat() == number) return true;
  }
  return false;
}

// One level: its scene, its level number, where it leads and the controls that win it, counted
// from the level's first step.
struct Level {
  int scene;
  double number;
  int next;
  std::vector<ControlEvent> controls;
};

// Each level in turn, from the temple's first level to the ending: Up lifts him off what he stands
// on and Right, held while he rises, sends him sideways at that height.
const std::vector<Level>& temple2() {
  static const std::vector<Level> levels = {
      // riding the moving slab over the spikes, then up and right to the idol
      {56, 31, 60, {{112, "Up", true}, {118, "Right", true}, {120, "Up", false}, {200, "Right", false}}},
      // up through the plank into the ceiling, back down onto it, then right
      {60, 32, 61, {{5, "Up", true}, {15, "Up", false}, {130, "Up", true}, {133, "Right", true}, {136, "Up", false},
                    {300, "Right", false}}},
      // the slab sinks him to the gap under the wall
      {61, 33, 62, {{130, "Up", true}, {132, "Right", true}, {133, "Up", false}, {300, "Right", false}}},
      // a dash into the platform's side turns its spikes under it; onto it; under the wall
      {62, 34, 63, {{5, "Up", true}, {20, "Right", true}, {22, "Up", false}, {40, "Right", false}, {150, "Up", true},
                    {185, "Right", true}, {187, "Up", false}, {200, "Right", false}, {270, "Up", true},
                    {272, "Right", true}, {273, "Up", false}, {400, "Right", false}}},
      // the path slab carries him past the circling spike ball
      {63, 35, 64, {{200, "Up", true}, {204, "Right", true}, {206, "Up", false}, {300, "Right", false}}},
      // the mirror of the flip level, with the platform that turns the way it was hit
      {64, 36, 88, {{5, "Up", true}, {20, "Left", true}, {22, "Up", false}, {40, "Left", false}, {150, "Up", true},
                    {185, "Left", true}, {187, "Up", false}, {200, "Left", false}, {270, "Up", true},
                    {272, "Left", true}, {273, "Up", false}, {400, "Left", false}}},
      // drifting slabs that wrap around the scene; the temple's last level leads to its ending
      {88, 60, 90, {{250, "Up", true}, {254, "Right", true}, {256, "Up", false}, {350, "Right", false}}},
  };
  return levels;
}

class Temple2Play : public GameScenario {};

// The whole temple in one run: every level is won by its table and leads to the next.
TEST_F(Temple2Play, game_EveryLevelIsWonByItsControlTable) {
  start(sampleGame(temple2().front().scene));
  for (const Level& level : temple2()) {
    ASSERT_EQ(Script::getCurrentScene(), level.scene);
    const int first = steps();
    std::vector<ControlEvent> controls = level.controls;
    for (ControlEvent& e : controls) e.step += first;
    while (Script::getCurrentScene() == level.scene && steps() - first < 800) runTo(steps() + 1, controls);
    EXPECT_EQ(Script::getCurrentScene(), level.next) << "level " << level.number;
    EXPECT_TRUE(listHolds(attribute("Levels Completed List"), level.number)) << "level " << level.number;
    for (const char* control : {"Up", "Right", "Left"}) release(control);
  }
  EXPECT_EQ(number("Death Counter"), 0);
}

}  // namespace
}  // namespace scripttest
