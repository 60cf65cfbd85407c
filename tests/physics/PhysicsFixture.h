/*
 * Builds the small worlds that the physics tests run and records what their contacts report. A
 * test hands the group table to a PhysicsWorld, fills the world with square boxes and steps it;
 * the recorder, set as the world's contact sink, keeps a copy of each event for the checks. It has
 * to be constructed before the step whose events are wanted.
 */
#pragma once
// Small worlds for the physics tests: boxes in physics units, a group table, an event recorder.
#include <vector>

#include <box2d/box2d.h>

#include "virelon/models/GameModel.h"
#include "virelon/physics/PhysicsWorld.h"

namespace virelon::physics::testing {

// Groups 0..4; 3 meets 0, 1 and 3; 0 meets 1.
inline CollisionMap smallTable() {
  CollisionMap t(5);
  // Each pair is set both ways round, so the table answers alike for (3, 0) and (0, 3).
  for (auto [a, b] : {std::pair{3, 0}, {3, 1}, {3, 3}, {0, 1}}) {
    t.set(a, b);
    t.set(b, a);
  }
  return t;
}

struct Box {
  b2BodyType type = b2_dynamicBody;
  b2Vec2 centre{0, 0};
  float half = 0.5f;
  int32_t bodyGroup = kDefaultGroup;
  int32_t fixtureGroup = kInheritGroup;
  OwnerKind kind = OwnerKind::Actor;
  bool sensor = false;
  bool enabled = true;
};

// A box body whose screen-test box is its square.
inline BodyRecord* addBox(PhysicsWorld& w, const Box& spec, void* owner = nullptr) {
  b2BodyDef def;
  def.type = spec.type;
  def.position = spec.centre;
  def.enabled = spec.enabled;
  def.allowSleep = false;
  BodyRecord* r = w.createBody(def, {spec.bodyGroup, false}, owner, spec.kind);
  b2FixtureDef fd;
  fd.density = 1;
  fd.isSensor = spec.sensor;
  w.createBox(r, spec.half, spec.half, {0, 0}, fd, spec.fixtureGroup);
  // The corner is relative to the body's centre: a half of 0.5 gives (-0.5, -0.5) and a size of 1
  // x 1.
  r->origin.Set(-spec.half, -spec.half);
  r->size.Set(2 * spec.half, 2 * spec.half);
  return r;
}

struct Recorder : ContactSink {
  explicit Recorder(PhysicsWorld& w) : world(w) { w.setContactSink(this); }
  void contactEvent(const ContactEvent& e) override {
    // Once true the flag stays true, so a single delivery in a locked world still shows at the end
    // of a run.
    lockedDuringDelivery = lockedDuringDelivery || world.world().IsLocked();
    events.push_back(e);
  }
  int count(ContactEvent::Type t) const {
    int n = 0;
    for (const auto& e : events) n += e.type == t;
    return n;
  }
  PhysicsWorld& world;
  std::vector<ContactEvent> events;
  bool lockedDuringDelivery = false;
};

}  // namespace virelon::physics::testing
