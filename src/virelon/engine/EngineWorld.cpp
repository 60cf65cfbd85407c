// Engine: actors in the world: creation from placed instances and by type, the actor table,
// groups, the reuse pool (parking and revival), removal and lookups.
#include <algorithm>
#include <cmath>

#include "core/Listeners.h"
#include "core/Numbers.h"
#include "core/Trace.h"
#include "virelon/Data.h"
#include "virelon/engine/Engine.h"
#include "virelon/behavior/Script.h"
#include "virelon/app/Host.h"
#include "virelon/app/Universal.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/physics/PhysicsWorld.h"
#include "virelon/utils/Utils.h"

namespace virelon {
namespace {

// An instance whose elementID equals this asks createActor to allot an ID from nextID; other
// instances keep the ID they were placed with.
constexpr int32_t kNewID = 100000000;

}  // namespace

// Returns a copy, so the caller can create or remove actors while going through it.
std::vector<models::ActorPtr> Engine::actorList() const {
  std::vector<models::ActorPtr> list;
  list.reserve(allActors.size());
  for (const auto& [id, actor] : allActors) list.push_back(actor);
  return list;
}

// Rebuilds the direct lookup table from groups. The slots are raw pointers that own nothing, so
// this has to run again after groups gains or loses an entry. With IDs -3 to 10 the table has 14
// slots and group 3 sits in slot 6; IDs without a group leave null slots.
void Engine::groupsChanged() {
  groupSlots_.clear();
  firstGroupId_ = 0;
  groupsDense_ = true;
  if (groups.empty()) return;
  // The ids are the game's group ids and the built-ins below zero: a table unless they are spread
  // far apart.
  const int64_t first = groups.begin()->first, last = groups.rbegin()->first;
  if (last - first >= 4096) {
    groupsDense_ = false;
    return;
  }
  firstGroupId_ = first;
  groupSlots_.assign(size_t(last - first + 1), nullptr);
  for (const auto& [id, group] : groups) groupSlots_[size_t(int64_t(id) - first)] = group.get();
}

models::GroupPtr Engine::groupOf(int32_t id) const {
  const auto it = groups.find(id);
  return it != groups.end() ? it->second : nullptr;
}

// The ID -1000 means the group of the given actor; without an actor it is looked up as an ordinary
// ID.
models::GroupPtr Engine::getGroup(int32_t id, const models::Actor* actor) const {
  if (id == -1000 && actor != nullptr) id = actor->getGroupID();
  return groupOf(id);
}

// An unknown name falls back to group 3, and the result is null if that group does not exist
// either.
models::GroupPtr Engine::getGroupByName(const std::string& name) const {
  const auto it = reverseGroups.find(name);
  return it != reverseGroups.end() ? it->second : groupOf(3);
}

// The key is the address of an actor type or a group. A null key gives no list, so callers can
// pass the result of a failed group lookup straight in.
core::ListRef Engine::diesListenersOf(const void* key) const {
  if (key == nullptr) return nullptr;
  const auto it = whenTypeGroupDiesListeners.find(key);
  return it != whenTypeGroupDiesListeners.end() ? it->second : nullptr;
}

core::ListRef Engine::createdListenersOf(const void* key) const {
  if (key == nullptr) return nullptr;
  const auto it = whenTypeGroupCreatedListeners.find(key);
  return it != whenTypeGroupCreatedListeners.end() ? it->second : nullptr;
}

// Builds the actor, applies the placed angle and scale, then files it in the pool, its group,
// allActors and actorsOfType. Scripts and created listeners are not run here; createActorOfType
// does that afterwards.
models::ActorPtr Engine::createActor(const models::ActorInstance& instance) {
  const std::shared_ptr<models::ActorType>& type = instance.actorType;
  if (!type) {
    // A placed actor whose type the game data does not hold cannot be built.
    core::trace("Tried to create actor with null or invalid type.");
    return nullptr;
  }
  models::ActorArgs args;
  args.engine = this;
  args.ID = instance.elementID;
  args.groupID = instance.groupID;
  args.x = instance.x;
  args.y = instance.y;
  args.layerID = instance.layerID;
  args.width = args.height = -1;
  args.sprite = std::dynamic_pointer_cast<models::Sprite>(Data::get().resources.get(type->spriteID));
  args.behaviorValues = instance.behaviorValues;
  args.actorType = type;
  args.bodyDef = NO_PHYSICS ? nullptr : type->bodyDef.get();
  args.autoScale = type->autoScale;
  args.ignoreGravity = type->ignoreGravity;
  args.physicsMode = type->physicsMode;
  models::ActorPtr actor = models::Actor::create(args);

  if (instance.angle != 0) {
    // With an offset, the origin is moved to the centre for the turn and then put back, so that
    // the placed angle turns the actor about its middle.
    if (actor->currOffset.x == 0 && actor->currOffset.y == 0) {
      actor->setAngle(instance.angle, false);
    } else {
      const int32_t ox = core::toInt32(actor->currOrigin.x), oy = core::toInt32(actor->currOrigin.y);
      actor->setOriginPoint(core::toInt32(actor->cacheWidth / 2), core::toInt32(actor->cacheHeight / 2));
      actor->setAngle(instance.angle, false);
      actor->setOriginPoint(ox, oy);
    }
  }
  if (instance.scaleX != 1 || instance.scaleY != 1) {
    const double cx = core::toInt32(actor->cacheWidth / 2), cy = core::toInt32(actor->cacheHeight / 2);
    // With the origin off centre, the position is corrected for the growth, and the correction is
    // turned by the placed angle. At angle 0, with scaleX 2, origin 10, centre 16 and offset -6,
    // dx is -6 * 2 + 6 = -6, so the actor moves 6 to the left.
    if (actor->currOrigin.x != cx || actor->currOrigin.y != cy) {
      const double a = instance.angle * utils::Utils::DEG_TO_RAD;
      const double dx = (actor->currOrigin.x - cx) * instance.scaleX - actor->currOffset.x;
      const double dy = (actor->currOrigin.y - cy) * instance.scaleY - actor->currOffset.y;
      actor->setX(actor->getX(false) + dx * std::cos(a) - dy * std::sin(a));
      actor->setY(actor->getY(false) + dx * std::sin(a) + dy * std::cos(a));
    }
    actor->growTo(instance.scaleX, instance.scaleY, 0);
  }
  actor->setName(type->name);
  // The pool lists actors from their creation on, live as well as parked; the recycled flag tells
  // them apart.
  recycledActorsOfType[type->ID].push_back(actor);
  if (type->physicsMode != models::kMinimalPhysics) {
    if (models::GroupPtr group = groupOf(instance.groupID)) group->addChild(actor);
  }
  // A placed ID raises nextID, so IDs allotted later lie above it: with nextID 41, placing ID 57
  // makes the next new actor 58.
  if (instance.elementID == kNewID) {
    ++nextID;
    actor->ID = nextID;
  } else {
    nextID = std::max(nextID, instance.elementID);
  }
  // If another actor already has this ID, it is passed to holdDuringWalk before the table entry is
  // overwritten.
  if (const auto it = allActors.find(actor->ID); it != allActors.end()) holdDuringWalk(it->second);
  allActors[actor->ID] = actor;
  actorsChanged();
  actor->internalUpdate(0, false);
  actor->updateDrawingMatrix();
  if (type->ID != -1) actorsOfType[type->ID].push_back(actor);
  // Before the actor's own creation code and any created listener run, which may ask for it.
  behavior::Script::lastCreatedActor = actor;
  return actor;
}

// Wraps the request in an instance with scale 1, angle 0 and the type's own group, then runs
// scripts and created listeners. The position goes through toInt32 here, while an actor revived
// from the pool receives x and y unconverted.
models::ActorPtr Engine::createActorOfType(const std::shared_ptr<models::ActorType>& type, double x, double y,
                                           int32_t layerID) {
  if (!type) {
    core::trace("Tried to create actor with null or invalid type.");
    return nullptr;
  }
  models::ActorInstance instance(kNewID, core::toInt32(x), core::toInt32(y), 1, 1, layerID, 0, type->groupID,
                                 type->ID, std::nullopt, false);
  instance.actorType = type;
  models::ActorPtr actor = createActor(instance);
  if (!actor) return nullptr;
  actor->initScripts();
  // Looked up after initScripts, so listeners that the actor's own scripts register are found.
  // Both lists are chosen before either runs: a type listener that moves the actor to another
  // group does not change which group's listeners follow.
  const core::ListRef byType = createdListenersOf(type.get());
  const core::ListRef byGroup = createdListenersOf(groupOf(actor->getGroupID()).get());
  core::invokeListeners(byType, core::Value(actor));
  core::invokeListeners(byGroup, core::Value(actor));
  return actor;
}

// Only queues the request; neither the type nor the layer is checked here.
void Engine::createActorInNextScene(const std::shared_ptr<models::ActorType>& type, double x, double y,
                                    int32_t layerID) {
  actorsToCreateInNextScene.push_back(models::DeferredActor{type, x, y, layerID});
}

// Parks the actor for reuse instead of destroying it. Nothing here takes it out of its type's pool
// or of actorsOfType, so those lists can contain parked actors. Null or an already parked actor is
// ignored.
void Engine::recycleActor(const models::ActorPtr& actor) {
  if (!actor || actor->recycled) return;
  // The dies listeners are chosen and run first, while the actor still has its position, layer and
  // own listeners; the resets below would take these away.
  const core::ListRef byType = diesListenersOf(actor->type.get());
  const core::ListRef byGroup = diesListenersOf(groupOf(actor->getGroupID()).get());
  core::invokeListeners(actor->whenKilledListeners);
  core::invokeListeners(byType, core::Value(actor));
  core::invokeListeners(byGroup, core::Value(actor));
  if (actor->isHUD) actor->unanchorFromScreen();
  if (actor->alwaysSimulate) actor->makeSometimesSimulate(false);
  actor->firstMove = false;
  // Moves the actor far from the scene; getRecycledActorOfTypeOnLayer sets a real position again
  // on revival.
  actor->setXY(1000000, 1000000, false, true);
  actor->colX = actor->colY = 1000000;
  actor->recycled = true;
  actor->killLeaveScreen = actor->lastScreenState = actor->lastSceneState = false;
  actor->cancelTweens();
  actor->clearFilters();
  actor->resetBlendMode();
  actor->fadeTo(1, 0.01);
  actor->realScaleX = actor->realScaleY = 1;
  actor->switchToDefaultAnimation();
  actor->disableActorDrawing();
  actor->removeAttachedImages();
  // Regions and collision tables forget the body's contacts before any listener goes.
  if (world && actor->body != nullptr) world->endContacts(actor->bodyRecord());
  actor->removeAllListeners();
  actor->resetListeners();
  removeActorFromLayer(actor, actor->layer);
  actor->parkBody();
  actor->xSpeed = actor->ySpeed = actor->rSpeed = 0;
  actor->continuousCollision = false;
  // The actor's timed tasks end for good here: the list is not changed (a task walk may be under
  // way), and a reuse of the actor before the next walk does not revive them.
  for (const auto& task : tasks) {
    if (task && task->actor() == actor) task->finish();
  }
  // The entry is erased only if it still holds this actor, since another one may have been filed
  // under the same ID.
  if (const auto it = allActors.find(actor->ID); it != allActors.end() && it->second == actor) {
    holdDuringWalk(it->second);
    allActors.erase(it);
  }
  actorsChanged();
}

// Revives the first parked actor in the type's pool, or creates a new one when none is parked. The
// revival undoes what recycleActor did, then runs scripts and created listeners in the same order
// as for a new actor.
models::ActorPtr Engine::getRecycledActorOfTypeOnLayer(const std::shared_ptr<models::ActorType>& type, double x,
                                                       double y, int32_t layerID) {
  if (!type) {
    core::trace("Tried to create actor with null or invalid type.");
    return nullptr;
  }
  std::vector<models::ActorPtr>& pool = recycledActorsOfType[type->ID];
  const auto found = std::find_if(pool.begin(), pool.end(), [](const models::ActorPtr& a) { return a->recycled; });
  if (found == pool.end()) return createActorOfType(type, x, y, layerID);
  // This is a copy of the pointer, not a reference into the pool: scripts and listeners below may
  // create actors of this type and make the vector reallocate.
  const models::ActorPtr actor = *found;
  actor->createTime = app::Universal::host != nullptr ? double(app::Universal::host->getTimer()) : 0.0;
  // A revived actor returns under its old ID, so an actor that has taken that ID meanwhile is
  // displaced from the table.
  if (const auto it = allActors.find(actor->ID); it != allActors.end()) holdDuringWalk(it->second);
  allActors[actor->ID] = actor;
  actorsChanged();
  // Cleared before any script runs, so a script that asks for another actor of this type cannot be
  // given this one.
  actor->dead = actor->dying = actor->recycled = actor->killLeaveScreen = false;
  actor->switchToDefaultAnimation();
  actor->unparkBody();
  actor->enableAllBehaviors();
  // A new empty actor-value table: the old one emptied when nothing else holds it (no one can
  // tell it from a new one then).
  if (actor->registry && actor->registry.use_count() == 1) {
    actor->registry->clear();
  } else {
    actor->registry = core::makeMap();
  }
  actor->enableActorDrawing();
  actor->setXY(x, y, false, true);
  if (actor->hasBody()) {
    actor->colX = x;
    actor->colY = y;
  }
  actor->setAngle(0, false);
  actor->setIgnoreGravity(actor->defaultGravity);
  actor->setAlpha(1);
  actor->realScaleX = actor->realScaleY = 1;
  // Parking switched this off; the body definition holds the type's setting.
  if (actor->bodyDef != nullptr) actor->continuousCollision = actor->bodyDef->bullet;
  actor->updateTweenProperties();
  actor->updateDrawingMatrix(true);
  // Parking took the actor off its layer, so it is put on the requested one, which may differ from
  // its last.
  moveActorToLayer(actor, getLayerById(layerID));
  actor->initScripts();
  const core::ListRef byType = createdListenersOf(type.get());
  const core::ListRef byGroup = createdListenersOf(groupOf(actor->getGroupID()).get());
  core::invokeListeners(byType, core::Value(actor));
  core::invokeListeners(byGroup, core::Value(actor));
  return actor;
}

// Takes the layer's order rather than its ID, and passes -1 when no layer has that order.
models::ActorPtr Engine::getRecycledActorOfType(const std::shared_ptr<models::ActorType>& type, double x, double y,
                                                int32_t order) {
  const std::shared_ptr<models::Layer> layer = getLayerByOrder(order);
  models::ActorPtr actor = getRecycledActorOfTypeOnLayer(type, x, y, layer ? layer->ID : -1);
  // An actor obtained while the engine is paused is paused too, but only after its scripts and
  // created listeners have run.
  if (actor && paused) {
    actor->updateDrawingMatrix(true);
    actor->pause();
  }
  return actor;
}

// Removes the actor for good, unlike recycleActor. The type's pool is not touched here;
// optimizePool takes its actors out of the pool before calling this.
void Engine::removeActor(const models::ActorPtr& actor) {
  if (!actor) return;
  if (const auto it = allActors.find(actor->ID); it != allActors.end() && it->second == actor) {
    holdDuringWalk(it->second);
    allActors.erase(it);
  }
  actorsChanged();
  removeActorFromLayer(actor, actor->layer);
  if (models::GroupPtr group = groupOf(actor->getGroupID())) group->removeChild(actor);
  actor->destroy();
  if (actor->type && actor->typeID != -1) {
    if (const auto it = actorsOfType.find(actor->typeID); it != actorsOfType.end()) std::erase(it->second, actor);
  }
}

// Does nothing unless the actor is on the given layer. Leaving the HUD layer also returns the
// body's always-active state to the actor's own alwaysSimulate setting.
void Engine::removeActorFromLayer(const models::ActorPtr& actor, models::Layer* layer) {
  if (!actor || layer == nullptr || layer != actor->layer) return;
  if (layer == hudLayer.get()) {
    if (world && actor->hasBody()) world->setAlwaysActive(actor->bodyRecord(), actor->alwaysSimulate);
    actor->isHUD = false;
    actor->cachedLayer = nullptr;
  }
  if (layer->actorContainer->getChildIndex(actor.get()) >= 0) {
    layer->actorContainer->removeChild(actor.get());
    actor->layer = nullptr;
  }
}

models::ActorPtr Engine::getActor(int32_t id) const {
  const auto it = allActors.find(id);
  return it != allActors.end() ? it->second : nullptr;
}

// Returns a copy, so later creation or removal does not disturb the caller's loop; an unknown type
// gives an empty list.
std::vector<models::ActorPtr> Engine::getActorsOfType(const std::shared_ptr<models::ActorType>& type) const {
  if (!type) {
    core::trace("Error: getActorsOfType was passed a null type");
    return {};
  }
  const auto it = actorsOfType.find(type->ID);
  return it != actorsOfType.end() ? it->second : std::vector<models::ActorPtr>{};
}

// Points at the pool itself, which grows as actors are created, and includes live actors. Null
// means no type was given or the type has no pool yet.
const std::vector<models::ActorPtr>* Engine::getRecycledActorsOfType(
    const std::shared_ptr<models::ActorType>& type) const {
  if (!type) return nullptr;
  const auto it = recycledActorsOfType.find(type->ID);
  return it != recycledActorsOfType.end() ? &it->second : nullptr;
}

// Only a models::Layer has an actor container; other layers count as 0.
int32_t Engine::getNumberOfActorsWithinLayer(const std::shared_ptr<models::RegularLayer>& layer) const {
  const auto interactive = std::dynamic_pointer_cast<models::Layer>(layer);
  return interactive ? interactive->actorContainer->numChildren() : 0;
}

// Destroys the parked actors and keeps the live ones: a pool of five with two parked shrinks to
// three. The parked ones are first moved to a separate list, so removeActor runs only after the
// pool has been edited.
void Engine::optimizePool() {
  for (auto& [id, pool] : recycledActorsOfType) {
    std::vector<models::ActorPtr> parked;
    std::erase_if(pool, [&parked](const models::ActorPtr& a) {
      if (!a->recycled) return false;
      parked.push_back(a);
      return true;
    });
    for (const auto& actor : parked) removeActor(actor);
  }
}

}  // namespace virelon
