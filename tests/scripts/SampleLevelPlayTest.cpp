// The bundled sample game played headless: with the control tables their descriptions carry the
// character dashes through Level 01 and Level 04 to their goals, and a dash along the floor into
// their spike pits kills him, after which the level reloads with the death counted.
#include <cmath>
#include <set>

#include "scripts/LevelTables.h"

namespace scripttest {
namespace {

constexpr int32_t kExplorer = 487;
constexpr int32_t kBody = 495;

struct Win {
  int scene;
  double levelNumber;
  int nextScene;
};

void PrintTo(const Win& w, std::ostream* os) { *os << "scene " << w.scene; }

class SampleLevelWin : public SampleLevelScenario, public ::testing::WithParamInterface<Win> {};

// Up dashes him off the floor; Right, held while he rises, sends him sideways at that height.
TEST_P(SampleLevelWin, IsWonByDashingWithinTenSeconds) {
  const Win& c = GetParam();
  startOn(c.scene);
  double dashY = std::nan("");
  bool straight = true, dashed = false;
  const int won = play(sampleTableOf(c.scene), 1000, [&] {
    if (ActorPtr a = firstOfType(kExplorer)) {
      // A sideways dash holds his height: no gravity while it lasts.
      if (a->getAnimation() == "Dash R") {
        dashed = true;
        if (std::isnan(dashY)) dashY = a->getY(false);
        straight = straight && std::fabs(a->getY(false) - dashY) < 1e-6;
      } else {
        dashY = std::nan("");
      }
    }
    return listHolds(attribute("Levels Completed List"), c.levelNumber);
  });
  ASSERT_GT(won, 0) << "the goal was not reached in 10 s of fixed steps";
  EXPECT_TRUE(dashed);
  EXPECT_TRUE(straight);
  EXPECT_EQ(number("Death Counter"), 0);
  play({}, won + 400, [] { return false; });
  EXPECT_EQ(Script::getCurrentScene(), c.nextScene);
}

INSTANTIATE_TEST_SUITE_P(
    game_SampleLevels, SampleLevelWin,
    ::testing::Values(
        // Level 01: over the pit of spikes to the lower floor; Level 04: over its pool.
        Win{14, 1, 15}, Win{17, 4, 19}),
    [](const ::testing::TestParamInfo<Win>& info) { return "Scene" + std::to_string(info.param.scene); });

class SampleLevelLookups : public SampleLevelScenario {};

// The character's and the objects' scripts look actor types up by number as they meet things (the
// pushable blocks on every collision of the character, the slide box's stops at its start): in a
// walled level, a water level and a level with a slide box, dashing about finds every one of them.
TEST_F(SampleLevelLookups, game_PlayedLevelsFindEveryTypeTheirScriptsLookUp) {
  core::TraceCapture capture;
  startPacked(samplePackedGame());
  for (const int32_t scene : {14, 15, 92}) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    enter(scene);
    EXPECT_EQ(play({{5, "Up", true}, {10, "Up", false}, {20, "Right", true}, {50, "Right", false},
                    {60, "Left", true}, {90, "Left", false}},
                   150, [] { return false; }),
              -1);
    releaseAll();
  }
  std::vector<std::string> missing;
  for (const std::string& line : capture.lines()) {
    if (line.find("doesn't exist") != std::string::npos) missing.push_back(line);
  }
  EXPECT_EQ(missing, std::vector<std::string>{});
}

struct Death {
  int scene;
  std::vector<ControlEvent> controls;
  double startX, startY;
  double deathsAfterReload;
};

void PrintTo(const Death& d, std::ostream* os) { *os << "scene " << d.scene; }

class SampleLevelDeath : public SampleLevelScenario, public ::testing::WithParamInterface<Death> {};

// A dash the wrong way ends in a spike pit: one death, his body and the cover, then the level
// reloads with him back at the start.
TEST_P(SampleLevelDeath, ASpikePitKillsAndTheLevelReloads) {
  const Death& c = GetParam();
  startOn(c.scene);
  const int died = play(c.controls, 1000, [&] { return firstOfType(kExplorer) == nullptr; });
  ASSERT_GT(died, 0) << "he never died";
  EXPECT_EQ(number("Death Counter"), 1);
  EXPECT_EQ(actorsOfType(kBody).size(), 1u);
  EXPECT_EQ(actorsOfType(1226).size(), 1u);
  play({}, died + 150, [] { return false; });
  EXPECT_EQ(Script::getCurrentScene(), c.scene);
  ActorPtr again = firstOfType(kExplorer);
  ASSERT_NE(again, nullptr) << "the level did not reload";
  EXPECT_NEAR(again->getX(false), c.startX, 0.5);
  EXPECT_NEAR(again->getY(false), c.startY, 0.5);
  EXPECT_EQ(number("Death Counter"), c.deathsAfterReload);
}

INSTANTIATE_TEST_SUITE_P(
    game_SampleLevels, SampleLevelDeath,
    ::testing::Values(
        // A dash from the floor ends in its second step and he slides on, off the start floor's
        // edge and down into the pit. Level 01 is the first of its temple, so its start clears
        // the count again.
        Death{14, {{5, "Right", true}, {7, "Right", false}}, 24, 91, 0},
        Death{17, {{5, "Right", true}, {7, "Right", false}}, 24, 111, 1}),
    [](const ::testing::TestParamInfo<Death>& info) { return "Scene" + std::to_string(info.param.scene); });

// In a time trial the run's timer puts the time plate at the screen's top and the deaths plate 12
// px below it. In every look of either (one, two or three digits) each plate holds its own text
// (its font's 8 rows, at y 4 and y 16) and no drawn pixel of one lies on a row of the other.
class SampleTimerPlates : public SampleLevelScenario {
 protected:
  // The screen rows on which any look of the actor draws a pixel that is not wholly clear.
  static std::set<int> drawnRows(const ActorPtr& plate) {
    std::set<int> rows;
    for (const char* look : {"1", "2", "3"}) {
      plate->setAnimation(look);
      const auto image = plate->getCurrentImage();
      EXPECT_NE(image, nullptr) << look;
      if (!image) continue;
      // The picture is drawn at the asset scale: so many of its rows make one screen row.
      const int scale = int(std::lround(image->height() / plate->getHeight()));
      EXPECT_GE(scale, 1);
      for (int y = 0; y < image->height() && scale >= 1; ++y) {
        for (int x = 0; x < image->width(); ++x) {
          if ((image->getPixel32(x, y) >> 24) != 0) rows.insert(int(plate->getScreenY()) + y / scale);
        }
      }
    }
    return rows;
  }
};

TEST_F(SampleTimerPlates, game_TheTimeAndDeathsPlatesHoldTheirTextsApart) {
  startPacked(samplePackedGame());
  Script::setGameAttribute("Time Trial Mode", Value(1));
  enter(14);
  step(3);
  const ActorPtr time = firstOfType(631), deaths = firstOfType(633);
  ASSERT_NE(time, nullptr);
  ASSERT_NE(deaths, nullptr);
  const std::set<int> timeRows = drawnRows(time), deathRows = drawnRows(deaths);
  ASSERT_FALSE(timeRows.empty());
  ASSERT_FALSE(deathRows.empty());
  EXPECT_LT(*timeRows.rbegin(), *deathRows.begin()) << "the time plate reaches down onto the deaths plate";
  const int timeText = int(Script::getValueForScene("Time Count", "YOffset").asFloat()), deathsText = 16;
  for (int row = 0; row < 8; ++row) {
    EXPECT_TRUE(timeRows.contains(timeText + row)) << "time text row " << timeText + row << " off its plate";
    EXPECT_TRUE(deathRows.contains(deathsText + row)) << "deaths text row " << deathsText + row << " off its plate";
  }
}

}  // namespace
}  // namespace scripttest
