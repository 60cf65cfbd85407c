// The world's pass before each step: screen box, island escape, paused, parked, static and
// always-active bodies; gravity exemption and damping; checked builders.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "physics/PhysicsFixture.h"

namespace virelon::physics {
namespace {

using testing::addBox;
using testing::Box;

// The corners are stored as given, so a caller must pass the smaller x and y first; nothing here
// sorts them.
b2AABB box(float x0, float y0, float x1, float y1) {
  b2AABB b;
  b.lowerBound.Set(x0, y0);
  b.upperBound.Set(x1, y1);
  return b;
}

TEST(WorldTest, NewWorldHasGroundBodyAndNoContinuousPhysics) {
  PhysicsWorld w({0, 10}, {64, 48});
  EXPECT_FALSE(w.continuousPhysics());
  // With sleeping off, Box2D does not put a resting body to sleep on its own, so the IsAwake
  // checks in the tests below show what the world's pass did.
  EXPECT_FALSE(w.world().GetAllowSleeping());
  ASSERT_NE(w.groundBody(), nullptr);
  EXPECT_EQ(w.groundBody()->GetType(), b2_staticBody);
  // A body without fixtures cannot collide, so the ground body can exist in each new world without
  // affecting the other bodies.
  EXPECT_EQ(w.groundBody()->GetFixtureList(), nullptr);
  EXPECT_EQ(w.screenBounds().upperBound.x, 64);
  w.setContinuousPhysics(true);
  EXPECT_TRUE(w.world().GetContinuousPhysics());
}

// Screen box (0, 0)-(10, 10); a unit box with its screen-test box on the square.
TEST(WorldTest, ScreenBoxBoundary) {
  struct Case {
    b2Vec2 centre;
    bool active;
  };
  // The box reaches 0.5 to each side of its centre. A centre at y 10.75 puts its near edge at
  // 10.25, past the screen's 10, while 10.5 puts it exactly on 10. All these values are exact in
  // binary, so the touching cases do not depend on rounding.
  const Case cases[] = {
      {{-0.5f, 5}, true},    // ends exactly on the left edge: touching counts as meeting
      {{-1.0f, 5}, false},   // ends 0.5 further left
      {{10.5f, 5}, true},    // starts exactly on the right edge
      {{11.0f, 5}, false},
      {{5, -0.5f}, true},    // ends on the top edge
      {{5, -0.75f}, false},
      {{5, 10.5f}, true},
      {{5, 10.75f}, false},
  };
  for (const Case& c : cases) {
    PhysicsWorld w({0, 0}, {10, 10});
    BodyRecord* r = addBox(w, {.centre = c.centre});
    r->body->SetLinearVelocity({0, 0});
    // The pass runs alone, without a step, so the enabled flag is the result of the screen test
    // and not of any movement.
    w.screenPass();
    EXPECT_EQ(r->body->IsEnabled(), c.active) << c.centre.x << "," << c.centre.y;
    if (!c.active) {
      EXPECT_FALSE(r->body->IsAwake());
      EXPECT_EQ(r->body->GetLinearVelocity().x, 0);
    }
  }
}

TEST(WorldTest, DormantBodyKeepsItsPlaceAndReturnsWithTheCamera) {
  PhysicsWorld w({0, 0}, {10, 10});
  BodyRecord* r = addBox(w, {.centre = {5, 5}});
  r->body->SetLinearVelocity({-100, 0});  // 1 unit per step to the left
  // From x 5 the box moves to about -1 in six steps, where its right edge is at -0.5, and the pass
  // of the next step turns it off. The limit of 20 makes a body that stays enabled fail the
  // assertion below instead of looping forever.
  for (int i = 0; i < 20 && r->body->IsEnabled(); ++i) w.step();
  ASSERT_FALSE(r->body->IsEnabled());
  const b2Vec2 left = r->body->GetPosition();
  EXPECT_LT(left.x + 0.5f, 0.0f);
  for (int i = 0; i < 5; ++i) w.step();
  EXPECT_EQ(r->body->GetPosition().x, left.x);
  // Going dormant drops the speed as well as stopping the movement, so the body does not shoot off
  // at -100 when the camera comes back to it.
  EXPECT_EQ(r->body->GetLinearVelocity().x, 0);
  // The camera follows the body instead of the body being moved back, so the new screen box is
  // centred on the place where it was left.
  w.setScreenBounds(box(left.x - 5, 0, left.x + 5, 10));
  w.step();
  EXPECT_TRUE(r->body->IsEnabled());
  EXPECT_TRUE(r->body->IsAwake());
}

// A inside, B just outside, touching. The newer body is tested first: a newer B is turned off;
// an older B is reached from A's island first and escapes the test.
TEST(WorldTest, IslandEscapeFollowsCreationOrder) {
  const CollisionMap table = testing::smallTable();
  // Both runs use the same two boxes and differ in creation order alone, so a different outcome
  // for B can come from nothing but the order of the pass.
  for (bool bFirst : {false, true}) {
    PhysicsWorld w({0, 0}, {10, 10}, &table);
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;
    const Box boxA{.centre = {0.6f, 5}};
    // A spans 0.1 to 1.1 and B spans -0.895 to 0.105, an overlap of 0.005: enough to touch, with
    // too little depth to push them noticeably apart.
    const Box boxB{.centre = {-0.395f, 5}};
    if (bFirst) {
      b = addBox(w, boxB);
      a = addBox(w, boxA);
    } else {
      a = addBox(w, boxA);
      b = addBox(w, boxB);
    }
    // The wide screen keeps both bodies active for one step so that Box2D creates their contact.
    // The island is followed through touching contacts, so without this step B could not be
    // reached from A.
    w.setScreenBounds(box(-5, 0, 10, 10));
    w.step();
    ASSERT_EQ(w.contacts().touchingCount(), 1u);
    // B's screen-test box now ends left of the screen; A's is inside.
    b->size.Set(0.4f, 1);
    w.setScreenBounds(box(0, 0, 10, 10));
    w.step();
    EXPECT_TRUE(a->body->IsEnabled());
    EXPECT_EQ(b->body->IsEnabled(), bFirst) << (bFirst ? "B older" : "B newer");
  }
}

TEST(WorldTest, PausedBodyHoldsItsVelocityWithoutMoving) {
  PhysicsWorld w({0, 10}, {10, 10});
  BodyRecord* r = addBox(w, {.centre = {5, 5}});
  r->body->SetLinearVelocity({1, 0});
  w.setPaused(r, true);
  // Gravity of 10 over ten steps of 0.01 s would add 1 to the y velocity, so the exact comparisons
  // below show that a paused body is neither moved nor accelerated.
  for (int i = 0; i < 10; ++i) w.step();
  EXPECT_EQ(r->body->GetPosition(), b2Vec2(5, 5));
  EXPECT_EQ(r->body->GetLinearVelocity(), b2Vec2(1, 0));
  EXPECT_TRUE(r->body->IsAwake());
  w.setPaused(r, false);
  // One step is enough: x gains about 0.01, and since Box2D updates velocity before position, y
  // already gains about 0.001.
  w.step();
  EXPECT_GT(r->body->GetPosition().x, 5.0f);
  EXPECT_GT(r->body->GetPosition().y, 5.0f);
}

TEST(WorldTest, PausedBodyIsPulledInByATouchingBody) {
  // The table is declared before the world that gets its address, so it is destroyed after that
  // world.
  const CollisionMap table = testing::smallTable();
  PhysicsWorld w({0, 0}, {10, 10}, &table);
  BodyRecord* paused = addBox(w, {.centre = {5, 5}});
  w.setPaused(paused, true);
  // The pusher's right edge is at 4 and the paused box begins at 4.5. At 0.2 per step the gap
  // closes in about three steps, which leaves most of the 30 for the push.
  BodyRecord* pusher = addBox(w, {.centre = {3.5f, 5}});
  pusher->body->SetLinearVelocity({20, 0});
  for (int i = 0; i < 30; ++i) w.step();
  EXPECT_GT(paused->body->GetPosition().x, 5.1f);
}

TEST(WorldTest, ParkedBodyIsNeverReactivatedAndComesBackFirst) {
  PhysicsWorld w({0, 10}, {10, 10});
  // The parked body sits in the middle of the screen, so the screen test alone would switch it on.
  // It stays off because park takes it out of the list.
  BodyRecord* parked = addBox(w, {.centre = {5, 5}});
  BodyRecord* other = addBox(w, {.centre = {2, 2}});
  w.park(parked);
  EXPECT_EQ(w.bodies(), std::vector<BodyRecord*>{other});
  for (int i = 0; i < 5; ++i) w.step();
  EXPECT_FALSE(parked->body->IsEnabled());
  EXPECT_EQ(parked->body->GetPosition(), b2Vec2(5, 5));
  w.unpark(parked);
  // It returns at the head of the list, ahead of a body created after it.
  EXPECT_EQ(w.bodies(), (std::vector<BodyRecord*>{parked, other}));
  EXPECT_TRUE(parked->body->IsEnabled());
  EXPECT_TRUE(parked->body->IsAwake());
  w.step();
  EXPECT_GT(parked->body->GetPosition().y, 5.0f);
}

TEST(WorldTest, StaticAndAlwaysActiveBodies) {
  PhysicsWorld w({0, 10}, {10, 10});
  BodyRecord* ground = addBox(w, {.type = b2_staticBody, .centre = {5, 5}, .enabled = false});
  // At x 500 this body is far outside both screen boxes used here, so the always-active mark is
  // what keeps it running. Its fall, checked below, shows that it is really simulated and not just
  // flagged as enabled.
  BodyRecord* far = addBox(w, {.centre = {500, 5}});
  w.setAlwaysActive(far, true);
  BodyRecord* offAlways = addBox(w, {.centre = {5, 5}, .enabled = false});
  w.setAlwaysActive(offAlways, true);
  w.step();
  EXPECT_TRUE(ground->body->IsEnabled());  // switched on in view
  EXPECT_TRUE(far->body->IsEnabled());
  EXPECT_GT(far->body->GetPosition().y, 5.0f);
  EXPECT_FALSE(offAlways->body->IsEnabled());  // its owner switches it on
  w.setScreenBounds(box(100, 100, 110, 110));
  w.step();
  EXPECT_TRUE(ground->body->IsEnabled());  // never switched off
  EXPECT_TRUE(far->body->IsEnabled());
}

// Velocity after n steps of 0.01 s, gravity (0, 10), starting at (1, 0).
TEST(WorldTest, GravityExemptionAndDamping) {
  struct Case {
    bool ignoreGravity;
    float damping;
    int steps;
    b2Vec2 expected;
  };
  // Each step adds gravity first and then multiplies the velocity by 1 - damping * 0.01. With
  // damping 10, one step gives y (0 + 0.1) * 0.9 = 0.09. With damping 200 the factor would be -1
  // and reverse the motion, so it is held at 0.
  const Case cases[] = {
      {false, 0, 1, {1, 0.1f}},
      {false, 0, 10, {1, 1.0f}},
      {true, 0, 10, {1, 0}},
      {true, 10, 1, {0.9f, 0}},
      {true, 10, 10, {std::pow(0.9f, 10.0f), 0}},
      {false, 10, 1, {0.9f, 0.09f}},
      {true, 200, 1, {0, 0}},  // clamped at 0
  };
  for (const Case& c : cases) {
    PhysicsWorld w({0, 10}, {1000, 1000});
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // The body starts in the middle of a large screen, so the pass keeps it active for all the
    // steps.
    def.position.Set(500, 500);
    def.linearVelocity.Set(1, 0);
    def.linearDamping = c.damping;
    BodyRecord* r = w.createBody(def, {kDefaultGroup, c.ignoreGravity});
    b2FixtureDef fd;
    fd.density = 1;
    w.createBox(r, 0.5, 0.5, {0, 0}, fd);
    // The damping is taken off the Box2D body and applied by the world. Box2D's own formula, 1 /
    // (1 + 0.01 * 10), would give about 0.909 instead of 0.9, and leaving both on would damp
    // twice.
    EXPECT_EQ(r->body->GetLinearDamping(), 0);
    for (int i = 0; i < c.steps; ++i) w.step();
    const b2Vec2 v = r->body->GetLinearVelocity();
    EXPECT_NEAR(v.x, c.expected.x, 1e-5) << c.ignoreGravity << " " << c.damping << " " << c.steps;
    EXPECT_NEAR(v.y, c.expected.y, 1e-5) << c.ignoreGravity << " " << c.damping << " " << c.steps;
  }
}

TEST(WorldTest, BuildersRefuseWhatBox2DWouldAbortOn) {
  PhysicsWorld w({0, 10}, {10, 10});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  b2BodyDef bad;
  bad.position.Set(nan, 0);
  EXPECT_EQ(w.createBody(bad), nullptr);
  // The definition is reset between cases so that each refusal has a single cause.
  bad = {};
  bad.linearDamping = -1;
  EXPECT_EQ(w.createBody(bad), nullptr);
  bad = {};
  bad.angle = std::numeric_limits<float>::infinity();
  EXPECT_EQ(w.createBody(bad), nullptr);

  b2BodyDef def;
  def.type = b2_dynamicBody;
  BodyRecord* r = w.createBody(def);
  ASSERT_NE(r, nullptr);
  b2FixtureDef fd;
  EXPECT_TRUE(w.createPolygon(r, {{0, 0}, {1, 0}}, fd).empty());
  EXPECT_TRUE(w.createPolygon(r, {{0, 0}, {1, 0}, {2, 0}}, fd).empty());          // no area
  EXPECT_TRUE(w.createPolygon(r, {{0, 0}, {1, 0}, {nan, 1}}, fd).empty());
  EXPECT_EQ(w.createCircle(r, {0, 0}, 0, fd), nullptr);
  EXPECT_EQ(w.createCircle(r, {0, 0}, -1, fd), nullptr);
  EXPECT_EQ(w.createBox(r, 0, 1, {0, 0}, fd), nullptr);
  EXPECT_EQ(w.createBox(r, 1, 1, {nan, 0}, fd), nullptr);
  b2FixtureDef negative;
  negative.density = -1;
  EXPECT_EQ(w.createBox(r, 1, 1, {0, 0}, negative), nullptr);
  negative.density = 3.5e-41f;  // a denormal: Box2D's inertia underflows to 0
  EXPECT_EQ(w.createBox(r, 0.5, 0.5, {0, 0}, negative), nullptr);
  // A small shape far from its dynamic body: Box2D's inertia about the centre would cancel out.
  b2FixtureDef dense;
  // At distance 5000 the offset adds 25,000,000 per unit of mass to the inertia. Neighbouring
  // floats are 2 apart there, so a unit square's own share of about 1/6 is lost when the offset is
  // subtracted again.
  dense.density = 1;
  EXPECT_EQ(w.createBox(r, 0.5, 0.5, {5000, 0}, dense), nullptr);
  // None of the refusals above left a fixture behind on the body.
  EXPECT_EQ(r->body->GetFixtureList(), nullptr);
  // Box2D takes the inertia about the body's origin and subtracts mass times the squared distance
  // of the centre: 0.5 - 1 * 100 is negative, which it would assert on.
  EXPECT_FALSE(w.setMassData(r, 1, 0.5, {10, 0}));
  EXPECT_FALSE(w.setMassData(r, std::nan(""), 1, {0, 0}));
  // Denormals: in double the inertia about the centre is positive, in Box2D's float sum it is not.
  EXPECT_FALSE(w.setMassData(r, 5, 1.1210388e-44, {3.1867538e-23f, 3.1867538e-23f}));
  EXPECT_FALSE(w.setMassData(r, 1, 1.0e-40, {0, 0}));  // its inverse is infinite
  EXPECT_TRUE(w.setMassData(r, 2, 1, {0, 0}));
  EXPECT_FLOAT_EQ(r->body->GetMass(), 2);

  // A concave outline becomes several convex fixtures.
  std::vector<b2Vec2> comb;
  // This gives (0, 0), (1, 1), (2, 0), (3, 1). With the two corners added below, (1, 1) is the one
  // notch that points inwards, so at least two convex pieces are needed.
  for (int i = 0; i < 4; ++i) {
    comb.push_back({float(i), i % 2 == 0 ? 0.0f : 1.0f});
  }
  comb.push_back({3, 3});
  comb.push_back({0, 3});
  const auto pieces = w.createPolygon(r, comb, fd, 4);
  EXPECT_GE(pieces.size(), 2u);
  for (FixtureRecord* f : pieces) EXPECT_EQ(f->groupID, 4);
}

TEST(WorldTest, MaterialChangesReachExistingContacts) {
  const CollisionMap table = testing::smallTable();
  PhysicsWorld w({0, 10}, {100, 100}, &table);
  addBox(w, {.type = b2_staticBody, .centre = {5, 10}, .half = 2});
  // The lower edge at 7.5 + 0.5 = 8 meets the top of the static box at 10 - 2 = 8, so a single
  // step gives a touching contact.
  BodyRecord* r = addBox(w, {.centre = {5, 7.5f}});
  w.step();
  b2ContactEdge* e = r->body->GetContactList();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->contact->IsTouching());
  w.setBounciness(r, 0.5);
  w.setFriction(r, 0.7);
  // Box2D mixes both fixtures' values into a contact when it creates it, and changing a fixture
  // does not update that mix, so the setters must refresh existing contacts. Restitution takes the
  // larger value; friction takes the square root of the product, here sqrt(0.7 * 0.2), about
  // 0.374.
  EXPECT_FLOAT_EQ(e->contact->GetRestitution(), 0.5f);
  EXPECT_FLOAT_EQ(e->contact->GetFriction(), std::sqrt(0.7f * 0.2f));
}

TEST(WorldTest, SameInputsGiveTheSameRun) {
  auto run = [] {
    const CollisionMap table = testing::smallTable();
    PhysicsWorld w({0, 10}, {20, 20}, &table);
    addBox(w, {.type = b2_staticBody, .centre = {10, 19}, .half = 5});
    std::vector<BodyRecord*> boxes;
    // The small x offsets make the boxes land on each other off centre and tip over, so the result
    // depends on the order in which contacts are solved.
    for (int i = 0; i < 6; ++i) boxes.push_back(addBox(w, {.centre = {8.0f + 0.3f * float(i), 2.0f * float(i)}}));
    for (int i = 0; i < 400; ++i) w.step();
    std::vector<float> out;
    for (BodyRecord* b : boxes) {
      out.push_back(b->body->GetPosition().x);
      out.push_back(b->body->GetPosition().y);
      out.push_back(b->body->GetAngle());
    }
    return out;
  };
  // The floats are compared exactly, with no tolerance. Each run builds its own world and returns
  // plain numbers, so nothing carries over from the first to the second.
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace virelon::physics
