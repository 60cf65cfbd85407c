// The levels of the water and lava temples played headless on the bundled sample game: each is
// won by a fixed control table, its mechanic met on the way.
#include <algorithm>
#include <filesystem>

#include "scripts/GameScenario.h"

namespace scripttest {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kExplorer = 487;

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
  if (at != std::string::npos) {
    const size_t end = game.find_first_of(",}", at);
    game.replace(at + key.size(), end - at - key.size(), std::to_string(initScene));
  }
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

size_t live(int32_t type) {
  size_t n = 0;
  const core::ListRef all = Script::getActorsOfType(Value(Script::getActorType(type)));
  for (const Value& v : *all) {
    const ActorPtr a = v.objectAs<Actor>();
    n += a && a->isAlive();
  }
  return n;
}
ActorPtr first(int32_t type) {
  const core::ListRef all = Script::getActorsOfType(Value(Script::getActorType(type)));
  return all->empty() ? nullptr : (*all)[0].objectAs<Actor>();
}

struct TempleWin {
  int scene;
  double levelNumber;
  std::vector<ControlEvent> controls;
  int nextScene;
  // Whether the level's mechanic did its part by the win, and which sounds it made heard.
  bool (*met)();
  std::vector<int32_t> sounds;
};

// At each of the steps, an up dash off the floor and, three steps into the rise, a dash to the
// right.
std::vector<ControlEvent> dashes(std::initializer_list<int> starts) {
  std::vector<ControlEvent> out;
  for (int at : starts) {
    out.insert(out.end(), {{at, "Up", true}, {at + 2, "Up", false}, {at + 3, "Right", true}, {at + 100, "Right", false}});
  }
  return out;
}

void PrintTo(const TempleWin& w, std::ostream* os) { *os << "scene " << w.scene; }

class TempleLevelWin : public GameScenario, public ::testing::WithParamInterface<TempleWin> {};

TEST_P(TempleLevelWin, IsWonByItsControlTable) {
  const TempleWin& c = GetParam();
  start(sampleGame(c.scene));
  ASSERT_EQ(Script::getCurrentScene(), c.scene);
  int won = -1;
  while (steps() < 1000 && won < 0) {
    runTo(steps() + 1, c.controls);
    if (listHolds(attribute("Levels Completed List"), c.levelNumber)) won = steps();
  }
  ASSERT_GT(won, 0) << "the goal was not reached in 10 s of fixed steps";
  EXPECT_TRUE(c.met());
  for (int32_t id : c.sounds) {
    const auto played = soundsPlayed();
    EXPECT_TRUE(std::any_of(played.begin(), played.end(), [id](auto p) { return p.first == id; })) << id;
  }
  EXPECT_EQ(number("Death Counter"), 0);
  runTo(won + 400);
  EXPECT_EQ(Script::getCurrentScene(), c.nextScene);
}

INSTANTIATE_TEST_SUITE_P(
    game_TempleLevels, TempleLevelWin,
    ::testing::Values(
        // Level 61: he lands on the switch, waits for the flooded tunnel to drain (in water his
        // dash would end), then dashes through.
        TempleWin{57, 61, {{230, "Right", true}, {330, "Right", false}}, 92,
                  [] { return first(925)->getAnimation() == "2" && first(921)->getY() >= 148; }, {503, 927}},
        // Level 62: the first dash pushes the crate out of the tunnel, the second goes through.
        TempleWin{92, 62, dashes({5, 150}), 93, [] { return first(706)->getX() >= 260; }, {}},
        // Level 63: each pillar breaks at a dash and is gone 600 ms later.
        TempleWin{93, 63, dashes({5, 150, 300}), 121, [] { return live(536) + live(516) == 0; }, {605, 609}},
        // Level 90: the first block goes at the dash that strikes it; the second has turned into
        // one that goes when he passes into it.
        TempleWin{121, 90, dashes({5, 150}), 122, [] { return live(1041) + live(1055) + live(1057) == 0; },
                  {605, 609}},
        // Level 091: under the two sprouters before their first blobs come down.
        TempleWin{58, 91, dashes({5}), 127, [] { return live(1074) == 1 && live(1076) == 1; }, {}},
        // Level 092, 093 and 120: from the ledge over the rolling rocks, the cart and the blobs.
        TempleWin{127, 92, dashes({5}), 128, [] { return live(1125) >= 1; }, {609}},
        TempleWin{128, 93, dashes({5}), 158, [] { return first(1131)->getXVelocity() == -6 && live(1259) > 0; }, {}},
        TempleWin{158, 120, dashes({5}), 159, [] { return live(1125) >= 1; }, {609}}),
    [](const ::testing::TestParamInfo<TempleWin>& info) { return "Scene" + std::to_string(info.param.scene); });

}  // namespace
}  // namespace scripttest
