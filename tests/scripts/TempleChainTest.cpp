// The level chains of the pyramid, water and lava temples in the bundled sample game: from each
// temple's entry, its level select names a scene for every place, and from the temple's first
// level each level's behaviour leads on to the next, numbered in turn, the last one to the
// temple's ending.
#include "scripts/SampleGame.h"

namespace scripttest {
namespace {

struct Temple {
  int dungeon;
  int32_t entry, intro, firstLevel, ending;
  const char* list;  // the level select's scene-name list of this temple
};

void PrintTo(const Temple& t, std::ostream* os) { *os << "temple " << t.dungeon; }

class TempleChain : public SampleLevelScenario, public ::testing::WithParamInterface<Temple> {
 protected:
  static Value level(const char* field) { return Script::getValueForScene("Scene Behavior", field); }
};

TEST_P(TempleChain, TheLevelSelectAndTheNextScenesWalkThroughThirtyLevelsToTheEnding) {
  const Temple& t = GetParam();
  startOn(t.entry);
  const char* menu = "Level Select Menu Keyboard 01";
  EXPECT_EQ(Script::getValueForScene(menu, "_DungeonNumber").asFloat(), t.dungeon);
  const Value names = Script::getValueForScene(menu, t.list);
  ASSERT_NE(names.getIfList(), nullptr);
  ASSERT_GE(names.getIfList()->size(), 31u);
  const auto place = [&](size_t k) { return Script::getIDForScene((*names.getIfList())[k].asString()); };
  EXPECT_EQ(place(1), t.intro);

  int32_t scene = t.firstLevel;
  for (int k = 1; k <= 30; ++k) {
    SCOPED_TRACE("level " + std::to_string(k) + " of the temple, scene " + std::to_string(scene));
    if (k > 1) {
      EXPECT_EQ(place(k), scene) << "the level select's place " << k;
    }
    enter(scene);
    EXPECT_EQ(level("_LevelNumber").asFloat(), 30 * (t.dungeon - 1) + k);
    EXPECT_EQ(level("_DungeonNumber").asFloat(), t.dungeon);
    EXPECT_EQ(level("_LastLevel").asBool(), k == 30);
    const auto next = level("_NextScene").objectAs<virelon::models::Scene>();
    ASSERT_NE(next, nullptr);
    scene = next->ID;
  }
  EXPECT_EQ(scene, t.ending);
}

INSTANTIATE_TEST_SUITE_P(game_TempleChains, TempleChain,
                         ::testing::Values(Temple{2, 59, 89, 56, 90, "_Levels2"}, Temple{3, 100, 124, 57, 122, "_Levels3"},
                                           Temple{4, 126, 125, 58, 159, "_Levels4"},
                                           Temple{5, 173, 205, 171, 206, "_Levels5"}),
                         [](const ::testing::TestParamInfo<Temple>& info) {
                           return "Temple" + std::to_string(info.param.dungeon);
                         });

// The whole-game time trial: each temple's last level, won in that mode, leads to the next
// temple's first level, and the last of them to the run's results; with the chains above, the
// run goes 14 ... 44, 56 ... 88, 57 ... 121, 58 ... 158, 171 ... 200 and ends on 170.
TEST_F(SampleLevelScenario, game_TheWholeGameTrialLeadsFromEachTemplesLastLevelToTheNextAndEndsOnTheResults) {
  startPacked(samplePackedGame());
  for (const auto& [last, next] : {std::pair{44, 56}, std::pair{88, 57}, std::pair{121, 58}, std::pair{158, 171},
                                   std::pair{200, 170}}) {
    SCOPED_TRACE("from scene " + std::to_string(last));
    Script::setGameAttribute("Time Trial Mode", Value(6));
    enter(last);
    EXPECT_TRUE(Script::getValueForScene("Scene Behavior", "_LastLevel").asBool());
    const ActorPtr goal = firstOfType(510);
    const ActorPtr vosk = firstOfType(487);
    ASSERT_NE(goal, nullptr);
    ASSERT_NE(vosk, nullptr);
    vosk->setX(goal->getX());
    vosk->setY(goal->getY());
    for (int i = 0; i < 600 && (Script::getCurrentScene() == last || Script::isTransitioning()); ++i) step();
    EXPECT_EQ(Script::getCurrentScene(), next);
    EXPECT_EQ(Script::getGameAttribute("Time Trial Mode").asFloat(), 6);
  }
}

}  // namespace
}  // namespace scripttest
