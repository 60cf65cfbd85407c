// The collapse countdown of the sample game's levels, played headless with the counter on: the
// level cycles through countdown, cave-in and reload on its own, and whatever the player does at
// any moment of a cycle (Restart before, at and after the cave-in, the pause menu's retry, falling
// into the last level's pit) the level comes back with a live character, never leaving him gone
// with no reload on the way.
#include <algorithm>
#include <vector>

#include "scripts/SampleGame.h"
#include "virelon/models/actor/Region.h"

namespace scripttest {
namespace cave_in {

constexpr int32_t kExplorer = 487;
constexpr int32_t kBody = 495;  // the spinning body a death leaves
constexpr int32_t kCountdown = 556;
constexpr int32_t kCaveIn = 560;  // the stone wall that slides down over the screen
constexpr int32_t kLevel01 = 14;
constexpr int32_t kLevel150 = 200;

class CaveIn : public SampleLevelScenario {
 protected:
  void begin(int32_t scene) {
    startPacked(samplePackedGame());
    Script::setGameAttribute("Collapse Counter On", Value(true));
    enter(scene);
  }
  ActorPtr explorer() {
    for (const ActorPtr& a : actorsOfType(kExplorer)) {
      if (!a->dead && !a->recycled) return a;
    }
    return nullptr;
  }
  std::string count() {
    const ActorPtr c = firstOfType(kCountdown);
    return c ? c->getAnimation() : "";
  }
  bool caveInShown() { return !actorsOfType(kCaveIn).empty(); }
  // Steps until the level is in play again (a live character, no scene transition); -1 after
  // `limit` steps.
  int stepsUntilInPlay(int limit) {
    for (int i = 1; i <= limit; ++i) {
      step();
      if (explorer() && !Script::isTransitioning()) return i;
    }
    return -1;
  }
  // Steps until `holds`; false after `limit` steps.
  template <class Holds>
  bool stepUntil(int limit, Holds holds) {
    for (int i = 0; i < limit; ++i) {
      if (holds()) return true;
      step();
    }
    return holds();
  }
  void pressRestart() {
    hold("Restart");
    step();
    release("Restart");
  }
};

// Left alone, each countdown runs out, the wall comes down, the character dies of the collapse and
// the level reloads with a fresh countdown; a press of Restart at any moment of the cycle either
// reloads the level at once or falls inside the collapse's own reload, and the pause menu's retry
// works while the count runs.
TEST_F(CaveIn, game_EveryMomentOfTheCollapseCycleEndsWithTheLevelBackInPlay) {
  for (const int32_t scene : {kLevel01, kLevel150}) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    if (scene != kLevel01) {
      TearDown();
      SetUp();
    }
    begin(scene);
    ASSERT_NE(explorer(), nullptr);
    EXPECT_EQ(count(), "10");
    // Level 01 opens its temple: entering it sets the death count back to 0.
    const double firstLevel = scene == kLevel01;
    auto deathsSince = [&](double before) { return firstLevel ? 1.0 : number("Death Counter") - before; };

    // Idle: the count runs out after about ten seconds, the wall comes down and the level reloads.
    ASSERT_TRUE(stepUntil(1100, [&] { return caveInShown(); }));
    EXPECT_EQ(count(), "0");
    EXPECT_EQ(explorer(), nullptr);
    EXPECT_EQ(number("Death Counter"), 1);  // counted before the reload
    ASSERT_GT(stepsUntilInPlay(250), 0);
    EXPECT_FALSE(caveInShown());
    EXPECT_EQ(count(), "10");

    // Restart in the last second of the count: the level reloads before the wall comes down.
    ASSERT_TRUE(stepUntil(1100, [&] { return count() == "1"; }));
    step(50);
    double deaths = number("Death Counter");
    pressRestart();
    ASSERT_GT(stepsUntilInPlay(150), 0);
    EXPECT_FALSE(caveInShown());
    EXPECT_EQ(count(), "10");
    EXPECT_EQ(deathsSince(deaths), 1);  // a restart counts as a death

    // Restart in the step the wall appears, and while it slides down: the collapse's reload runs.
    for (const int after : {0, 60}) {
      SCOPED_TRACE("restart " + std::to_string(after) + " steps into the cave-in");
      deaths = number("Death Counter");
      ASSERT_TRUE(stepUntil(1100, [&] { return caveInShown(); }));
      step(after);
      pressRestart();
      ASSERT_GT(stepsUntilInPlay(250), 0);
      EXPECT_FALSE(caveInShown());
      EXPECT_EQ(deathsSince(deaths), 1);
    }

    // Restart in the first steps of the reloaded level.
    step(5);
    pressRestart();
    ASSERT_GT(stepsUntilInPlay(150), 0);

    // Paused in the last second of the count: the count stands still; retry reloads the level.
    ASSERT_TRUE(stepUntil(1100, [&] { return count() == "1"; }));
    step(50);
    tap("Esc");
    step(2);
    ASSERT_TRUE(Engine::paused);
    step(200);
    EXPECT_FALSE(caveInShown());
    EXPECT_EQ(count(), "1");
    tap("Right");  // from resume to retry
    step(2);
    tap("Enter");
    ASSERT_GT(stepsUntilInPlay(150), 0);
    EXPECT_FALSE(Engine::paused);
    EXPECT_FALSE(caveInShown());
    EXPECT_EQ(count(), "10");
  }
}

// In the last level the scene recycles the character when he enters its region 0. The region lies
// under spikes at the bottom of the pit, so a fall into the pit kills him and reloads the level
// instead of leaving it without a character, under a wall that would come down for good.
TEST_F(CaveIn, game_AFallIntoTheLastLevelsPitKillsAndReloads) {
  begin(kLevel150);
  const auto region = Script::getRegion(0);
  ASSERT_NE(region, nullptr);
  ActorPtr vosk = explorer();
  ASSERT_NE(vosk, nullptr);
  // Dropped over the middle of the region, 72 px above its top.
  vosk->setX(region->getX() + region->getWidth() * 0.5 - vosk->getWidth() * 0.5);
  vosk->setY(region->getY() - 72);
  ASSERT_TRUE(stepUntil(100, [&] { return explorer() != vosk; }));
  ASSERT_GT(stepsUntilInPlay(300), 0) << "no character and no reload";
  EXPECT_EQ(number("Death Counter"), 1);
  // The cycle goes on in the reloaded level.
  EXPECT_TRUE(stepUntil(1100, [&] { return caveInShown(); }));
  EXPECT_GT(stepsUntilInPlay(250), 0);
}

// The cave-in kills only a character still in play: one taken out of play in the same step (he
// stays in his group's list until the next frame) is not killed a second time, so no body is left
// behind and no death counted.
TEST_F(CaveIn, game_TheCaveInSparesACharacterAlreadyTakenOutOfPlay) {
  begin(kLevel150);
  ActorPtr vosk = explorer();
  ASSERT_NE(vosk, nullptr);
  const auto liveBodies = [&] {
    const std::vector<ActorPtr> bodies = actorsOfType(kBody);
    return std::count_if(bodies.begin(), bodies.end(), [](const ActorPtr& a) { return a->isAlive(); });
  };
  const double deaths = number("Death Counter");
  ASSERT_EQ(liveBodies(), 0);
  vosk->die();
  ASSERT_TRUE(vosk->isDying());
  Script::shoutToScene("_customEvent_Collapse");
  EXPECT_EQ(liveBodies(), 0) << "a body left by a character already gone";
  EXPECT_EQ(number("Death Counter"), deaths);
  EXPECT_FALSE(vosk->recycled);
}

}  // namespace cave_in
}  // namespace scripttest
