#include "virelon/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <new>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_distance_joint.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_wheel_joint.h>

#include "core/Trace.h"
#include "virelon/io/ShapeReader.h"

namespace virelon::physics {

namespace {

bool finite(b2Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Beyond this (physics units) float positions lose the precision Box2D's solver needs.
constexpr float kMaxCoordinate = 1.0e7f;
// Bounds on speeds, scales and materials: larger values overflow to infinity within a few
// steps, and Box2D's solver turns infinities into NaN positions.
constexpr float kMaxSpeed = 1.0e6f;
constexpr float kMaxFactor = 1.0e4f;
// A smaller density than this gives masses and inertias that underflow in Box2D's float sums.
constexpr float kMinDensity = 1.0e-6f;
// Shapes lie within this of their body (physics units), as stored shapes do.
constexpr double kMaxShape = io::kMaxShapeCoordinate;

bool bounded(float v, float limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

// Box2D finds a dynamic body's inertia about its centre of mass as the inertia about the body
// origin minus mass * |centre|^2, in float, and stops the program when that is not positive. A
// shape far from the origin for its size loses everything to cancellation. Each shape must
// therefore keep a share of its own inertia; any set of such shapes then keeps it too.
bool inertiaSurvives(const b2Shape& shape, float density) {
  if (density <= 0) return true;
  b2MassData md;
  shape.ComputeMass(&md, density);
  // The shape's own inertia, from a copy centred on its centroid (no cancellation there).
  b2MassData own;
  if (shape.GetType() == b2Shape::e_polygon) {
    b2PolygonShape centred = static_cast<const b2PolygonShape&>(shape);
    for (int32 i = 0; i < centred.m_count; ++i) centred.m_vertices[i] -= centred.m_centroid;
    centred.m_centroid.SetZero();
    centred.ComputeMass(&own, density);
  } else if (shape.GetType() == b2Shape::e_circle) {
    b2CircleShape centred = static_cast<const b2CircleShape&>(shape);
    centred.m_p.SetZero();
    centred.ComputeMass(&own, density);
  } else {
    return true;  // edges and chains have no mass
  }
  const double aboutOrigin =
      double(own.I) + double(md.mass) * (double(md.center.x) * md.center.x + double(md.center.y) * md.center.y);
  return own.I > 1.0e-30f && double(own.I) > 1.0e-4 * aboutOrigin;
}

// Records of destroyed fixtures, each still in its list node, taken again by the fixtures made
// next in any world of the thread: an actor that changes animation rebuilds its fixtures, and a
// scene that restarts builds a new world, so without them each new fixture takes two blocks from
// the heap. At most kSpareFixtures wait; the rest are freed.
using FixtureList = std::list<std::unique_ptr<FixtureRecord>>;
constexpr size_t kSpareFixtures = 64;

// Never destroyed: a world torn down while the program exits (an engine held by a static) may
// still give records back after the thread's own objects are gone.
class SpareFixtures {
 public:
  SpareFixtures() { new (storage_) FixtureList(); }
  FixtureList& get() { return *std::launder(reinterpret_cast<FixtureList*>(storage_)); }

 private:
  alignas(FixtureList) unsigned char storage_[sizeof(FixtureList)];
};

FixtureList& spareFixtures() {
  thread_local SpareFixtures spare;
  return spare.get();
}

// Moves a fixture's record, emptied, from `from` to the spares (or frees it when they are full).
void keepSpare(FixtureList& from, FixtureList::iterator it) {
  **it = FixtureRecord{};
  FixtureList& spare = spareFixtures();
  if (spare.size() < kSpareFixtures) {
    spare.splice(spare.begin(), from, it);
  } else {
    from.erase(it);
  }
}

bool usableMaterial(const b2FixtureDef& def) {
  return bounded(def.friction, kMaxFactor) && bounded(def.restitution, kMaxFactor) &&
         bounded(def.restitutionThreshold, kMaxSpeed) && bounded(def.density, kMaxSpeed) &&
         (def.density == 0 || def.density >= kMinDensity);
}

}  // namespace

PhysicsWorld::PhysicsWorld(b2Vec2 gravity, b2Vec2 screenSize, const CollisionMap* table)
    : world_(std::make_unique<b2World>(finite(gravity) ? gravity : b2Vec2(0, 0))), filter_(table) {
  world_->SetAllowSleeping(false);
  world_->SetContinuousPhysics(false);
  world_->SetWarmStarting(true);
  world_->SetContactFilter(&filter_);
  world_->SetContactListener(&listener_);
  world_->SetDestructionListener(&goodbye_);
  // Room for the contact events of a busy step from the start, so that the first steps of a new
  // scene to begin or end several contacts at once do not grow the lists.
  listener_.reserveEvents(kEventRoom);
  delivery_.reserve(kEventRoom);
  screen_.lowerBound.Set(0, 0);
  screen_.upperBound = screenSize;
  b2BodyDef ground;
  ground_ = world_->CreateBody(&ground);
}

PhysicsWorld::~PhysicsWorld() {
  // Box2D frees bodies, fixtures and contacts without calling the listener; the records go after.
  world_.reset();
  listener_.clear();
}

void PhysicsWorld::setGravity(b2Vec2 gravity) {
  if (finite(gravity)) world_->SetGravity(gravity);
}

bool PhysicsWorld::finiteDef(const b2BodyDef& def) const {
  return bounded(def.position.x, kMaxCoordinate) && bounded(def.position.y, kMaxCoordinate) &&
         bounded(def.angle, kMaxCoordinate) && bounded(def.linearVelocity.x, kMaxSpeed) &&
         bounded(def.linearVelocity.y, kMaxSpeed) && bounded(def.angularVelocity, kMaxSpeed) &&
         bounded(def.linearDamping, kMaxSpeed) && def.linearDamping >= 0 && bounded(def.angularDamping, kMaxSpeed) &&
         def.angularDamping >= 0 && bounded(def.gravityScale, kMaxFactor);
}

BodyRecord* PhysicsWorld::createBody(const b2BodyDef& def, const BodyExtras& extras, void* owner, OwnerKind kind) {
  if (world_->IsLocked()) {
    core::trace("Body not built: the physics world is stepping");
    return nullptr;
  }
  if (!finiteDef(def)) {
    core::trace("Body not built: a position, angle, velocity or damping is not usable");
    return nullptr;
  }
  auto record = std::make_unique<BodyRecord>();
  BodyRecord* r = record.get();
  r->owner = owner;
  r->kind = kind;
  r->groupID = extras.groupID;
  r->ignoreGravity = extras.ignoreGravity;
  r->linearDamping = def.linearDamping;
  r->angularDamping = def.angularDamping;
  if (r->linearDamping != 0 || r->angularDamping != 0) ++dampedBodies_;
  b2BodyDef d = def;
  d.linearDamping = 0;
  d.angularDamping = 0;
  if (extras.ignoreGravity) d.gravityScale = 0;
  d.userData.pointer = reinterpret_cast<uintptr_t>(r);
  r->body = world_->CreateBody(&d);
  bodies_.push_front(std::move(record));
  r->self = bodies_.begin();
  return r;
}

void PhysicsWorld::destroyBody(BodyRecord* body) {
  if (body == nullptr) return;
  if (world_->IsLocked()) {
    core::trace("Body not destroyed: the physics world is stepping");
    return;
  }
  endContacts(body);
  if (body->linearDamping != 0 || body->angularDamping != 0) --dampedBodies_;
  world_->DestroyBody(body->body);  // its remaining contacts end again here: no second event
  body->body = nullptr;
  while (!body->fixtures.empty()) keepSpare(body->fixtures, body->fixtures.begin());
  std::list<std::unique_ptr<BodyRecord>>& from = body->parked ? parked_ : bodies_;
  from.erase(body->self);
  deliverContacts();
}

FixtureRecord* PhysicsWorld::createFixture(BodyRecord* body, const b2FixtureDef& def, int32_t groupID) {
  if (body == nullptr || body->body == nullptr || def.shape == nullptr) return nullptr;
  if (world_->IsLocked()) {
    core::trace("Fixture not built: the physics world is stepping");
    return nullptr;
  }
  if (!usableMaterial(def)) {
    core::trace("Fixture not built: a friction, bounciness or density is not usable");
    return nullptr;
  }
  if (body->body->GetType() == b2_dynamicBody && !inertiaSurvives(*def.shape, def.density)) {
    core::trace("Fixture not built: the shape lies too far from its body for its size");
    return nullptr;
  }
  if (FixtureList& spare = spareFixtures(); spare.empty()) {
    body->fixtures.push_back(std::make_unique<FixtureRecord>());
  } else {
    body->fixtures.splice(body->fixtures.end(), spare, spare.begin());
  }
  FixtureRecord* r = body->fixtures.back().get();
  r->body = body;
  r->groupID = groupID;
  b2FixtureDef d = def;
  d.userData.pointer = reinterpret_cast<uintptr_t>(r);
  r->fixture = body->body->CreateFixture(&d);
  return r;
}

std::vector<FixtureRecord*> PhysicsWorld::createPolygon(BodyRecord* body, const std::vector<b2Vec2>& outline,
                                                         const b2FixtureDef& material, int32_t groupID) {
  std::vector<FixtureRecord*> made;
  for (const b2PolygonShape& piece : io::ShapeReader::convexPieces(outline)) {
    b2FixtureDef d = material;
    d.shape = &piece;
    if (FixtureRecord* f = createFixture(body, d, groupID)) made.push_back(f);
  }
  return made;
}

FixtureRecord* PhysicsWorld::createCircle(BodyRecord* body, b2Vec2 centre, double radius,
                                          const b2FixtureDef& material, int32_t groupID) {
  if (!std::isfinite(radius) || radius <= 0 || radius > kMaxShape || !finite(centre) ||
      std::fabs(centre.x) > kMaxShape || std::fabs(centre.y) > kMaxShape) {
    core::trace("Circle fixture not built: radius or centre is not usable");
    return nullptr;
  }
  b2CircleShape circle;
  circle.m_radius = float(radius);
  circle.m_p = centre;
  b2FixtureDef d = material;
  d.shape = &circle;
  return createFixture(body, d, groupID);
}

FixtureRecord* PhysicsWorld::createBox(BodyRecord* body, double halfWidth, double halfHeight, b2Vec2 centre,
                                       const b2FixtureDef& material, int32_t groupID) {
  // Box2D refuses boxes thinner than its linear slop as degenerate polygons.
  constexpr double kMinHalf = 0.5 * b2_linearSlop;
  if (!std::isfinite(halfWidth) || !std::isfinite(halfHeight) || halfWidth <= kMinHalf || halfHeight <= kMinHalf ||
      halfWidth > kMaxShape || halfHeight > kMaxShape || !finite(centre) || std::fabs(centre.x) > kMaxShape ||
      std::fabs(centre.y) > kMaxShape) {
    core::trace("Box fixture not built: a size or the centre is not usable");
    return nullptr;
  }
  b2PolygonShape box;
  box.SetAsBox(float(halfWidth), float(halfHeight), centre, 0);
  b2FixtureDef d = material;
  d.shape = &box;
  return createFixture(body, d, groupID);
}

bool PhysicsWorld::setMassData(BodyRecord* body, double mass, double inertia, b2Vec2 centre) {
  if (body == nullptr || body->body == nullptr || world_->IsLocked() || !bounded(float(mass), 1.0e30f) ||
      !bounded(float(inertia), 1.0e30f) || !bounded(centre.x, float(kMaxShape)) || !bounded(centre.y, float(kMaxShape))) {
    core::trace("Mass not set: a value is not usable");
    return false;
  }
  b2MassData md;
  md.mass = float(mass);
  md.I = float(inertia);
  md.center = centre;
  // Box2D takes a mass of 0 or less as 1, and stops the program when the inertia about the
  // centre of mass is not positive. It works that inertia out in float, where tiny values round
  // to denormals, so the test repeats its float sum; the inverse must be finite too, and a
  // near cancellation (checked in double) would leave an inertia that is only rounding error.
  const float mf = md.mass > 0 ? md.mass : 1.0f;
  const float aboutCentre = md.I - mf * b2Dot(md.center, md.center);
  const double m = mf;
  if (md.I > 0 && (!(aboutCentre > 0) || !std::isfinite(1.0f / aboutCentre) ||
                   double(md.I) - m * (double(centre.x) * centre.x + double(centre.y) * centre.y) <= 1.0e-4 * md.I)) {
    core::trace("Mass not set: the inertia is too small for the centre of mass");
    return false;
  }
  body->body->SetMassData(&md);
  return true;
}

void PhysicsWorld::destroyFixture(FixtureRecord* fixture) {
  if (fixture == nullptr || fixture->body == nullptr) return;
  if (world_->IsLocked()) {
    core::trace("Fixture not destroyed: the physics world is stepping");
    return;
  }
  BodyRecord* body = fixture->body;
  for (b2ContactEdge* e = body->body->GetContactList(); e != nullptr; e = e->next) {
    b2Contact* c = e->contact;
    if (c->GetFixtureA() == fixture->fixture || c->GetFixtureB() == fixture->fixture) listener_.end(c);
  }
  body->body->DestroyFixture(fixture->fixture);
  const auto it = std::find_if(body->fixtures.begin(), body->fixtures.end(),
                               [fixture](const std::unique_ptr<FixtureRecord>& f) { return f.get() == fixture; });
  if (it != body->fixtures.end()) keepSpare(body->fixtures, it);
  deliverContacts();
}

void PhysicsWorld::endContacts(BodyRecord* body) {
  if (body == nullptr || body->body == nullptr) return;
  for (b2ContactEdge* e = body->body->GetContactList(); e != nullptr; e = e->next) listener_.end(e->contact);
  deliverContacts();
}

void PhysicsWorld::park(BodyRecord* body) {
  if (body == nullptr || body->parked || world_->IsLocked()) return;
  endContacts(body);
  body->body->SetEnabled(false);
  body->body->SetAwake(false);
  body->parked = true;
  body->held = false;
  parked_.splice(parked_.begin(), bodies_, body->self);
  deliverContacts();
}

void PhysicsWorld::unpark(BodyRecord* body) {
  if (body == nullptr || !body->parked || world_->IsLocked()) return;
  body->parked = false;
  bodies_.splice(bodies_.begin(), parked_, body->self);
  body->body->SetEnabled(true);
  body->body->SetAwake(true);
}

void PhysicsWorld::setIgnoreGravity(BodyRecord* body, bool on) {
  body->ignoreGravity = on;
  body->body->SetGravityScale(on ? 0.0f : 1.0f);
}

void PhysicsWorld::setFriction(BodyRecord* body, double value) {
  for (b2Fixture* f = body->body->GetFixtureList(); f != nullptr; f = f->GetNext()) f->SetFriction(float(value));
  // Box2D mixes a contact's friction once, when the contact is made.
  for (b2ContactEdge* e = body->body->GetContactList(); e != nullptr; e = e->next) e->contact->ResetFriction();
}

void PhysicsWorld::setBounciness(BodyRecord* body, double value) {
  for (b2Fixture* f = body->body->GetFixtureList(); f != nullptr; f = f->GetNext()) f->SetRestitution(float(value));
  for (b2ContactEdge* e = body->body->GetContactList(); e != nullptr; e = e->next) e->contact->ResetRestitution();
}

void PhysicsWorld::setDamping(BodyRecord* body, float linear, float angular) {
  const bool was = body->linearDamping != 0 || body->angularDamping != 0;
  body->linearDamping = linear;
  body->angularDamping = angular;
  const bool is = linear != 0 || angular != 0;
  if (is && !was) ++dampedBodies_;
  if (was && !is) --dampedBodies_;
}

bool PhysicsWorld::meetsScreen(const BodyRecord& r) const {
  const b2Vec2 p = r.body->GetPosition();
  const double x0 = double(r.origin.x) + double(p.x);
  const double y0 = double(r.origin.y) + double(p.y);
  const double x1 = x0 + double(r.size.x);
  const double y1 = y0 + double(r.size.y);
  return x1 >= double(screen_.lowerBound.x) && y1 >= double(screen_.lowerBound.y) &&
         x0 <= double(screen_.upperBound.x) && y0 <= double(screen_.upperBound.y);
}

void PhysicsWorld::markIsland(BodyRecord* seed) {
  stack_.clear();
  seed->mark = pass_;
  stack_.push_back(seed);
  while (!stack_.empty()) {
    BodyRecord* r = stack_.back();
    stack_.pop_back();
    b2Body* b = r->body;
    for (b2ContactEdge* e = b->GetContactList(); e != nullptr; e = e->next) {
      b2Contact* c = e->contact;
      if (!c->IsEnabled() || !c->IsTouching() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) {
        continue;
      }
      BodyRecord* other = recordOf(e->other);
      // Islands do not reach through static bodies, and they are never left marked.
      if (other == nullptr || other->mark == pass_ || e->other->GetType() == b2_staticBody) continue;
      other->mark = pass_;
      stack_.push_back(other);
    }
    for (b2JointEdge* j = b->GetJointList(); j != nullptr; j = j->next) {
      BodyRecord* other = recordOf(j->other);
      if (other == nullptr || other->mark == pass_ || !j->other->IsEnabled() ||
          j->other->GetType() == b2_staticBody) {
        continue;
      }
      other->mark = pass_;
      stack_.push_back(other);
    }
  }
}

void PhysicsWorld::screenPass() {
  if (++pass_ == 0) {
    for (auto& r : bodies_) r->mark = 0;
    pass_ = 1;
  }
  // Island marks decide only two things: whether a body that would be deactivated escapes, and
  // whether a paused body is pulled in. A pass with neither (every awake body in view, none
  // paused: the usual case) needs no marks and reactivates only.
  // One walk reactivates the disabled bodies back in view up to the first body that needs marks;
  // the full pass below starts over from the first body then, and meets the same bodies in the
  // same order as it would have, so the world sees the same calls in the same order.
  bool needMarks = false;
  // The records and bodies lie apart in memory and are cold when the step begins: the walk asks
  // for the record a few places ahead and for the body of the one after next, so the loads
  // overlap instead of waiting one after the other.
  auto ahead = bodies_.begin();
  for (int i = 0; i < 4 && ahead != bodies_.end(); ++i) ++ahead;
  auto near = bodies_.begin();
  for (int i = 0; i < 2 && near != bodies_.end(); ++i) ++near;
  for (const auto& owned : bodies_) {
    if (ahead != bodies_.end()) {
      __builtin_prefetch(ahead->get());
      ++ahead;
    }
    if (near != bodies_.end()) {
      __builtin_prefetch((*near)->body);
      ++near;
    }
    BodyRecord* r = owned.get();
    b2Body* b = r->body;
    if (!b->IsEnabled()) {
      if (!r->alwaysActive && meetsScreen(*r)) {
        b->SetEnabled(true);
        b->SetAwake(true);
      }
      continue;
    }
    if (!b->IsAwake() || b->GetType() == b2_staticBody) continue;
    if (r->paused || (!r->alwaysActive && !meetsScreen(*r))) {
      needMarks = true;
      break;
    }
  }
  if (!needMarks) return;
  // Deactivating a body changes no order in bodies_, so plain iteration is safe here.
  for (auto& owned : bodies_) {
    BodyRecord* r = owned.get();
    b2Body* b = r->body;
    if (r->mark == pass_) continue;  // an earlier island took it in
    if (!b->IsEnabled() && !r->alwaysActive && meetsScreen(*r)) {
      b->SetEnabled(true);
      b->SetAwake(true);
    }
    if (!b->IsAwake() || !b->IsEnabled() || r->paused) continue;
    if (b->GetType() == b2_staticBody) continue;
    if (!r->alwaysActive && !meetsScreen(*r)) {
      b->SetAwake(false);
      b->SetEnabled(false);
      continue;
    }
    markIsland(r);
  }
  // Paused bodies that no island reached sit the step out asleep; an awake body that touches
  // them during the step still pulls them in.
  for (auto& owned : bodies_) {
    BodyRecord* r = owned.get();
    b2Body* b = r->body;
    if (!r->paused || r->mark == pass_ || !b->IsEnabled() || !b->IsAwake() || b->GetType() == b2_staticBody) {
      continue;
    }
    r->held = true;
    ++held_;
    r->heldVelocity = b->GetLinearVelocity();
    r->heldAngularVelocity = b->GetAngularVelocity();
    b->SetAwake(false);
  }
}

void PhysicsWorld::restoreHeld() {
  if (held_ == 0) return;
  held_ = 0;
  for (auto& owned : bodies_) {
    BodyRecord* r = owned.get();
    if (!r->held) continue;
    r->held = false;
    if (!r->body->IsAwake()) {
      r->body->SetAwake(true);
      r->body->SetLinearVelocity(r->heldVelocity);
      r->body->SetAngularVelocity(r->heldAngularVelocity);
    }
  }
}

void PhysicsWorld::step(float dt, int32_t velocityIterations, int32_t positionIterations) {
  if (world_->IsLocked() || !std::isfinite(dt)) return;
  if (dt > 0) {
    screenPass();
    // Engine damping: Box2D adds h*g (gravity times the body's scale) and the force term to v
    // and then damps by its own rule, which stays off. Writing v as (v + h*g)*c - h*g makes
    // its result (v + h*g)*c plus the force term, where c = clamp(1 - h*d, 0, 1). Box2D 2.4.1
    // does not show a body's accumulated force, so that term escapes the damping of its own
    // step (a difference of h * h * d * force / mass).
    const b2Vec2 g = world_->GetGravity();
    for (auto& owned : bodies_) {
      if (dampedBodies_ == 0) break;
      BodyRecord* r = owned.get();
      b2Body* b = r->body;
      if ((r->linearDamping == 0 && r->angularDamping == 0) || b->GetType() != b2_dynamicBody || !b->IsEnabled() ||
          !b->IsAwake()) {
        continue;
      }
      if (r->linearDamping != 0) {
        const float c = std::clamp(1.0f - dt * r->linearDamping, 0.0f, 1.0f);
        const b2Vec2 hg = (dt * b->GetGravityScale()) * g;
        b->SetLinearVelocity(c * (b->GetLinearVelocity() + hg) - hg);
      }
      if (r->angularDamping != 0) {
        const float c = std::clamp(1.0f - dt * r->angularDamping, 0.0f, 1.0f);
        b->SetAngularVelocity(c * b->GetAngularVelocity());
      }
    }
  }
  if (dt > 0) driveAxialMotors(dt);
  world_->Step(dt, velocityIterations, positionIterations);
  restoreHeld();
  deliverContacts();
}

void PhysicsWorld::deliverContacts() {
  if (delivering_ || world_->IsLocked()) return;
  delivering_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{delivering_};
  // Events that a sink causes (a listener destroying a body) join the queue and go out in turn.
  // The two lists trade storage, so a steady run of deliveries allocates nothing.
  while (listener_.hasEvents()) {
    listener_.takeEvents(delivery_);
    if (sink_ == nullptr) continue;
    for (const ContactEvent& e : delivery_) sink_->contactEvent(e);
  }
  delivery_.clear();
}

bool PhysicsWorld::jointBodies(const b2Body* one, const b2Body* two) const {
  if (one == nullptr || two == nullptr || one == two || one->GetWorld() != world_.get() ||
      two->GetWorld() != world_.get()) {
    core::trace("Joint not made: it needs two different bodies of this world");
    return false;
  }
  if (world_->IsLocked()) {
    core::trace("Joint not made: the physics world is stepping");
    return false;
  }
  return true;
}

namespace {

bool usable(double v) { return std::isfinite(v) && std::fabs(v) <= 1.0e7; }
bool usable(b2Vec2 v) { return usable(v.x) && usable(v.y); }

void ordered(double& lower, double& upper) {
  if (lower > upper) std::swap(lower, upper);
}

}  // namespace

JointRecord* PhysicsWorld::addJoint(const b2JointDef& def, bool axialMotor, float speed, float force) {
  auto record = std::make_unique<JointRecord>();
  JointRecord* r = record.get();
  r->axialMotor = axialMotor;
  r->motorSpeed = speed;
  r->maxMotorForce = force;
  b2JointDef* d = const_cast<b2JointDef*>(&def);
  d->userData.pointer = reinterpret_cast<uintptr_t>(r);
  r->joint = world_->CreateJoint(d);
  joints_.push_front(std::move(record));
  r->self = joints_.begin();
  return r;
}

JointRecord* PhysicsWorld::createStickJoint(b2Body* one, b2Body* two, b2Vec2 anchorOne, b2Vec2 anchorTwo,
                                            bool collide, double damping, double frequency) {
  if (!jointBodies(one, two)) return nullptr;
  if (!usable(anchorOne) || !usable(anchorTwo) || !usable(damping) || !usable(frequency) || damping < 0 ||
      frequency < 0) {
    core::trace("Stick joint not made: an anchor, damping or frequency is not usable");
    return nullptr;
  }
  b2DistanceJointDef def;
  def.Initialize(one, two, anchorOne, anchorTwo);
  def.collideConnected = collide;
  if (frequency > 0) {
    b2LinearStiffness(def.stiffness, def.damping, float(frequency), float(damping), one, two);
  }
  return addJoint(def);
}

JointRecord* PhysicsWorld::createHingeJoint(b2Body* one, b2Body* two, b2Vec2 localAnchorOne, b2Vec2 localAnchorTwo,
                                            bool collide, bool limit, bool motor, double lower, double upper,
                                            double torque, double speed) {
  if (!jointBodies(one, two)) return nullptr;
  if (!usable(localAnchorOne) || !usable(localAnchorTwo) || !usable(lower) || !usable(upper) || !usable(torque) ||
      !usable(speed)) {
    core::trace("Hinge joint not made: an anchor, limit or motor value is not usable");
    return nullptr;
  }
  ordered(lower, upper);
  b2RevoluteJointDef def;
  def.bodyA = one;
  def.bodyB = two;
  def.localAnchorA = localAnchorOne;
  def.localAnchorB = localAnchorTwo;
  def.collideConnected = collide;
  def.enableLimit = limit;
  def.enableMotor = motor;
  def.lowerAngle = float(lower);
  def.upperAngle = float(upper);
  def.maxMotorTorque = float(std::fabs(torque));
  def.motorSpeed = float(speed);
  return addJoint(def);
}

JointRecord* PhysicsWorld::createSlidingJoint(b2Body* one, b2Body* two, b2Vec2 anchor, b2Vec2 axis, bool collide,
                                              bool limit, bool motor, double lower, double upper, double force,
                                              double speed) {
  if (!jointBodies(one, two)) return nullptr;
  if (!usable(anchor) || !usable(axis) || !usable(lower) || !usable(upper) || !usable(force) || !usable(speed)) {
    core::trace("Sliding joint not made: the anchor, axis, a limit or a motor value is not usable");
    return nullptr;
  }
  if (axis.Normalize() < b2_epsilon) axis.Set(1, 0);
  ordered(lower, upper);
  auto turns = [](const b2Body* b) { return b->GetType() != b2_staticBody && !b->IsFixedRotation(); };
  if (!turns(one) && !turns(two)) {
    b2PrismaticJointDef def;
    def.Initialize(one, two, anchor, axis);
    def.collideConnected = collide;
    def.enableLimit = limit;
    def.enableMotor = motor;
    def.lowerTranslation = float(lower);
    def.upperTranslation = float(upper);
    def.maxMotorForce = float(std::fabs(force));
    def.motorSpeed = float(speed);
    return addJoint(def);
  }
  b2WheelJointDef def;
  def.Initialize(one, two, anchor, axis);
  def.collideConnected = collide;
  def.enableLimit = limit;
  def.lowerTranslation = float(lower);
  def.upperTranslation = float(upper);
  def.stiffness = 0;
  def.damping = 0;
  def.enableMotor = false;
  return addJoint(def, motor, float(speed), float(std::fabs(force)));
}

void PhysicsWorld::driveAxialMotors(float dt) {
  for (const auto& owned : joints_) {
    if (!owned->axialMotor || owned->maxMotorForce <= 0) continue;
    auto* wheel = static_cast<b2WheelJoint*>(owned->joint);
    b2Body* a = wheel->GetBodyA();
    b2Body* b = wheel->GetBodyB();
    if (!a->IsEnabled() || !b->IsEnabled()) continue;
    const b2Vec2 axis = b2Mul(a->GetTransform().q, wheel->GetLocalAxisA());
    // Relative speed along the axis and the mass the axial impulse moves.
    const float v = b2Dot(axis, b->GetLinearVelocity() - a->GetLinearVelocity());
    const float invMass = (a->GetType() == b2_dynamicBody ? 1.0f / a->GetMass() : 0.0f) +
                          (b->GetType() == b2_dynamicBody ? 1.0f / b->GetMass() : 0.0f);
    if (invMass <= 0 || !std::isfinite(invMass)) continue;
    const float limit = owned->maxMotorForce * dt;
    const float impulse = std::clamp((owned->motorSpeed - v) / invMass, -limit, limit);
    const b2Vec2 p = impulse * axis;
    if (a->GetType() == b2_dynamicBody) a->ApplyLinearImpulseToCenter(-p, true);
    if (b->GetType() == b2_dynamicBody) b->ApplyLinearImpulseToCenter(p, true);
  }
}

void PhysicsWorld::destroyJoint(JointRecord* joint) {
  if (joint == nullptr || joint->joint == nullptr || world_->IsLocked()) return;
  b2Joint* j = joint->joint;
  forgetJoint(j);
  world_->DestroyJoint(j);
}

void PhysicsWorld::forgetJoint(b2Joint* joint) {
  JointRecord* r = jointRecordOf(joint);
  if (r == nullptr) return;
  if (jointGone_) jointGone_(*r);
  joint->GetUserData().pointer = 0;
  joints_.erase(r->self);
}

std::vector<JointRecord*> PhysicsWorld::joints() const {
  std::vector<JointRecord*> out;
  for (const auto& r : joints_) out.push_back(r.get());
  return out;
}

std::vector<BodyRecord*> PhysicsWorld::parkedBodies() const {
  std::vector<BodyRecord*> out;
  for (const auto& r : parked_) out.push_back(r.get());
  return out;
}

std::vector<BodyRecord*> PhysicsWorld::bodies() const {
  std::vector<BodyRecord*> out;
  out.reserve(bodies_.size());
  for (const auto& r : bodies_) out.push_back(r.get());
  return out;
}

}  // namespace virelon::physics
