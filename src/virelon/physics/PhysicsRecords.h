#pragma once
// The engine's records kept beside Box2D's bodies, fixtures and joints.
//
// Box2D 2.4.1 gives each body, fixture and joint one pointer-sized user-data slot. The engine
// puts a record there that holds what the engine adds to the object: the owner (the actor,
// region or terrain the object belongs to), its collision group and the body flags the world's
// own pass reads before every step. Records are owned by the PhysicsWorld and freed with their
// Box2D object; nothing keeps a Box2D pointer after its object is gone.
#include <cstdint>
#include <list>
#include <memory>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_math.h>

namespace virelon::physics {

// Group ids with a meaning of their own.
inline constexpr int32_t kInheritGroup = -1000;  // a fixture that takes its body's group
inline constexpr int32_t kRegionGroup = -2;      // region shapes
inline constexpr int32_t kNoCollisionGroup = -1; // collides with nothing
inline constexpr int32_t kTerrainGroup = 1;      // the built-in "Terrain" group
inline constexpr int32_t kDefaultGroup = 3;      // the built-in "Actors" group

// What kind of thing owns a body: the contact listener treats regions and terrain apart.
enum class OwnerKind : uint8_t { None, Actor, Region, Terrain };

// The engine's additions to a body definition (Box2D's own fields stay in b2BodyDef).
struct BodyExtras {
  int32_t groupID = kDefaultGroup;
  bool ignoreGravity = false;
};

struct FixtureRecord;

struct BodyRecord {
  b2Body* body = nullptr;
  void* owner = nullptr;  // the actor, region or terrain; opaque to the physics layer
  OwnerKind kind = OwnerKind::None;
  int32_t groupID = kDefaultGroup;
  // Screen-test box: from position + origin, size wide and high (physics units).
  b2Vec2 origin{0, 0};
  b2Vec2 size{0, 0};
  bool ignoreGravity = false;
  bool alwaysActive = false;
  bool paused = false;
  bool parked = false;  // a recycled actor's body: out of the world's walk until reused
  // Damping as the engine applies it (Box2D's own damping stays 0, see PhysicsWorld::step).
  float linearDamping = 0;
  float angularDamping = 0;

  std::list<std::unique_ptr<FixtureRecord>> fixtures;

  // Bookkeeping of the world's pass before each step.
  uint32_t mark = 0;
  bool held = false;  // a paused body put to sleep for one step
  b2Vec2 heldVelocity{0, 0};
  float heldAngularVelocity = 0;
  std::list<std::unique_ptr<BodyRecord>>::iterator self;
};

struct FixtureRecord {
  b2Fixture* fixture = nullptr;
  BodyRecord* body = nullptr;
  int32_t groupID = kDefaultGroup;  // kInheritGroup: the body's group

  int32_t effectiveGroup() const {
    return groupID == kInheritGroup && body != nullptr ? body->groupID : groupID;
  }
};

// The engine's additions to a joint definition: the scene's joint id and the two actors' ids
// (-1 as the second names the world's ground body).
struct JointIds {
  static constexpr const char* CENTER = "center";
  int32_t ID = 0;
  int32_t actor1 = 0;
  int32_t actor2 = 0;
};

// A joint the engine made: its id in the scene's joint table, and for a sliding joint built on a
// wheel joint the axial motor the engine drives itself (see PhysicsWorld::createSlidingJoint).
struct JointRecord {
  b2Joint* joint = nullptr;
  int32_t ID = -1;
  bool axialMotor = false;
  float motorSpeed = 0;     // physics units per second along the axis
  float maxMotorForce = 0;
  std::list<std::unique_ptr<JointRecord>>::iterator self;
};

inline BodyRecord* recordOf(const b2Body* body) {
  return body != nullptr ? reinterpret_cast<BodyRecord*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}
inline FixtureRecord* recordOf(const b2Fixture* fixture) {
  return fixture != nullptr ? reinterpret_cast<FixtureRecord*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer) : nullptr;
}
// The group a fixture collides as: its record's (the body's for kInheritGroup); a fixture made
// without a record is in the default group.
inline int32_t groupOf(const b2Fixture* fixture) {
  const FixtureRecord* r = recordOf(fixture);
  return r != nullptr ? r->effectiveGroup() : kDefaultGroup;
}

inline JointRecord* jointRecordOf(const b2Joint* joint) {
  return joint != nullptr ? reinterpret_cast<JointRecord*>(const_cast<b2Joint*>(joint)->GetUserData().pointer) : nullptr;
}
}  // namespace virelon::physics
