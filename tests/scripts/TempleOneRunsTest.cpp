// The first temple played whole on the shipped sample game, with fixed control tables and the
// program's own scene changes between its thirty levels: a new game from the title through the
// intro, every level, both ending halves and back to the hub (then the credits from the title);
// and the temple's time trial from its menu through the same levels, its record kept only for a
// better run and across a restart.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "scripts/FrontEndGame.h"
#include "scripts/ShownSprites.h"

namespace scripttest {
namespace {

constexpr int32_t kTrialMenu = 165, kHub = 46, kTitle = 45, kCredits = 48;
constexpr int32_t kFirstDialog = 601, kSecondDialog = 603, kMilestone = 617;
constexpr int32_t kResultsPanel = 1196, kRecordBadge = 1198, kConfetti = 1360;

class TempleOneRuns : public FrontEndScenario {
 protected:
  // The first temple's levels in play order: Level 01 to Level 30.
  static std::vector<int32_t> levelScenes() {
    std::vector<int32_t> out{14, 15, 16, 17};
    for (int32_t id = 19; id <= 44; ++id) out.push_back(id);
    return out;
  }
  // Runs until a scene other than `from` is shown with no transition running; that scene, or
  // `from` when none came within `limit` steps. Enter is tapped every `enterEvery` steps on the
  // way (0: never), as a player reading the dialogs does.
  int32_t nextScene(int32_t from, int limit = 3000, int enterEvery = 0) {
    for (int i = 1; i <= limit; ++i) {
      if (Script::getCurrentScene() != from && !Script::isTransitioning()) return Script::getCurrentScene();
      if (enterEvery > 0 && i % enterEvery == 0) {
        tap("Enter");
      } else {
        step();
      }
      noteDialogs();
    }
    return from;
  }
  void noteDialogs() {
    for (const int32_t dialog : {kFirstDialog, kSecondDialog}) {
      if (!actorsOfType(dialog).empty()) dialogsSeen.push_back(dialog);
    }
  }
  // From the first level shown, every level in order, each won after `wait` idle steps; the
  // scene shown after the last.
  int32_t playTheTemple(int wait = 0) {
    for (const int32_t level : levelScenes()) {
      EXPECT_EQ(Script::getCurrentScene(), level);
      if (Script::getCurrentScene() != level) return Script::getCurrentScene();
      step(wait);
      EXPECT_TRUE(winFirstTempleLevel()) << "level " << level << " not won";
      nextScene(level);
    }
    return Script::getCurrentScene();
  }
  // One time trial from the menu: the start choice, the thirty levels, the menu again with the
  // run's results; the run's time.
  double runTrial(int wait) {
    EXPECT_EQ(Script::getCurrentScene(), kTrialMenu);
    tap("Enter");
    EXPECT_EQ(nextScene(kTrialMenu), 14);
    EXPECT_EQ(playTheTemple(wait), kTrialMenu);
    step(20);  // the record keeper saves 100 ms after the results panel arrives
    return number("Time Trial Time");
  }

  std::vector<int32_t> dialogsSeen;
};

TEST_F(TempleOneRuns, game_AFreshSaveIsPlayedFromTheTitleThroughTheFirstTempleToTheHub) {
  boot();
  ASSERT_GE(runUntilScene(kTitle, 1000), 0) << "the start-up road";
  // A new game: the intro, its two dialogs dismissed with Enter, then Level 01.
  tap("Enter");
  ASSERT_EQ(nextScene(kTitle, 400), 50);
  ASSERT_EQ(nextScene(50, 4000, 50), 14);
  EXPECT_NE(std::find(dialogsSeen.begin(), dialogsSeen.end(), kFirstDialog), dialogsSeen.end());
  EXPECT_NE(std::find(dialogsSeen.begin(), dialogsSeen.end(), kSecondDialog), dialogsSeen.end());

  ASSERT_EQ(playTheTemple(), 54) << "the last level leads to the ending";
  EXPECT_EQ(number("Death Counter"), 0);
  ASSERT_EQ(nextScene(54, 4000, 50), 55);
  ASSERT_EQ(nextScene(55, 4000), kHub);
  const core::List* list = attribute("Levels Completed List").getIfList();
  ASSERT_NE(list, nullptr);
  EXPECT_NE(std::find(list->begin(), list->end(), Value(30)), list->end()) << "the temple is marked done";
  EXPECT_EQ(actorsOfType(kMilestone).size(), 1u) << "the hub shows the temple's milestone";

  // The credits from the title, and back with Enter.
  tap("Esc");
  ASSERT_EQ(nextScene(kHub, 300), kTitle);
  tap("Left");
  step();
  tap("Enter");
  ASSERT_EQ(nextScene(kTitle, 300), kCredits);
  step(50);
  tap("Enter");
  EXPECT_EQ(nextScene(kCredits, 300), kTitle);
}

TEST_F(TempleOneRuns, game_TheTimeTrialRunsTheThirtyLevelsAndKeepsOnlyABetterRecord) {
  bootInto(kTrialMenu);
  const double first = runTrial(0);
  EXPECT_GT(first, 30) << "thirty levels take more than a second each";
  // The results screen's own pieces, made as the run ends (the panel, the record badge and its
  // confetti), show loaded sprites.
  for (const int32_t type : {kResultsPanel, kRecordBadge, kConfetti}) EXPECT_FALSE(actorsOfType(type).empty()) << type;
  std::set<std::string> unready;
  noteUnreadySprites(kTrialMenu, unready);
  EXPECT_TRUE(unready.empty()) << "sprites not loaded:" << listedLines(unready);
  EXPECT_EQ(number("Death Counter"), 0) << "every level won before its collapse";
  EXPECT_EQ(number("Best Times Temple 01 Incan"), first);
  EXPECT_EQ(number("Least Deaths 01 Incan"), 0);

  // Slower by half a second a level: no record.
  const double slower = runTrial(50);
  EXPECT_GT(slower, first + 10);
  EXPECT_EQ(number("Best Times Temple 01 Incan"), first);

  // The record survives a restart: the loading scene reads it back.
  restart();
  ASSERT_GE(runUntilScene(kTitle, 1000), 0);
  EXPECT_NEAR(number("Best Times Temple 01 Incan"), first, 1e-9) << "kept to the digits the save writes";
  EXPECT_EQ(number("Least Deaths 01 Incan"), 0);
}

}  // namespace
}  // namespace scripttest
