// The scripting interface's actors, actor types, groups and physics settings. Actor-creating
// calls remember their result in lastCreatedActor (also when it is null).
#include <cmath>

#include "core/Numbers.h"
#include "virelon/Data.h"
#include "virelon/engine/Engine.h"
#include "virelon/behavior/Script.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/actor/Group.h"
#include "virelon/models/actor/Region.h"
#include "virelon/physics/PhysicsWorld.h"
#include "virelon/models/scene/Layers.h"

#include <box2d/box2d.h>

namespace virelon::behavior {

using core::Value;

namespace {
std::shared_ptr<models::ActorType> typeOf(const Value& v) { return v.objectAs<models::ActorType>(); }
}  // namespace

std::shared_ptr<models::Actor> Script::createActor(const Value& type, double x, double y, int32_t layerID) {
  lastCreatedActor = engine != nullptr ? engine->createActorOfType(typeOf(type), x, y, layerID) : nullptr;
  return lastCreatedActor;
}

std::shared_ptr<models::Actor> Script::createRecycledActor(const Value& type, double x, double y, int32_t layerOrder) {
  lastCreatedActor = engine != nullptr ? engine->getRecycledActorOfType(typeOf(type), x, y, layerOrder) : nullptr;
  return lastCreatedActor;
}

std::shared_ptr<models::Actor> Script::createRecycledActorOnLayer(const Value& type, double x, double y,
                                                                  const std::shared_ptr<models::RegularLayer>& layer) {
  lastCreatedActor =
      engine != nullptr && layer ? engine->getRecycledActorOfTypeOnLayer(typeOf(type), x, y, layer->ID) : nullptr;
  return lastCreatedActor;
}

void Script::createActorInNextScene(const Value& type, double x, double y, int32_t layerID) {
  if (engine != nullptr) engine->createActorInNextScene(typeOf(type), x, y, layerID);
}

std::shared_ptr<models::Actor> Script::getActor(int32_t id) { return engine != nullptr ? engine->getActor(id) : nullptr; }

std::shared_ptr<models::ActorType> Script::getActorType(int32_t id) {
  return std::dynamic_pointer_cast<models::ActorType>(Data::get().resources.get(id));
}

std::shared_ptr<models::ActorType> Script::getActorTypeByName(const std::string& name) {
  return std::dynamic_pointer_cast<models::ActorType>(Data::get().resourceMap.get(name));
}

core::ListRef Script::getAllActorTypes() {
  core::ListRef out = core::makeList();
  for (const auto& type : Data::get().getAllActorTypes()) out->push_back(Value(type));
  return out;
}

core::ListRef Script::getActorsOfType(const Value& type) {
  core::ListRef out = core::makeList();
  if (engine == nullptr) return out;
  for (const auto& actor : engine->getActorsOfType(typeOf(type))) out->push_back(Value(actor));
  return out;
}

std::shared_ptr<models::Group> Script::getActorGroup(int32_t id) {
  return engine != nullptr ? engine->groupOf(id) : nullptr;
}

std::shared_ptr<models::Group> Script::getGroupByName(const std::string& name) {
  // The engine's rule: a name that is no group gives the built-in "Actors" group (id 3).
  return engine != nullptr ? engine->getGroupByName(name) : nullptr;
}

// ---- regions ------------------------------------------------------------------------------------

std::shared_ptr<models::Region> Script::getLastCreatedRegion() { return lastCreatedRegion.objectAs<models::Region>(); }

std::shared_ptr<models::Region> Script::createBoxRegion(double x, double y, double width, double height) {
  const auto region = engine != nullptr ? engine->createBoxRegion(x, y, width, height) : nullptr;
  lastCreatedRegion = Value(region);
  return region;
}

std::shared_ptr<models::Region> Script::createCircularRegion(double x, double y, double radius) {
  const auto region = engine != nullptr ? engine->createCircularRegion(x, y, radius) : nullptr;
  lastCreatedRegion = Value(region);
  return region;
}

std::shared_ptr<models::Region> Script::getRegion(int32_t id) {
  return engine != nullptr ? engine->getRegion(id) : nullptr;
}

core::ListRef Script::getAllRegions() {
  core::ListRef out = core::makeList();
  if (engine == nullptr) return out;
  for (const auto& [id, region] : engine->regions) out->push_back(Value(region));
  return out;
}

void Script::removeRegion(int32_t id) {
  if (engine != nullptr) engine->removeRegion(id);
}

bool Script::isInRegion(const std::shared_ptr<models::Actor>& actor, const std::shared_ptr<models::Region>& region) {
  if (engine == nullptr) return false;
  return engine->isInRegion(actor.get(), region.get());
}

core::ListRef Script::getActorsInRegion(const std::shared_ptr<models::Region>& region) {
  core::ListRef out = core::makeList();
  if (!region || engine == nullptr) return out;
  for (const auto& [id, held] : region->getContainedActors()) out->push_back(Value(engine->getActor(id)));
  return out;
}

// ---- the physics world ---------------------------------------------------------------------------

void Script::makeActorPassThroughTerrain(const std::shared_ptr<models::Actor>& actor) {
  if (!Engine::NO_PHYSICS) {
    if (!actor || actor->physicsMode != models::kNormalPhysics) return;
    if (actor->body != nullptr) actor->body->SetBullet(false);
    // Continuous collision stays on while any actor's body is still a bullet.
    if (engine == nullptr || !engine->world) return;
    for (const auto& [id, other] : engine->allActors) {
      if (other && other->body != nullptr && other->body->IsBullet()) return;
    }
    engine->world->setContinuousPhysics(false);
  } else if (actor && actor->physicsMode == models::kSimplePhysics) {
    actor->continuousCollision = false;
  }
}

void Script::enableContinuousCollisions() {
  if (engine != nullptr && engine->world) engine->world->setContinuousPhysics(true);
}

core::ListRef Script::getGravity() {
  static const core::ListRef shared = core::makeList();
  double x = engine != nullptr ? engine->gravityX : 0.0;
  double y = engine != nullptr ? engine->gravityY : 0.0;
  if (engine != nullptr && engine->world) {
    const b2Vec2 g = engine->world->gravity();
    x = double(g.x);
    y = double(g.y);
  }
  shared->resize(2);
  (*shared)[0] = Value(x);
  (*shared)[1] = Value(y);
  return shared;
}

void Script::setGravity(double x, double y) {
  if (engine == nullptr) return;
  engine->gravityX = x;
  engine->gravityY = y;
  if (engine->world && std::isfinite(x) && std::isfinite(y)) engine->world->setGravity(b2Vec2(float(x), float(y)));
}

void Script::createDynamicTile(const std::shared_ptr<const b2Shape>& shape, double x, double y, int32_t layerID,
                               double width, double height) {
  createDynamicTile(std::vector<std::shared_ptr<const b2Shape>>{shape}, x, y, layerID, width, height);
}

void Script::createDynamicTile(const std::vector<std::shared_ptr<const b2Shape>>& shapes, double x, double y,
                               int32_t layerID, double width, double height) {
  if (engine == nullptr || !engine->world) return;
  models::ActorArgs args;
  args.engine = engine;
  args.ID = models::Actor::TILE_ACTOR_ID;
  args.groupID = 1;
  args.x = x;
  args.y = y;
  args.layerID = layerID;
  args.width = width;
  args.height = height;
  args.asStatic = true;
  for (const auto& shape : shapes) {
    if (shape) args.shapeList.push_back(shape);
  }
  if (args.shapeList.empty()) return;
  const models::ActorPtr actor = models::Actor::create(args);
  actor->setName("Terrain");
  actor->setVisible(false);
  const std::string key = "ID-" + core::formatNumber(x) + "-" + core::formatNumber(y) + "-" + core::formatInt(layerID);
  if (!engine->dynamicTiles) engine->dynamicTiles = core::makeMap();
  if (const Value* held = engine->dynamicTiles->find(key)) {
    if (auto old = held->objectAs<models::Actor>()) engine->removeActor(old);
  }
  (*engine->dynamicTiles)[key] = Value(actor);
}

double Script::toPhysicalUnits(double value) { return value / Engine::physicsScale; }
double Script::toPixelUnits(double value) { return value * Engine::physicsScale; }

namespace {
// The surface the physics debug drawing goes to starts empty again after a switch.
void clearDebugSurface(bool release) {
  if (Engine::NO_PHYSICS || Script::engine == nullptr || !Script::engine->debugLayer) return;
  platform::Graphics& g = Script::engine->debugLayer->graphics();
  // Turned off, the view is not drawn again: its lists need not keep the room of the last drawing.
  if (release)
    g.clearAndRelease();
  else
    g.clear();
}
}  // namespace

void Script::enableDebugDrawing() {
  Engine::DEBUG_DRAW = true;
  clearDebugSurface(false);
}
void Script::disableDebugDrawing() {
  Engine::DEBUG_DRAW = false;
  clearDebugSurface(true);
}

void Script::setOffscreenTolerance(double top, double left, double bottom, double right) {
  Engine::setOffscreenTolerance(core::toInt32(top), core::toInt32(left), core::toInt32(bottom), core::toInt32(right));
}

}  // namespace virelon::behavior
