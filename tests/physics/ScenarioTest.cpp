// Headless scenes on packed games: a crate falls through a region onto terrain, a motor-driven
// hinge and a sliding platform keep their limits, an actor that leaves the screen box stops and
// resumes, and two runs of the same scene give the same positions bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>
#include <span>

#include <box2d/b2_contact.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>

#include "physics/SceneFixture.h"
#include "virelon/Data.h"
#include "virelon/behavior/Script.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/actor/Collision.h"

namespace {

using namespace physicstest;
using enginetest::Probe;

std::string sceneJson(const std::string& body, int width = 320) {
  return R"({ "id": 0, "name": "Test", "width": )" + std::to_string(width) +
         R"(, "height": 240, "tileWidth": 20, "tileHeight": 20, "gravity": [0, 10],
    "layers": [ { "name": "Main" } ], )" +
         body + " }";
}

const char* kDrop = R"(
    "actors": [ { "type": "Crate", "x": 100, "y": 20, "layer": "Main", "id": 1 } ],
    "regions": [ { "id": 0, "name": "Zone", "x": 90, "y": 80, "box": [40, 20] } ],
    "terrainRegions": [ { "name": "Floor", "x": 0, "y": 200, "box": [320, 20], "group": "Terrain" } ])";

// A listener counting the collision records it is given, step by step.
struct Records {
  std::vector<std::shared_ptr<virelon::models::Collision>> seen;
  core::Value fn = core::Value::function([this](std::span<const core::Value> a) {
    seen.push_back(std::dynamic_pointer_cast<virelon::models::Collision>(a[0].asObject()));
    return core::Value();
  });
  void listen(Actor& actor) {
    actor.collisionListeners->push_back(fn);
    ++actor.collisionListenerCount;
  }
};

TEST_F(PhysicsScene, CrateFallsThroughARegionOntoTerrainAndRestsThere) {
  startGame(crateGame(sceneJson(kDrop)));
  auto& e = engine();
  ASSERT_TRUE(e.world);
  const ActorPtr crate = actorNamed("Crate");
  ASSERT_TRUE(crate && crate->body);
  const auto region = e.getRegion(0);
  ASSERT_TRUE(region);
  Probe enters, exits;
  region->whenActorEntersListeners->push_back(enters.fn);
  region->whenActorExitsListeners->push_back(exits.fn);
  Records records;
  records.listen(*crate);

  int restingSteps = 0, stepsWithRecord = 0;
  for (int i = 0; i < 400; ++i) {
    const size_t before = records.seen.size();
    step();
    const bool resting = std::fabs(crate->getYVelocity()) < 1e-3 && crate->getY() > 180;
    if (resting) {
      ++restingSteps;
      // The floor region holds its box twice (its body's own fixture and the listed one): two
      // contacts, so two records.
      stepsWithRecord += records.seen.size() == before + 2;
    }
  }
  EXPECT_EQ(enters.calls, 1);
  EXPECT_EQ(exits.calls, 1);
  EXPECT_FALSE(region->containsActor(crate.get()));
  EXPECT_GT(restingSteps, 100);
  EXPECT_EQ(stepsWithRecord, restingSteps) << "the floor's records in every step the crate rests";
  // One record per contact, delivered again in every step with fresh points.
  ASSERT_GT(records.seen.size(), 200u);
  const std::set<std::shared_ptr<virelon::models::Collision>> distinct(records.seen.begin(), records.seen.end());
  EXPECT_EQ(distinct.size(), 2u);
  const auto& record = records.seen.back();
  EXPECT_EQ(record->thisActor.lock(), crate);
  EXPECT_EQ(record->otherActor.lock(), e.getTerrainRegion(0));
  EXPECT_TRUE(record->thisFromBottom && record->otherFromTop);
  EXPECT_FALSE(record->thisFromTop || record->thisFromLeft || record->thisFromRight);
  EXPECT_TRUE(record->thisCollidedWithTerrain);
  EXPECT_TRUE(record->thisCollidedWithTile) << "the floor is in the terrain group";
  EXPECT_FALSE(record->thisCollidedWithActor || record->thisCollidedWithSensor);
  EXPECT_EQ(record->points->size(), 2u) << "a box resting on a box touches at two points";
  EXPECT_EQ(Actor::lastCollided.lock(), e.getTerrainRegion(0));
  // It rests on the floor's top edge (y 200) within Box2D's slop.
  EXPECT_NEAR(crate->getY(false) + 10, 200, 1.0);
  EXPECT_NEAR(crate->getX(false), 100, 1e-3);
  EXPECT_EQ(crate->realY, crate->bodyY()) << "the update copies the body's position";
}

// A sensor crate hanging in the floor: its record has no points and no side flags, and says the
// other side met a sensor; an actor that handles no collisions builds records but gets none.
TEST_F(PhysicsScene, SensorContactsGiveRecordsWithoutPoints) {
  packer::DescriptionFiles files = crateGame(sceneJson(R"(
    "actors": [ { "type": "Ghost", "x": 100, "y": 195, "layer": "Main", "id": 1 },
                { "type": "Crate", "x": 200, "y": 190, "layer": "Main", "id": 2 } ],
    "terrainRegions": [ { "name": "Floor", "x": 0, "y": 200, "box": [320, 20], "group": "Terrain" } ])"),
                                             R"(, { "id": 34, "name": "Ghost", "sprite": "Ghost", "group": "Actors",
        "body": "dynamic", "ignoreGravity": true })");
  files["sprites/ghost.json"] = R"({ "name": "Ghost", "animations": [ { "name": "Still", "image": "crate.png",
      "shapes": [ { "box": [0, 0, 10, 10], "sensor": true } ] } ] })";
  startGame(files);
  const ActorPtr ghost = engine().getActor(1), crate = engine().getActor(2);
  Records ghostRecords, crateRecords;
  ghostRecords.listen(*ghost);
  crateRecords.listen(*crate);
  crate->handlesCollisions = false;
  step(5);
  ASSERT_EQ(ghostRecords.seen.size(), 10u) << "two floor fixtures, five steps";
  const auto& r = ghostRecords.seen.front();
  EXPECT_TRUE(r->points->empty());
  EXPECT_FALSE(r->thisFromBottom || r->thisFromTop || r->otherFromTop || r->otherFromBottom);
  EXPECT_TRUE(r->otherCollidedWithSensor);
  EXPECT_FALSE(r->thisCollidedWithSensor);
  EXPECT_TRUE(r->thisCollidedWithTerrain);
  EXPECT_EQ(ghost->getY(), 195) << "a sensor passes through";
  EXPECT_TRUE(crateRecords.seen.empty());
  EXPECT_EQ(crate->collisionsCount, 2) << "records are built all the same";
}

// A record gets fresh points every step; a points list or a point that a script still holds
// from an earlier step keeps what it held while the crate slides on.
TEST_F(PhysicsScene, PointsHeldFromAnEarlierStepKeepTheirValues) {
  startGame(crateGame(sceneJson(kDrop)));
  const ActorPtr crate = actorNamed("Crate");
  ASSERT_TRUE(crate && crate->body);
  Records records;
  records.listen(*crate);
  step(200);
  ASSERT_FALSE(crate->collisions.empty());
  const auto record = crate->collisions.begin()->second;
  auto slide = [&] {
    crate->setXVelocity(5);
    step();
  };
  slide();
  ASSERT_EQ(record->points->size(), 2u);
  // A held list: the next step's points go into another list.
  const auto heldList = record->points;
  const std::vector<virelon::models::CollisionPointPtr> heldPoints(heldList->begin(), heldList->end());
  const double heldX = heldPoints.front()->x;
  slide();
  EXPECT_NE(record->points, heldList);
  ASSERT_EQ(heldList->size(), 2u);
  EXPECT_EQ(*heldList, heldPoints);
  EXPECT_EQ(heldPoints.front()->x, heldX);
  ASSERT_EQ(record->points->size(), 2u);
  EXPECT_NE(record->points->front()->x, heldX) << "the crate slides";
  // A held point alone: the list may be the same, the point is not refilled.
  const auto point = record->points->front();
  const double x = point->x, y = point->y;
  slide();
  ASSERT_FALSE(record->points->empty());
  EXPECT_NE(record->points->front(), point);
  EXPECT_EQ(point->x, x);
  EXPECT_EQ(point->y, y);
  EXPECT_NE(record->points->front()->x, x);
}

// A contact that ends takes its record out of the actor's table; the records of later contacts
// are other ones while a script still holds the old, and the held records keep what they said.
TEST_F(PhysicsScene, RecordsHeldAfterTheirContactsEndedAreNotTheNextContactsRecords) {
  startGame(crateGame(sceneJson(kDrop)));
  const ActorPtr crate = actorNamed("Crate");
  ASSERT_TRUE(crate && crate->body);
  Records records;
  records.listen(*crate);
  step(200);
  ASSERT_EQ(crate->collisions.size(), 2u) << "resting on the floor's two boxes";
  std::vector<std::shared_ptr<virelon::models::Collision>> held;
  std::vector<std::shared_ptr<virelon::models::CollisionPoints>> heldPoints;
  for (const auto& [key, record] : crate->collisions) {
    held.push_back(record);
    heldPoints.push_back(record->points);
    ASSERT_FALSE(record->points->empty());
  }
  records.seen.clear();  // only this test holds the records now
  crate->setXY(100, 20);
  crate->setYVelocity(0);
  for (int i = 0; i < 3 && !crate->collisions.empty(); ++i) step();
  ASSERT_TRUE(crate->collisions.empty()) << "lifted off the floor";
  for (int i = 0; i < 300 && crate->collisions.size() < 2; ++i) step();
  ASSERT_EQ(crate->collisions.size(), 2u) << "landed again";
  records.seen.clear();
  for (const auto& [key, record] : crate->collisions) {
    for (size_t i = 0; i < held.size(); ++i) {
      EXPECT_NE(record, held[i]);
      EXPECT_NE(record->points, heldPoints[i]);
    }
  }
  for (size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(held[i]->thisActor.lock(), crate);
    EXPECT_TRUE(held[i]->thisCollidedWithTerrain && held[i]->thisFromBottom);
    EXPECT_EQ(held[i]->points, heldPoints[i]);
    EXPECT_EQ(heldPoints[i]->size(), 2u);
  }
}

// A listener that recycles its own actor ends the contacts being delivered: the record it kept
// from that delivery is not a later contact's record, and it keeps what it said.
TEST_F(PhysicsScene, ARecordKeptWhileItsContactEndedInItsDeliveryIsNotReused) {
  startGame(crateGame(sceneJson(kDrop)));
  auto& e = engine();
  const ActorPtr crate = actorNamed("Crate");
  ASSERT_TRUE(crate && crate->body && crate->layer);
  const int32_t layerID = crate->layer->ID;
  Records records;
  records.listen(*crate);
  step(200);
  ASSERT_EQ(crate->collisions.size(), 2u) << "resting on the floor's two boxes";
  records.seen.clear();
  std::shared_ptr<virelon::models::Collision> kept;
  const core::Value recycleOnce = core::Value::function([&](std::span<const core::Value> a) {
    if (kept) return core::Value();
    kept = std::dynamic_pointer_cast<virelon::models::Collision>(a[0].asObject());
    e.recycleActor(crate);
    return core::Value();
  });
  crate->collisionListeners->push_back(recycleOnce);
  ++crate->collisionListenerCount;
  step();
  ASSERT_TRUE(kept && crate->recycled);
  EXPECT_TRUE(crate->collisions.empty());
  const std::shared_ptr<virelon::models::CollisionPoints> keptPoints = kept->points;
  ASSERT_TRUE(keptPoints);
  ASSERT_EQ(keptPoints->size(), 2u);
  const auto keptPoint = keptPoints->front();
  const double keptX = keptPoint->x;

  const ActorPtr again = e.getRecycledActorOfTypeOnLayer(crate->type, 100, 20, layerID);
  ASSERT_EQ(again, crate);
  records.listen(*crate);  // recycling took the listeners away
  for (int i = 0; i < 300 && crate->collisions.size() < 2; ++i) step();
  ASSERT_EQ(crate->collisions.size(), 2u) << "landed again";
  for (int i = 0; i < 5; ++i) step();
  for (const auto& [key, record] : crate->collisions) {
    EXPECT_NE(record, kept);
    EXPECT_NE(record->points, keptPoints);
    for (const auto& point : *record->points) EXPECT_NE(point, keptPoint);
  }
  EXPECT_EQ(kept->thisActor.lock(), crate);
  EXPECT_TRUE(kept->thisCollidedWithTerrain && kept->thisFromBottom);
  EXPECT_EQ(kept->points, keptPoints);
  EXPECT_EQ(keptPoints->size(), 2u);
  EXPECT_EQ(keptPoints->front(), keptPoint);
  EXPECT_EQ(keptPoint->x, keptX);
}

// Once out of play, a crate is held only where the rules keep it: a removed one stays in its
// type's reuse pool (never to be reused), and a parked one the pool lets go of is held by nothing.
// Its contact with the crate under it, the region it rests in, the records a listener kept, its
// group and a task bound to it whose function holds it let go of it by the next step.
TEST_F(PhysicsScene, ACrateOutOfPlayIsHeldOnlyByItsTypesPoolAfterTheNextStep) {
  startGame(crateGame(sceneJson(R"(
    "actors": [ { "type": "Crate", "x": 60, "y": 190, "layer": "Main", "id": 1 },
                { "type": "Crate", "x": 160, "y": 190, "layer": "Main", "id": 2 },
                { "type": "Crate", "x": 260, "y": 190, "layer": "Main", "id": 3 } ],
    "regions": [ { "id": 0, "name": "Zone", "x": 0, "y": 150, "box": [320, 50] } ],
    "terrainRegions": [ { "name": "Floor", "x": 0, "y": 200, "box": [320, 20], "group": "Terrain" } ])")));
  enum class Leave { Removed, Dies, ParkedThenLetGo };
  const auto crateType = std::dynamic_pointer_cast<virelon::models::ActorType>(virelon::Data::get().resources.get(30));
  ASSERT_NE(crateType, nullptr);
  const auto region = engine().getRegion(0);
  ASSERT_NE(region, nullptr);
  int row = 0;
  for (const Leave leave : {Leave::Removed, Leave::Dies, Leave::ParkedThenLetGo}) {
    SCOPED_TRACE(row);
    const ActorPtr below = engine().getActor(++row);
    ASSERT_NE(below, nullptr);
    ActorPtr crate = engine().createActorOfType(crateType, below->getX(), 170, engine().getLayerByOrder(0)->ID);
    ASSERT_TRUE(crate && crate->body);
    // The scripting interface keeps the last actor made, by rule: one more is made after it.
    ASSERT_TRUE(engine().createActorOfType(crateType, below->getX(), 20, -1));
    Records records;
    records.listen(*crate);
    step(60);
    ASSERT_EQ(crate->contacts.size(), 1u) << "resting on the crate below";
    ASSERT_FALSE(crate->collisions.empty());
    ASSERT_TRUE(region->containsActor(crate.get()));
    ASSERT_FALSE(records.seen.empty());
    bool ran = false;
    virelon::behavior::Script::runLater(
        30, core::Value::function([&ran, held = crate](std::span<const core::Value>) {
          ran = true;
          return core::Value();
        }),
        crate);
    const int32_t id = crate->ID;
    const std::weak_ptr<Actor> gone = crate;
    switch (leave) {
      case Leave::Removed: engine().removeActor(crate); break;
      case Leave::Dies: crate->die(); break;
      case Leave::ParkedThenLetGo:
        engine().recycleActor(crate);
        engine().optimizePool();
        break;
    }
    crate = nullptr;
    frame(11);  // a step, then the frame takes dying actors out of play
    step(4);
    EXPECT_FALSE(ran);
    EXPECT_EQ(region->getContainedActors().count(id), 0u);
    const std::vector<ActorPtr>* pool = engine().getRecycledActorsOfType(crateType);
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
    engine().recycledActorsOfType[30].erase(inPool);
    EXPECT_TRUE(gone.expired());
  }
}

const char* kJoints = R"(
    "actors": [ { "type": "Post", "x": 100, "y": 100, "layer": "Main", "id": 1 },
                { "type": "Plank", "x": 80, "y": 60, "layer": "Main", "id": 2 },
                { "type": "Post", "x": 200, "y": 100, "layer": "Main", "id": 3 },
                { "type": "Slider", "x": 180, "y": 60, "layer": "Main", "id": 4 } ],
    "joints": [ { "kind": "hinge", "id": 0, "actor1": 2, "actor2": 1, "limit": true, "lower": -0.5, "upper": 0.5,
                  "motor": true, "torque": 500, "speed": 3 },
                { "kind": "sliding", "id": 5, "actor1": 4, "actor2": 3, "limit": true, "lower": -30, "upper": 30,
                  "motor": true, "force": 500, "speed": 40, "axis": [1, 0] } ])";

const char* kPost = R"(, { "id": 33, "name": "Post", "sprite": "Crate", "group": "Doodads", "body": "static" })";

TEST_F(PhysicsScene, HingeAndSlidingPlatformStayInTheirLimitsOver1000Steps) {
  startGame(crateGame(sceneJson(kJoints), kPost));
  auto& e = engine();
  ASSERT_EQ(e.joints.size(), 2u);
  ASSERT_TRUE(e.getJoint(0) && e.getJoint(5));
  EXPECT_EQ(e.nextJointID(), 6);
  auto* hinge = static_cast<b2RevoluteJoint*>(e.getJoint(0)->joint);
  auto* slide = static_cast<b2PrismaticJoint*>(e.getJoint(5)->joint);
  ASSERT_EQ(slide->GetType(), e_prismaticJoint) << "a platform that cannot turn slides on a prismatic joint";
  EXPECT_FLOAT_EQ(slide->GetUpperLimit(), 3) << "limits are pixels divided by the physics scale";
  const ActorPtr slider = actorNamed("Slider");
  const double startX = slider->bodyX();
  double lowAngle = 0, highAngle = 0, lowX = startX, highX = startX;
  for (int i = 0; i < 1000; ++i) {
    step();
    lowAngle = std::min(lowAngle, double(hinge->GetJointAngle()));
    highAngle = std::max(highAngle, double(hinge->GetJointAngle()));
    lowX = std::min(lowX, slider->bodyX());
    highX = std::max(highX, slider->bodyX());
  }
  EXPECT_GE(lowAngle, -0.5 - b2_angularSlop);
  EXPECT_LE(highAngle, 0.5 + b2_angularSlop);
  // The hinge motor turns with the stored speed reversed: the plank ends on the lower limit.
  EXPECT_NEAR(hinge->GetJointAngle(), -0.5, b2_angularSlop);
  EXPECT_GE(lowX, startX - 30 - 0.5);
  EXPECT_LE(highX, startX + 30 + 0.5);
  EXPECT_NEAR(std::fabs(slider->bodyX() - startX), 30, 0.5) << "the motor drives the platform to a limit";
}

const char* kAway = R"(
    "actors": [ { "type": "Crate", "x": 280, "y": 100, "layer": "Main", "id": 1 } ],
    "terrainRegions": [ { "name": "Floor", "x": 0, "y": 200, "box": [960, 20], "group": "Terrain" } ])";

TEST_F(PhysicsScene, AnActorLeavingTheScreenBoxStopsAndResumesWhenItComesBack) {
  startGame(crateGame(sceneJson(kAway, 960)));
  auto& e = engine();
  const ActorPtr crate = actorNamed("Crate");
  crate->setXVelocity(20);  // 200 px/s to the right, falling as it goes
  int steps = 0;
  while (crate->body->IsEnabled() && steps < 300) {
    step();
    ++steps;
  }
  ASSERT_FALSE(crate->body->IsEnabled()) << "it left the 320 px screen box";
  EXPECT_GT(crate->getX(false), 320) << "wholly outside when it stops";
  const double x = crate->realX, y = crate->realY;
  step(50);
  EXPECT_EQ(crate->realX, x);
  EXPECT_EQ(crate->realY, y);
  EXPECT_FALSE(crate->isOnScreen());
  e.moveCamera(320, 0);
  step(30);
  EXPECT_TRUE(crate->body->IsEnabled());
  EXPECT_GT(crate->realY, y) << "it falls again once the screen box meets it";
}

const char* kPile = R"(
    "actors": [ { "type": "Crate", "x": 100, "y": 20, "layer": "Main", "id": 1 },
                { "type": "Crate", "x": 104, "y": 0, "layer": "Main", "id": 2 },
                { "type": "Crate", "x": 97, "y": -20, "layer": "Main", "id": 3 },
                { "type": "Plank", "x": 90, "y": 40, "layer": "Main", "id": 4, "angle": 20 },
                { "type": "Crate", "x": 110, "y": -40, "layer": "Main", "id": 5 } ],
    "terrainRegions": [ { "name": "Floor", "x": 0, "y": 200, "box": [320, 20], "group": "Terrain" } ])";

TEST_F(PhysicsScene, TheSameInputsGiveTheSamePositionsBitForBit) {
  auto run = [this] {
    startGame(crateGame(sceneJson(kPile)));
    step(600);
    std::vector<uint64_t> bits;
    for (const ActorPtr& a : engine().actorList()) {
      for (const double v : {a->realX, a->realY, a->realAngle}) bits.push_back(std::bit_cast<uint64_t>(v));
    }
    return bits;
  };
  const std::vector<uint64_t> first = run();
  TearDown();
  SetUp();
  const std::vector<uint64_t> second = run();
  ASSERT_EQ(first.size(), 15u);
  EXPECT_EQ(first, second);
}

// The bundled sample's first level: its terrain outlines stand where its solid tiles are, so the player
// (who ignores the world's gravity) rests touching the floor and the static hazards and goal stay
// on their tiles.
TEST_F(PhysicsScene, TheSampleLevelsPlayerHazardsAndGoalStandOnItsTiles) {
  core::setTraceEnabled(false);  // the sample's scripts are not all there
  startGameFrom(VIRELON_SAMPLE_GAME, 14);  // Level 01
  auto& e = engine();
  ASSERT_TRUE(e.world);
  EXPECT_EQ(e.terrainActors.size(), 6u);
  std::vector<std::pair<ActorPtr, double>> placed;
  ActorPtr player;
  for (const ActorPtr& a : e.actorList()) {
    if (!a->type || a->getGroupID() == 2) continue;  // the on-screen pads (doodads) belong to the screen
    ASSERT_TRUE(a->body) << a->type->name;
    placed.emplace_back(a, a->getY());
    if (a->type->ID == 487) player = a;
  }
  ASSERT_TRUE(player);
  EXPECT_EQ(placed.size(), 8u);
  step(200);
  for (const auto& [actor, y] : placed) EXPECT_EQ(actor->getY(), y) << actor->type->name;
  bool onTerrain = false;
  for (b2ContactEdge* c = player->body->GetContactList(); c != nullptr; c = c->next) {
    const auto* other = static_cast<const Actor*>(virelon::physics::recordOf(c->other)->owner);
    onTerrain = onTerrain || (c->contact->IsTouching() && other->getGroupID() == 1);
  }
  EXPECT_TRUE(onTerrain) << "the player's feet touch the floor outline";
}

}  // namespace
