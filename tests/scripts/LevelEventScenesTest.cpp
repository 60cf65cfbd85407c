// The level scenes whose scripts have events, played headless on the bundled sample game: the
// clean-up zones and the crystal rooms' zones, the falling-platform spawners' timetables, the
// fire-jet cycle, the timed debris, the changes made when an actor enters a region, and the
// set-up made as a level starts.
#include <map>
#include <utility>

#include "scripts/SampleGame.h"
#include "virelon/models/actor/Region.h"
#include "virelon/models/scene/Layers.h"
#include "virelon/models/scene/TileLayer.h"
#include "virelon/models/scene/Tileset.h"

namespace scripttest {
namespace {

constexpr int32_t kLavaDropType = 1069, kStone = 1241, kSpikeBlock = 1267, kFallingPlatformType = 880, kJet = 1104;
constexpr int32_t kDebris = 1027, kDoor = 734, kSlideBox = 706;

// levelSteps() counts from the end of the level's first fixed step, which runs in the frame that
// loads it: what the level's clock does d ms after the load shows at level step d / 10 - 1.
class LevelEventScenes : public SampleLevelScenario {
 protected:
  // An actor of the type made on the middle layer, falling at the speed given.
  static ActorPtr drop(int32_t typeID, double x, double y, double vy) {
    const ActorPtr a = Script::createRecycledActor(Value(Script::getActorType(typeID)), x, y, 1);
    if (a) a->setYVelocity(vy);
    return a;
  }
  // The sample game's explorer (null when there is none).
  ActorPtr explorer() { return firstOfType(487); }
  static bool inPlay(const ActorPtr& a) { return a && !a->recycled && !a->dead; }
  // Puts the actor with its top-left corner at (x, y).
  static void place(const ActorPtr& a, double x, double y) {
    a->setX(x);
    a->setY(y);
  }
};

// ---- clean-up zones ----------------------------------------------------------------------------

struct ZoneCase {
  int32_t scene;
  int32_t zoneType, otherType;
  double x;  // where both fall, over the zone
};
void PrintTo(const ZoneCase& c, std::ostream* os) { *os << "scene " << c.scene; }

class CleanUpZone : public LevelEventScenes, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(CleanUpZone, RecyclesExactlyTheActorsOfItsTypeThatEnterIt) {
  const ZoneCase& c = GetParam();
  startOn(c.scene);
  const ActorPtr hazard = drop(c.zoneType, c.x, 40, 20);
  const ActorPtr other = drop(c.otherType, c.x + 10, 40, 20);
  ASSERT_TRUE(inPlay(hazard));
  ASSERT_TRUE(inPlay(other));
  step(2);
  EXPECT_TRUE(inPlay(hazard)) << "recycled before it reached the zone";
  double lastY = hazard->getY();
  for (int i = 0; i < 300 && inPlay(hazard); ++i) {
    lastY = hazard->getY();
    step();
  }
  EXPECT_FALSE(inPlay(hazard)) << "the zone's own type fell through it";
  EXPECT_GE(lastY, 70) << "taken before it reached the zone";
  EXPECT_TRUE(inPlay(other)) << "an actor of another type was taken";
  EXPECT_TRUE(inPlay(explorer())) << "the character standing in the zone was taken";

  // Handed back to the pool and reused, it is taken again at its next entry.
  const ActorPtr again = drop(c.zoneType, c.x, 40, 20);
  EXPECT_EQ(again, hazard);
  for (int i = 0; i < 300 && inPlay(again); ++i) step();
  EXPECT_FALSE(inPlay(again));
}

INSTANTIATE_TEST_SUITE_P(game_LevelEventScenes, CleanUpZone,
                         ::testing::Values(ZoneCase{140, kLavaDropType, kStone, 100}, ZoneCase{175, kStone, kLavaDropType, 60},
                                           ZoneCase{189, kStone, kLavaDropType, 240},   // its second zone, region 1
                                           ZoneCase{199, kStone, kLavaDropType, 186},   // the third of four
                                           ZoneCase{198, kStone, kLavaDropType, 200}),  // its floor zone
                         [](const ::testing::TestParamInfo<ZoneCase>& info) {
                           return "Scene" + std::to_string(info.param.scene);
                         });

TEST_F(LevelEventScenes, game_AZoneOfADisabledSceneScriptLetsItsHazardsThroughForGood) {
  startOn(175);
  Script::disableBehaviorForScene("SceneEvents 175");
  const ActorPtr stone = drop(kStone, 60, 40, 20);
  for (int i = 0; i < 300 && stone->getY() < 104; ++i) step();
  ASSERT_GE(stone->getY(), 104) << "the stone has not reached the zone";
  Script::enableBehaviorForScene("SceneEvents 175");
  step(10);
  EXPECT_TRUE(inPlay(stone)) << "an entry made while disabled was acted on later";
}

TEST_F(LevelEventScenes, game_TheLavaRoomsWithDecorHideActors22And23FromTheStart) {
  for (const int32_t scene : {153, 154, 156}) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    startOn(scene);
    for (const int32_t id : {22, 23}) {
      const ActorPtr a = Script::getActor(id);
      ASSERT_NE(a, nullptr);
      EXPECT_FALSE(a->drawsImage());
      EXPECT_TRUE(inPlay(a));
    }
    TearDown();
  }
}

// ---- crystal rooms -----------------------------------------------------------------------------

// The first floor of the level six cells long with three open cells over each of them, as the
// top-left corner of its first cell; (-1, -1) when there is none.
std::pair<int, int> openFloorRun() {
  for (const auto& layer : Engine::engine->interactiveLayers) {
    const auto& tiles = layer->tiles;
    if (!tiles) continue;
    auto solid = [&](int row, int col) {
      const virelon::models::Tile* tile = tiles->getTileAt(row, col);
      return tile != nullptr && tile->collisionID >= 0;
    };
    for (int row = 3; row < tiles->numRows; ++row) {
      int run = 0;
      for (int col = 0; col < tiles->numCols; ++col) {
        const bool open = solid(row, col) && !solid(row - 1, col) && !solid(row - 2, col) && !solid(row - 3, col);
        run = open ? run + 1 : 0;
        if (run == 6) return {(col - 5) * 20, row * 20};
      }
    }
  }
  return {-1, -1};
}

// The spike block's teeth stand on its top, and that is where it kills: the explorer landing on it
// dies, while walking or dashing into either side of it on the floor, or the block coming down on
// him, leaves him alive. A block is set on an open floor of a crystal level, its stone's bottom
// on the floor, 60 px in from the floor's left end; the explorer (his body 10 x 18, 11 px in from
// his frame's left and top) starts still.
TEST_F(LevelEventScenes, game_TheSpikeBlockKillsWithTheTeethOnItsTopAndNowhereElse) {
  struct Meeting {
    const char* what;
    double blockUp;       // the block's stone's bottom this far above the floor
    double dx;            // the explorer's body's left edge from the block's centre
    bool fromAbove;       // dropped from over the block's top; else standing on the floor
    const char* control;  // held for the first four steps
    bool dies;
  };
  const Meeting meetings[] = {
      {"landing on its top", 0, -5, true, nullptr, true},
      {"dashing into its left side", 0, -50, false, "Right", false},
      {"dashing into its right side", 0, 40, false, "Left", false},
      {"standing against its right side", 0, 16, false, nullptr, false},
      {"under it as it comes down", 28, -5, false, nullptr, false},
  };
  for (const Meeting& m : meetings) {
    SCOPED_TRACE(m.what);
    startOn(172);
    const auto [left, floor] = openFloorRun();
    ASSERT_GE(left, 0) << "the level has no open floor six cells long";
    const double centre = left + 60;
    const ActorPtr block = Script::createRecycledActor(Value(Script::getActorType(kSpikeBlock)), 0, 0, 1);
    const ActorPtr vosk = explorer();
    ASSERT_NE(block, nullptr);
    ASSERT_NE(vosk, nullptr);
    step();
    place(block, centre - block->getWidth() / 2, floor - m.blockUp - block->getHeight());
    place(vosk, centre + m.dx - 11, m.fromAbove ? block->getY() - 40 : floor - 18 - 11);
    for (const ActorPtr& a : {block, vosk}) {
      a->setXVelocity(0);
      a->setYVelocity(0);
    }
    const double deaths = number("Death Counter");
    if (m.control) hold(m.control);
    step(4);
    if (m.control) release(m.control);
    step(76);
    EXPECT_EQ(number("Death Counter") > deaths, m.dies);
    EXPECT_EQ(inPlay(vosk), !m.dies);
    if (m.blockUp > 0) {
      const double bottom = block->getY() + block->getHeight();
      EXPECT_NEAR(bottom, floor - 18, 1) << "it did not come down onto his head";
    }
    TearDown();
  }
}

TEST_F(LevelEventScenes, game_TheCrystalRoomsMovingZoneRidesBelowTheSpikeBlocksTop) {
  startOn(198);
  const ActorPtr block = firstOfType(kSpikeBlock);
  ASSERT_NE(block, nullptr);
  step();
  const auto zone = Script::getValueForScene("SceneEvents 198", "_CrystalRemoving").objectAs<virelon::models::Region>();
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->getX(), block->getX(true));
  EXPECT_EQ(zone->getY(), block->getY(true) + 8);

  // A stone dropped on the block is taken as it reaches the box; the block stays.
  const ActorPtr stone = drop(kStone, block->getX() + 10, block->getY() - 30, 20);
  double lastY = stone->getY();
  for (int i = 0; i < 300 && inPlay(stone); ++i) {
    lastY = stone->getY();
    step();
  }
  EXPECT_FALSE(inPlay(stone));
  EXPECT_GT(lastY, block->getY() - 12) << "taken before it reached the box";
  EXPECT_TRUE(inPlay(block));
  EXPECT_EQ(zone->getY(), block->getY(true) + 8);

  // With a second live block the box ends each step at the later one in the engine's list.
  const ActorPtr second = Script::createRecycledActor(Value(Script::getActorType(kSpikeBlock)), 200, 40, 1);
  ASSERT_NE(second, nullptr);
  step();
  EXPECT_EQ(zone->getX(), second->getX(true));
  EXPECT_EQ(zone->getY(), second->getY(true) + 8);
  // Disabled, the script leaves the box where it is.
  Script::disableBehaviorForScene("SceneEvents 198");
  const double x = zone->getX(), y = zone->getY();
  place(second, 240, 40);
  step(3);
  EXPECT_EQ(zone->getX(), x);
  EXPECT_EQ(zone->getY(), y);
}

TEST_F(LevelEventScenes, game_TheLastCrystalRoomsPitTakesTheSpikeBlockAndTheCharacter) {
  startOn(200);
  const ActorPtr block = firstOfType(kSpikeBlock);
  const ActorPtr vosk = explorer();
  ASSERT_NE(block, nullptr);
  ASSERT_NE(vosk, nullptr);
  step(5);
  EXPECT_TRUE(inPlay(block));
  EXPECT_TRUE(inPlay(vosk));
  // Each put 2 px into the region's top (the character's box starts 11 px below his frame's top,
  // the block's stone 20 px below its frame's top and 4 px in from its left).
  const auto region = Script::getRegion(0);
  ASSERT_NE(region, nullptr);
  const double x = region->getX(), y = region->getY();
  place(block, x + 4 - 4, y + 2 - 20);
  step(2);
  EXPECT_FALSE(inPlay(block));
  EXPECT_TRUE(inPlay(vosk));
  place(vosk, x + 8, y + 2 - 11);
  step(2);
  EXPECT_FALSE(inPlay(vosk));
}

// ---- falling platforms -------------------------------------------------------------------------


class Spawner : public LevelEventScenes {
 protected:
  std::vector<std::pair<int, double>> drops(int count, int limit, int pauseAt = -1, int pauseFor = 0) {
    std::vector<std::pair<int, double>> out;
    std::map<const virelon::models::Actor*, double> lastY;
    auto look = [&] {
      for (const ActorPtr& p : actorsOfType(kFallingPlatformType)) {
        if (!inPlay(p)) {
          lastY.erase(p.get());
          continue;
        }
        const auto seen = lastY.find(p.get());
        if (seen == lastY.end() || p->getY() < seen->second - 5) out.emplace_back(levelSteps(), p->getX());
        lastY[p.get()] = p->getY();
      }
    };
    look();
    while (int(out.size()) < count && levelSteps() < limit) {
      if (levelSteps() == pauseAt) {
        Engine::engine->pause();
        step(pauseFor);
        Engine::engine->unpause();
      }
      step();
      look();
    }
    return out;
  }
};

TEST_F(Spawner, game_Scene107DropsAtItsThreePlacesInTurnOnItsTimetable) {
  startOn(107);
  const auto got = drops(5, 600);
  const std::vector<std::pair<int, double>> want{{0, 196}, {99, 132}, {198, 84}, {297, 196}, {396, 132}};
  EXPECT_EQ(got, want);
}

TEST_F(Spawner, game_Scene108DropsItsFirstPlatformLateThenEvery1190Ms) {
  startOn(108);
  const auto got = drops(3, 600);
  const std::vector<std::pair<int, double>> want{{119, 84}, {238, 84}, {357, 84}};
  EXPECT_EQ(got, want);
}

TEST_F(Spawner, game_Scene121DropsEvery2290MsAndAPauseShiftsTheTimetable) {
  startOn(121);
  const auto got = drops(3, 800, 100, 50);
  // A pause of 50 steps at level step 100 puts every later drop 50 steps later.
  const std::vector<std::pair<int, double>> want{{0, 196}, {279, 196}, {508, 196}};
  EXPECT_EQ(got, want);
}

TEST_F(LevelEventScenes, game_TheSpawnersRegionsSteerTheirPlatformsAndNothingElse) {
  startOn(108);
  const ActorPtr p = Script::createRecycledActor(Value(Script::getActorType(kFallingPlatformType)), 70, 30, 2);
  p->setXVelocity(0);
  p->setYVelocity(12);
  for (int i = 0; i < 100 && p->getYVelocity() != 0; ++i) step();
  EXPECT_EQ(p->getYVelocity(), 0) << "region 0 did not stop the fall";
  EXPECT_GT(p->getXVelocity(), 0);
  EXPECT_TRUE(p->isBehaviorEnabled("Platform Motion"));
  // Region 2 takes it back to the pool wherever it comes from.
  place(p, 100, 110);
  p->setXVelocity(0);
  p->setYVelocity(12);
  for (int i = 0; i < 100 && inPlay(p); ++i) step();
  EXPECT_FALSE(inPlay(p));
  EXPECT_TRUE(inPlay(explorer()));
}

// ---- fire jets ---------------------------------------------------------------------------------

TEST_F(LevelEventScenes, game_TheFireJetsBurnInTwoAlternatingWaves) {
  startOn(148);
  const auto jet = [](int32_t id) { return Script::getActor(id)->getAnimation(); };
  for (int32_t id = 19; id <= 26; ++id) EXPECT_EQ(jet(id), "Off") << id;
  const std::string firstSetStart = jet(11);
  const auto wavesSounded = [&] {
    int n = 0;
    for (const auto& [sound, channel] : soundsPlayed()) n += sound == 1100 && channel == 2;
    return n;
  };
  const int soundsBefore = wavesSounded();

  step(38);  // 390 ms after the load: nothing yet
  EXPECT_EQ(jet(11), firstSetStart);
  EXPECT_EQ(jet(19), "Off");
  step();  // 400 ms: the first wave starts with its sound
  EXPECT_EQ(wavesSounded(), soundsBefore + 1);
  EXPECT_EQ(jet(11), "Shut");
  EXPECT_EQ(jet(19), "Start");
  EXPECT_EQ(jet(12), firstSetStart);
  step(9);  // 490 ms: 19 lit, the next pair changes over
  EXPECT_EQ(jet(19), "Lit");
  EXPECT_EQ(jet(12), "Shut");
  EXPECT_EQ(jet(20), "Start");
  step(63);  // 1120 ms: the last of the wave lit
  EXPECT_EQ(jet(26), "Lit");
  EXPECT_EQ(jet(18), "Shut");
  step(39);  // 1510 ms: the second wave
  EXPECT_EQ(wavesSounded(), soundsBefore + 2);
  EXPECT_EQ(jet(19), "Shut");
  EXPECT_EQ(jet(11), "Start");
  EXPECT_EQ(jet(20), "Lit");
  step(111);  // 2620 ms: the first wave again, 1110 ms after the second
  EXPECT_EQ(wavesSounded(), soundsBefore + 3);
  EXPECT_EQ(jet(18), "Lit");
  EXPECT_EQ(jet(11), "Shut");
  EXPECT_EQ(jet(19), "Start");
  EXPECT_EQ(Script::getActor(19)->typeID, kJet);
}

// A lit jet kills the explorer who comes into its flame; a jet that is shut, not yet lit or off
// lets him by. 490 ms after the load jet 19 is the first of its wave to burn, jet 11 has just shut,
// jet 20 has just started (it burns 90 ms later) and jet 21 is still off. He is put into each in
// turn for three steps, the lit one last, with his body's centre on the flame's: the jets hang
// from the ceiling turned over, 16 x 32 frames whose fire runs from about 6 to 30 px below their
// top.
TEST_F(LevelEventScenes, game_ALitFireJetKillsAndAnUnlitOneDoesNot) {
  startOn(148);
  step(48);
  const ActorPtr vosk = explorer();
  ASSERT_TRUE(inPlay(vosk));
  for (const auto& [jetID, animation, kills] :
       {std::tuple{11, "Shut", false}, std::tuple{20, "Start", false}, std::tuple{21, "Off", false},
        std::tuple{19, "Lit", true}}) {
    SCOPED_TRACE("jet " + std::to_string(jetID) + " " + animation);
    const ActorPtr jet = Script::getActor(jetID);
    ASSERT_NE(jet, nullptr);
    ASSERT_EQ(jet->getAnimation(), animation);
    const double deaths = number("Death Counter");
    place(vosk, jet->getX(false) + 8 - 16, jet->getY(false) + 18 - 16);
    vosk->setXVelocity(0);
    vosk->setYVelocity(0);
    step(3);
    EXPECT_EQ(number("Death Counter") > deaths, kills);
    EXPECT_EQ(inPlay(vosk), !kills);
  }
}

// ---- timed debris ------------------------------------------------------------------------------

TEST_F(LevelEventScenes, game_TheDebrisComesDownInThreePiecesOnTheBackLayer) {
  for (const auto& [scene, xs, times] :
       {std::tuple{134, std::vector<double>{144, 176, 208}, std::vector<int>{0, 69, 138}},
        std::tuple{136, std::vector<double>{112, 144, 176}, std::vector<int>{0, 79, 158}}}) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    startPacked(samplePackedGame());
    Script::startShakingScreen(0.05, 5);
    step(3);
    enter(scene);
    EXPECT_EQ(Engine::engine->master->x(), 0);
    EXPECT_EQ(Engine::engine->master->y(), 0);
    std::vector<int> madeAt;
    std::vector<double> madeX;
    while (levelSteps() < 200) {
      const auto pieces = actorsOfType(kDebris);
      if (pieces.size() > madeAt.size()) {
        madeAt.push_back(levelSteps());
        madeX.push_back(pieces.back()->getX());
        EXPECT_EQ(pieces.back()->getY(), 154);
        EXPECT_EQ(pieces.back()->getLayerName(), "Back");
      }
      step();
    }
    EXPECT_EQ(madeAt, times);
    EXPECT_EQ(madeX, xs);
    TearDown();
  }
}

TEST_F(LevelEventScenes, game_RestartingTheDebrisRoomDropsThePiecesStillToCome) {
  startOn(134);
  step(60);
  ASSERT_EQ(actorsOfType(kDebris).size(), 1u);
  Script::reloadCurrentScene();
  for (int i = 0; i < 100 && levelSteps() < 60 + 100; ++i) step();
  restartCount();
  // The new visit makes its own first piece at once and its second 700 ms later, no more.
  std::vector<double> xs;
  for (const ActorPtr& a : actorsOfType(kDebris)) xs.push_back(a->getX());
  EXPECT_EQ(xs, (std::vector<double>{144, 176}));
}

// ---- region-triggered changes ------------------------------------------------------------------

TEST_F(LevelEventScenes, game_TheSlideBoxSticksInItsSlotAndThePlayerPassesThrough) {
  startOn(65);
  const ActorPtr box = firstOfType(kSlideBox);
  ASSERT_NE(box, nullptr);
  const ActorPtr vosk = explorer();
  place(vosk, 205, 110);
  step(3);
  EXPECT_TRUE(inPlay(vosk));
  EXPECT_NE(box->getAnimation(), "Stuck") << "changed before the box came";
  EXPECT_TRUE(box->isBehaviorEnabled("Slide Box Behavior"));
  place(vosk, 23, 111);
  place(box, 210, 120);
  step(3);
  EXPECT_EQ(box->getAnimation(), "Stuck");
  EXPECT_FALSE(box->isBehaviorEnabled("Slide Box Behavior"));
}

TEST_F(LevelEventScenes, game_TheSlabIsPlacedOnceWhenTheCharacterArrives) {
  startOn(119);
  const ActorPtr slab = Script::getActor(2);
  ASSERT_NE(slab, nullptr);
  const double x0 = slab->getX(), y0 = slab->getY();
  // A stone falling through the region is no actor of the players' group.
  const ActorPtr stone = drop(kStone, 124, 60, 20);
  for (int i = 0; i < 200 && stone->getY() < 110; ++i) step();
  ASSERT_GE(stone->getY(), 110) << "the stone has not passed through the region";
  EXPECT_EQ(slab->getX(), x0);
  EXPECT_EQ(slab->getY(), y0);
  EXPECT_NE(Script::getRegion(0), nullptr);
  const ActorPtr vosk = explorer();
  place(vosk, 124, 108);
  step(2);
  EXPECT_EQ(slab->getX(), 128);
  EXPECT_EQ(slab->getY(), 144);
  EXPECT_NEAR(vosk->getX(), 124, 2) << "the character itself is moved";
  EXPECT_EQ(Script::getRegion(0), nullptr) << "the region stays after its entry";
  // Away and back again: nothing more happens.
  place(slab, x0, y0);
  place(vosk, 40, 108);
  step(3);
  place(vosk, 124, 108);
  step(3);
  EXPECT_EQ(slab->getX(), x0);
}

TEST_F(LevelEventScenes, game_TheCharacterEnteringTheKillZoneIsToldToDie) {
  startOn(181);
  const double deaths = number("Death Counter");
  const ActorPtr vosk = explorer();
  place(vosk, 60, 62);  // in the air beside the zone
  step(2);
  EXPECT_TRUE(inPlay(vosk));
  EXPECT_EQ(number("Death Counter"), deaths);
  place(vosk, 150, 62);
  step(2);
  EXPECT_FALSE(inPlay(vosk)) << "the character entering the zone did not die";
  EXPECT_EQ(number("Death Counter"), deaths + 1);
}

TEST_F(LevelEventScenes, game_TheSpikeBlockFallsOnceItReachesTheLedgesEdge) {
  startOn(192);
  const ActorPtr block = firstOfType(kSpikeBlock);
  ASSERT_NE(block, nullptr);
  step(10);
  EXPECT_EQ(block->getAnimation(), "1");
  place(block, 62, 44);  // its stone at (66, 64), past the ledge's edge
  step();
  EXPECT_EQ(block->getAnimation(), "Fall");
  EXPECT_GE(block->getYVelocity(), 30);
}

// ---- start-of-level set-up ---------------------------------------------------------------------

TEST_F(LevelEventScenes, game_TheDoorsAreShutFromTheStart) {
  startOn(87);
  const auto doors = actorsOfType(kDoor);
  ASSERT_EQ(doors.size(), 3u);
  for (const ActorPtr& d : doors) EXPECT_EQ(d->getAnimation(), "Closed");
}

TEST_F(LevelEventScenes, game_TheBlockAndTheSpikesAreDrawnAboveTheRestOfTheirLayer) {
  startOn(44);
  const ActorPtr block = firstOfType(536);
  const ActorPtr spikes = firstOfType(531);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(spikes, nullptr);
  ASSERT_EQ(block->parent(), spikes->parent());
  const auto* layer = block->parent();
  const int top = int(layer->numChildren()) - 1;
  EXPECT_EQ(layer->getChildIndex(spikes.get()), top);
  EXPECT_EQ(layer->getChildIndex(block.get()), top - 1);
}

}  // namespace
}  // namespace scripttest
