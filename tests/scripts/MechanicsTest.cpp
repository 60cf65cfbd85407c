// The level mechanics as headless scenarios on a small level: lava sprouters erupting on time and
// their blobs killing, lava rocks spawned, rolling and turning at walls, the water-level switch
// draining the water (the character stops swimming) and locking the other switches, the sparkle
// spawner, the slide box pushed into a wall, the two minecarts, the block breaker and actors that
// burst into fragments.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scripts/MechanicsGame.h"

namespace scripttest {
namespace {

// The mechanics game with the playing character, packed on first use and kept until the program ends.
const std::filesystem::path& mechanicsPacked() {
  static const std::unique_ptr<packer::PackedGame> game =
      std::make_unique<packer::PackedGame>(mechanicsGame(playingCharacter()));
  return game->out();
}

class Mechanics : public GameScenario {
 protected:
  void SetUp() override {
    GameScenario::SetUp();
    startPacked(mechanicsPacked());
  }
  static ActorPtr create(int32_t typeID, double x, double y, int32_t layer = 1) {
    return Script::createRecycledActor(Value(Script::getActorType(typeID)), x, y, layer);
  }
  // Steps at which sound `id` started, counted from start().
  std::vector<int> soundSteps(int32_t id, int last) {
    std::vector<int> out;
    size_t seen = 0;
    while (steps() < last) {
      step();
      const auto played = soundsPlayed();
      for (; seen < played.size(); ++seen) {
        if (played[seen].first == id) out.push_back(steps());
      }
    }
    return out;
  }
  static Value attr(const ActorPtr& a, const std::string& behavior, const std::string& field) {
    return a->getValue(behavior, field);
  }
};

// ---- lava sprouters -----------------------------------------------------------------------------

// A cycle's steps are timed tasks each made by the one before; the engine advances a task made in
// its task pass by that pass's step, so every chained step comes one fixed step (10 ms) before its
// written delay: blobs at 600, 680, 760 and 840 ms, and the next cycle 60 ms early.
TEST_F(Mechanics, game_SproutersEruptFourBlobsAtTheirIntervalsAndRestBetween) {
  struct Case {
    int32_t type;
    int firstBlobStep;  // after creation
    int period;         // written, in steps, from one cycle's first blob to the next's
  };
  for (const Case& c : std::vector<Case>{{kSprouter1, 60, 250}, {kSprouter2, 189, 250}, {kSprouter113, 60, 200}}) {
    SCOPED_TRACE(c.type);
    audio->clearCalls();
    const int created = steps();
    const ActorPtr sprouter = create(c.type, 300, 200, 0);
    EXPECT_EQ(sprouter->getZIndex(), 0);
    const std::vector<int> blobs = soundSteps(1073, created + c.firstBlobStep + c.period + 40);
    ASSERT_EQ(blobs.size(), 8u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(blobs[i] - created, c.firstBlobStep + 8 * i) << i;
      EXPECT_EQ(blobs[4 + i] - blobs[i], c.period - 6) << i;
    }
    EXPECT_EQ(soundsPlayed().back().second, 2);
    Script::recycleActor(sprouter);
    for (const ActorPtr& blob : actorsOfType(1069)) Script::recycleActor(blob);
  }
}

TEST_F(Mechanics, game_SprouterBlobsStartAtItsCornerOnTheBackLayerAndItsLooksFollowTheCycle) {
  const ActorPtr sprouter = create(kSprouter1, 300, 200, 0);
  step();
  EXPECT_EQ(sprouter->getAnimation(), "1");
  step(59);
  const auto blobs = actorsOfType(1069);
  ASSERT_EQ(blobs.size(), 1u);
  EXPECT_EQ(blobs[0]->getLayerName(), "Back");
  EXPECT_NEAR(blobs[0]->getX(false), 301, 1e-9);
  EXPECT_NEAR(blobs[0]->getY(false), 202 + 1.35, 0.01);  // and one step of falling
  step(40);
  EXPECT_EQ(sprouter->getAnimation(), "2");
  // Removed mid-cycle, it throws no more.
  Script::recycleActor(sprouter);
  const size_t made = actorsOfType(1069).size();
  step(300);
  EXPECT_LE(actorsOfType(1069).size(), made);
  EXPECT_EQ(soundsPlayed().size(), 4u);
}

TEST_F(Mechanics, game_SprouterWithoutSoundStillThrowsAndPausedItWaits) {
  const ActorPtr sprouter = create(kSprouter1, 300, 100, 0);
  sprouter->setValue("Lava Sprouter 1 Behavior", "_CanPlaySound", Value(false));
  sprouter->pause();  // paused before the first blob
  step(100);
  EXPECT_TRUE(actorsOfType(1069).empty());
  sprouter->unpause();
  step(90);
  EXPECT_EQ(actorsOfType(1069).size(), 4u);
  EXPECT_TRUE(soundsPlayed().empty());
}

TEST_F(Mechanics, game_SprouterBlobFallingOnTheCharacterKillsHim) {
  const ActorPtr hero = character();
  create(kSprouter1, hero->getX() + 8, hero->getY() - 120, 0);
  step(160);
  EXPECT_EQ(number("Death Counter"), 1);
  EXPECT_FALSE(hero->isAlive());
}

// ---- lava rocks ---------------------------------------------------------------------------------

TEST_F(Mechanics, game_RocksAreSpawnedOnTimeLandRollAtTheirSpeedAndTurnAtWalls) {
  character()->setX(20);  // out of the way
  const ActorPtr spawner = create(kRockSpawner, 300, 380);
  step(49);
  EXPECT_TRUE(actorsOfType(1125).empty());
  step();
  ASSERT_EQ(actorsOfType(1125).size(), 1u);  // "Spawn Time" 0.5 s
  const ActorPtr rock = actorsOfType(1125)[0];
  EXPECT_EQ(rock->getX(), 300);
  EXPECT_EQ(rock->getLayerName(), "Back");
  EXPECT_EQ(soundsPlayed().back(), (std::pair<int32_t, int32_t>{609, 2}));
  // Falling straight down until it lands, then rolling right (the spawner's "Left" is false).
  step(2);
  EXPECT_DOUBLE_EQ(rock->getXVelocity(), 0);
  EXPECT_DOUBLE_EQ(rock->getYVelocity(), 15);
  step(40);
  EXPECT_FALSE(attr(rock, "Lava Rock Rolling", "_Falling").asBool());
  EXPECT_DOUBLE_EQ(rock->getXVelocity(), 7);
  EXPECT_EQ(rock->getAnimation(), "Right");
  // 0.7 px a step until the wall at 480 turns it back.
  const double x = rock->getX(false);
  step(10);
  EXPECT_NEAR(rock->getX(false) - x, 7, 0.2);
  step(250);
  EXPECT_DOUBLE_EQ(rock->getXVelocity(), -7);
  EXPECT_EQ(rock->getAnimation(), "Left");
  EXPECT_LT(rock->getX(), 480 - 16);
  // The next rock comes 2 s after the first.
  EXPECT_EQ(actorsOfType(1125).size(), 2u);
}

TEST_F(Mechanics, game_RockKillsTheCharacterAndLeavesPlayBelowTheScreen) {
  const ActorPtr low = create(1125, 300, 480 + 16);
  step();
  EXPECT_TRUE(low->isAlive());
  low->setY(480 + 17);
  step();
  EXPECT_FALSE(low->isAlive());
  const ActorPtr hero = character();
  const ActorPtr rock = create(1125, hero->getX() + 60, hero->getY() + 16);
  rock->shout("_customEvent_Left");
  rock->setValue("Lava Rock Rolling", "_Falling", Value(false));
  step(100);
  EXPECT_EQ(number("Death Counter"), 1);
  EXPECT_TRUE(rock->isAlive());  // touching him does not end it
}

// ---- the water-level switch ---------------------------------------------------------------------

TEST_F(Mechanics, game_SwitchDrainsTheWaterTwiceAndTheCharacterStopsSwimmingWhereItIsGone) {
  const ActorPtr hero = character();  // 32 x 32 at (96, 416), standing on the floor
  const ActorPtr water = create(921, 64, 360);
  step(5);
  const auto swimming = [&] { return hero->getValue("Vosk Controls 4 Swimming", "_WaterWasHit"); };
  EXPECT_EQ(swimming(), Value(true));
  // Two switches under him: the first press locks the second for the drain time.
  const ActorPtr first = create(925, hero->getX(), hero->getY());
  const ActorPtr second = create(925, hero->getX(), hero->getY());
  step();
  EXPECT_EQ(first->getAnimation(), "2");
  EXPECT_EQ(second->getAnimation(), "1");
  EXPECT_EQ(soundsPlayed(), (std::vector<std::pair<int32_t, int32_t>>{{503, 1}, {927, 2}}));
  step(100);
  EXPECT_NEAR(water->getY(false), 360 + 24, 1);  // 48 px in 2 s, linearly
  EXPECT_EQ(swimming(), Value(true));
  step(95);
  EXPECT_EQ(second->getAnimation(), "1");
  // Then the second reacts and drains another 48 px from where the water stands.
  step(10);
  EXPECT_EQ(second->getAnimation(), "2");
  step(205);
  EXPECT_NEAR(water->getY(false), 360 + 96, 0.01);
  EXPECT_EQ(swimming(), Value(false));
  EXPECT_EQ(hero->getAnimation(), "Idle R");
  // Each switch works once.
  EXPECT_EQ(soundsPlayed().size(), 4u);
}

TEST_F(Mechanics, game_SwitchLowersSpikeBallsForTheDrainTimeAndWorksWithoutWater) {
  const ActorPtr hero = character();
  const ActorPtr ball = create(850, 300, 100);
  const ActorPtr press = create(925, hero->getX(), hero->getY());
  step();
  EXPECT_EQ(press->getAnimation(), "2");
  EXPECT_DOUBLE_EQ(ball->getYVelocity(), 4);
  EXPECT_TRUE(press->getValue("Atlantis Button Behavior", "_BeenPressed").asBool());
  step(198);
  EXPECT_DOUBLE_EQ(ball->getYVelocity(), 4);
  step(2);
  EXPECT_DOUBLE_EQ(ball->getYVelocity(), 0);
  // A ball made after the press is left alone.
  const ActorPtr late = create(850, 300, 100);
  step(5);
  EXPECT_DOUBLE_EQ(late->getYVelocity(), 0);
}

// ---- sparkles -----------------------------------------------------------------------------------

// Scene 4 carries the spawner; the camera stands at (0, 0).
class SparkleScene : public GameScenario {
 protected:
  void SetUp() override {
    GameScenario::SetUp();
    startPacked(mechanicsPacked());
    Script::switchScene(4, nullptr, nullptr);
    while (Script::getCurrentScene() != 4) step();
  }
};

TEST_F(SparkleScene, game_SparkleSpawnerMakesThreeSparklesEvery800MsNearTheCamera) {
  std::vector<size_t> counts;
  for (int i = 0; i < 4; ++i) {
    step(40);
    counts.push_back(actorsOfType(1259).size());
  }
  EXPECT_EQ(counts, (std::vector<size_t>{1, 3, 4, 6}));
  for (const ActorPtr& s : actorsOfType(1259)) {
    EXPECT_GE(s->getX(), 0);
    EXPECT_LE(s->getX(), 288);
    EXPECT_GE(s->getY(), 0);
    EXPECT_LE(s->getY(), 288);
    EXPECT_EQ(s->getLayerName(), "Front");
  }
}

// ---- slide box and minecarts --------------------------------------------------------------------

TEST_F(Mechanics, game_DashIntoASlideBoxStopsHimAndTheBoxSlidesToTheWallThenRests) {
  const ActorPtr hero = character();
  const ActorPtr box = create(706, 200, 416);
  step(5);
  // A dash along the floor ends at the floor's first report: he dashes from just above it.
  hero->setY(408);
  hold("Right");
  for (int i = 0; i < 60 && box->getAnimation() != "Slide"; ++i) step();
  release("Right");
  EXPECT_EQ(box->getAnimation(), "Slide");
  EXPECT_DOUBLE_EQ(box->getXVelocity(), 30);
  EXPECT_EQ(hero->getValue("Vosk Controls 4 Swimming", "_DashingSideways"), Value(false));  // his dash was ended
  EXPECT_TRUE(attr(box, "Slide Box Behavior", "_Sliding").asBool());
  step(100);
  EXPECT_EQ(box->getAnimation(), "Idle");
  EXPECT_DOUBLE_EQ(box->getXVelocity(), 0);
  EXPECT_DOUBLE_EQ(box->getYVelocity(), 0);
  EXPECT_NEAR(box->getX(false), 480 - 32, 1.5);
  EXPECT_LT(hero->getX(), 200);
}

TEST_F(Mechanics, game_SlideBoxEventsReverseItAndAreIgnoredWhileStuck) {
  const ActorPtr box = create(706, 200, 100);
  box->shout("_customEvent_SlideLeft");
  EXPECT_DOUBLE_EQ(box->getXVelocity(), -30);
  EXPECT_EQ(box->getAnimation(), "Idle");  // the event leaves the look alone
  box->shout("_customEvent_SlideRight");
  EXPECT_DOUBLE_EQ(box->getXVelocity(), 30);
  box->setValue("Slide Box Behavior", "_Stuck", Value(true));
  box->shout("_customEvent_SlideLeft");
  EXPECT_DOUBLE_EQ(box->getXVelocity(), 30);
}

TEST_F(Mechanics, game_PushingCartSlidesStopsAtTheWallAndRestsOnTheFloorFalling) {
  const ActorPtr cart = create(kPushingCart, 300, 416);
  EXPECT_EQ(attr(cart, "Minecart Pushing Behavior", "_CreationY").asFloat(), 416);
  cart->shout("_customEvent_SlideRight");
  EXPECT_EQ(cart->getAnimation(), "Slide");
  EXPECT_DOUBLE_EQ(cart->getXVelocity(), 30);
  step();
  // The first floor report under it rests it, with its downward speed kept.
  EXPECT_EQ(cart->getAnimation(), "Idle");
  EXPECT_DOUBLE_EQ(cart->getXVelocity(), 0);
  EXPECT_DOUBLE_EQ(cart->getYVelocity(), 30);

  // Lifted off the floor and held at its height, it slides into the wall and drops.
  const ActorPtr held = create(kPushingCart, 300, 200);
  held->setValue("Minecart Pushing Behavior", "_OnlyMovesSideways", Value(true));
  held->shout("_customEvent_SlideRight");
  step(60);
  EXPECT_EQ(held->getAnimation(), "Fall");
  EXPECT_EQ(held->getY(), 200);
  EXPECT_NEAR(held->getX(false), 480 - 32, 1.5);
}

TEST_F(Mechanics, game_LoopingCartRollsItsWayFromItsFirstStepEvenOffScreen) {
  const ActorPtr left = create(kLoopingCart, 300, 100);
  EXPECT_DOUBLE_EQ(left->getXVelocity(), -6);
  EXPECT_EQ(left->getAnimation(), "Left");
  EXPECT_TRUE(left->alwaysSimulates());
  const ActorPtr right = create(kLoopingCart, 100, 200);
  Script::recycleActor(right);
  const ActorPtr again = create(kLoopingCart, 100, 200);
  again->setValue("Minecart Looping Direction", "_MovingRight", Value(true));
  scriptOf("Minecart Looping Direction", again)->init();
  EXPECT_DOUBLE_EQ(again->getXVelocity(), 6);
  EXPECT_EQ(again->getAnimation(), "Right");
  step(10);
  EXPECT_NEAR(left->getX(false), 300 - 6, 0.1);
}

// ---- exploding ----------------------------------------------------------------------------------

TEST_F(Mechanics, game_ExplodingActorLeavesItsFragmentsAndExplosionAroundItsCentre) {
  const ActorPtr crate = create(kExploding, 200, 100);  // 32 x 32: centre (216, 116)
  Script::recycleActor(crate);
  const auto fragments = actorsOfType(kFragment);
  ASSERT_EQ(fragments.size(), 5u);
  for (const ActorPtr& f : fragments) {
    EXPECT_NEAR(f->getXCenter(), 216, 1e-9);
    EXPECT_NEAR(f->getYCenter(), 116, 1e-9);
    const double speed = std::hypot(f->getXVelocity(), f->getYVelocity());
    EXPECT_GE(speed, 5 - 1e-9);
    EXPECT_LT(speed, 15);
    EXPECT_LE(std::abs(f->getAngularVelocity()), 360 * 0.017453292519943295);
    EXPECT_EQ(f->getLayerName(), "Front");
  }
  const auto explosions = actorsOfType(kExplosion);
  ASSERT_EQ(explosions.size(), 1u);
  EXPECT_NEAR(explosions[0]->getXCenter(), 216, 1e-9);

  // 2.9 fragments make 2, centred 20 px out along their direction.
  const ActorPtr second = create(kExploding2, 300, 300);
  Script::recycleActor(second);
  const auto more = actorsOfType(kFragment);
  ASSERT_EQ(more.size(), 7u);
  for (size_t i = 5; i < 7; ++i) {
    // (Placed on whole pixels.)
    EXPECT_NEAR(std::hypot(more[i]->getXCenter() - 316, more[i]->getYCenter() - 316), 20, 0.75);
  }
  EXPECT_EQ(actorsOfType(kExplosion).size(), 1u);

  // Disabled, it leaves nothing.
  const ActorPtr quiet = create(kExploding, 200, 100);
  quiet->disableBehavior("Explode On Death");
  Script::recycleActor(quiet);
  EXPECT_EQ(actorsOfType(kFragment).size(), 7u);
}

}  // namespace
}  // namespace scripttest
