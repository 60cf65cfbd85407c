// Joints over Box2D 2.4.1: hinge limits, the sliding joint's mapping (prismatic when neither body
// can turn, a spring-less wheel with the engine's axial motor otherwise), the stick joint, refused
// definitions, and records that go with their bodies.
#include <gtest/gtest.h>

#include <cmath>

#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_wheel_joint.h>

#include "core/Trace.h"
#include "physics/PhysicsFixture.h"

namespace {

using namespace virelon::physics;
using namespace virelon::physics::testing;

struct JointWorld : ::testing::Test {
  CollisionMap table = smallTable();
  PhysicsWorld world{b2Vec2(0, 10), b2Vec2(100, 100), &table};
  b2Body* ground() { return world.groundBody(); }
  b2Body* box(b2Vec2 at, bool fixedRotation = false, b2BodyType type = b2_dynamicBody) {
    BodyRecord* r = addBox(world, {type, at});
    r->body->SetFixedRotation(fixedRotation);
    return r->body;
  }
};

TEST_F(JointWorld, HingeWithLimitsStaysWithinThemUnderGravity) {
  // A bar pinned at its left end swings down; the limit stops it. The joint angle is the ground's
  // relative to the bar, so the bar turning down (clockwise on screen) reads negative.
  b2Body* bar = box({10.5f, 10});
  JointRecord* hinge = world.createHingeJoint(bar, ground(), {-0.5f, 0}, {10, 10}, false, true, false, -0.25, 0.25,
                                              0, 0);
  ASSERT_NE(hinge, nullptr);
  float lowest = 0, highest = 0;
  for (int i = 0; i < 1000; ++i) {
    world.step();
    const float a = static_cast<b2RevoluteJoint*>(hinge->joint)->GetJointAngle();
    lowest = std::min(lowest, a);
    highest = std::max(highest, a);
  }
  // Box2D holds a limit to within its angular slop (2 degrees).
  EXPECT_GE(lowest, -0.25f - b2_angularSlop);
  EXPECT_LE(highest, 0.25f + b2_angularSlop);
  EXPECT_LT(lowest, -0.2f) << "gravity pulls the bar onto its limit";
}

TEST_F(JointWorld, SlidingJointIsPrismaticOnlyWhenNeitherBodyTurns) {
  struct Row {
    bool fixedRotation;
    b2JointType expected;
  };
  for (const Row& row : {Row{true, e_prismaticJoint}, Row{false, e_wheelJoint}}) {
    SCOPED_TRACE(row.fixedRotation);
    b2Body* platform = box({20, 20}, row.fixedRotation);
    JointRecord* slide =
        world.createSlidingJoint(platform, ground(), platform->GetWorldCenter(), {1, 0}, false, true, true, -2, 3, 50, 1);
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->joint->GetType(), row.expected);
    EXPECT_EQ(slide->axialMotor, row.expected == e_wheelJoint);
  }
}

TEST_F(JointWorld, SlidingPlatformsStayWithinTheirLimitsAndTheMotorDrivesThem) {
  // Gravity pulls both platforms down across the axis (the joint holds them on the line); the
  // motor drives them right into the upper limit. One is rotation-free (wheel + engine motor).
  for (const bool fixedRotation : {true, false}) {
    SCOPED_TRACE(fixedRotation);
    b2Body* platform = box({50, 50}, fixedRotation);
    const b2Vec2 start = platform->GetPosition();
    // The axis belongs to body one: with the ground first it stays fixed in the world.
    JointRecord* slide =
        world.createSlidingJoint(ground(), platform, start, {1, 0}, false, true, true, -2, 3, 500, 2);
    ASSERT_NE(slide, nullptr);
    double minX = start.x, maxX = start.x, maxDrift = 0;
    for (int i = 0; i < 1000; ++i) {
      world.step();
      const b2Vec2 p = platform->GetPosition();
      minX = std::min(minX, double(p.x));
      maxX = std::max(maxX, double(p.x));
      maxDrift = std::max(maxDrift, std::fabs(double(p.y - start.y)));
    }
    EXPECT_GE(minX, start.x - 2 - 2 * b2_linearSlop);
    EXPECT_LE(maxX, start.x + 3 + 2 * b2_linearSlop);
    EXPECT_NEAR(platform->GetPosition().x, start.x + 3, 0.05) << "the motor reaches the upper limit";
    EXPECT_LT(maxDrift, 0.05) << "the body stays on the line";
    world.destroyBody(recordOf(platform));
  }
}

TEST_F(JointWorld, AxialMotorHoldsItsSpeedWithinItsForce) {
  // Without gravity along the axis and no limits, the emulated motor brings the platform to
  // the motor speed; a motor too weak for the load cannot.
  world.setGravity({0, 0});
  for (const auto& [force, reaches] : {std::pair{1000.0, true}, std::pair{0.001, false}}) {
    b2Body* platform = box({30, 30});
    JointRecord* slide =
        world.createSlidingJoint(ground(), platform, platform->GetPosition(), {0, 1}, false, false, true, 0, 0, force, 1.5);
    ASSERT_NE(slide, nullptr);
    for (int i = 0; i < 100; ++i) world.step();
    if (reaches) {
      EXPECT_NEAR(platform->GetLinearVelocity().y, 1.5f, 1e-3);
    } else {
      EXPECT_LT(platform->GetLinearVelocity().y, 0.1f);
    }
    EXPECT_NEAR(platform->GetLinearVelocity().x, 0, 1e-4);
    world.destroyBody(recordOf(platform));
  }
}

TEST_F(JointWorld, StickJointKeepsTheDistance) {
  b2Body* a = box({10, 10}, false, b2_staticBody);
  b2Body* b = box({13, 14});
  JointRecord* stick = world.createStickJoint(a, b, a->GetPosition(), b->GetPosition(), false);
  ASSERT_NE(stick, nullptr);
  for (int i = 0; i < 500; ++i) world.step();
  EXPECT_NEAR(b2Distance(a->GetPosition(), b->GetPosition()), 5.0f, 0.05f);
}

TEST_F(JointWorld, RefusedDefinitionsNeverReachBox2D) {
  core::TraceCapture traces;
  b2Body* a = box({10, 10});
  const float nan = std::nanf("");
  EXPECT_EQ(world.createHingeJoint(a, a, {0, 0}, {0, 0}, false, false, false, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(world.createHingeJoint(a, nullptr, {0, 0}, {0, 0}, false, false, false, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(world.createHingeJoint(a, ground(), {nan, 0}, {0, 0}, false, false, false, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(world.createStickJoint(a, ground(), {0, 0}, {0, 0}, false, -1, 2), nullptr);
  EXPECT_EQ(world.createSlidingJoint(a, ground(), {0, 0}, {1, 0}, false, true, false, 0, INFINITY, 0, 0), nullptr);
  PhysicsWorld other({0, 0});
  EXPECT_EQ(world.createStickJoint(a, other.groundBody(), {0, 0}, {0, 0}, false), nullptr);
  EXPECT_EQ(traces.lines().size(), 6u);
  // Limits given the wrong way round, and a zero axis, are made sound instead.
  JointRecord* hinge = world.createHingeJoint(a, ground(), {0, 0}, {10, 10}, false, true, false, 1, -1, 0, 0);
  ASSERT_NE(hinge, nullptr);
  EXPECT_FLOAT_EQ(static_cast<b2RevoluteJoint*>(hinge->joint)->GetLowerLimit(), -1);
  b2Body* c = box({20, 10}, true);
  JointRecord* slide = world.createSlidingJoint(c, ground(), {20, 10}, {0, 0}, false, true, false, 2, -2, 0, 0);
  ASSERT_NE(slide, nullptr);
  EXPECT_FLOAT_EQ(static_cast<b2PrismaticJoint*>(slide->joint)->GetLocalAxisA().x, 1);
  EXPECT_FLOAT_EQ(static_cast<b2PrismaticJoint*>(slide->joint)->GetLowerLimit(), -2);
}

TEST_F(JointWorld, JointRecordsGoWithTheirBodies) {
  std::vector<int32_t> gone;
  world.setJointGone([&gone](JointRecord& j) { gone.push_back(j.ID); });
  b2Body* a = box({10, 10});
  b2Body* b = box({12, 10});
  JointRecord* one = world.createStickJoint(a, b, a->GetPosition(), b->GetPosition(), false);
  JointRecord* two = world.createHingeJoint(b, ground(), {0, 0}, {12, 10}, false, false, false, 0, 0, 0, 0);
  one->ID = 1;
  two->ID = 2;
  world.destroyJoint(two);
  EXPECT_EQ(gone, std::vector<int32_t>{2});
  world.destroyBody(recordOf(a));  // takes the stick joint with it
  EXPECT_EQ(gone, (std::vector<int32_t>{2, 1}));
  EXPECT_TRUE(world.joints().empty());
  EXPECT_EQ(b->GetJointList(), nullptr);
}

}  // namespace
