// Engine: building behaviours from their placements, the scene's own behaviours, game
// attributes and the timed-task list.
#include <algorithm>

#include "core/Listeners.h"
#include "core/Trace.h"
#include "virelon/Data.h"
#include "virelon/engine/Engine.h"
#include "virelon/behavior/BehaviorManager.h"
#include "virelon/io/AttributeValues.h"
#include "virelon/io/BehaviorReader.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/Collision.h"
#include "virelon/physics/PhysicsRecords.h"

namespace virelon {

using core::Value;

void Engine::initBehaviors(behavior::BehaviorManager& manager,
                           const io::BehaviorPlacements* behaviorValues,
                           core::Object* parent, Engine* game, bool initialize) {
  manager.addPlaced(behaviorValues, parent, game, initialize);
}

Value Engine::shout(const std::string& message, const Value& args) {
  return behaviors ? behaviors->call(message, args) : Value();
}

Value Engine::say(const std::string& behaviorName, const std::string& message, const Value& args) {
  return behaviors ? behaviors->call2(behaviorName, message, args) : Value();
}

Value Engine::getValue(const std::string& behaviorName, const std::string& attributeName) {
  return behaviors ? behaviors->getAttribute(behaviorName, attributeName) : Value();
}

void Engine::setValue(const std::string& behaviorName, const std::string& attributeName, const Value& value) {
  if (behaviors) behaviors->setAttribute(behaviorName, attributeName, value);
}

Value Engine::getGameAttribute(const std::string& name) const {
  return gameAttributes ? gameAttributes->get(name) : Value();
}

void Engine::setGameAttribute(const Value& name, const Value& value) {
  if (!gameAttributes) gameAttributes = core::makeMap();
  gameAttributes->set(name.isString() ? name.asString() : name.toString(), value);
}

namespace {

// The group a record's side collides as: its fixture's (the body's group for an inheriting
// fixture) with the physics world, the actor's own without it.
int32_t collisionGroupOf(b2Fixture* shape, const models::ActorPtr& actor) {
  if (!Engine::NO_PHYSICS && shape != nullptr) {
    const int32_t g = physics::groupOf(shape);
    if (g != physics::kInheritGroup) return g;
  }
  return actor ? actor->groupID : -1;
}

// Calls the listeners filed under (k1, k2) with the record; a list left empty is dropped.
void dispatchPair(std::map<int32_t, std::map<int32_t, core::ListRef>>& listeners, int32_t k1, int32_t k2,
                  const std::function<models::CollisionPtr()>& record) {
  const auto outer = listeners.find(k1);
  if (outer == listeners.end()) return;
  const auto inner = outer->second.find(k2);
  if (inner == outer->second.end()) return;
  const core::ListRef list = inner->second;  // held: a listener may change the maps
  if (list && !list->empty()) core::invokeListeners(list, Value(record()));
  const auto again = listeners.find(k1);
  if (again == listeners.end()) return;
  const auto entry = again->second.find(k2);
  if (entry != again->second.end() && (!entry->second || entry->second->empty())) again->second.erase(entry);
}

// The collision as the other side sees it, for listeners filed the other way round: a record of
// its own (not from the pool) that points back at the event. The event keeps its own mirror, so
// the actors' tables keep their pairs.
models::CollisionPtr switchedView(const models::CollisionPtr& event) {
  const models::CollisionLink mirror = event->linkedCollision;
  models::CollisionPtr view = event->switchData(models::Collision::make());
  event->linkedCollision = mirror;
  return view;
}

}  // namespace

void Engine::handleCollision(const models::ActorPtr& actor, const models::CollisionPtr& event) {
  if (!actor || !event) return;
  const models::ActorPtr other = event->otherActor.lock();
  const int32_t t1 = actor->typeID;
  const int32_t t2 = other ? other->typeID : -1;
  const int32_t g1 = collisionGroupOf(event->thisShape, event->thisActor.lock());
  const int32_t g2 = collisionGroupOf(event->otherShape, other);
  if (other) {
    if (collisionPairs.contains(actor->ID, other->ID) || collisionPairs.contains(other->ID, actor->ID)) return;
  }
  auto forward = [&] { return event; };
  auto mirrored = [&] { return switchedView(event); };
  if (t1 > -1 || t2 >= 0) {
    if (!event->otherCollidedWithTerrain) dispatchPair(collisionListeners, t1, t2, forward);
    if (t1 != t2) dispatchPair(collisionListeners, t2, t1, mirrored);
  }
  if (other) {
    const int32_t k1 = g1 + models::Actor::GROUP_OFFSET, k2 = g2 + models::Actor::GROUP_OFFSET;
    if (k1 > 0 && k2 > 0) {
      dispatchPair(collisionListeners, k1, k2, forward);
      if (k1 != k2) dispatchPair(collisionListeners, k2, k1, mirrored);
    }
    collisionPairs.insert(actor->ID, other->ID);
    collisionPairs.insert(other->ID, actor->ID);
  }
}

void Engine::addTask(const std::shared_ptr<ScheduledTask>& task) {
  if (task) tasks.push_back(task);
}

void Engine::removeTask(const std::shared_ptr<ScheduledTask>& task) {
  if (const auto it = std::find(tasks.begin(), tasks.end(), task); it != tasks.end()) tasks.erase(it);
}

}  // namespace virelon
