// Headless scenarios of a packed game in simple physics: actors fall onto the tiles and rest
// flush on them, walk into a wall and stop flush against it, and pass through each other under
// a "sensor" response, with the records their collision listeners receive step by step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/ProgramOnFolder.h"
#include "core/Listeners.h"
#include "packer/Packer.h"
#include "platform/display/BitmapData.h"
#include "virelon/Config.h"
#include "virelon/Data.h"
#include "virelon/engine/Engine.h"
#include "virelon/input/Input.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/app/HeadlessHost.h"
#include "virelon/app/ProgramFolder.h"
#include "virelon/app/Universal.h"
#include "virelon/behavior/Script.h"
#include "virelon/models/Media.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/actor/Collision.h"
#include "virelon/models/actor/Region.h"
#include "virelon/models/collision/Mask.h"

namespace {

using namespace virelon;
using models::ActorPtr;
using models::Collision;
using models::CollisionPtr;

std::string png(int w, int h) { return packer::pngOf(*platform::BitmapData::create(w, h, true, 0xFF336699)); }

// 20 x 11 tiles of 16 pixels: a floor on the last row and a wall two tiles high at column 15.
// "Faller" (Players) falls; "Floater" (Actors) ignores gravity. Both are 16 x 16 with one box.
packer::DescriptionFiles game() {
  return {
      {"game.json", R"({"config": {"initSceneID": 0, "physicsMode": "SIMPLE_PHYSICS", "stageWidth": 320,
                                   "stageHeight": 180, "scaleMode": "NO_SCALING"},
                        "collisionPairs": [["Players", "Terrain"], ["Actors", "Terrain"], ["Actors", "Actors"]],
                        "collisionShapes": [{"id": 0, "points": [[0,0],[16,0],[16,16],[0,16]]}]})"},
      {"tilesets/ground.json", R"({"name": "Ground", "image": "ground.png", "tileWidth": 16, "tileHeight": 16,
                                   "tiles": [{"id": 0, "collision": 0}]})"},
      {"tilesets/ground.png", png(16, 16)},
      {"sprites/box.json", R"({"name": "Box", "animations": [{"name": "Still", "image": "box.png",
                                                              "shapes": [{"box": [0, 0, 16, 16]}]}]})"},
      {"sprites/box.png", png(16, 16)},
      {"sprites/wide.json", R"({"name": "Wide", "animations": [{"name": "Still", "image": "wide.png",
                                                                "shapes": [{"box": [2, 0, 16, 16]}]}]})"},
      {"sprites/wide.png", png(20, 16)},
      {"actors/wide.json", R"({"id": 22, "name": "Wide", "sprite": "Wide", "group": "Actors",
                               "physicsMode": "simple", "ignoreGravity": true})"},
      {"actors/faller.json", R"({"id": 20, "name": "Faller", "sprite": "Box", "group": "Players",
                                 "physicsMode": "simple"})"},
      {"actors/floater.json", R"({"id": 21, "name": "Floater", "sprite": "Box", "group": "Actors",
                                  "physicsMode": "simple", "ignoreGravity": true})"},
      {"scenes/level.json", R"({"id": 0, "name": "Level", "tileWidth": 16, "tileHeight": 16, "gravity": [0, 100],
          "legend": {"#": {"tileset": "Ground", "tile": 0}},
          "layers": [{"name": "Main", "rows": [
            "....................", "....................", "....................", "....................",
            "....................", "....................", "....................", "....................",
            "...............#....", "...............#....", "####################"]}],
          "actors": [{"type": "Faller", "x": 32, "y": 100, "id": 1},
                     {"type": "Faller", "x": 160, "y": 144, "id": 2},
                     {"type": "Floater", "x": 40, "y": 40, "id": 3},
                     {"type": "Floater", "x": 80, "y": 40, "id": 4},
                     {"type": "Wide", "x": 40, "y": 80, "id": 5},
                     {"type": "Floater", "x": 100, "y": 80, "id": 6}],
          "regions": [{"id": 0, "name": "Zone", "x": 184, "y": 130, "box": [20, 30]}]})"},
  };
}

class SimplePhysics : public ::testing::Test {
 protected:
  void SetUp() override {
    host = enginetest::startProgramOn(packer::sharedPackedGame(game()));
    // Until the scene is shown; then the test runs the fixed steps itself.
    for (int i = 0; i < 50 && (Engine::engine == nullptr || Engine::engine->scene == nullptr); ++i) host->platform().frame(10);
    ASSERT_NE(Engine::engine, nullptr);
    ASSERT_NE(Engine::engine->scene, nullptr);
  }
  void TearDown() override {
    enginetest::stopProgram(host);
  }

  Engine& engine() { return *Engine::engine; }
  ActorPtr actor(int32_t id) { return engine().getActor(id); }
  void step() { engine().update(Engine::STEP_SIZE); }

  // Registers a plain function as the actor's collision listener; it keeps what it receives.
  void listen(const ActorPtr& a, std::vector<CollisionPtr>& into) {
    core::addListener(a->collisionListeners, core::Value::function([&into](std::span<const core::Value> args) {
                        into.push_back(args[0].objectAs<Collision>());
                        return core::Value();
                      }));
    ++a->collisionListenerCount;
  }

  std::unique_ptr<app::HeadlessHost> host;
};

TEST_F(SimplePhysics, AFallingActorRestsFlushOnTheTileRow) {
  ActorPtr faller = actor(1);
  ASSERT_NE(faller, nullptr);
  faller->setXY(32, 100);
  faller->setYVelocity(0);
  std::vector<CollisionPtr> got;
  listen(faller, got);
  // Gravity 100 adds 1 to the speed per step; a step moves speed / 10 pixels. The floor's top is
  // y = 160, so the 16-pixel box rests at y = 144.
  const double expected[] = {100.1, 100.3, 100.6, 101,   101.5, 102.1, 102.8, 103.6, 104.5, 105.5,
                             106.6, 107.8, 109.1, 110.5, 112,   113.6, 115.3, 117.1, 119,   121,
                             123.1, 125.3, 127.6, 130,   132.5, 135.1, 137.8, 140.6, 143.5, 144,
                             144,   144,   144,   144,   144};
  for (size_t i = 0; i < std::size(expected); ++i) {
    step();
    EXPECT_NEAR(faller->getY(false), expected[i], 1e-9) << "step " << i + 1;
  }
  // Resting: one current record per step, a tile hit from below, and no growth of the tables.
  ASSERT_FALSE(got.empty());
  const CollisionPtr last = got.back();
  EXPECT_TRUE(last->thisFromBottom);
  EXPECT_FALSE(last->thisFromTop);
  EXPECT_TRUE(last->otherFromTop);
  EXPECT_TRUE(last->thisCollidedWithTile);
  EXPECT_TRUE(last->solidCollision);
  EXPECT_EQ(last->otherActor.lock()->ID, models::Actor::TILE_ACTOR_ID);
  got.clear();
  for (int i = 0; i < 1000; ++i) step();
  EXPECT_EQ(got.size(), 1000u);
  EXPECT_EQ(faller->getY(false), 144);
  EXPECT_LE(faller->simpleCollisions.size(), 2u);
  const ActorPtr terrain = last->otherActor.lock();
  EXPECT_LE(terrain->simpleCollisions.size(), 4u);  // the mirrors of both resting actors
}

TEST_F(SimplePhysics, AWalkingActorStopsFlushAgainstAWall) {
  ActorPtr walker = actor(2);
  ASSERT_NE(walker, nullptr);
  std::vector<CollisionPtr> got;
  listen(walker, got);
  std::vector<double> xs;
  for (int i = 0; i < 12; ++i) {
    walker->setXVelocity(100);  // 10 pixels per step, held on like a control
    step();
    xs.push_back(walker->getX(false));
  }
  // The wall's left side is x = 240: the box's right edge ends there.
  const std::vector<double> expected = {170, 180, 190, 200, 210, 220, 224, 224, 224, 224, 224, 224};
  EXPECT_EQ(xs, expected);
  EXPECT_EQ(walker->getY(false), 144);  // still on the floor
  EXPECT_EQ(walker->getXVelocity(), 0);
  EXPECT_EQ(walker->getYVelocity(), 0);  // one move stopped on both axes
  // Standing on the floor, one move hits the tiles twice with the same pair of masks: the floor's
  // record (filed after the wall's) is the one delivered.
  ASSERT_FALSE(got.empty());
  EXPECT_TRUE(got.back()->thisFromBottom);

  // Floating at the wall's height, the wall's record is delivered: the tiles on the right.
  ActorPtr floater = actor(4);
  floater->setXY(200, 130);
  std::vector<CollisionPtr> side;
  listen(floater, side);
  for (int i = 0; i < 4; ++i) {
    floater->setXVelocity(100);
    step();
  }
  EXPECT_EQ(floater->getX(false), 224);
  EXPECT_EQ(floater->getY(false), 130);
  ASSERT_FALSE(side.empty());
  const Collision& c = *side.back();
  EXPECT_TRUE(c.thisFromRight);
  EXPECT_FALSE(c.thisFromLeft);
  EXPECT_TRUE(c.otherFromLeft);
  EXPECT_FALSE(c.otherFromRight);
  EXPECT_FALSE(c.thisFromBottom || c.thisFromTop || c.otherFromTop || c.otherFromBottom);
  EXPECT_TRUE(c.thisCollidedWithTile);
  EXPECT_TRUE(c.solidCollision);
  EXPECT_EQ(c.bounds.x, 240);  // the wall's cell
}

TEST_F(SimplePhysics, OverlappingSensorsGetOneRecordEachPerStepWithTheirSides) {
  Collision::addGroupResponse(3, 3, "sensor");
  ActorPtr a = actor(3), b = actor(4);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  a->setXY(70, 40);  // overlapping b (x 80) by 6 pixels
  std::vector<CollisionPtr> gotA, gotB;
  listen(a, gotA);
  listen(b, gotB);
  for (int i = 0; i < 5; ++i) {
    gotA.clear();
    gotB.clear();
    a->setXVelocity(10);  // one pixel a step, through b
    step();
    EXPECT_EQ(a->getX(false), 71 + i);
    ASSERT_EQ(gotA.size(), 1u) << "step " << i;
    ASSERT_EQ(gotB.size(), 1u) << "step " << i;
    const Collision& ra = *gotA[0];
    const Collision& rb = *gotB[0];
    EXPECT_EQ(ra.otherActor.lock(), b);
    EXPECT_EQ(rb.otherActor.lock(), a);
    EXPECT_TRUE(ra.thisFromRight && !ra.thisFromLeft);
    EXPECT_TRUE(ra.otherFromLeft && !ra.otherFromRight);
    EXPECT_TRUE(rb.thisFromLeft && !rb.thisFromRight);
    EXPECT_TRUE(rb.otherFromRight && !rb.otherFromLeft);
    EXPECT_FALSE(ra.solidCollision);
    EXPECT_TRUE(ra.thisCollidedWithSensor);
    EXPECT_EQ(ra.linkedCollision.lock().get(), &rb);
  }
  // Standing still keeps the records current: they are delivered again.
  gotA.clear();
  gotB.clear();
  a->setXVelocity(0);
  step();
  EXPECT_EQ(gotA.size(), 1u);
  EXPECT_EQ(gotB.size(), 1u);

  // Apart again: the records go stale, nobody hears of them, and the next move recycles them.
  a->setXY(10, 40);
  gotA.clear();
  gotB.clear();
  a->setXVelocity(10);
  step();
  step();
  EXPECT_TRUE(gotA.empty());
  EXPECT_TRUE(gotB.empty());
  EXPECT_TRUE(a->simpleCollisions.empty());
  EXPECT_TRUE(b->simpleCollisions.empty());
}

TEST_F(SimplePhysics, APushSeenByBothActorsAndSceneListenersBothWays) {
  // Scene listeners filed both ways round, so one of them receives the other side's view; the
  // actors' own listeners must still see their own side at every step of a long push, the
  // scene's lists each the side of its own first type.
  ActorPtr wide = actor(5), block = actor(6);
  ASSERT_NE(wide, nullptr);
  ASSERT_NE(block, nullptr);
  std::vector<CollisionPtr> gotWide, gotBlock, gotWideFirst, gotBlockFirst;
  listen(wide, gotWide);
  listen(block, gotBlock);
  const auto fileSceneListener = [this](int32_t first, int32_t second, std::vector<CollisionPtr>& into) {
    core::ListRef& list = engine().collisionListeners[first][second];
    if (!list) list = core::makeList();
    core::addListener(list, core::Value::function([&into](std::span<const core::Value> args) {
                        into.push_back(args[0].objectAs<Collision>());
                        return core::Value();
                      }));
  };
  fileSceneListener(22, 21, gotWideFirst);
  fileSceneListener(21, 22, gotBlockFirst);
  // Who a record is for, seen from which side: (this, other, this from the left, from the right).
  const auto expectSide = [](const std::vector<CollisionPtr>& got, const ActorPtr& self, const ActorPtr& other,
                             bool fromLeft, const char* who, int step) {
    ASSERT_EQ(got.size(), 1u) << who << ", step " << step;
    const Collision& c = *got[0];
    EXPECT_EQ(c.thisActor.lock(), self) << who << ", step " << step;
    EXPECT_EQ(c.otherActor.lock(), other) << who << ", step " << step;
    EXPECT_EQ(c.thisFromLeft, fromLeft) << who << ", step " << step;
    EXPECT_EQ(c.thisFromRight, !fromLeft) << who << ", step " << step;
    EXPECT_EQ(c.otherFromLeft, !fromLeft) << who << ", step " << step;
  };
  // Five steps of 10 pixels bring the wide actor's box against the block; it then pushes for 61.
  for (int i = 0; i < 66; ++i) {
    for (auto* got : {&gotWide, &gotBlock, &gotWideFirst, &gotBlockFirst}) got->clear();
    wide->setXVelocity(100);
    step();
    if (i < 5) continue;
    EXPECT_EQ(wide->getX(false), 82) << "step " << i;
    expectSide(gotWide, wide, block, false, "the pusher's own listener", i);
    expectSide(gotBlock, block, wide, true, "the block's own listener", i);
    expectSide(gotWideFirst, wide, block, false, "the scene's pusher-block list", i);
    expectSide(gotBlockFirst, block, wide, true, "the scene's block-pusher list", i);
    // The two actors' records are still each other's mirrors, however the scene's lists saw them.
    if (gotWide.size() == 1 && gotBlock.size() == 1) {
      EXPECT_EQ(gotWide[0]->linkedCollision.lock(), gotBlock[0]) << "step " << i;
      EXPECT_EQ(gotBlock[0]->linkedCollision.lock(), gotWide[0]) << "step " << i;
    }
  }
}

TEST_F(SimplePhysics, AnActorWalkingThroughARegionEntersOnceAndLeavesOnce) {
  // The resting walker's vertical move is walked pixel by pixel against the floor, which is
  // where regions on the way are tested.
  ActorPtr walker = actor(2);
  std::shared_ptr<models::Region> zone = engine().getRegion(0);
  ASSERT_NE(walker, nullptr);
  ASSERT_NE(zone, nullptr);
  std::vector<std::pair<std::string, int>> events;
  int stepNo = 0;
  auto note = [&](const char* what) {
    return core::Value::function([&events, &stepNo, what](std::span<const core::Value> args) {
      EXPECT_EQ(args[0].objectAs<models::Actor>()->ID, 2);
      events.emplace_back(what, stepNo);
      return core::Value();
    });
  };
  core::addListener(zone->whenActorEntersListeners, note("enter"));
  core::addListener(zone->whenActorExitsListeners, note("exit"));
  std::vector<CollisionPtr> got;
  listen(walker, got);
  walker->setXY(150, 144);
  for (stepNo = 0; stepNo < 40; ++stepNo) {
    walker->setXVelocity(20);  // two pixels a step, left of the region to well past it
    got.clear();
    step();
    // In the region or out of it, the walker rests on the floor and meets it at every step.
    EXPECT_EQ(walker->getY(false), 144) << "step " << stepNo;
    ASSERT_FALSE(got.empty()) << "step " << stepNo;
    EXPECT_TRUE(got.back()->thisFromBottom) << "step " << stepNo;
    EXPECT_TRUE(got.back()->thisCollidedWithTile) << "step " << stepNo;
    EXPECT_EQ(got.back()->groupB, models::collision::kTileGroup) << "step " << stepNo;
    if (stepNo == 20) {
      EXPECT_TRUE(engine().isInRegion(walker.get(), zone.get()));
    }
  }
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, "enter");
  EXPECT_EQ(events[1].first, "exit");
  EXPECT_LT(events[0].second, 20);
  EXPECT_GT(events[1].second, 20);
  EXPECT_FALSE(engine().isInRegion(walker.get(), zone.get()));
}

// The region re-tests what it holds with the actors' collision masks: "Wide" is 20 pixels wide
// with a 16-pixel box from its third pixel, and the region spans x 184 to 204.
TEST_F(SimplePhysics, ARegionLetsGoOfAnActorWhoseCollisionBoxLeftIt) {
  ActorPtr wide = actor(5);
  std::shared_ptr<models::Region> zone = engine().getRegion(0);
  ASSERT_NE(wide, nullptr);
  ASSERT_NE(zone, nullptr);
  struct Case {
    double x;
    bool inside;
  };
  const Case cases[] = {
      {183, true},   // box 185..201
      {186, true},   // box 188..204: its right edge on the region's
      {203, false},  // frame 203..223 still meets the region, box 205..221 does not
      {165, false},  // frame 165..185 still meets it, box 167..183 does not
  };
  for (const Case& c : cases) {
    wide->setXY(190, 135);
    wide->setXVelocity(0);
    wide->setYVelocity(0);
    zone->addActor(wide.get());
    step();
    ASSERT_TRUE(zone->containsActor(wide.get()));
    int exits = 0;
    core::addListener(zone->whenActorExitsListeners, core::Value::function([&exits](std::span<const core::Value>) {
                        ++exits;
                        return core::Value();
                      }));
    wide->setXY(c.x, 135);
    step();
    EXPECT_EQ(zone->containsActor(wide.get()), c.inside) << c.x;
    EXPECT_EQ(exits, c.inside ? 0 : 1) << c.x;
    zone->whenActorExitsListeners = core::makeList();
  }
}

TEST_F(SimplePhysics, ADestroyedActorIsNoObstacleAndLeavesNoRecords) {
  ActorPtr a = actor(3), b = actor(4);
  a->setXY(60, 40);
  a->setXVelocity(100);
  step();
  EXPECT_EQ(a->getX(false), 64);  // flush against b
  EXPECT_FALSE(b->simpleCollisions.empty());
  engine().removeActor(b);
  EXPECT_TRUE(a->simpleCollisions.empty());  // the pair's records went with b
  a->setXVelocity(100);
  step();
  EXPECT_EQ(a->getX(false), 74);  // through where b stood
}

// A move of both axes whose first axis is free and whose second meets an actor: the first axis
// moves all the way and the second stops flush, with a record on each side, whether few actors
// could be met (the second test goes over those the first tested) or many (it walks the groups
// again): a dozen more floaters far away make the difference.
TEST_F(SimplePhysics, AMoveOfBothAxesStopsFlushOnTheSecondAxisHoweverManyCouldBeMet) {
  const auto floater = std::dynamic_pointer_cast<models::ActorType>(Data::get().resources.get(21));
  ASSERT_NE(floater, nullptr);
  for (const int extra : {0, 12}) {
    SCOPED_TRACE(extra);
    TearDown();
    SetUp();
    for (int i = 0; i < extra; ++i) engine().createActorOfType(floater, 200 + 20 * (i % 4), 20 * (i / 4), 0);
    ActorPtr a = actor(3), b = actor(4);
    a->setXY(40, 40);
    b->setXY(46, 60);  // below and right of a: a's box at x + 3 clears it, at y + 10 meets it
    a->setXVelocity(30);
    a->setYVelocity(100);
    step();
    EXPECT_EQ(a->getX(false), 43);
    EXPECT_EQ(a->getY(false), 44);  // flush on b's top
    EXPECT_EQ(a->getYVelocity(), 0);
    EXPECT_EQ(a->getXVelocity(), 30);
    ASSERT_EQ(a->simpleCollisions.size(), 1u);
    const CollisionPtr& record = a->simpleCollisions.begin()->record;
    EXPECT_TRUE(record->thisFromBottom);
    EXPECT_EQ(record->otherActor.lock(), b);
    EXPECT_EQ(b->simpleCollisions.size(), 1u);
  }
}

TEST_F(SimplePhysics, TheHittingBoxStopsFlushAndQueriesPutTheActorBack) {
  // A 20-pixel actor whose box starts 2 pixels in and is 16 wide, moving right into an obstacle
  // whose box starts at x = 100: the origin stops 8 pixels before it (10 - (20 - 18)).
  ActorPtr wide = actor(5), block = actor(6);
  ASSERT_NE(wide, nullptr);
  for (int i = 0; i < 6; ++i) {
    wide->setXVelocity(100);  // 10 pixels a step: the last one is blocked and walked pixel by pixel
    step();
  }
  EXPECT_EQ(wide->realX, 92);
  EXPECT_EQ(wide->getX(false), 82);
  EXPECT_EQ(wide->getXVelocity(), 0);

  // Queries at a trial position: the position is the same afterwards; collideTypes gathers an
  // actor once, so a second call at the same place adds nothing.
  const double x = wide->realX, y = wide->realY, cx = wide->colX;
  wide->clearCollidedList();
  EXPECT_EQ(wide->collideTypes(&*wide->groupsToCollideWith, x + 5, y), block);
  EXPECT_EQ(wide->collideTypes(&*wide->groupsToCollideWith, x + 5, y), nullptr);
  EXPECT_EQ(wide->collide(3, x + 5, y), block);
  EXPECT_EQ(wide->collide(3, x - 50, y), nullptr);
  EXPECT_EQ(wide->collideWith(block, x + 5, y), block);
  EXPECT_EQ(wide->collideWith(block, x, y), nullptr);  // flush is not overlapping
  std::vector<ActorPtr> into;
  wide->collideInto(3, x + 5, y, into);
  wide->collideInto(3, x + 5, y, into);
  EXPECT_EQ(into, std::vector<ActorPtr>{block});
  EXPECT_EQ(wide->realX, x);
  EXPECT_EQ(wide->realY, y);
  EXPECT_EQ(wide->colX, cx);
  block->collidable = false;
  EXPECT_EQ(wide->collide(3, x + 5, y), nullptr);
  block->collidable = true;

  // Moves from outside data that are not numbers, or absurdly long, end at once.
  wide->moveActorBy(std::nan(""), 0, &*wide->groupsToCollideWith, true);
  EXPECT_EQ(wide->realX, x);
  wide->moveActorBy(-1e300, 0, &*wide->groupsToCollideWith, false);
  EXPECT_TRUE(std::isfinite(wide->realX));
  wide->moveActorTowards(wide->realX, wide->realY + 100, 5);  // no groups: unhindered
  EXPECT_TRUE(std::isfinite(wide->realY));
}

// Every record of the actor's table is linked with a mirror that links back and is filed in
// the other actor's table, current exactly when the record is; the other actors' tables hold no
// more records against this actor than its own holds.
void expectPairedRecords(const ActorPtr& a, const std::vector<ActorPtr>& others, int step) {
  size_t mirrors = 0;
  for (const ActorPtr& o : others) {
    for (const auto& [key, m] : o->simpleCollisions) mirrors += m->otherActor.lock() == a ? 1 : 0;
  }
  EXPECT_EQ(mirrors, a->simpleCollisions.size()) << "step " << step;
  for (const auto& [key, r] : a->simpleCollisions) {
    const CollisionPtr m = r->linkedCollision.lock();
    ASSERT_NE(m, nullptr) << "step " << step;
    EXPECT_EQ(m->linkedCollision.lock(), r) << "step " << step;
    const ActorPtr other = r->otherActor.lock();
    ASSERT_NE(other, nullptr) << "step " << step;
    EXPECT_TRUE(other->simpleCollisions.holds(*m)) << "step " << step;
    EXPECT_EQ(m->remove, r->remove) << "step " << step;
    EXPECT_EQ(m->thisFromTop, r->otherFromTop) << "step " << step;
    EXPECT_EQ(m->thisFromLeft, r->otherFromLeft) << "step " << step;
  }
  // And from the other side: each record another actor holds against this one is the mirror of a
  // record filed in this actor's table.
  for (const ActorPtr& o : others) {
    for (const auto& [key, m] : o->simpleCollisions) {
      if (m->otherActor.lock() != a) continue;
      const CollisionPtr r = m->linkedCollision.lock();
      ASSERT_NE(r, nullptr) << "step " << step;
      EXPECT_EQ(r->linkedCollision.lock(), m) << "step " << step;
      EXPECT_TRUE(a->simpleCollisions.holds(*r)) << "step " << step;
    }
  }
}

TEST_F(SimplePhysics, RecordsStayPairedWithTheirMirrorsWhileRestingAndPushing) {
  ActorPtr faller = actor(1), walker = actor(2);
  faller->setXY(32, 140);
  std::vector<CollisionPtr> got;
  listen(faller, got);
  ActorPtr terrain;
  // Seventy steps: the walker pushes the wall for more than sixty of them, well past the step
  // (the 43rd) at which a pair once came apart.
  for (int i = 0; i < 70; ++i) {
    walker->setXVelocity(100);  // pressed against the wall from the seventh step on
    step();
    if (!terrain && !got.empty()) terrain = got.back()->otherActor.lock();
    if (terrain) {
      expectPairedRecords(faller, {terrain}, i);
      expectPairedRecords(walker, {terrain}, i);
    }
  }
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(walker->getX(false), 224);
  // Each step delivers one current record of the floor, filed anew under a growing key.
  got.clear();
  std::vector<int32_t> keys;
  for (int i = 0; i < 3; ++i) {
    step();
    ASSERT_EQ(got.size(), size_t(i + 1));
    EXPECT_TRUE(got.back()->thisFromBottom);
    EXPECT_FALSE(got.back()->remove);
    keys.push_back(got.back()->tableKey);
  }
  EXPECT_LT(keys[0], keys[1]);
  EXPECT_LT(keys[1], keys[2]);
}

// Everything a script reads of a record, as it was when the record was delivered.
struct RecordValues {
  bool flags[16], useBounds, remove, solid;
  int32_t groupA, groupB;
  double bounds[4];
  const void *maskA, *maskB, *thisActor, *otherActor, *actorA, *actorB, *thisShape, *otherShape, *points;
  size_t pointCount;
  bool operator==(const RecordValues&) const = default;
};
RecordValues valuesOf(const Collision& c) {
  return {{c.thisFromTop, c.thisFromLeft, c.thisFromBottom, c.thisFromRight, c.thisCollidedWithActor,
           c.thisCollidedWithTile, c.thisCollidedWithSensor, c.thisCollidedWithTerrain, c.otherFromTop,
           c.otherFromLeft, c.otherFromBottom, c.otherFromRight, c.otherCollidedWithActor, c.otherCollidedWithTile,
           c.otherCollidedWithSensor, c.otherCollidedWithTerrain},
          c.useBounds, c.remove, c.solidCollision, c.groupA, c.groupB,
          {c.bounds.x, c.bounds.y, c.bounds.width, c.bounds.height},
          c.maskA.get(), c.maskB.get(), c.thisActor.lock().get(), c.otherActor.lock().get(), c.actorA.lock().get(),
          c.actorB.lock().get(), c.thisShape, c.otherShape, c.points.get(), c.points->size()};
}

// Two actors resting on the floor: at every step each renews its floor record and the record's
// mirror in the terrain's table where they are filed. The pair reads exactly as the new pair of
// the first step did (record and mirror alike), under keys above every earlier one in both tables,
// the terrain's table walked in key order; and the renewed mirror, not the only one there, is
// moved to the end of its table each time.
TEST_F(SimplePhysics, ARenewedRecordAndMirrorReadAsTheNewPairDid) {
  ActorPtr a = actor(1), b = actor(2);
  a->setXY(32, 144);
  std::vector<CollisionPtr> gotA, gotB;
  listen(a, gotA);
  listen(b, gotB);
  struct Seen {
    RecordValues record, mirror;
    int32_t recordKey, mirrorKey;
  };
  std::vector<Seen> seen[2];
  ActorPtr terrain;
  ASSERT_TRUE(a->simpleCollisions.empty());  // its first step makes a new pair
  for (int i = 0; i < 6; ++i) {
    gotA.clear();
    gotB.clear();
    step();
    ASSERT_EQ(gotA.size(), 1u) << "step " << i;
    ASSERT_EQ(gotB.size(), 1u) << "step " << i;
    for (int k = 0; k < 2; ++k) {
      const CollisionPtr& r = (k == 0 ? gotA : gotB).front();
      const CollisionPtr m = r->linkedCollision.lock();
      ASSERT_NE(m, nullptr) << "step " << i;
      EXPECT_EQ(m->linkedCollision.lock(), r) << "step " << i;
      seen[k].push_back({valuesOf(*r), valuesOf(*m), r->tableKey, m->tableKey});
      terrain = r->otherActor.lock();
    }
    ASSERT_NE(terrain, nullptr);
    std::vector<int32_t> keys;
    for (const auto& [key, m] : terrain->simpleCollisions) keys.push_back(key);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << "step " << i;
    ASSERT_EQ(keys.size(), 2u) << "step " << i;
    // b moves after a: its mirror comes last.
    EXPECT_EQ(keys.back(), seen[1].back().mirrorKey) << "step " << i;
    EXPECT_EQ(keys.front(), seen[0].back().mirrorKey) << "step " << i;
  }
  for (int k = 0; k < 2; ++k) {
    const Seen& first = seen[k].front();
    EXPECT_TRUE(first.record.flags[2] && first.record.solid && first.record.useBounds) << "actor " << k;
    EXPECT_EQ(first.record.bounds[1], 160) << "actor " << k;  // the floor's top
    EXPECT_EQ(first.mirror.bounds[1], 0) << "actor " << k;    // a mirror has no bounds of its own
    for (size_t i = 1; i < seen[k].size(); ++i) {
      EXPECT_TRUE(seen[k][i].record == first.record) << "actor " << k << ", step " << i;
      EXPECT_TRUE(seen[k][i].mirror == first.mirror) << "actor " << k << ", step " << i;
      EXPECT_GT(seen[k][i].recordKey, seen[k][i - 1].recordKey) << "actor " << k << ", step " << i;
      EXPECT_GT(seen[k][i].mirrorKey, seen[k][i - 1].mirrorKey) << "actor " << k << ", step " << i;
    }
  }
}

// Resting on the floor against a wall it keeps pushing, a walker's every move meets the tiles
// twice with one pair of masks, the wall first. The pair's first record decides each time: a
// side record is merged (so the wall's record, refreshed by the wall, takes the floor's hit as
// well and is the one delivered), a floor record makes a new one. The two steps alternate: one
// delivers the floor's hit alone, the next files a new wall record and a new floor record after
// it and delivers both, in that order.
TEST_F(SimplePhysics, AWalkerPushingAWallWhileRestingAlternatesOneAndTwoRecords) {
  ActorPtr walker = actor(2);
  std::vector<CollisionPtr> got;
  listen(walker, got);
  for (int i = 0; i < 8; ++i) {
    walker->setXVelocity(100);
    step();
  }
  ASSERT_EQ(walker->getX(false), 224);
  size_t lastSize = 0;
  for (int i = 0; i < 8; ++i) {
    got.clear();
    walker->setXVelocity(100);
    step();
    ASSERT_TRUE(got.size() == 1 || got.size() == 2) << "step " << i;
    if (i > 0) {
      EXPECT_NE(got.size(), lastSize) << "step " << i;
    }
    lastSize = got.size();
    const CollisionPtr floor = got.back();
    EXPECT_TRUE(floor->thisFromBottom && !floor->thisFromRight) << "step " << i;
    EXPECT_EQ(floor->bounds.y, 160) << "step " << i;
    if (got.size() == 2) {
      EXPECT_TRUE(got[0]->thisFromRight && !got[0]->thisFromBottom) << "step " << i;
      EXPECT_EQ(got[0]->bounds.x, 240) << "step " << i;
      EXPECT_LT(got[0]->tableKey, floor->tableKey) << "step " << i;
    }
    EXPECT_EQ(walker->getX(false), 224);
    EXPECT_EQ(walker->getY(false), 144);
  }
}

// Simple moves make no points: a record's list holds only what a script put there, and the next
// refresh of the record (or of the mirror sharing its list) empties it again, whether the script
// wrote through the record or through its mirror, and however the record is refreshed (a resting
// actor's floor record is filed anew from the stale one, a pushing actor's wall record merged).
TEST_F(SimplePhysics, PointsAScriptPutsOnARecordAreGoneAtItsNextRefresh) {
  ActorPtr faller = actor(1), walker = actor(2);
  faller->setXY(32, 140);
  const core::Value points = core::Value(core::makeList({core::Value(std::static_pointer_cast<core::Object>(
      std::make_shared<models::CollisionPoint>(1, 2, 0, 1)))}));
  int step = 0, delivered = 0;
  auto writer = [&](const ActorPtr& a) {
    core::addListener(a->collisionListeners, core::Value::function([&](std::span<const core::Value> args) {
                        const CollisionPtr c = args[0].objectAs<Collision>();
                        EXPECT_TRUE(c->points->empty()) << "step " << step;
                        ++delivered;
                        // Every other step through the mirror, which shares the record's list.
                        const CollisionPtr target = step % 2 == 0 ? c : c->linkedCollision.lock();
                        EXPECT_NE(target, nullptr);
                        if (target != nullptr) {
                          EXPECT_TRUE(target->setField("points", points));
                          EXPECT_EQ(c->points->size(), 1u);
                        }
                        return core::Value();
                      }));
    ++a->collisionListenerCount;
  };
  writer(faller);
  writer(walker);
  for (step = 0; step < 30; ++step) {
    walker->setXVelocity(100);  // pressed against the wall from the seventh step on
    this->step();
  }
  EXPECT_EQ(walker->getX(false), 224);
  EXPECT_GT(delivered, 40);
}

TEST_F(SimplePhysics, ARecordKeptByAListenerOutlivesItsActor) {
  ActorPtr faller = actor(2), other = actor(1);
  other->setXY(32, 140);
  std::vector<CollisionPtr> got;
  listen(faller, got);
  for (int i = 0; i < 3; ++i) step();
  ASSERT_FALSE(got.empty());
  const CollisionPtr kept = got.back();
  const ActorPtr terrain = kept->otherActor.lock();
  ASSERT_NE(terrain, nullptr);
  got.clear();
  engine().removeActor(faller);
  faller = nullptr;
  // The mirrors went with the actor; the terrain's table goes on serving the other actor.
  for (int i = 0; i < 5; ++i) step();
  EXPECT_TRUE(kept->thisActor.expired());
  EXPECT_EQ(kept->table, nullptr);
  for (const auto& [key, m] : terrain->simpleCollisions) EXPECT_EQ(m->otherActor.lock(), other);
  expectPairedRecords(other, {terrain}, 5);
}

TEST_F(SimplePhysics, AnActorKilledByAListenerMidStepLeavesNoRecordsBehind) {
  Collision::addGroupResponse(3, 3, "sensor");
  ActorPtr a = actor(3), b = actor(4);
  a->setXY(70, 40);  // overlapping b
  int heard = 0;
  core::addListener(a->collisionListeners, core::Value::function([&](std::span<const core::Value> args) {
                      ++heard;
                      const CollisionPtr c = args[0].objectAs<Collision>();
                      if (const ActorPtr o = c->otherActor.lock()) engine().removeActor(o);
                      return core::Value();
                    }));
  ++a->collisionListenerCount;
  a->setXVelocity(10);
  step();
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(a->simpleCollisions.empty());
  EXPECT_TRUE(b->simpleCollisions.empty());
  b = nullptr;
  for (int i = 0; i < 5; ++i) {
    a->setXVelocity(10);
    step();
  }
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(a->getX(false), 76);
  EXPECT_TRUE(a->simpleCollisions.empty());
}

// Once out of play, an actor is held only where the rules keep it: a removed one stays in its
// type's reuse pool (never to be reused), and a parked one the pool lets go of is held by nothing.
// Neither the actor that ran into it, nor its group, nor a task bound to it whose function holds
// it may keep it past the next step. Each target is hit first, so both sides file records.
TEST_F(SimplePhysics, AnActorOutOfPlayIsHeldOnlyByItsTypesPoolAfterTheNextStep) {
  enum class Leave { Removed, Dies, ParkedThenLetGo };
  const std::shared_ptr<models::ActorType> floater = std::dynamic_pointer_cast<models::ActorType>(
      Data::get().resources.get(21));
  ASSERT_NE(floater, nullptr);
  int row = 0;
  for (const Leave leave : {Leave::Removed, Leave::Dies, Leave::ParkedThenLetGo}) {
    SCOPED_TRACE(row);
    const double y = 20 + 20 * row++;
    // The target is made first: the scripting interface keeps the last actor made, by rule.
    ActorPtr target = engine().createActorOfType(floater, 200, y, -1);
    const ActorPtr hitter = engine().createActorOfType(floater, 180, y, -1);
    ASSERT_TRUE(target && hitter);
    target->setXY(200, y);
    hitter->setXY(180, y);
    hitter->setXVelocity(100);
    step();
    ASSERT_FALSE(hitter->simpleCollisions.empty());
    ASSERT_FALSE(target->simpleCollisions.empty());
    bool ran = false;
    behavior::Script::runLater(
        30, core::Value::function([&ran, held = target](std::span<const core::Value>) {
          ran = true;
          return core::Value();
        }),
        target);
    const int32_t id = target->ID;
    const std::weak_ptr<models::Actor> gone = target;
    switch (leave) {
      case Leave::Removed: engine().removeActor(target); break;
      case Leave::Dies: target->die(); break;
      case Leave::ParkedThenLetGo:
        engine().recycleActor(target);
        engine().optimizePool();
        break;
    }
    target = nullptr;
    host->platform().frame(11);  // a step, then the frame takes dying actors out of play
    for (int i = 0; i < 4; ++i) step();
    EXPECT_FALSE(ran);
    const std::vector<ActorPtr>* pool = engine().getRecycledActorsOfType(floater);
    ASSERT_NE(pool, nullptr);
    const auto inPool = std::find_if(pool->begin(), pool->end(), [id](const ActorPtr& a) { return a->ID == id; });
    if (leave == Leave::ParkedThenLetGo) {
      EXPECT_EQ(inPool, pool->end());
      EXPECT_TRUE(gone.expired());
      continue;
    }
    ASSERT_NE(inPool, pool->end());
    EXPECT_TRUE((*inPool)->destroyed);
    EXPECT_FALSE((*inPool)->recycled);  // so never reused
    // The pool's handle is the only one left.
    engine().recycledActorsOfType[21].erase(inPool);
    EXPECT_TRUE(gone.expired());
  }
  // A region taken out of the scene is held by nothing either (without the physics world it
  // was also in the regions' group).
  std::weak_ptr<models::Region> region = engine().getRegion(0);
  ASSERT_FALSE(region.expired());
  engine().removeRegion(0);
  step();
  EXPECT_TRUE(region.expired());
}

}  // namespace
