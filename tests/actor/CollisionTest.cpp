// Collision records: the pool, the mirror made by switchData, the response table and the
// physics pre-solve hook it drives.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "virelon/models/actor/ActorType.h"
#include "virelon/models/actor/Collision.h"
#include "virelon/physics/PhysicsRecords.h"
#include "virelon/utils/Utils.h"

namespace {

using virelon::models::ActorType;
using virelon::models::Collision;
using virelon::models::CollisionPoint;
using virelon::models::CollisionPtr;

class Records : public ::testing::Test {
 protected:
  void SetUp() override { Collision::resetStatics(); }
  void TearDown() override { Collision::resetStatics(); }
};

// Every one of the sixteen flags, by its name, so a table can set and read them.
constexpr const char* kThisFlags[] = {"thisFromTop", "thisFromLeft", "thisFromBottom", "thisFromRight",
                                      "thisCollidedWithActor", "thisCollidedWithTile", "thisCollidedWithSensor",
                                      "thisCollidedWithTerrain"};
constexpr const char* kOtherFlags[] = {"otherFromTop", "otherFromLeft", "otherFromBottom", "otherFromRight",
                                       "otherCollidedWithActor", "otherCollidedWithTile", "otherCollidedWithSensor",
                                       "otherCollidedWithTerrain"};

TEST_F(Records, ThePoolHandsBackClearedRecordsThatKeepTheirGroups) {
  CollisionPtr fresh = Collision::get();
  EXPECT_EQ(fresh->groupA, 0);
  EXPECT_TRUE(fresh->points->empty());

  CollisionPtr c = Collision::get();
  auto pointsList = c->points;
  c->groupA = 7;
  c->groupB = 9;
  c->points->push_back(std::make_shared<CollisionPoint>(1, 2, 0, 1));
  c->bounds = {1, 2, 3, 4};
  c->useBounds = c->remove = c->solidCollision = true;
  for (const char* f : kThisFlags) c->setField(f, true);
  for (const char* f : kOtherFlags) c->setField(f, true);
  c->linkedCollision = fresh;
  Collision::recycle(c);
  ASSERT_EQ(Collision::recycledCollisions.size(), 1u);

  CollisionPtr again = Collision::get();
  EXPECT_EQ(again, c);  // reused, not allocated
  EXPECT_TRUE(Collision::recycledCollisions.empty());
  EXPECT_EQ(again->points, pointsList);  // the same list object, emptied
  EXPECT_TRUE(again->points->empty());
  EXPECT_EQ(again->groupA, 7);
  EXPECT_EQ(again->groupB, 9);
  for (const char* f : kThisFlags) EXPECT_FALSE(again->getField(f).asBool()) << f;
  for (const char* f : kOtherFlags) EXPECT_FALSE(again->getField(f).asBool()) << f;
  EXPECT_FALSE(again->useBounds || again->remove || again->solidCollision);
  EXPECT_EQ(again->bounds.x + again->bounds.y + again->bounds.width + again->bounds.height, 0);
  EXPECT_TRUE(again->linkedCollision.expired());

  // Many moves' worth of get and recycle: the pool never holds more than was given back.
  std::vector<CollisionPtr> held;
  for (int round = 0; round < 100; ++round) {
    for (int i = 0; i < 5; ++i) held.push_back(Collision::get());
    for (auto& r : held) Collision::recycle(r);
    held.clear();
  }
  EXPECT_EQ(Collision::recycledCollisions.size(), 5u);
}

TEST_F(Records, SwitchDataMirrorsTheSidesAndSharesThePoints) {
  CollisionPtr a = Collision::make();
  // Alternate the flags so that a swap of this/other or a shifted copy shows.
  for (size_t i = 0; i < 8; ++i) {
    a->setField(kThisFlags[i], i % 2 == 0);
    a->setField(kOtherFlags[i], i % 3 == 0);
  }
  a->groupA = 3;
  a->groupB = 1;
  a->useBounds = true;
  a->solidCollision = true;
  a->remove = true;
  a->bounds = {10, 20, 30, 40};
  a->points->push_back(std::make_shared<CollisionPoint>(0.5, 1.5, 0.6, 0.8));

  CollisionPtr b = Collision::get();
  b->remove = false;
  EXPECT_EQ(a->switchData(b), b);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(b->getField(kThisFlags[i]).asBool(), i % 3 == 0) << kThisFlags[i];
    EXPECT_EQ(b->getField(kOtherFlags[i]).asBool(), i % 2 == 0) << kOtherFlags[i];
  }
  EXPECT_EQ(b->groupA, 3);  // the pair's fields are copied, not exchanged
  EXPECT_EQ(b->groupB, 1);
  EXPECT_TRUE(b->useBounds);
  EXPECT_TRUE(b->solidCollision);
  EXPECT_FALSE(b->remove);           // left as it was
  EXPECT_EQ(b->bounds.width, 0);     // left as it was
  EXPECT_EQ(b->linkedCollision.lock(), a);
  EXPECT_EQ(a->linkedCollision.lock(), b);
  EXPECT_EQ(b->points, a->points);

  // One list for both: recycling either empties the points of the other.
  Collision::recycle(b);
  EXPECT_TRUE(a->points->empty());

  EXPECT_EQ(a->switchData(nullptr), nullptr);
  EXPECT_EQ(a->linkedCollision.lock(), b);  // null changes nothing
}

TEST_F(Records, AMirrorLinkNeverKeepsARecordAlive) {
  auto a = Collision::make();
  std::weak_ptr<Collision> watch;
  {
    auto b = Collision::make();
    a->switchData(b);
    watch = b;
    // The link reaches the mirror without a reference while it lives, also when set from a weak
    // handle.
    EXPECT_EQ(a->linkedCollision.get(), b.get());
    a->linkedCollision = watch;
    EXPECT_EQ(a->linkedCollision.get(), b.get());
  }
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(a->linkedCollision.get(), nullptr);
  EXPECT_EQ(a->getField("linkedCollision"), core::Value());
}

TEST_F(Records, FieldsByNameRefuseValuesOfAnotherClass) {
  auto c = Collision::make();
  auto other = Collision::make();
  c->setField("linkedCollision", core::Value(std::static_pointer_cast<core::Object>(other)));
  EXPECT_EQ(c->linkedCollision.lock(), other);
  c->setField("linkedCollision", core::Value(std::static_pointer_cast<core::Object>(std::make_shared<CollisionPoint>())));
  EXPECT_TRUE(c->linkedCollision.expired());
  c->setField("thisActor", core::Value(std::static_pointer_cast<core::Object>(other)));
  EXPECT_EQ(c->getField("thisActor"), core::Value());
  c->points->push_back(std::make_shared<CollisionPoint>(1, 2, 3, 4));
  const core::Value points = c->getField("points");
  ASSERT_TRUE(points.isList());
  ASSERT_EQ(points.asList()->size(), 1u);
  EXPECT_EQ(points.asList()->at(0).asObject()->getField("normalY"), core::Value(4.0));
}

TEST_F(Records, ResponsesAreFiledBothWaysByGroup) {
  auto player = std::make_shared<ActorType>(1, 0, "Player", 3, 0, virelon::io::BehaviorPlacements{},
                                            std::make_shared<virelon::models::BodyDefinition>(), 1, true, true, false);
  auto coin = std::make_shared<ActorType>(2, 0, "Coin", 5, 0, virelon::io::BehaviorPlacements{},
                                          std::make_shared<virelon::models::BodyDefinition>(), 1, true, true, false);
  Collision::addResponse(core::Value(std::static_pointer_cast<core::Object>(player)),
                         core::Value(std::static_pointer_cast<core::Object>(coin)), "sensor");
  ASSERT_NE(Collision::responseFor(5, 3), nullptr);
  EXPECT_EQ(*Collision::responseFor(5, 3), "sensor");
  EXPECT_TRUE(Collision::isSensorPair(3, 5));

  Collision::addResponse(core::Value(std::static_pointer_cast<core::Object>(player)),
                         core::Value(std::static_pointer_cast<core::Object>(player)), "sensor");
  EXPECT_EQ(Collision::collisionResponses.at(3).size(), 2u);  // (3,5) and the one entry (3,3)

  // Anything that is neither a type nor a group files under -1.
  Collision::addResponse(core::Value(12), core::Value("x"), "solid");
  EXPECT_EQ(*Collision::responseFor(-1, -1), "solid");
  EXPECT_FALSE(Collision::isSensorPair(-1, -1));

  Collision::resetStatics();
  EXPECT_TRUE(Collision::collisionResponses.empty());
}

// Two overlapping boxes in a world, their bodies in the given groups; returns the contact.
struct TwoBodies {
  b2World world{b2Vec2(0, 0)};
  virelon::physics::BodyRecord recA, recB;
  b2Contact* contact = nullptr;
  TwoBodies(int32_t ga, int32_t gb) {
    recA.groupID = ga;
    recB.groupID = gb;
    b2PolygonShape box;
    box.SetAsBox(1, 1);
    for (auto [rec, x] : {std::pair{&recA, 0.0f}, {&recB, 1.0f}}) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position.Set(x, 0);
      def.userData.pointer = reinterpret_cast<uintptr_t>(rec);
      world.CreateBody(&def)->CreateFixture(&box, 1);
    }
    world.Step(0.01f, 3, 3);
    contact = world.GetContactList();
  }
};

TEST_F(Records, PreSolveDisablesOnlyExactSensorPairs) {
  struct Case {
    int32_t ga, gb;
    const char* response;
    bool disabled;
  } cases[] = {
      {3, 5, "sensor", true}, {5, 3, "sensor", true},   // whichever body is fixture A
      {3, 5, "Sensor", false},                           // exact text only
      {3, 5, "solid", false},  {3, 4, nullptr, false},  // no entry for the pair
      {8, 5, nullptr, false},                            // no row for the first group
  };
  for (const Case& k : cases) {
    Collision::resetStatics();
    if (k.response != nullptr) Collision::addGroupResponse(3, 5, k.response);
    TwoBodies bodies(k.ga, k.gb);
    ASSERT_NE(bodies.contact, nullptr);
    bodies.contact->SetEnabled(true);
    Collision::preSolve(bodies.contact, nullptr);
    EXPECT_EQ(!bodies.contact->IsEnabled(), k.disabled) << k.ga << "/" << k.gb << " " << (k.response ? k.response : "-");
  }
}

}  // namespace

namespace {

TEST(RecordsUtils, TheUtilitiesSpareRecordIsRenewedByTheirReset) {
  using virelon::utils::Utils;
  ASSERT_NE(Utils::collision, nullptr);
  auto before = Utils::collision;
  before->solidCollision = true;
  Utils::resetStatics();
  ASSERT_NE(Utils::collision, nullptr);
  EXPECT_NE(Utils::collision, before);
  EXPECT_FALSE(Utils::collision->solidCollision);
}

}  // namespace
