// Actor: actor values, layers and the order within one, display switches, and the life cycle
// (scripts, death, release, pausing and the record of listeners registered on its behalf).
#include <algorithm>

#include "core/Listeners.h"
#include "platform/display/BlendMode.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"
#include "virelon/behavior/BehaviorManager.h"
#include "virelon/graphics/BitmapWrapper.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/scene/Layers.h"
#include "virelon/physics/PhysicsWorld.h"
#include "virelon/utils/Utils.h"

namespace virelon::models {

core::Value Actor::getActorValue(const std::string& name) const {
  // A missing registry and an unknown name both give an empty Value, so a caller can't tell them
  // apart. destroy() drops the registry, which means reads after it also come back empty and
  // writes are ignored.
  if (!registry) return core::Value();
  const core::Value* v = registry->find(name);
  return v != nullptr ? *v : core::Value();
}

void Actor::setActorValue(const std::string& name, const core::Value& value) {
  if (registry) registry->set(name, value);
}

bool Actor::hasActorValue(const std::string& name) const {
  if (!registry) return false;
  const core::Value* v = registry->find(name);
  // A name that is stored with a null value counts as absent, the same answer as for a name never
  // set.
  return v != nullptr && !v->isNull();
}

int32_t Actor::getLayerID() const { return layer ? layer->ID : -1; }
std::string Actor::getLayerName() const { return layer ? layer->layerName : std::string(); }
int32_t Actor::getLayerOrder() const { return layer ? layer->order : -1; }

void Actor::moveToLayer(const std::shared_ptr<RegularLayer>& target) {
  if (isHUD || engine == nullptr) return;
  // Only a target that is really a Layer is accepted. A null target or another kind of
  // RegularLayer fails the cast, and the actor stays where it is without any error.
  if (auto interactive = std::dynamic_pointer_cast<Layer>(target)) {
    engine->moveActorToLayer(std::static_pointer_cast<Actor>(shared_from_this()), interactive);
  }
}

void Actor::bringToFront() {
  // shared_from_this() needs the actor to be owned by a shared_ptr already, so this and the other
  // calls that hand the actor to the engine can't be used from its constructor.
  if (engine != nullptr) engine->bringToFront(std::static_pointer_cast<Actor>(shared_from_this()));
}
void Actor::sendToBack() {
  if (engine != nullptr) engine->sendToBack(std::static_pointer_cast<Actor>(shared_from_this()));
}
void Actor::bringForward() {
  if (engine != nullptr) engine->bringForward(std::static_pointer_cast<Actor>(shared_from_this()));
}
void Actor::sendBackward() {
  if (engine != nullptr) engine->sendBackward(std::static_pointer_cast<Actor>(shared_from_this()));
}

void Actor::anchorToScreen() {
  if (isHUD || engine == nullptr) return;
  engine->moveActorToLayer(std::static_pointer_cast<Actor>(shared_from_this()), engine->hudLayer);
}

void Actor::unanchorFromScreen() {
  if (!isHUD || engine == nullptr) return;
  // The way back is read from cachedLayer, so that field must still hold the layer wanted when the
  // actor leaves the HUD.
  engine->moveActorToLayer(std::static_pointer_cast<Actor>(shared_from_this()), engine->layerPtr(cachedLayer));
}

int32_t Actor::getZIndex() const { return parent() ? parent()->getChildIndex(this) : -1; }

void Actor::setZIndex(int32_t index) {
  if (platform::DisplayObjectContainer* p = parent()) {
    // Out-of-range indexes are pulled to the nearest end: among 5 children, 9 becomes 4 and -3
    // becomes 0. The actor is itself a child of this parent, so the upper bound does not drop
    // below 0, as std::clamp requires.
    p->setChildIndex(this, std::clamp(index, 0, int32_t(p->numChildren()) - 1));
  }
}

void Actor::moveToTop() {
  if (platform::DisplayObjectContainer* p = parent()) p->setChildIndex(this, int32_t(p->numChildren()) - 1);
}

void Actor::moveToBottom() {
  if (platform::DisplayObjectContainer* p = parent()) p->setChildIndex(this, 0);
}

void Actor::moveUp() {
  if (platform::DisplayObjectContainer* p = parent()) {
    const int32_t i = p->getChildIndex(this);
    // The topmost child stays put: with 4 children, index 3 fails the test 3 < 3, while index 2
    // moves to 3.
    if (i < int32_t(p->numChildren()) - 1) p->setChildIndex(this, i + 1);
  }
}

void Actor::moveDown() {
  if (platform::DisplayObjectContainer* p = parent()) {
    const int32_t i = p->getChildIndex(this);
    if (i > 0) p->setChildIndex(this, i - 1);
  }
}

void Actor::setActorDrawing(bool on) {
  drawActor = on;
  if (currAnimation) currAnimation->setVisible(on);
  // Every animation in the map gets the switch, not just the one now showing.
  for (const auto& [name, animation] : animationMap) animation->setVisible(on);
}

void Actor::setFilter(const platform::FilterList& filters) {
  // Filters add up across calls rather than replacing each other: one filter followed by a call
  // with two leaves three, in that order. Use clearFilters() first to start afresh. Only the
  // current animation is handed the result.
  platform::FilterList all = bitmapFilters.value_or(platform::FilterList{});
  all.insert(all.end(), filters.begin(), filters.end());
  bitmapFilters = all;
  if (currAnimation) currAnimation->setFilter(bitmapFilters);
}

void Actor::clearFilters() {
  bitmapFilters.reset();
  if (currAnimation) currAnimation->setFilter(std::nullopt);
}

void Actor::removeAttachedImages() {
  for (const auto& image : attachedImages) {
    if (auto* wrapper = dynamic_cast<graphics::BitmapWrapper*>(image.get())) wrapper->unbindAnchor();
    removeChild(image.get());
  }
  // Emptied only after the loop, because the loop walks this list and passes raw pointers taken
  // from its entries to removeChild.
  attachedImages.clear();
}

void Actor::initScripts() {
  // Under minimal physics the actor gets no script start at all: behaviors aren't initialised and
  // the created listeners don't run.
  if (physicsMode == kMinimalPhysics) {
    handlesCollisions = false;
    return;
  }
  handlesCollisions = true;
  const ActorPtr self = std::static_pointer_cast<Actor>(shared_from_this());  // a script may end the actor
  if (behaviors) behaviors->initScripts();
  // Runs after the behaviors are initialised, so a listener they add to this list during that step
  // is called too.
  core::invokeListeners(whenCreatedListeners);
}

void Actor::die() {
  // Set before any listener runs, so code called from here already sees the actor as dying.
  dying = true;
  const ActorPtr self = std::static_pointer_cast<Actor>(shared_from_this());
  core::ListRef typeList, groupList;
  if (engine != nullptr) {
    // Both lists are picked before the actor's own killed listeners run, so a change of type or
    // group made by one of those doesn't alter who is told.
    typeList = engine->diesListenersOf(type.get());
    groupList = engine->diesListenersOf(engine->groupOf(groupID).get());
  }
  core::invokeListeners(whenKilledListeners);
  core::invokeListeners(typeList, core::Value(self));
  core::invokeListeners(groupList, core::Value(self));
  // Has to come last: it takes recorded functions out of their lists, and any in the killed list
  // would otherwise be gone before being called.
  removeAllListeners();
}

void Actor::destroy() {
  if (destroyed) return;
  // Set before the teardown starts, so a second call, even one made from within the steps below,
  // returns at once.
  destroyed = true;
  for (const auto& [name, animation] : animationMap) animation->setVisible(false);
  utils::Utils::removeAllChildren(*this);
  tweenProps.cancel();
  lastCollided.reset();
  animationMap.clear();
  physicsShapeMap.clear();
  simpleShapeMap.clear();
  originMap.clear();
  defaultAnim.reset();
  currAnimation = nullptr;
  sprite = nullptr;
  // Each member gets a new list instead of having the old one cleared, so whoever still holds the
  // old reference keeps its contents.
  for (core::ListRef* list : {&whenCreatedListeners, &whenUpdatedListeners, &whenDrawingListeners,
                              &whenKilledListeners, &mouseOverListeners, &positionListeners, &collisionListeners}) {
    *list = core::makeList();
  }
  // Forgets the record without taking the functions out of their lists. removeAllListeners() does
  // that and works from this record, so it must run earlier, as it does in die().
  allListeners.clear();
  registry = nullptr;
  dropAllRecords();
  contactCount = collisionsCount = positionListenerCount = collisionListenerCount = 0;
  // Its contacts end (regions and the other actors forget it) and the body and its records go.
  releaseBody();
  bodyDef = nullptr;
  body = nullptr;
  setShape(nullptr);
  if (behaviors) behaviors->destroy();
}

void Actor::pause() {
  // Actors without a type, or whose type isn't pausable, ignore the call and keep their paused
  // flag.
  if (!type || !type->pausable) return;
  tweenProps.pause();
  if (behaviors) behaviors->pauseTweens();
  paused = true;
  if (physics::PhysicsWorld* w = world(); w != nullptr && hasBody()) w->setPaused(bodyRecord(), true);
}

void Actor::unpause() {
  // The same test as in pause(): if the type stops being pausable in between, a paused actor stays
  // paused.
  if (!type || !type->pausable) return;
  tweenProps.unpause();
  if (behaviors) behaviors->unpauseTweens();
  paused = false;
  if (physics::PhysicsWorld* w = world(); w != nullptr && hasBody()) w->setPaused(bodyRecord(), false);
}

// Only records the pair for later removal; the listener isn't put into the list here. Functions
// are grouped by list, so three on one list and one on another make two entries.
void Actor::registerListener(const core::ListRef& list, const core::Value& listener) {
  for (auto& [target, closures] : allListeners) {
    if (target == list) {
      closures.push_back(listener);
      return;
    }
  }
  allListeners.emplace_back(list, std::vector<core::Value>{listener});
}

void Actor::removeAllListeners() {
  for (const auto& [list, closures] : allListeners) {
    if (!list) continue;
    for (const core::Value& closure : closures) {
      const core::Function* fn = closure.getIfFunction();
      // Walks from the back because erasing shifts only later elements, which have been visited
      // already. A list of 3 is checked at 2, 1, 0, and an empty one not at all. The loop goes on
      // after a match, so duplicates are removed as well.
      for (size_t i = list->size(); i-- > 0;) {
        if ((*list)[i].getIfFunction() == fn) list->erase(list->begin() + std::ptrdiff_t(i));
      }
    }
  }
  // Every recorded function is out of its list: the record is done with.
  allListeners.clear();
}

// Empties the lists in place, so other holders of them see them empty too. The created listeners
// are left alone, and both counts return to zero with the lists they go with.
void Actor::resetListeners() {
  allListeners.clear();
  for (const core::ListRef& list :
       {whenUpdatedListeners, whenDrawingListeners, whenKilledListeners, mouseOverListeners, positionListeners,
        collisionListeners}) {
    if (list) list->clear();
  }
  positionListenerCount = collisionListenerCount = 0;
}

void Actor::resetStatics() { lastCollided.reset(); }

core::Value Actor::shout(const std::string& message, const core::Value& args) {
  // An actor without behaviors gives an empty Value, so an empty result doesn't prove that a
  // behavior handled the message.
  return behaviors ? behaviors->call(message, args) : core::Value();
}
core::Value Actor::say(const std::string& behaviorName, const std::string& message, const core::Value& args) {
  return behaviors ? behaviors->call2(behaviorName, message, args) : core::Value();
}
core::Value Actor::getValue(const std::string& behaviorName, const std::string& attributeName) {
  return behaviors ? behaviors->getAttribute(behaviorName, attributeName) : core::Value();
}
void Actor::setValue(const std::string& behaviorName, const std::string& attributeName, const core::Value& value) {
  if (behaviors) behaviors->setAttribute(behaviorName, attributeName, value);
}
void Actor::enableBehavior(const std::string& behaviorName) {
  if (behaviors) behaviors->enableBehavior(behaviorName);
}
void Actor::disableBehavior(const std::string& behaviorName) {
  if (behaviors) behaviors->disableBehavior(behaviorName);
}
bool Actor::hasBehavior(const std::string& behaviorName) const { return behaviors && behaviors->hasBehavior(behaviorName); }
bool Actor::isBehaviorEnabled(const std::string& behaviorName) const {
  return behaviors && behaviors->isBehaviorEnabled(behaviorName);
}
void Actor::enableAllBehaviors() {
  if (behaviors) behaviors->enableAll();
}

void Actor::addBehavior(const std::shared_ptr<behavior::Behavior>& behavior) {
  // A null behavior is dropped here and doesn't reach the manager.
  if (behaviors && behavior) behaviors->add(behavior);
}

}  // namespace virelon::models
