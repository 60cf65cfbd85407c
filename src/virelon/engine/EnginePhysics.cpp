// Engine: the scene's physics world, its step with the contact filing that follows it, regions,
// terrain regions and joints. Lengths given here are pixels; the world works in physics units
// (pixels / physicsScale).
#include <algorithm>
#include <cmath>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

#include "core/Numbers.h"
#include "core/Scratch.h"
#include "core/Trace.h"
#include "virelon/engine/Engine.h"
#include "virelon/physics/DebugDraw.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/Collision.h"
#include "virelon/models/actor/Region.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/physics/PhysicsWorld.h"

namespace virelon {
namespace {

using models::Actor;

// The debug view of the scene's world; made and dropped with the world.
std::unique_ptr<physics::DebugDraw> sceneDebugDrawer;

// Files each contact the world reports with the actors it touches: an ordinary contact in both
// actors' contact tables, a region contact in the other actor's region contacts and as an entry
// or (at the end of the last contact between the two) an exit of the region.
class ContactFiling final : public physics::ContactSink {
 public:
  // A negative regionSide marks an ordinary contact; 0 means side a is the region, any other value
  // means side b. A side without an owner is not filed, and a region contact needs both owners.
  void contactEvent(const physics::ContactEvent& e) override {
    auto* a = static_cast<Actor*>(e.a.owner);
    auto* b = static_cast<Actor*>(e.b.owner);
    const bool begins = e.type == physics::ContactEvent::Type::Begin;
    if (e.regionSide >= 0) {
      auto* region = static_cast<models::Region*>(e.regionSide == 0 ? a : b);
      Actor* other = e.regionSide == 0 ? b : a;
      if (region == nullptr || other == nullptr) return;
      if (begins) {
        other->addRegionContact(e.key);
        region->addActor(other);
      } else {
        other->removeRegionContact(e.key);
        // Two bodies can touch through several pairs of shapes. If an actor with two shapes leaves
        // a region, the end of the first contact still has pairsLeft at 1 and the actor stays
        // inside; the second brings it to 0 and files the exit.
        if (e.pairsLeft == 0) region->removeActor(other);
      }
      return;
    }
    // When both sides have the same owner, the second entry becomes null so that the contact is
    // filed once.
    for (Actor* actor : {a, b == a ? nullptr : b}) {
      if (actor == nullptr) continue;
      if (begins) {
        actor->addContact(e.key);
      } else {
        actor->removeContact(e.key);
      }
    }
  }
};

// Relies on the table being sorted by key, so that its last entry has the largest ID. Keys 0, 3
// and 7 give 8, and an empty table gives 0; gaps are not filled.
template <class Table>
int32_t nextIdOf(const Table& table) {
  return table.empty() ? 0 : table.rbegin()->first + 1;
}

// The world point a stick or sliding joint holds a body at: its centre of mass, or for a static
// body the centre of its owner's box.
b2Vec2 anchorOf(const b2Body* body) {
  // Box2D gives a static body no mass, and its centre of mass is then just the body's origin,
  // hence the separate path below.
  if (body->GetType() != b2_staticBody) return body->GetWorldCenter();
  const physics::BodyRecord* r = physics::recordOf(body);
  const auto* owner = r != nullptr ? static_cast<const Actor*>(r->owner) : nullptr;
  // Without an owner the size is 0 and the anchor is the body's origin. With a physicsScale of 10,
  // a box 64 pixels wide is 6.4 units and its centre lies 3.2 units from that origin.
  const double w = owner != nullptr ? owner->cacheWidth / Engine::physicsScale : 0;
  const double h = owner != nullptr ? owner->cacheHeight / Engine::physicsScale : 0;
  return body->GetWorldPoint(b2Vec2(float(w * 0.5), float(h * 0.5)));
}

// Copies the pointers, not the shapes, so the result shares them with the scene's definitions.
std::vector<std::shared_ptr<const b2Shape>> constShapes(const std::vector<models::ShapePtr>& shapes) {
  return {shapes.begin(), shapes.end()};
}

}  // namespace

// Builds the world and connects it to the engine: contacts go to the sink, removed joints to the
// joint table, debug drawing to the debug layer. The world gets plain pointers to the sink and the
// drawer, so both must outlive it or be detached first, as releasePhysics does. Without a scene
// there is no gravity.
void Engine::initPhysics() {
  world = std::make_unique<physics::PhysicsWorld>(
      b2Vec2(float(scene ? scene->gravityX : 0), float(scene ? scene->gravityY : 0)),
      b2Vec2(float(screenWidth / physicsScale), float(screenHeight / physicsScale)));
  // The sink keeps no state of its own, so one serves each world this engine makes.
  if (!contactSink) contactSink = std::make_unique<ContactFiling>();
  world->setContactSink(contactSink.get());
  // Groups whose response is "sensor" pass through each other.
  world->contacts().setPreSolveHook(
      [](int32_t groupA, int32_t groupB) {
        // The cheap test for an empty table comes first because this runs for contacts during the
        // step; stepPhysics also turns the hook off when there are no responses.
        return !models::Collision::collisionResponses.empty() && models::Collision::isSensorPair(groupA, groupB);
      });
  world->setJointGone([this](physics::JointRecord& joint) {
    const auto it = joints.find(joint.ID);
    // The pointer is compared as well as the ID, because numbered may have put another joint under
    // the same ID, and that entry must stay.
    if (it != joints.end() && it->second == &joint) joints.erase(it);
  });
  // The debug view draws into the debug layer while debug drawing is on.
  sceneDebugDrawer = std::make_unique<physics::DebugDraw>();
  sceneDebugDrawer->setSprite(debugLayer);
  sceneDebugDrawer->setLineThickness(3);
  sceneDebugDrawer->setDrawScale(SCALE * 10);
  sceneDebugDrawer->setFillAlpha(0);
  // Only shapes and joints are drawn, not Box2D's bounding boxes, pairs or centres of mass.
  sceneDebugDrawer->SetFlags(b2Draw::e_shapeBit | b2Draw::e_jointBit);
  world->world().SetDebugDraw(sceneDebugDrawer.get());
}

// Null until initPhysics has run and again after releasePhysics.
physics::DebugDraw* Engine::debugDrawer() { return sceneDebugDrawer.get(); }

// Gives the world the visible area, widened by the off-screen tolerance, in physics units. The
// fixed step calls it before the world step, so the bounds follow the camera.
void Engine::updateScreenBounds() {
  if (!world) return;
  b2AABB box;
  const double lx = (cameraX / SCALE - paddingLeft) / physicsScale;
  const double ly = (cameraY / SCALE - paddingTop) / physicsScale;
  box.lowerBound.Set(float(lx), float(ly));
  // The width includes both margins because the lower bound already has the left one taken off.
  // With a camera at 100 pixels, margins of 20, a 640 wide screen and a scale of 10, the box runs
  // from 8 to 8 + 68 = 76, which is pixel 760.
  box.upperBound.Set(float(lx + (paddingRight + screenWidth + paddingLeft) / physicsScale),
                     float(ly + (paddingBottom + screenHeight + paddingTop) / physicsScale));
  world->setScreenBounds(box);
}

// Runs the world step first and the regions after it, so that they see the contacts it brought.
// The elapsed time goes to the regions only. Without a world the regions are still updated.
void Engine::stepPhysics(double elapsed) {
  if (world) {
    // Responses change only outside the world step (scripts run after it), so without any
    // response no contact is ever a sensor pair for the whole step.
    world->contacts().setPreSolveActive(!models::Collision::collisionResponses.empty());
    world->step();
    if (DEBUG_DRAW && sceneDebugDrawer) {
      // Each drawing replaces the last one, at the screen's current scale.
      sceneDebugDrawer->clear();
      sceneDebugDrawer->setDrawScale(SCALE * 10);
      world->world().DebugDraw();
    }
  }
  // Regions report what the step brought (a listener may remove a region: walk a copy, whose
  // storage is kept for the next step).
  if (regions.empty()) return;
  core::ScratchList list(regionWalk_);
  for (const auto& [id, region] : regions) list->push_back(region);
  for (const auto& region : *list) {
    // An earlier region's update may have removed this one from the table while the copy still
    // lists it.
    if (!region->destroyed) region->innerUpdate(elapsed, true);
  }
}

void Engine::enableGlobalSleeping() {
  if (world) world->world().SetAllowSleeping(true);
}

// Box2D also wakes every sleeping body when sleeping is switched off.
void Engine::disableGlobalSleeping() {
  if (world) world->world().SetAllowSleeping(false);
}

// Takes the physics down in order: regions and terrain are destroyed while the world still exists,
// then the callbacks are detached, the actors forget their bodies, and the world goes last. The
// tables are emptied even when there is no world.
void Engine::releasePhysics() {
  for (const auto& [id, region] : regions) region->destroy();
  for (const auto& [id, terrain] : terrainRegions) terrain->destroy();
  regions.clear();
  terrainRegions.clear();
  joints.clear();
  if (!world) return;
  // Detached first, so that tearing down the world no longer reports contacts or joints to the
  // engine.
  world->setContactSink(nullptr);
  world->setJointGone(nullptr);
  // Bodies whose actors were not destroyed (an actor held elsewhere) are forgotten by them.
  for (const auto& list : {world->bodies(), world->parkedBodies()}) {
    for (physics::BodyRecord* r : list) {
      // The bodies are freed with the world, so a pointer left in an actor would dangle. Parked
      // bodies need this as much as those in use.
      if (r->owner != nullptr) static_cast<Actor*>(r->owner)->body = nullptr;
    }
  }
  // The world holds a plain pointer to the drawer, so it is cleared before the drawer is
  // destroyed.
  world->world().SetDebugDraw(nullptr);
  sceneDebugDrawer.reset();
  world.reset();
}

// ---- scene loading ----------------------------------------------------------------------------

void Engine::loadRegions() {
  regions.clear();
  if (!scene || !scene->regions) return;
  for (const auto& [key, def] : *scene->regions) {
    auto region = models::Region::create(this, def.x, def.y, constShapes(def.shapes), def.simpleBounds);
    region->setName(def.name);
    // The definition gives the top left corner and the region is placed by its centre: x 100 with
    // a width of 50 becomes 125.
    if (!NO_PHYSICS) region->setXY(def.x + region->regionWidth * 0.5, def.y + region->regionHeight * 0.5);
    // An ID of -1 means none was given, and the region gets the next one above those loaded so
    // far.
    region->ID = def.ID != -1 ? def.ID : nextRegionID();
    regions[region->ID] = region;
    if (NO_PHYSICS) {
      if (models::GroupPtr group = groupOf(-2)) group->addChild(region);
    }
  }
}

// Empties the table in any case; without physics nothing is loaded into it.
void Engine::loadTerrainRegions() {
  terrainRegions.clear();
  if (NO_PHYSICS || !scene || !scene->terrainRegions) return;
  for (const auto& [key, def] : *scene->terrainRegions) {
    auto terrain = models::Terrain::create(this, def.x, def.y, constShapes(def.shapes), def.groupID, def.fillColor);
    terrain->setName(def.name);
    // The stored position is in physics units (a region's is in pixels).
    terrain->setX(def.x * physicsScale + terrain->regionWidth * 0.5);
    // With a scale of 10, a stored 12 and a height of 40 give 12 * 10 + 20 = 140 pixels.
    terrain->setY(def.y * physicsScale + terrain->regionHeight * 0.5);
    terrain->ID = def.ID != -1 ? def.ID : nextTerrainRegionID();
    terrainRegions[terrain->ID] = terrain;
  }
}

// Needs the world and the scene's actors to exist already, since each joint is made between the
// bodies found through getActor.
void Engine::loadJoints() {
  if (NO_PHYSICS || !world || !scene || !scene->joints) return;
  for (const auto& [key, def] : *scene->joints) {
    if (!def) continue;
    const models::ActorPtr first = getActor(def->actor1);
    b2Body* one = first ? first->body : nullptr;
    b2Body* two = nullptr;
    // A second actor of -1 ties the first one to the world's ground body.
    if (def->actor2 == -1) {
      two = world->groundBody();
    } else if (const models::ActorPtr second = getActor(def->actor2)) {
      two = second->body;
    }
    // One joint that cannot be made is reported and skipped; the others are still loaded.
    if (one == nullptr || two == nullptr) {
      core::trace("Joint " + core::formatInt(def->ID) + " not made: one of its actors has no body");
      continue;
    }
    physics::JointRecord* joint = nullptr;
    switch (def->kind) {
      case models::JointDef::Kind::Revolute: {
        const auto& h = static_cast<const models::RevoluteJointDef&>(*def);
        const b2Vec2 centre = one->GetLocalCenter();
        // createHingeJoint expects its anchor in pixels and divides by physicsScale, so the centre
        // is scaled up here.
        const b2Vec2 anchor(float(centre.x * physicsScale), float(centre.y * physicsScale));
        // The motor speed changes sign on its way to the hinge; the sliding joint below takes its
        // speed as stored.
        joint = createHingeJoint(one, two, anchor, h.ID, h.collideConnected, h.enableLimit, h.enableMotor, h.lowerAngle,
                                 h.upperAngle, h.maxMotorTorque, -h.motorSpeed);
        break;
      }
      case models::JointDef::Kind::Line: {
        const auto& l = static_cast<const models::LineJointDef&>(*def);
        joint = createSlidingJoint(one, two, l.localAxisA, l.ID, l.collideConnected, l.enableLimit, l.enableMotor,
                                   l.lowerTranslation, l.upperTranslation, l.maxMotorForce, l.motorSpeed);
        break;
      }
      case models::JointDef::Kind::Distance:
        joint = createStickJoint(one, two, def->ID, def->collideConnected);
        break;
    }
    (void)joint;
  }
}

// ---- regions ----------------------------------------------------------------------------------

std::shared_ptr<models::Region> Engine::createRegion(double x, double y, std::shared_ptr<const b2Shape> shape,
                                                     bool offset) {
  std::vector<std::shared_ptr<const b2Shape>> shapes;
  // Without a shape the region is still made and registered, with an empty list.
  if (shape) shapes.push_back(std::move(shape));
  auto region = models::Region::create(this, x, y, shapes);
  // With offset, x and y name the top left corner, and the region is moved by half its size to its
  // centre.
  if (offset) region->setXY(x + region->regionWidth * 0.5, y + region->regionHeight * 0.5);
  addRegion(region);
  return region;
}

// Without physics the region gets a plain pixel rectangle instead of a Box2D shape. With physics,
// a size that createBox gives no shape for leads to a region without shapes, not to a null result.
std::shared_ptr<models::Region> Engine::createBoxRegion(double x, double y, double w, double h) {
  if (NO_PHYSICS) {
    auto region = models::Region::create(this, x, y, {}, platform::Rectangle(0, 0, w, h));
    addRegion(region);
    return region;
  }
  std::optional<b2PolygonShape> box = models::Actor::createBox(w, h);
  return createRegion(x, y, box ? std::make_shared<b2PolygonShape>(*box) : nullptr, true);
}

std::shared_ptr<models::Region> Engine::createCircularRegion(double x, double y, double r) {
  if (NO_PHYSICS) {
    // The circle is replaced by the square around it: a radius of 30 gives 60 by 60 pixels.
    auto region = models::Region::create(this, x, y, {}, platform::Rectangle(0, 0, 2 * r, 2 * r));
    addRegion(region);
    return region;
  }
  std::shared_ptr<b2CircleShape> circle;
  const double radius = r / physicsScale;
  // A radius that is not a number, infinite, zero, negative or above the limit leaves the circle
  // null, and createRegion then makes a region without shapes.
  if (std::isfinite(radius) && radius > 0 && radius <= io::kMaxShapeCoordinate) {
    circle = std::make_shared<b2CircleShape>();
    circle->m_radius = float(radius);
  }
  return createRegion(x, y, circle, true);
}

// A region that brings its own ID keeps it and replaces any table entry already under that ID; -1
// asks for a new one.
void Engine::addRegion(const std::shared_ptr<models::Region>& region) {
  if (!region) return;
  if (region->ID == -1) region->ID = nextRegionID();
  regions[region->ID] = region;
  if (NO_PHYSICS) {
    if (models::GroupPtr group = groupOf(-2)) group->addChild(region);
  }
}

void Engine::removeRegion(int32_t id) {
  const auto it = regions.find(id);
  if (it == regions.end()) return;
  // This copy keeps the region alive once the table lets go of it. The entry is erased before
  // destroy, so lookups made meanwhile no longer find the region.
  const std::shared_ptr<models::Region> region = it->second;
  regions.erase(it);
  region->destroy();
  if (NO_PHYSICS) {
    if (models::GroupPtr group = groupOf(-2)) group->removeChild(region);
  }
}

std::shared_ptr<models::Region> Engine::getRegion(int32_t id) const {
  const auto it = regions.find(id);
  return it != regions.end() ? it->second : nullptr;
}

// The ID is read through the pointer, so the region must still be alive. It must also be the very
// one in the table: a removed region, or one replaced under its ID, gives a message and false.
bool Engine::isInRegion(const models::Actor* actor, const models::Region* region) const {
  if (region != nullptr) {
    const auto it = regions.find(region->ID);
    if (it != regions.end() && it->second.get() == region) return region->containsActor(actor);
  }
  core::trace("Region does not exist.");
  return false;
}

int32_t Engine::nextRegionID() const { return nextIdOf(regions); }

// ---- terrain regions --------------------------------------------------------------------------

std::shared_ptr<models::Terrain> Engine::createTerrainRegion(double x, double y, std::shared_ptr<const b2Shape> shape,
                                                             bool offset, int32_t groupID) {
  std::vector<std::shared_ptr<const b2Shape>> shapes;
  if (shape) shapes.push_back(std::move(shape));
  auto terrain = models::Terrain::create(this, x, y, shapes, groupID);
  // As with regions, x and y are pixels and name the corner when offset is set; loadTerrainRegions
  // converts its stored units itself.
  if (offset) terrain->setXY(x + terrain->regionWidth * 0.5, y + terrain->regionHeight * 0.5);
  addTerrainRegion(terrain);
  return terrain;
}

std::shared_ptr<models::Terrain> Engine::createBoxTerrainRegion(double x, double y, double w, double h,
                                                                int32_t groupID) {
  std::optional<b2PolygonShape> box = models::Actor::createBox(w, h);
  return createTerrainRegion(x, y, box ? std::make_shared<b2PolygonShape>(*box) : nullptr, true, groupID);
}

std::shared_ptr<models::Terrain> Engine::createCircularTerrainRegion(double x, double y, double r, int32_t groupID) {
  std::shared_ptr<b2CircleShape> circle;
  const double radius = r / physicsScale;
  // The same limits as for circular regions: an unusable radius gives terrain without a shape.
  if (std::isfinite(radius) && radius > 0 && radius <= io::kMaxShapeCoordinate) {
    circle = std::make_shared<b2CircleShape>();
    circle->m_radius = float(radius);
  }
  return createTerrainRegion(x, y, circle, true, groupID);
}

// Numbers and files the terrain as addRegion does, but adds it to no group.
void Engine::addTerrainRegion(const std::shared_ptr<models::Terrain>& terrain) {
  if (!terrain) return;
  if (terrain->ID == -1) terrain->ID = nextTerrainRegionID();
  terrainRegions[terrain->ID] = terrain;
}

void Engine::removeTerrainRegion(int32_t id) {
  const auto it = terrainRegions.find(id);
  if (it == terrainRegions.end()) return;
  // Held so that destroy can run after the table has dropped its entry.
  const std::shared_ptr<models::Terrain> terrain = it->second;
  terrainRegions.erase(it);
  terrain->destroy();
}

std::shared_ptr<models::Terrain> Engine::getTerrainRegion(int32_t id) const {
  const auto it = terrainRegions.find(id);
  return it != terrainRegions.end() ? it->second : nullptr;
}

int32_t Engine::nextTerrainRegionID() const { return nextIdOf(terrainRegions); }

// ---- joints -----------------------------------------------------------------------------------

namespace {

// Files a new joint under the given ID, or under the next free one for -1. A null joint passes
// through and leaves the table as it was. The table holds plain pointers and does not own the
// joints.
physics::JointRecord* numbered(Engine& engine, physics::JointRecord* joint, int32_t jointID) {
  if (joint == nullptr) return nullptr;
  joint->ID = jointID != -1 ? jointID : engine.nextJointID();
  engine.joints[joint->ID] = joint;
  return joint;
}

}  // namespace

// Both bodies are required here, while the hinge and sliding joints take a null second body as the
// ground.
physics::JointRecord* Engine::createStickJoint(b2Body* one, b2Body* two, int32_t jointID, bool collide,
                                               double damping, double frequency) {
  if (!world || one == nullptr || two == nullptr) return nullptr;
  return numbered(*this, world->createStickJoint(one, two, anchorOf(one), anchorOf(two), collide, damping, frequency),
                  jointID);
}

physics::JointRecord* Engine::createCustomStickJoint(b2Body* one, double x1, double y1, b2Body* two, double x2,
                                                     double y2) {
  if (!world || one == nullptr || two == nullptr) return nullptr;
  // The points are pixels in each body's own coordinates, so they are scaled first and then turned
  // into world points, which takes the body's rotation into account.
  const b2Vec2 a = one->GetWorldPoint(b2Vec2(float(x1 / physicsScale), float(y1 / physicsScale)));
  const b2Vec2 b = two->GetWorldPoint(b2Vec2(float(x2 / physicsScale), float(y2 / physicsScale)));
  return numbered(*this, world->createStickJoint(one, two, a, b, false), -1);
}

physics::JointRecord* Engine::createHingeJoint(b2Body* one, b2Body* two, std::optional<b2Vec2> anchor,
                                               int32_t jointID, bool collide, bool limit, bool motor, double lower,
                                               double upper, double torque, double speed) {
  if (!world || one == nullptr) return nullptr;
  if (two == nullptr) two = world->groundBody();
  // A given anchor is in pixels, local to the first body. The default, its centre of mass, is
  // turned into pixels as well so that the division below fits both.
  b2Vec2 local = anchor ? *anchor : b2Vec2(float(one->GetLocalCenter().x * physicsScale),
                                             float(one->GetLocalCenter().y * physicsScale));
  local.Set(float(local.x / physicsScale), float(local.y / physicsScale));
  // Expresses the same world point in the second body's coordinates, so the two anchors coincide
  // at the start. With unrotated bodies at (10, 5) and (8, 5), local (1, 0) is world (11, 5) and
  // becomes (3, 0).
  const b2Vec2 other = two->GetLocalPoint(one->GetWorldPoint(local));
  return numbered(*this,
                  world->createHingeJoint(one, two, local, other, collide, limit, motor, lower, upper, torque, speed),
                  jointID);
}

physics::JointRecord* Engine::createSlidingJoint(b2Body* one, b2Body* two, std::optional<b2Vec2> axis,
                                                 int32_t jointID, bool collide, bool limit, bool motor, double lower,
                                                 double upper, double force, double speed) {
  if (!world || one == nullptr) return nullptr;
  if (two == nullptr) two = world->groundBody();
  // The limits and the speed are lengths in pixels and are converted: with a scale of 10, a lower
  // limit of -50 becomes -5. The axis is a direction and the force is no length, so both go
  // through unscaled. Without an axis the joint slides along x.
  return numbered(*this,
                  world->createSlidingJoint(one, two, anchorOf(one), axis ? *axis : b2Vec2(1, 0), collide, limit, motor,
                                            lower / physicsScale, upper / physicsScale, force, speed / physicsScale),
                  jointID);
}

// Gives the joint a new number even if it already has one.
void Engine::addJoint(physics::JointRecord* joint) { numbered(*this, joint, -1); }

physics::JointRecord* Engine::getJoint(int32_t id) const {
  const auto it = joints.find(id);
  return it != joints.end() ? it->second : nullptr;
}

void Engine::destroyJoint(physics::JointRecord* joint) {
  if (joint == nullptr || !world) return;
  // Only joints of this engine's table: a stale pointer is never handed to Box2D.
  const auto it = std::find_if(joints.begin(), joints.end(), [joint](const auto& e) { return e.second == joint; });
  if (it == joints.end()) return;
  // Erased before the world destroys the joint, so the table does not hold a dead pointer and the
  // world's joint callback finds nothing left to remove.
  joints.erase(it);
  world->destroyJoint(joint);
}

int32_t Engine::nextJointID() const { return nextIdOf(joints); }

}  // namespace virelon
