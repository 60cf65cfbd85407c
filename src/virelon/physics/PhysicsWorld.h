#pragma once
// One scene's physics: a Box2D world with the engine's additions around it.
//
// - A screen box (physics units, y down): before every step a pass walks the engine's own body
//   list, newest first, and deactivates bodies whose screen-test box lies wholly outside it and
//   reactivates inactive ones whose box meets it. A body that an island seeded earlier in the
//   pass reaches through touching contacts or joints escapes both tests, so two touching bodies
//   on either side of the edge behave by creation order. Box2D cannot change a body's enabled
//   state during its step, so this runs just before b2World::Step, on the touching states of
//   the previous step.
// - Parked bodies (recycled actors) are disabled and left out of the walk until reused.
// - Paused bodies start no island: they are put to sleep for the step (a touching awake body
//   still pulls them in) and get their velocity back after it.
// - Gravity exemption is Box2D's gravity scale 0. Damping is the engine's: each step scales
//   velocity by clamp(1 - dt * damping, 0, 1), applied around Box2D's integration with its own
//   damping kept at 0.
// - Continuous collision is off in a new world until switched on.
// - Contacts are recorded during the step and handed to the contact sink after it.
// - Every shape and value that reaches Box2D through here is checked first: Box2D's asserts
//   stop the program.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "virelon/physics/ContactFilter.h"
#include "virelon/physics/ContactListener.h"
#include "virelon/physics/PhysicsRecords.h"

namespace virelon::physics {

class PhysicsWorld {
 public:
  static constexpr float kStep = 0.01f;
  static constexpr int32_t kVelocityIterations = 3;
  static constexpr int32_t kPositionIterations = 3;
  // The contact events a step may record before their lists grow.
  static constexpr size_t kEventRoom = 32;

  // A world with the given gravity, sleeping not allowed, continuous collision off, a screen box
  // from (0, 0) to the screen size, and a fixture-less static ground body as its oldest body.
  // `table` is the group table of the contact filter (null: the game model's).
  explicit PhysicsWorld(b2Vec2 gravity, b2Vec2 screenSize = {0, 0}, const CollisionMap* table = nullptr);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  b2World& world() { return *world_; }
  b2Body* groundBody() const { return ground_; }

  // The screen box the next step tests against; the engine rewrites it before each step.
  b2AABB& screenBounds() { return screen_; }
  void setScreenBounds(const b2AABB& box) { screen_ = box; }

  void setContinuousPhysics(bool on) { world_->SetContinuousPhysics(on); }
  bool continuousPhysics() const { return world_->GetContinuousPhysics(); }
  void setGravity(b2Vec2 gravity);
  b2Vec2 gravity() const { return world_->GetGravity(); }

  // Builds a body; null (with a trace line) when the world is stepping or a value is not
  // finite or a damping is negative. Box2D's damping fields of `def` become the engine's.
  BodyRecord* createBody(const b2BodyDef& def, const BodyExtras& extras = {}, void* owner = nullptr,
                         OwnerKind kind = OwnerKind::None);
  // Ends the body's contacts, destroys its joints, fixtures and itself, and frees the records.
  void destroyBody(BodyRecord* body);

  // A fixture from a definition whose shape the caller built (Box2D already checked it); null
  // when the world is stepping or a material value is not finite or density is negative.
  FixtureRecord* createFixture(BodyRecord* body, const b2FixtureDef& def, int32_t groupID = kDefaultGroup);
  // Checked builders: a polygon outline (physics units, any winding; split into convex pieces
  // of at most 8 vertices) gives one fixture per piece, none when it cannot be made; a circle
  // with a finite positive radius; an axis-aligned box with positive half sizes.
  std::vector<FixtureRecord*> createPolygon(BodyRecord* body, const std::vector<b2Vec2>& outline,
                                            const b2FixtureDef& material, int32_t groupID = kDefaultGroup);
  FixtureRecord* createCircle(BodyRecord* body, b2Vec2 centre, double radius, const b2FixtureDef& material,
                              int32_t groupID = kDefaultGroup);
  FixtureRecord* createBox(BodyRecord* body, double halfWidth, double halfHeight, b2Vec2 centre,
                           const b2FixtureDef& material, int32_t groupID = kDefaultGroup);
  // The body's mass, rotational inertia about the body origin and centre of mass (Box2D's mass
  // data); false, changing nothing, for values Box2D cannot take.
  bool setMassData(BodyRecord* body, double mass, double inertia, b2Vec2 centre);
  // Ends the fixture's contacts, destroys it and frees its record.
  void destroyFixture(FixtureRecord* fixture);

  // A recycled actor's body: every contact ended, disabled, asleep, out of the walk. Unparking
  // enables and wakes it and puts it at the front of the walk, as a new body.
  void park(BodyRecord* body);
  void unpark(BodyRecord* body);

  // Joints, checked first: both bodies must exist, differ and be in this world, and every value be
  // finite (a lower limit above the upper one is taken the other way round). Null, with a trace
  // line, otherwise. Anchors and axes are world points and directions, except the hinge's, which
  // are local to each body.
  //
  // The stick joint is a distance joint: rigid at frequency 0, otherwise a spring of that
  // frequency and damping ratio (Box2D 2.4.1 takes stiffness and damping; they are derived from
  // the two bodies' masses).
  JointRecord* createStickJoint(b2Body* one, b2Body* two, b2Vec2 anchorOne, b2Vec2 anchorTwo, bool collide,
                                double damping = 0, double frequency = 0);
  JointRecord* createHingeJoint(b2Body* one, b2Body* two, b2Vec2 localAnchorOne, b2Vec2 localAnchorTwo, bool collide,
                                bool limit, bool motor, double lower, double upper, double torque, double speed);
  // The sliding joint keeps body two on a line through `anchor` along `axis` (translation limits
  // and a translational motor) and, unlike Box2D 2.4.1's prismatic joint, leaves rotation free.
  // 2.4.1 has no such joint, so:
  //  - when neither body can turn (each is static or has fixed rotation) it is a prismatic joint,
  //    which then behaves the same and has the limits and the motor itself;
  //  - otherwise it is a wheel joint with stiffness 0 (no spring: free along the axis and free to
  //    turn) with the same translation limits; the wheel joint's motor turns the wheel, so the
  //    translational motor is the engine's: before each step it applies along the axis the
  //    impulse that brings the relative speed to the motor speed, at most maxForce * dt.
  JointRecord* createSlidingJoint(b2Body* one, b2Body* two, b2Vec2 anchor, b2Vec2 axis, bool collide, bool limit,
                                  bool motor, double lower, double upper, double force, double speed);
  // Destroys the joint and frees its record (a body's destruction does this for its joints).
  void destroyJoint(JointRecord* joint);
  // Called once for every joint that goes away (destroyJoint, or its body's destruction).
  void setJointGone(std::function<void(JointRecord&)> gone) { jointGone_ = std::move(gone); }
  std::vector<JointRecord*> joints() const;

  // Engine flags of a body.
  void setIgnoreGravity(BodyRecord* body, bool on);
  void setAlwaysActive(BodyRecord* body, bool on) { body->alwaysActive = on; }
  void setPaused(BodyRecord* body, bool on) { body->paused = on; }
  // Material of every fixture of the body, existing contacts included.
  void setFriction(BodyRecord* body, double value);
  void setBounciness(BodyRecord* body, double value);
  // The engine's damping of a body, acting from the next step (the count of damped bodies that
  // lets a step skip the damping walk follows).
  void setDamping(BodyRecord* body, float linear, float angular);
  // Ends every contact of a body now (destroy, recycle, fixture rebuild).
  void endContacts(BodyRecord* body);

  // One fixed step: the screen pass, pause and damping handling, b2World::Step, then the
  // recorded contacts go to the sink.
  void step(float dt = kStep, int32_t velocityIterations = kVelocityIterations,
            int32_t positionIterations = kPositionIterations);
  // The pass before each step on its own (tests).
  void screenPass();

  ContactListener& contacts() { return listener_; }
  void setContactSink(ContactSink* sink) { sink_ = sink; }
  // Hands the recorded contact events to the sink (done by step and by the operations above
  // that end contacts, unless a delivery is already running).
  void deliverContacts();

  // The walk order: the engine's bodies, newest (or most recently unparked) first.
  std::vector<BodyRecord*> bodies() const;
  std::vector<BodyRecord*> parkedBodies() const;
  size_t parkedCount() const { return parked_.size(); }

  // Whether a body's screen-test box meets the screen box (touching the border counts).
  bool meetsScreen(const BodyRecord& body) const;

 private:
  void markIsland(BodyRecord* seed);
  JointRecord* addJoint(const b2JointDef& def, bool axialMotor = false, float speed = 0, float force = 0);
  bool jointBodies(const b2Body* one, const b2Body* two) const;
  void driveAxialMotors(float dt);

  // Frees the records of joints that Box2D destroys with their bodies.
  class Goodbye final : public b2DestructionListener {
   public:
    explicit Goodbye(PhysicsWorld& w) : world_(w) {}
    void SayGoodbye(b2Joint* joint) override { world_.forgetJoint(joint); }
    void SayGoodbye(b2Fixture*) override {}

   private:
    PhysicsWorld& world_;
  };
  void forgetJoint(b2Joint* joint);
  bool finiteDef(const b2BodyDef& def) const;
  void restoreHeld();

  std::unique_ptr<b2World> world_;
  b2Body* ground_ = nullptr;
  b2AABB screen_{};
  ContactFilter filter_;
  ContactListener listener_;
  ContactSink* sink_ = nullptr;
  bool delivering_ = false;
  std::vector<ContactEvent> delivery_;  // the events being delivered (empty between deliveries)
  uint32_t pass_ = 0;
  size_t held_ = 0;  // paused bodies put to sleep for the current step
  std::list<std::unique_ptr<BodyRecord>> bodies_;  // front = newest
  std::list<std::unique_ptr<BodyRecord>> parked_;
  // Bodies (parked or not) with a damping of their own: without any, the step's damping walk is
  // skipped.
  size_t dampedBodies_ = 0;
  std::list<std::unique_ptr<JointRecord>> joints_;
  std::function<void(JointRecord&)> jointGone_;
  Goodbye goodbye_{*this};
  std::vector<BodyRecord*> stack_;
};

}  // namespace virelon::physics
