// The level objects of the temples met in the levels of the bundled sample game, played headless
// with the tables the levels carry: each object does its part on the way to a win in some level
// that places it.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "scripts/LevelTables.h"

namespace scripttest {
namespace {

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

// Whether every actor of the type is in play and shows the animation (and there is one).
bool allShow(int32_t type, const std::string& animation) {
  const core::ListRef all = Script::getActorsOfType(Value(Script::getActorType(type)));
  return !all->empty() && std::all_of(all->begin(), all->end(), [&](const Value& v) {
    const ActorPtr a = v.objectAs<Actor>();
    return a && a->isAlive() && a->getAnimation() == animation;
  });
}

// One level object of the temples: a test of whether it did its part by a level's win (read on
// the level when the goal is reached), the sounds that must then have been heard, and the type
// whose presence in a level's description makes the level one of the object's.
struct LevelObject {
  const char* name;
  int32_t type;
  // startX: where the first actor of the type stood; count: how many of the type were in play
  std::function<bool(double startX, size_t count)> met;
  std::vector<int32_t> sounds;
};

void PrintTo(const LevelObject& o, std::ostream* os) { *os << o.name; }

// The level scenes of the sample game that place an actor of the type (by id or by name).
std::vector<int32_t> levelsWith(int32_t type) {
  std::string name;
  const auto actorType = Script::getActorType(type);
  if (actorType) name = actorType->name;
  std::vector<int32_t> out;
  std::map<std::string, nlohmann::json> documents;  // each scene file parsed once
  for (const LevelScene& level : levelScenesOf(sampleDescription())) {
    auto [document, added] = documents.try_emplace(level.file);
    if (added) document->second = nlohmann::json::parse(sampleDescription().at(level.file));
    const nlohmann::json& doc = document->second;
    for (const auto& scene : doc.is_array() ? doc : nlohmann::json::array({doc})) {
      if (!scene.contains("id") || scene["id"] != level.id) continue;
      for (const auto& a : scene.value("actors", nlohmann::json::array())) {
        if (a["type"] == type || (a["type"].is_string() && a["type"] == name)) {
          out.push_back(level.id);
          break;
        }
      }
    }
  }
  return out;
}

class TempleLevel : public LevelRunScenario, public ::testing::WithParamInterface<LevelObject> {};

// Every level that places the object is won by its table, and in at least one of them the
// object does its part on the way.
TEST_P(TempleLevel, TheObjectDoesItsPartInALevelOfItsTemple) {
  const LevelObject& object = GetParam();
  startPacked(samplePackedGame());
  const std::vector<int32_t> scenes = levelsWith(object.type);
  ASSERT_FALSE(scenes.empty()) << "no level places it";
  std::vector<int32_t> metIn;
  for (const int32_t scene : scenes) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    const size_t heard = soundsPlayed().size();
    double startX = std::nan("");
    size_t count = 0;
    const LevelOutcome won = runLevel(scene, sampleTableOf(scene), kLevelStepLimit, [&](int t) {
      if (t == 1 && first(object.type)) {
        startX = first(object.type)->getX(false);
        count = live(object.type);
      }
      return false;
    });
    ASSERT_GT(won.wonAt, 0);
    bool met = object.met(startX, count);
    const auto played = soundsPlayed();
    for (int32_t id : object.sounds) {
      met = met && std::any_of(played.begin() + long(heard), played.end(), [id](auto p) { return p.first == id; });
    }
    if (met) metIn.push_back(scene);
  }
  EXPECT_FALSE(metIn.empty()) << "in none of its " << scenes.size() << " levels";
}

INSTANTIATE_TEST_SUITE_P(
    game_TempleObjects, TempleLevel,
    ::testing::Values(
        // The floor switches: pressed, each shows "2" with its click; the Incan one lights every
        // lamp of its level, the Pyramid ones raise or lower the doors.
        LevelObject{"FloorSwitch", 501, [](double, size_t) { return first(501)->getAnimation() == "2" && allShow(499, "2"); }, {503}},
        LevelObject{"DoorSwitchUp", 738, [](double, size_t) { return first(738)->getAnimation() == "2" && allShow(734, "Up"); }, {503}},
        LevelObject{"DoorSwitchDown", 740, [](double, size_t) { return first(740)->getAnimation() == "2" && allShow(734, "Down"); }, {503}},
        LevelObject{"QuakeSwitch", 840, [](double, size_t) { return first(840)->getAnimation() == "2"; }, {503}},
        // Atlantis: the switch drains the pool; the crate is shoved; the pillars break at a
        // dash and burst into fragments.
        LevelObject{"WaterSwitch", 925, [](double, size_t) { return first(925)->getAnimation() == "2" && first(921)->getY() >= 148; }, {503, 927}},
        LevelObject{"SlideBox", 706, [](double x, size_t) { return std::abs(first(706)->getX(false) - x) >= 2; }, {}},
        LevelObject{"BreakingBlock536", 536, [](double, size_t) { return live(536) == 0 && live(1049) > 0; }, {605, 609}},
        LevelObject{"BreakingBlock516", 516, [](double, size_t) { return live(516) == 0 && live(1049) > 0; }, {605, 609}},
        // The volcano: the sprouters have not lost a blob to him; the vents throw rocks; the
        // looping cart rolls; the wagon is shoved along.
        LevelObject{"Sprouters", 1074, [](double, size_t) { return live(1074) >= 1; }, {}},
        LevelObject{"LavaRocks", 1129, [](double, size_t) { return live(1125) >= 1; }, {609}},
        LevelObject{"LoopingCart", 1131, [](double, size_t) { return first(1131)->getXVelocity() == -6 && live(1259) > 0; }, {}},
        LevelObject{"PushingCart", 1273, [](double x, size_t) { return std::abs(first(1273)->getX(false) - x) >= 20; }, {}}),
    [](const ::testing::TestParamInfo<LevelObject>& info) { return std::string(info.param.name); });

// The volcano's lava pits: the pool is drawn where the spikes would stand (its type moves it
// 28 px below where the level places it, onto the heat), and the unseen heat under it kills the
// explorer who drops into the pit.
class LavaPit : public LevelRunScenario {};

TEST_F(LavaPit, game_TheHeatUnderTheLavaKills) {
  startPacked(samplePackedGame());
  const std::vector<int32_t> scenes = levelsWith(1127);
  ASSERT_FALSE(scenes.empty()) << "no level has a lava pit";
  for (const int32_t scene : scenes) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    const LevelOutcome run = runLevel(scene, {}, 300, [&](int t) {
      if (t != 1) return false;
      const ActorPtr heat = first(1127), pool = first(964), explorer = first(kCharacterType);
      EXPECT_TRUE(heat && pool && explorer);
      if (!heat || !pool || !explorer) return true;
      EXPECT_EQ(pool->getX(false), heat->getX(false));
      EXPECT_EQ(pool->getY(false), heat->getY(false));
      explorer->setX(heat->getX(false));
      explorer->setY(heat->getY(false) - 20);
      return false;
    });
    EXPECT_TRUE(run.died);
  }
}

// The temple doors stand shut until a switch opens them. Level 44 walls the way over its second
// door off: its table presses the switch by the start and then dashes along the floor through that
// doorway to the goal; with the doors held shut whatever the switch does, the same table meets the
// shut door and stops.
class TempleDoor : public LevelRunScenario {};

TEST_F(TempleDoor, game_AShutDoorStopsHimAndTheSwitchOpensIt) {
  startPacked(samplePackedGame());
  constexpr int32_t kLevel44 = 72, kDoor = 734;
  for (const bool heldShut : {false, true}) {
    SCOPED_TRACE(heldShut ? "the doors held shut" : "the switch opening them");
    bool through = false, throughOpen = true;
    const LevelOutcome run = runLevel(kLevel44, sampleTableOf(kLevel44), kLevelStepLimit, [&](int t) {
      if (t == 1) {
        EXPECT_TRUE(allShow(kDoor, "Down"));
      }
      const core::ListRef doors = Script::getActorsOfType(Value(Script::getActorType(kDoor)));
      if (heldShut) {
        for (const Value& v : *doors) v.objectAs<Actor>()->setAnimation("Down");
      }
      const ActorPtr explorer = first(kCharacterType);
      if (!explorer || !explorer->isAlive()) return false;
      // his body: 10 x 18 from (11, 11) of his 32 x 32 frame
      const double x = explorer->getX(false) + 16, top = explorer->getY(false) + 11, bottom = top + 18;
      for (const Value& v : *doors) {
        const ActorPtr door = v.objectAs<Actor>();
        // his middle inside the doorway, all of him under its lintel: he is passing through it
        if (door && door->isAlive() && std::abs(x - (door->getX(false) + 10)) < 5 && top >= door->getY(false) + 4 &&
            bottom <= door->getY(false) + door->getHeight() + 1) {
          through = true;
          throughOpen = throughOpen && door->getAnimation() == "Up";
        }
      }
      return false;
    });
    if (!heldShut) {
      EXPECT_GT(run.wonAt, 0);
      EXPECT_TRUE(through) << "the way does not pass through a doorway";
      EXPECT_TRUE(throughOpen) << "he passed through a door that was not open";
    } else {
      EXPECT_LT(run.wonAt, 0) << "won past a door that stayed shut";
      EXPECT_FALSE(through) << "he passed through a shut door";
    }
  }
}

// Falling pieces in a level as big as the screen: each falls out through the bottom edge on its
// own speed and leaves play 16 px below it. Off the screen a piece's body must still be simulated
// (its type carries "Always Simulate"), or it stops where it leaves the screen and stays in play,
// alive, for the rest of the level: four rubble chains would then pile up some 16 actors a second.
class LevelDebris : public SampleLevelScenario {};

TEST_F(LevelDebris, game_PiecesFallingOutOfTheScreenLeavePlayBelowIt) {
  startOn(127);
  for (const int32_t type : {518, 558, 597, 736, 762, 866, 940, 1009, 1011, 1049, 1249, 1350}) {
    SCOPED_TRACE(type);
    const ActorPtr piece = Script::createRecycledActor(Value(Script::getActorType(type)), 200, 150, 1);
    ASSERT_NE(piece, nullptr);
    if (piece->getYVelocity() == 0) piece->setYVelocity(10);
    int steps = 0;
    while (piece->isAlive() && steps < 300) {
      step();
      ++steps;
    }
    EXPECT_FALSE(piece->isAlive()) << "still in play at y " << piece->getY() << " after 300 steps";
  }
}

}  // namespace
}  // namespace scripttest
