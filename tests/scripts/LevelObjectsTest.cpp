// The actor-type scripts of the breakable blocks, the rubble emitters, the falling debris and
// particles and the temple milestone markers, as headless scenarios: rubble thrown at the written
// places with the dash ended as each block's table says, blocks that become hittable late, the
// block that turns into another and the one that goes when the character enters its region, the
// rubble chains' pace and band, the debris looks, speeds and recycling line, and the markers'
// sparkles; then a minute of debris keeping a flat actor count.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scripts/MechanicsGame.h"
#include "virelon/behavior/ScriptClass.h"
#include "virelon/models/actor/Region.h"

namespace scripttest {
namespace {

std::vector<std::string>& heard() {
  static std::vector<std::string> log;
  return log;
}

// Writes down every message reaching the character.
class TestObjectRecorder : public virelon::behavior::ActorBehavior<TestObjectRecorder> {
 public:
  using Frame::Frame;
  void forwardMessage(const std::string& message) override { heard().push_back(message); }
};

class LevelObjects : public GameScenario {
 protected:
  void SetUp() override {
    GameScenario::SetUp();
    heard().clear();
    core::registry().add(virelon::behavior::registerScriptClass<TestObjectRecorder>("scripts.TestObjectRecorder"));
    startPacked(objectsPacked());
  }
  // The mechanics game with a recording character, packed on first use and kept until the program
  // ends.
  static const std::filesystem::path& objectsPacked() {
    static const std::unique_ptr<packer::PackedGame> game = [] {
      packer::DescriptionFiles files = mechanicsGame(R"({ "behavior": "Object Recorder" })");
      files["behaviors/recorder.json"] =
          R"([ { "name": "Object Recorder", "class": "scripts.TestObjectRecorder", "type": "actor", "attributes": [] } ])";
      return std::make_unique<packer::PackedGame>(files);
    }();
    return game->out();
  }
  void startOn(int scene) {
    Script::switchScene(scene);
    step(2);
  }
  static ActorPtr create(int32_t typeID, double x, double y, int32_t layer = 1) {
    return Script::createRecycledActor(Value(Script::getActorType(typeID)), x, y, layer);
  }
  static int received(const std::string& event) {
    return static_cast<int>(std::count(heard().begin(), heard().end(), "_customEvent_" + event));
  }
  // The places of the live actors of a type made after `before` of them existed.
  std::vector<std::pair<double, double>> placesOf(int32_t type, size_t before = 0) {
    std::vector<std::pair<double, double>> out;
    const auto all = actorsOfType(type);
    for (size_t i = before; i < all.size(); ++i) out.emplace_back(all[i]->getX(), all[i]->getY());
    return out;
  }
  int count(const std::vector<std::pair<int32_t, int32_t>>& sounds, int32_t id) {
    return static_cast<int>(std::count_if(sounds.begin(), sounds.end(), [id](auto s) { return s.first == id; }));
  }
};

using Places = std::vector<std::pair<double, double>>;
const Places kSetA{{204, 110}, {208, 122}, {203, 136}};  // a block at (200, 100)
const Places kSetB{{210, 104}, {222, 112}, {236, 103}};

// ---- rubble blocks ------------------------------------------------------------------------------

TEST_F(LevelObjects, game_RubbleBlocksBreakOnceEachWayWithTheirRubbleAndStopDash) {
  struct Case {
    int32_t type;
    Places touched;
    int stopOnTouch;
    Places onBreak;
  };
  for (const Case& c : std::vector<Case>{{516, kSetB, 0, kSetA},
                                         {522, kSetA, 0, kSetA},
                                         {534, kSetB, 1, kSetA},
                                         {536, kSetA, 1, kSetA},
                                         {538, kSetB, 1, kSetA}}) {
    SCOPED_TRACE(c.type);
    // Touched by the character.
    heard().clear();
    audio->clearCalls();
    const ActorPtr hero = character();
    size_t before = actorsOfType(518).size();
    const ActorPtr touched = create(c.type, 200, 100);
    hero->setX(200);
    hero->setY(100 - 31);
    step(2);
    EXPECT_EQ(touched->getAnimation(), "2");
    EXPECT_EQ(placesOf(518, before), c.touched);
    EXPECT_EQ(received("StopDash"), c.stopOnTouch);
    EXPECT_EQ(actorsOfType(518).front()->getLayerName(), "Front");
    hero->setX(96);
    hero->setY(416);
    step(57);
    EXPECT_TRUE(touched->isAlive());
    step(2);
    EXPECT_FALSE(touched->isAlive());
    EXPECT_EQ(soundsPlayed(), (std::vector<std::pair<int32_t, int32_t>>{{605, 2}, {609, 2}}));

    // Told to "Break", twice, and touched in the same step: it breaks once, by the event.
    before = actorsOfType(518).size();
    const ActorPtr told = create(c.type, 200, 100);
    told->shout("_customEvent_Break");
    told->shout("_customEvent_Break");
    EXPECT_EQ(placesOf(518, before), c.onBreak);
    hero->setX(200);
    hero->setY(100 - 31);
    step(2);
    EXPECT_EQ(placesOf(518, before).size(), 3u);
    hero->setX(96);
    hero->setY(416);
    step(60);
    EXPECT_FALSE(told->isAlive());
    for (const ActorPtr& piece : actorsOfType(518)) Script::recycleActor(piece);
  }
}

TEST_F(LevelObjects, game_RubbleBlockIgnoresOthersAndDisabledIgnoresEverything) {
  const ActorPtr block = create(536, 200, 100);
  create(kExploding, 200, 100 - 31);  // not of the character's group
  step(3);
  EXPECT_EQ(block->getAnimation(), "1");
  block->disableBehavior("ActorEvents 536");
  block->shout("_customEvent_Break");
  character()->setX(200);
  character()->setY(100 - 31);
  step(3);
  EXPECT_EQ(block->getAnimation(), "1");
  EXPECT_TRUE(actorsOfType(518).empty());
  // The 534 keeps where it was made.
  const ActorPtr keeper = create(534, 40, 60);
  EXPECT_EQ(keeper->getValue("ActorEvents 534", "_SpawnX").asFloat(), 40);
  EXPECT_EQ(keeper->getValue("ActorEvents 534", "_SpawnY").asFloat(), 60);
}

// ---- timed blocks -------------------------------------------------------------------------------

TEST_F(LevelObjects, game_TimedBlocksCanBeHitOnlyAfterTheirDelayAndVanishAtOnce) {
  for (const auto& [type, delaySteps] : std::vector<std::pair<int32_t, int>>{{1041, 20}, {1053, 50}}) {
    SCOPED_TRACE(type);
    heard().clear();
    const ActorPtr block = create(type, 200, 100);
    EXPECT_EQ(block->getZIndex(), 0);
    block->shout("_customEvent_Break");  // too early: nothing, and it stays hittable later
    const ActorPtr hero = character();
    hero->setX(200);
    hero->setY(100 - 31);
    step(delaySteps - 5);
    EXPECT_TRUE(block->isAlive());
    EXPECT_EQ(received("StopDash"), 0);
    step(6);
    EXPECT_FALSE(block->isAlive());
    EXPECT_EQ(received("StopDash"), 1);
    EXPECT_TRUE(actorsOfType(518).empty());
    hero->setX(96);
    hero->setY(416);
    step();
  }
  EXPECT_EQ(count(soundsPlayed(), 605), 2);
}

TEST_F(LevelObjects, game_ChangingBlockBecomesABlockThatGoesWhenTheCharacterEntersItsRegion) {
  const ActorPtr changing = create(1055, 200, 300);
  changing->shout("_customEvent_Break");  // has no such event
  step(59);
  EXPECT_TRUE(changing->isAlive());
  step(1);
  EXPECT_FALSE(changing->isAlive());
  const auto after = actorsOfType(1057);
  ASSERT_EQ(after.size(), 1u);
  const ActorPtr block = after[0];
  EXPECT_EQ(block->getX(), 200);
  EXPECT_EQ(block->getY(), 300);
  EXPECT_EQ(block->getLayerName(), "Back");
  const auto region = block->getValue("ActorEvents 1057", "_BreakRegion").objectAs<virelon::models::Region>();
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->getX(), 202);
  EXPECT_EQ(region->getWidth(), 14);
  EXPECT_EQ(region->getHeight(), 32);
  // Another actor in the region changes nothing; the character's entry takes both away.
  create(kExploding, 200, 300);
  step(3);
  EXPECT_TRUE(block->isAlive());
  character()->setX(190);
  character()->setY(300);
  step(3);
  EXPECT_FALSE(block->isAlive());
  EXPECT_EQ(Script::getRegion(region->getID()), nullptr);
  EXPECT_EQ(soundsPlayed().back(), (std::pair<int32_t, int32_t>{609, 1}));
}

// ---- rubble emitters ----------------------------------------------------------------------------

TEST_F(LevelObjects, game_RubbleChainsDropOnePiecePerDelayInTheBandUntilTheEmitterGoes) {
  struct Case {
    int32_t emitter, debris;
    int delaySteps;
    bool top;
  };
  const std::vector<Case> cases{{1210, 597, 20, true},  {1212, 762, 20, true},   {1214, 940, 20, true},
                                {1218, 1009, 20, true}, {1348, 1350, 40, true},  {594, 597, 40, false},
                                {760, 762, 40, false},  {942, 940, 40, false},   {1007, 1009, 40, false},
                                {1346, 1350, 40, false}};
  create(kExplosion, 0, 0, 1);  // another actor on the middle layer
  for (const Case& c : cases) {
    SCOPED_TRACE(c.emitter);
    const ActorPtr emitter = create(c.emitter, 500, 500);
    EXPECT_EQ(emitter->getZIndex() == 0, !c.top);
    step(5);
    EXPECT_TRUE(actorsOfType(c.debris).empty());  // nothing until "Rubble"
    emitter->shout("_customEvent_Rubble");
    // One at once, the next a full delay later, then one every delay less a step.
    std::vector<int> made{0};
    size_t live = 1;
    EXPECT_EQ(actorsOfType(c.debris).size(), 1u);
    for (int s = 1; s <= 3 * c.delaySteps + 2; ++s) {
      step();
      if (actorsOfType(c.debris).size() > live) made.push_back(s);
      live = actorsOfType(c.debris).size();
    }
    EXPECT_EQ(made, (std::vector<int>{0, c.delaySteps, 2 * c.delaySteps - 1, 3 * c.delaySteps - 2}));
    for (const ActorPtr& piece : actorsOfType(c.debris)) {
      EXPECT_EQ(piece->getLayerName(), "Middle");
    }
    Script::recycleActor(emitter);
    step(2 * c.delaySteps);
    EXPECT_EQ(actorsOfType(c.debris).size(), live);
    for (const ActorPtr& piece : actorsOfType(c.debris)) Script::recycleActor(piece);
  }
}

TEST_F(LevelObjects, game_RubbleLandsOnWholePixelsOfTheBandWithBothEndsReached) {
  // Each shout drops its piece at once (and starts a chain that never runs here). 3000 draws
  // reach every one of the 97 places of each axis whatever the random source's state (600 miss
  // one in about a fifth of the sequences).
  const ActorPtr emitter = create(1210, 0, 0);
  std::set<double> xs, ys;
  for (int i = 0; i < 3000; ++i) {
    emitter->shout("_customEvent_Rubble");
    const ActorPtr piece = Script::getLastCreatedActor();
    EXPECT_NEAR(piece->getX(false), piece->getX(), 1e-4);  // whole pixels, as the body stores them
    EXPECT_NEAR(piece->getY(false), piece->getY(), 1e-4);
    xs.insert(piece->getX());
    ys.insert(piece->getY());
    Script::recycleActor(piece);
  }
  EXPECT_EQ(xs.size(), 97u);
  EXPECT_EQ(ys.size(), 97u);
  EXPECT_EQ(*xs.begin(), 192);
  EXPECT_EQ(*xs.rbegin(), 288);
  EXPECT_EQ(*ys.begin(), 32);
  EXPECT_EQ(*ys.rbegin(), 128);
}

// ---- debris and particles -----------------------------------------------------------------------

TEST_F(LevelObjects, game_DebrisDrawsItsLookAndSpeedAsItsRowSays) {
  struct Case {
    int32_t type;
    bool simulate, look, speed;
  };
  const std::vector<Case> cases{
      {518, false, true, false},  {558, false, true, true},   {597, false, true, true},
      {736, false, true, true},   {762, false, true, true},    {866, false, true, true},
      {940, false, true, true},    {1009, false, true, true},   {1011, false, true, true},
      {1049, false, true, false}, {1245, true, false, false}, {1249, true, true, true},
      {1350, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::set<std::string> looks;
    std::set<double> speeds;
    for (int i = 0; i < 40; ++i) {
      const ActorPtr piece = create(c.type, 100, 100);
      looks.insert(piece->getAnimation());
      speeds.insert(piece->getYVelocity());
      if (c.simulate) {
        EXPECT_TRUE(piece->alwaysSimulates());
      }
      Script::recycleActor(piece);
    }
    EXPECT_EQ(looks, c.look ? (std::set<std::string>{"1", "2", "3"}) : (std::set<std::string>{"1"}));
    EXPECT_EQ(speeds, c.speed ? (std::set<double>{10, 11, 12, 13, 14, 15}) : (std::set<double>{0}));
  }
}

TEST_F(LevelObjects, game_DebrisLeavesPlayJustPastSixteenPixelsBelowTheScreen) {
  // The screen is 480 high: the top edge rounds to 496 and stays, to 497 and goes.
  const ActorPtr stays = create(518, 100, 0);
  const ActorPtr goes = create(518, 200, 0);
  stays->setY(496.4);
  goes->setY(496.6);
  step();
  EXPECT_TRUE(stays->isAlive());
  EXPECT_FALSE(goes->isAlive());
  // Disabled, it is never recycled by its script.
  stays->disableBehavior("ActorEvents 518");
  stays->setY(900);
  step();
  EXPECT_TRUE(stays->isAlive());
  // Reused from the pool, it draws again.
  const ActorPtr reused = create(518, 100, 100);
  EXPECT_EQ(reused, goes);
}

TEST_F(LevelObjects, game_ConfettiDriftsInOneOfThreeLooksAndGoesBelowTheScreen) {
  std::set<double> drifts, falls, looks;
  for (int i = 0; i < 60; ++i) {
    const ActorPtr piece = create(1360, 100, 100);
    const double look = piece->getValue("ActorEvents 1360", "_Animation").asFloat();
    looks.insert(look);
    EXPECT_EQ(piece->getAnimation(), std::to_string(static_cast<int>(look)));
    drifts.insert(piece->getXVelocity());
    falls.insert(piece->getYVelocity());
    EXPECT_TRUE(piece->alwaysSimulates());
    Script::recycleActor(piece);
  }
  EXPECT_EQ(looks, (std::set<double>{1, 2, 3}));
  EXPECT_EQ(*drifts.begin(), -5);
  EXPECT_EQ(*drifts.rbegin(), 5);
  EXPECT_EQ(drifts.size(), 11u);
  EXPECT_EQ(falls, (std::set<double>{6, 7, 8, 9, 10}));
  const ActorPtr stays = create(1360, 100, 480);
  const ActorPtr goes = create(1360, 100, 481);
  stays->setYVelocity(0);
  goes->setYVelocity(0);
  step();
  EXPECT_TRUE(stays->isAlive());
  EXPECT_FALSE(goes->isAlive());
}

TEST_F(LevelObjects, game_HeldPieceNeverRisesAbove85) {
  const ActorPtr rising = create(1184, 100, 200);
  const ActorPtr high = create(1184, 200, 40);
  const ActorPtr sinking = create(1184, 300, 86);
  rising->setYVelocity(-30);
  sinking->setYVelocity(5);
  step();
  EXPECT_EQ(high->getY(), 85);
  step(60);
  EXPECT_EQ(rising->getY(), 85);
  EXPECT_DOUBLE_EQ(rising->getYVelocity(), 0);
  EXPECT_DOUBLE_EQ(sinking->getYVelocity(), 5);
  EXPECT_GT(sinking->getY(), 86);
}

// ---- milestone markers --------------------------------------------------------------------------

TEST_F(LevelObjects, game_MilestoneMarkersSparkleOverThemselvesEvery600Ms) {
  const ActorPtr before = create(kExplosion, 0, 0, 0);
  for (int32_t type : {617, 772, 928, 1149, 1344}) {
    SCOPED_TRACE(type);
    for (const ActorPtr& s : actorsOfType(619)) Script::recycleActor(s);
    const ActorPtr marker = create(type, 100, 50, 0);  // 32 x 32
    // One place back: behind the actor made just before it.
    if (type == 617) {
      EXPECT_EQ(marker->getZIndex() + 1, before->getZIndex());
    }
    step(59);
    EXPECT_TRUE(actorsOfType(619).empty());
    step(1);
    EXPECT_EQ(actorsOfType(619).size(), 1u);
    step(600);
    EXPECT_EQ(actorsOfType(619).size(), 11u);
    for (const ActorPtr& s : actorsOfType(619)) {
      EXPECT_GE(s->getX(), 96);
      EXPECT_LE(s->getX(), 128);
      EXPECT_GE(s->getY(), 46);
      EXPECT_LE(s->getY(), 82);
      EXPECT_EQ(s->getLayerName(), "Front");
    }
    Script::recycleActor(marker);
    step(120);
    EXPECT_EQ(actorsOfType(619).size(), 11u);
  }
}


// ---- recycling ----------------------------------------------------------------------------------

// Four rubble chains and a block breaking every second for a minute: once the first pieces have
// fallen out of sight and been recycled, every new piece reuses a pooled actor, so the number of
// live actors and of actor objects ever made stay flat.
TEST_F(LevelObjects, game_AMinuteOfDebrisReusesItsActorsAndKeepsTheCountFlat) {
  startOn(5);
  for (int32_t type : {1210, 1212, 1214, 1218}) create(type, 0, 0)->shout("_customEvent_Rubble");
  std::set<const Actor*> made;
  std::vector<size_t> live, objects;
  for (int second = 1; second <= 60; ++second) {
    create(516, 300, 40)->shout("_customEvent_Break");
    for (int i = 0; i < 100; ++i) {
      step();
      for (const ActorPtr& a : engine().actorList()) {
        if (a->isAlive()) made.insert(a.get());
      }
    }
    size_t n = 0;
    for (const ActorPtr& a : engine().actorList()) n += a->isAlive();
    live.push_back(n);
    objects.push_back(made.size());
  }
  std::printf("live actors at 10 s, 30 s, 60 s: %zu %zu %zu; actor objects made: %zu %zu %zu\n", live[9], live[29],
              live[59], objects[9], objects[29], objects[59]);
  EXPECT_GT(live[9], 40u);
  const auto [low, high] = std::minmax_element(live.begin() + 9, live.end());
  EXPECT_LE(*high - *low, *low / 4);
  // The pool grows only to the most pieces in the air at once; a leak would add hundreds.
  EXPECT_LE(objects[59] - objects[9], objects[9] / 10);
}

}  // namespace
}  // namespace scripttest
