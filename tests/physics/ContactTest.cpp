// The contact filter by groups and the contact listener: keys, recording inside the step and
// delivery after it, region pairs, double ends, the pre-solve hook.
#include <gtest/gtest.h>

#include "physics/PhysicsFixture.h"
#include "virelon/physics/ContactFilter.h"

namespace virelon::physics {
namespace {

using testing::addBox;
using testing::Box;
using testing::Recorder;
using Type = ContactEvent::Type;

TEST(ContactTest, FilterByGroups) {
  const CollisionMap table = testing::smallTable();
  struct Case {
    int32_t g1, g2;
    bool collide;
  };
  const Case cases[] = {
      {-1, -1, false}, {-1, 3, false}, {-2, -1, false}, {-2, -2, true}, {-2, 0, true}, {-2, 3, true},
      {-2, 1, false},  {1, -2, false}, {3, 0, true},    {0, 3, true},   {3, 1, true},  {2, 3, false},
      {5, 0, false},   {0, 5, false},  {-5, 0, false},  {3, -5, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContactFilter::groupsCollide(table, c.g1, c.g2), c.collide) << c.g1 << "," << c.g2;
  }
}

// In a world: a fixture of group -1000 takes its body's group (read at each test, so a later
// change of the body's group counts); Box2D's category and mask bits play no part; a fixture
// made without a record is in group 3.
TEST(ContactTest, FilterInTheWorld) {
  const CollisionMap table = testing::smallTable();
  PhysicsWorld w({0, 0}, {100, 100}, &table);
  BodyRecord* a = addBox(w, {.centre = {5, 5}, .bodyGroup = 0});
  addBox(w, {.centre = {5.5f, 5}, .bodyGroup = 1, .fixtureGroup = 3});
  b2Filter excluding;
  excluding.categoryBits = 2;
  excluding.maskBits = 4;
  a->body->GetFixtureList()->SetFilterData(excluding);
  w.step();
  EXPECT_EQ(w.contacts().touchingCount(), 1u);  // 0 meets 3

  PhysicsWorld w2({0, 0}, {100, 100}, &table);
  BodyRecord* c = addBox(w2, {.centre = {5, 5}, .bodyGroup = 2});
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position.Set(5.5f, 5);
  b2Body* plain = w2.world().CreateBody(&def);  // no records at all: group 3
  b2PolygonShape s;
  s.SetAsBox(0.5f, 0.5f);
  plain->CreateFixture(&s, 1);
  w2.step();
  EXPECT_EQ(w2.contacts().touchingCount(), 0u);  // 2 does not meet 3
  c->groupID = 0;
  c->body->GetFixtureList()->Refilter();
  w2.step();  // finds the pair
  w2.step();  // and it touches
  EXPECT_EQ(w2.contacts().touchingCount(), 1u);  // now 0 meets 3
}

// A box falls onto static ground and rests there; the contact begins once, is delivered after
// the step (the world is not locked), and never ends while it rests.
TEST(ContactTest, FallingBoxRestsAndItsContactIsDeliveredAfterTheStep) {
  const CollisionMap table = testing::smallTable();
  PhysicsWorld w({0, 10}, {20, 20}, &table);
  int ground = 0, falling = 0;
  addBox(w, {.type = b2_staticBody, .centre = {10, 15}, .half = 5, .bodyGroup = 1}, &ground);
  BodyRecord* box = addBox(w, {.centre = {10, 2}}, &falling);
  Recorder rec(w);
  for (int i = 0; i < 300; ++i) w.step();
  EXPECT_FALSE(rec.lockedDuringDelivery);
  ASSERT_EQ(rec.events.size(), 1u);
  const ContactEvent& e = rec.events[0];
  EXPECT_EQ(e.type, Type::Begin);
  EXPECT_EQ(e.regionSide, -1);
  EXPECT_TRUE((e.a.owner == &ground && e.b.owner == &falling) || (e.a.owner == &falling && e.b.owner == &ground));
  EXPECT_NE(w.contacts().contactOf(e.key), nullptr);
  EXPECT_NEAR(box->body->GetPosition().y, 9.5f, 0.02f);
  EXPECT_NEAR(box->body->GetLinearVelocity().y, 0.0f, 1e-3f);
}

// Keys run on across contacts and worlds; an ended contact is forgotten.
TEST(ContactTest, KeysAreUniqueForTheRun) {
  const CollisionMap table = testing::smallTable();
  const int64_t first = ContactListener::nextKey();
  std::vector<int64_t> keys;
  for (int round = 0; round < 2; ++round) {
    PhysicsWorld w({0, 0}, {100, 100}, &table);
    Recorder rec(w);
    addBox(w, {.centre = {5, 5}, .bodyGroup = 0});
    addBox(w, {.centre = {5.5f, 5}, .bodyGroup = 3});
    addBox(w, {.centre = {4.5f, 5}, .bodyGroup = 1});
    w.step();
    for (const auto& e : rec.events) keys.push_back(e.key);
  }
  EXPECT_EQ(keys, (std::vector<int64_t>{first, first + 1, first + 2, first + 3, first + 4, first + 5}));
}

// A sink that destroys a body while contacts are delivered: the ends this causes are delivered
// in turn, and nothing refers to the destroyed body afterwards.
TEST(ContactTest, SinkMayDestroyBodiesDuringDelivery) {
  const CollisionMap table = testing::smallTable();
  PhysicsWorld w({0, 10}, {20, 20}, &table);
  addBox(w, {.type = b2_staticBody, .centre = {10, 15}, .half = 5, .bodyGroup = 1});
  BodyRecord* box = addBox(w, {.centre = {10, 9}});
  struct Killer : Recorder {
    using Recorder::Recorder;
    BodyRecord* victim = nullptr;
    void contactEvent(const ContactEvent& e) override {
      Recorder::contactEvent(e);
      if (e.type == Type::Begin && victim != nullptr) {
        world.destroyBody(std::exchange(victim, nullptr));
      }
    }
  } sink(w);
  sink.victim = box;
  for (int i = 0; i < 100; ++i) w.step();
  ASSERT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(sink.events[1].type, Type::End);
  EXPECT_EQ(sink.events[1].key, sink.events[0].key);
  EXPECT_EQ(w.contacts().touchingCount(), 0u);
  EXPECT_EQ(w.bodies().size(), 1u);
}

// One actor with two fixtures inside one region: two region contacts, the leave (0 pairs left)
// only at the end of the second. A contact ended by the engine and then again by Box2D gives
// one end. A region and a terrain make an ordinary contact.
TEST(ContactTest, RegionPairsAndDoubleEnds) {
  const CollisionMap table = testing::smallTable();
  PhysicsWorld w({0, 0}, {100, 100}, &table);
  Recorder rec(w);
  int region = 0, actor = 0, terrain = 0;
  addBox(w, {.type = b2_staticBody, .centre = {5, 5}, .half = 3, .bodyGroup = kRegionGroup,
             .kind = OwnerKind::Region, .sensor = true},
         &region);
  BodyRecord* a = addBox(w, {.centre = {4, 5}}, &actor);
  b2FixtureDef fd;
  fd.density = 1;
  FixtureRecord* second = w.createBox(a, 0.5, 0.5, {2, 0}, fd, kInheritGroup);
  w.step();
  ASSERT_EQ(rec.events.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const ContactEvent& e = rec.events[size_t(i)];
    EXPECT_EQ(e.type, Type::Begin);
    ASSERT_GE(e.regionSide, 0);
    EXPECT_EQ((e.regionSide == 0 ? e.a : e.b).owner, &region);
    EXPECT_EQ(e.pairsLeft, i + 1);
  }
  rec.events.clear();
  w.destroyFixture(second);
  ASSERT_EQ(rec.events.size(), 1u);
  EXPECT_EQ(rec.events[0].type, Type::End);
  EXPECT_EQ(rec.events[0].pairsLeft, 1);
  rec.events.clear();
  w.destroyBody(a);  // ends its contacts, then Box2D ends them again
  ASSERT_EQ(rec.events.size(), 1u);
  EXPECT_EQ(rec.events[0].pairsLeft, 0);

  rec.events.clear();
  addBox(w, {.type = b2_dynamicBody, .centre = {5, 5}, .bodyGroup = 1, .kind = OwnerKind::Terrain}, &terrain);
  w.step();
  ASSERT_EQ(rec.count(Type::Begin), 0);  // region (-2) never meets terrain (1)
  addBox(w, {.type = b2_dynamicBody, .centre = {7, 5}, .bodyGroup = 0, .kind = OwnerKind::Terrain}, &terrain);
  w.step();
  ASSERT_EQ(rec.events.size(), 1u);
  EXPECT_EQ(rec.events[0].regionSide, -1);  // region and terrain: an ordinary contact
}

TEST(ContactTest, PreSolveHookDisablesContactsByBodyGroups) {
  const CollisionMap table = testing::smallTable();
  for (bool sensor : {false, true}) {
    PhysicsWorld w({0, 10}, {20, 40}, &table);
    w.contacts().setPreSolveHook([sensor](int32_t a, int32_t b) {
      return sensor && ((a == 3 && b == 1) || (a == 1 && b == 3));
    });
    addBox(w, {.type = b2_staticBody, .centre = {10, 15}, .half = 5, .bodyGroup = 1});
    BodyRecord* box = addBox(w, {.centre = {10, 8}});
    for (int i = 0; i < 200; ++i) w.step();
    if (sensor) {
      EXPECT_GT(box->body->GetPosition().y, 12.0f);  // fell into the ground
    } else {
      EXPECT_NEAR(box->body->GetPosition().y, 9.5f, 0.02f);
    }
  }
}

}  // namespace
}  // namespace virelon::physics
