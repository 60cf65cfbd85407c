// The scripting interface's actors, actor types, groups and physics settings. Actor-creating
// calls remember their result in lastCreatedActor (also when it is null).
#include <cmath>

#include "core/Numbers.h"
#include "virelon/Data.h"
#include "virelon/Engine.h"
#include "virelon/behavior/Script.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/ActorType.h"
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
  if (engine == nullptr) return nullptr;
  const auto it = engine->reverseGroups.find(name);
  return it != engine->reverseGroups.end() ? it->second : nullptr;
}

void Script::makeActorPassThroughTerrain(const std::shared_ptr<models::Actor>& actor) {
  if (!Engine::NO_PHYSICS) {
    if (!actor || actor->physicsMode != models::kNormalPhysics) return;
    if (actor->body != nullptr) actor->body->SetBullet(false);
  } else if (actor && actor->physicsMode == models::kSimplePhysics) {
    actor->continuousCollision = false;
  }
}

core::ListRef Script::getGravity() {
  static const core::ListRef shared = core::makeList();
  const double x = engine != nullptr ? engine->gravityX : 0.0;
  const double y = engine != nullptr ? engine->gravityY : 0.0;
  shared->resize(2);
  (*shared)[0] = Value(x);
  (*shared)[1] = Value(y);
  return shared;
}

void Script::setGravity(double x, double y) {
  if (engine == nullptr) return;
  engine->gravityX = x;
  engine->gravityY = y;
}

double Script::toPhysicalUnits(double value) { return value / Engine::physicsScale; }
double Script::toPixelUnits(double value) { return value * Engine::physicsScale; }

void Script::enableDebugDrawing() { Engine::DEBUG_DRAW = true; }
void Script::disableDebugDrawing() { Engine::DEBUG_DRAW = false; }

void Script::setOffscreenTolerance(double top, double left, double bottom, double right) {
  Engine::setOffscreenTolerance(core::toInt32(top), core::toInt32(left), core::toInt32(bottom), core::toInt32(right));
}

}  // namespace virelon::behavior
