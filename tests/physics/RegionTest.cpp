// Regions and terrain areas: the entry and exit queues, counting by actor over several fixtures,
// resizing by the corner, terrain fixtures and sizes, ids, and regions without the physics world.
#include <gtest/gtest.h>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

#include "physics/SceneFixture.h"
#include "virelon/Data.h"
#include "virelon/models/actor/ActorType.h"

namespace {

using namespace physicstest;
using enginetest::Probe;
using virelon::models::Region;
using virelon::models::Terrain;

// Without gravity the actors stay where they are put, so they enter or leave a region only when a
// test moves them, changes the region or calls it directly.
const char* kEmpty = R"({ "id": 0, "name": "Test", "width": 320, "height": 240, "tileWidth": 20, "tileHeight": 20,
    "gravity": [0, 0], "layers": [ { "name": "Main" } ],
    "actors": [ { "type": "Crate", "x": 10, "y": 10, "layer": "Main", "id": 1 },
                { "type": "Crate", "x": 40, "y": 10, "layer": "Main", "id": 2 },
                { "type": "Twin", "x": 200, "y": 10, "layer": "Main", "id": 3 } ] })";

const char* kTwin = R"(, { "id": 41, "name": "Twin", "sprite": "Twin", "group": "Actors", "body": "dynamic",
    "ignoreGravity": true })";

class Regions : public PhysicsScene {
 protected:
  void SetUp() override {
    PhysicsScene::SetUp();
    packer::DescriptionFiles files = crateGame(kEmpty, kTwin);
    // Two separate boxes with a 20-pixel gap: with the actor at x = 200 they span 200 to 210 and
    // 230 to 240, so a region can cover one without the other.
    files["sprites/twin.json"] = R"({ "name": "Twin", "animations": [ { "name": "Still", "image": "plank.png",
        "shapes": [ { "box": [0, 0, 10, 10] }, { "box": [30, 0, 10, 10] } ] } ] })";
    startGame(files);
    a = engine().getActor(1);
    b = engine().getActor(2);
    ASSERT_TRUE(a && b);
  }
  // Keeps the order of the calls, which the queue test relies on. The first argument of each
  // recorded call must be an Actor.
  std::vector<int32_t> idsOf(const Probe& p) {
    std::vector<int32_t> ids;
    for (const auto& args : p.args) ids.push_back(std::dynamic_pointer_cast<Actor>(args[0].asObject())->ID);
    return ids;
  }
  ActorPtr a, b;
};

TEST_F(Regions, TheQueuesTellEntriesLatestFirstAndCancelALeaveAndReturn) {
  // Neither crate lies in this area (y from 100 to 150), so membership here comes from the direct
  // calls alone, and the region's update does not drop actors for being outside.
  auto region = engine().createBoxRegion(0, 100, 50, 50);
  struct Row {
    std::function<void()> act;
    std::vector<int32_t> entered, left;
  };
  // The rows share one region and build on each other: both crates are inside after the first, and
  // b is outside after the third. A leave followed by a return cancels out and a repeated leave
  // counts once, but an entry followed by a leave is reported as both.
  const std::vector<Row> rows{
      {[&] { region->addActor(a.get()), region->addActor(b.get()); }, {2, 1}, {}},
      {[&] { region->removeActor(a.get()), region->addActor(a.get()); }, {}, {}},
      {[&] { region->removeActor(b.get()), region->removeActor(b.get()); }, {}, {2}},
      {[&] { region->addActor(b.get()), region->removeActor(b.get()); }, {2}, {2}},
      {[&] { region->addActor(engine().camera.get()); }, {}, {}},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    Probe enters, exits;
    // The probes live for one row only, so those of the row before have to be taken off before the
    // region updates again.
    region->whenActorEntersListeners->clear();
    region->whenActorExitsListeners->clear();
    region->whenActorEntersListeners->push_back(enters.fn);
    region->whenActorExitsListeners->push_back(exits.fn);
    rows[i].act();
    region->innerUpdate(10, true);
    EXPECT_EQ(idsOf(enters), rows[i].entered);
    EXPECT_EQ(idsOf(exits), rows[i].left);
  }
  EXPECT_TRUE(region->containsActor(a.get()));
  EXPECT_FALSE(region->containsActor(b.get()));
  EXPECT_FALSE(region->containsActor(engine().camera.get())) << "the camera (id -1) is never recorded";
}

TEST_F(Regions, AnActorOfTwoFixturesEntersOnceAndLeavesAtItsLastContact) {
  const ActorPtr twin = engine().getActor(3);
  // The region covers only the twin's left box at first.
  auto region = engine().createBoxRegion(195, 5, 20, 20);
  Probe enters, exits;
  region->whenActorEntersListeners->push_back(enters.fn);
  region->whenActorExitsListeners->push_back(exits.fn);
  step(2);
  EXPECT_EQ(enters.calls, 1);
  // A box region holds its shape twice (the body's own fixture and the listed one).
  EXPECT_EQ(twin->regionContacts.size(), 2u);
  EXPECT_EQ(twin->contactCount, 0) << "region contacts are not ordinary contacts";
  // Wider, over both boxes: the rebuilt fixture's contacts begin again before the region's
  // update, so the exit the rebuild queued is cancelled.
  region->setRegionSize(60, 20);
  // The region now spans x = 195 to 255 and so covers both boxes of the twin.
  step(2);
  EXPECT_EQ(enters.calls, 1);
  EXPECT_EQ(exits.calls, 0);
  // Still two, but made up differently: before, one box met the region's two fixtures; now both
  // boxes meet the single rebuilt one.
  EXPECT_EQ(twin->regionContacts.size(), 2u);
  // The region ends at y = 25, so both contacts end together, yet the actor leaves only once.
  twin->setXY(200, 60);  // away from both
  step(2);
  EXPECT_EQ(enters.calls, 1);
  EXPECT_EQ(exits.calls, 1);
  EXPECT_TRUE(twin->regionContacts.empty());
}

TEST_F(Regions, ResizingKeepsTheCornerAndResetRestoresTheSize) {
  auto region = engine().createBoxRegion(100, 100, 20, 20);
  EXPECT_EQ(region->getX(), 100);
  // The body sits at the centre of the area, at ten pixels to a physics unit: (100 + 20 / 2) / 10
  // = 11.
  EXPECT_FLOAT_EQ(region->body->GetPosition().x, 11);
  region->setRegionSize(40, 20);
  EXPECT_EQ(region->getX(), 100);
  EXPECT_EQ(region->getY(), 100);
  EXPECT_EQ(region->regionWidth, 40);
  // With the corner held at 100, a width of 40 moves the centre to 120 pixels, which is 12 units.
  EXPECT_FLOAT_EQ(region->body->GetPosition().x, 12);
  region->resetSize();
  EXPECT_EQ(region->regionWidth, 20);
  EXPECT_EQ(region->getX(), 100);
  // A terrain area keeps its corner too (its size is kept in cacheWidth like a region's).
  auto ledge = engine().createBoxTerrainRegion(50, 150, 30, 10);
  ledge->setRegionSize(60, 10);
  EXPECT_EQ(ledge->getX(), 50);
  EXPECT_EQ(ledge->getY(), 150);
  ledge->resetSize();
  EXPECT_EQ(ledge->getX(), 50);
  EXPECT_EQ(ledge->regionWidth, 30);
  // The fixture rebuilt by the resizing must still be solid; a sensor would let actors fall
  // through the ledge.
  EXPECT_TRUE(ledge->body->GetFixtureList() != nullptr && !ledge->body->GetFixtureList()->IsSensor());
  // A size Box2D cannot take changes nothing.
  region->setRegionSize(0, 20);
  // The width is still the 20 that resetSize restored above.
  EXPECT_EQ(region->regionWidth, 20);
}

TEST_F(Regions, CircularAreasMeasureTheirDiameterUnrounded) {
  auto ring = engine().createCircularRegion(0, 0, 7.25);
  EXPECT_TRUE(ring->isCircle);
  // The radius is Box2D's float.
  EXPECT_FLOAT_EQ(float(ring->regionWidth), 14.5f);
  EXPECT_FLOAT_EQ(float(ring->getHeight()), 14.5f);
  // Rounding to whole pixels would turn 14.5 into floor(15.0) = 15, and this check would then
  // fail.
  EXPECT_NE(ring->regionWidth, std::floor(ring->regionWidth + 0.5));
  auto boulder = engine().createCircularTerrainRegion(0, 0, 7.25);
  EXPECT_FLOAT_EQ(float(boulder->getWidth()), 14.5f);
  // Unlike a box region, a circular terrain holds its shape once.
  int fixtures = 0;
  for (const b2Fixture* f = boulder->body->GetFixtureList(); f != nullptr; f = f->GetNext()) ++fixtures;
  EXPECT_EQ(fixtures, 1);
  EXPECT_EQ(boulder->getFillColor(), 0);
}

TEST_F(Regions, TerrainOfThreePolygonsHasFourSolidFixturesOfItsGroup) {
  std::vector<std::shared_ptr<const b2Shape>> pieces;
  // Boxes 2 units wide centred at 0, 2 and 4 join up from -1 to 5: 6 units, or 60 pixels, wide and
  // 1 unit, or 10 pixels, high.
  for (float x : {0.0f, 2.0f, 4.0f}) {
    auto box = std::make_shared<b2PolygonShape>();
    box->SetAsBox(1, 0.5f, b2Vec2(x, 0), 0);
    pieces.push_back(box);
  }
  auto terrain = Terrain::create(&engine(), 0, 0, pieces, 4);
  int fixtures = 0;
  for (const b2Fixture* f = terrain->body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    ++fixtures;
    EXPECT_FALSE(f->IsSensor());
    EXPECT_EQ(virelon::physics::groupOf(f), 4);
  }
  // The three pieces and the body's own fixture; the loop has checked the group and solidity of
  // that extra one as well.
  EXPECT_EQ(fixtures, 4);
  EXPECT_EQ(terrain->regionWidth, 60) << "the union of the boxes, in pixels";
  EXPECT_EQ(terrain->regionHeight, 10);
  EXPECT_EQ(terrain->body->GetType(), b2_staticBody);
}

TEST_F(Regions, IdsAreOneAboveTheLargest) {
  auto& e = engine();
  // With no regions yet, numbering starts at 0.
  EXPECT_EQ(e.nextRegionID(), 0);
  for (int32_t id : {0, 1, 5}) {
    auto r = Region::create(&e, 0, 0, {});
    r->ID = id;
    e.addRegion(r);
  }
  EXPECT_EQ(e.nextRegionID(), 6);
  e.removeRegion(5);
  // The next id is worked out from the regions still present, here 0 and 1, so the id of a removed
  // region can be given out again.
  EXPECT_EQ(e.nextRegionID(), 2);
  EXPECT_EQ(e.getRegion(5), nullptr);
  // Capturing starts only here, so the single line counted below comes from asking about a null
  // region.
  core::TraceCapture traces;
  EXPECT_FALSE(e.isInRegion(a.get(), nullptr));
  EXPECT_EQ(traces.lines().size(), 1u);
}

// Without the physics world a region is a box: actors are added by their moves, and the region
// drops those whose box left it at its next update.
TEST_F(PhysicsScene, RegionsWithoutThePhysicsWorldRetestWhatTheyHold) {
  packer::DescriptionFiles files = crateGame(kEmpty, kTwin);
  // Replaces the description that crateGame made, so it has to follow that call and come before
  // startGame.
  files["game.json"] = gameJson(R"([["Actors", "Terrain"]])", "SIMPLE_PHYSICS");
  files["sprites/twin.json"] = R"({ "name": "Twin", "animations": [ { "name": "Still", "image": "plank.png" } ] })";
  startGame(files);
  auto& e = engine();
  EXPECT_FALSE(e.world);
  auto region = e.createBoxRegion(0, 0, 30, 30);
  EXPECT_EQ(region->body, nullptr);
  EXPECT_EQ(region->regionWidth, 30);
  EXPECT_EQ(region->getX(), 0);
  const ActorPtr crate = e.getActor(1);
  region->addActor(crate.get());
  Probe exits;
  region->whenActorExitsListeners->push_back(exits.fn);
  // The region covers 0 to 30 both ways, so the retest keeps the crate and no exit is reported.
  region->innerUpdate(10, true);
  EXPECT_EQ(exits.calls, 0) << "the crate at (10, 10) is inside";
  crate->setXY(100, 100);
  // The move alone is not enough for the exit: this update finds the crate outside, drops it and
  // calls the listener.
  region->innerUpdate(10, true);
  EXPECT_EQ(exits.calls, 1);
  EXPECT_FALSE(region->containsActor(crate.get()));
}

}  // namespace
