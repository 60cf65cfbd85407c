// The listener-adding methods of Script: each finds or creates its target list, appends the
// function and, for an actor script, records the registration on the script's own actor, so the
// function leaves that list when the actor dies or is recycled.
#include "core/ClassInfo.h"
#include "core/Numbers.h"
#include "virelon/engine/Engine.h"
#include "virelon/behavior/NativeListener.h"
#include "virelon/behavior/Script.h"
#include "virelon/models/Sound.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/actor/Group.h"
#include "virelon/models/actor/Region.h"

namespace virelon::behavior {

using core::Value;
using models::Actor;

namespace {

// Returns the owner's own slot, not a copy, so a list created here is the one the owner sees
// afterwards.
core::ListRef& ensure(core::ListRef& list) {
  if (!list) list = core::makeList();
  return list;
}

// Indexing adds an empty slot for a new key and ensure fills it at once. References into a
// std::map stay valid when other keys are added, so the result can be passed on.
core::ListRef& listUnder(std::map<const void*, core::ListRef>& map, const void* key) { return ensure(map[key]); }
core::ListRef& listUnder(std::map<int32_t, core::ListRef>& map, int32_t key) { return ensure(map[key]); }

// A key given as a number or a numeric text, as an integer (anything else reads as 0).
// The engine keys these maps by the actor type's (or group's) address.
const void* typeKey(const Value& v) {
  // The typed casts come first so that the key is the address seen through ActorType or Group.
  // That is the address the overloads taking a Group use, so both forms reach the same list. Other
  // objects are keyed by their plain object pointer.
  if (auto type = v.objectAs<models::ActorType>()) return type.get();
  if (auto group = v.objectAs<models::Group>()) return group.get();
  return v.getIfObject();
}

// Brings the forms a script may use for one key to the same integer: 3, 3.0 and "3" give 3, and
// true gives 1. Objects and text that does not parse give 0, and so share the list for key 0.
int32_t keyOf(const Value& v) {
  if (const int32_t* i = v.getIfInt()) return *i;
  if (const double* d = v.getIfFloat()) return core::toInt32(*d);
  if (const bool* b = v.getIfBool()) return *b ? 1 : 0;
  if (const std::string* s = v.getIfString()) {
    if (auto p = core::parseDouble(*s)) return core::toInt32(*p);
  }
  return 0;
}

}  // namespace

// ---- on an actor -------------------------------------------------------------------------------

void Script::addWhenCreatedListener(const std::shared_ptr<Actor>& actor, const Value& fn) {
  // Reports the missing target and leaves before the actor is used, so the function is not added
  // anywhere.
  if (!actor) return traceNullTarget("actor");
  addRecorded(ensure(actor->whenCreatedListeners), fn);
}

void Script::addWhenKilledListener(const std::shared_ptr<Actor>& actor, const Value& fn) {
  if (!actor) return traceNullTarget("actor");
  addRecorded(ensure(actor->whenKilledListeners), fn);
}

void Script::addWhenUpdatedListener(const std::shared_ptr<Actor>& actor, const Value& fn) {
  // A null actor means the script's own actor, and a script without one listens on the engine's
  // list instead. With neither an actor nor an engine the call does nothing.
  if (const auto target = actor ? actor : ownActor()) {
    addRecorded(ensure(target->whenUpdatedListeners), fn);
  } else if (engine != nullptr) {
    addRecorded(ensure(engine->whenUpdatedListeners), fn);
  }
}

void Script::addWhenDrawingListener(const std::shared_ptr<Actor>& actor, const Value& fn) {
  // The target is chosen as in addWhenUpdatedListener: the given actor, then the script's own,
  // then the engine.
  if (const auto target = actor ? actor : ownActor()) {
    addRecorded(ensure(target->whenDrawingListeners), fn);
  } else if (engine != nullptr) {
    addRecorded(ensure(engine->whenDrawingListeners), fn);
  }
}

void Script::addMouseOverActorListener(const std::shared_ptr<Actor>& actor, const Value& fn) {
  if (!actor) return traceNullTarget("actor");
  addRecorded(ensure(actor->mouseOverListeners), fn);
}

void Script::addActorPositionListener(const std::shared_ptr<Actor>& actor, const Value& fn) {
  if (!actor) return traceNullTarget("actor");
  // Written out rather than passed to addRecorded because the watched actor's listener count has
  // to rise with the list. Adding the same function twice stores and counts it twice.
  ensure(actor->positionListeners)->push_back(fn);
  ++actor->positionListenerCount;
  // The count belongs to the watched actor, but the registration goes on the script's own actor,
  // which may be a different one. A script without an actor leaves no registration.
  if (const auto own = ownActor()) own->registerListener(actor->positionListeners, fn);
}

void Script::addCollisionListener(const std::shared_ptr<Actor>& actor, const Value& fn) {
  if (!actor) return traceNullTarget("actor");
  ensure(actor->collisionListeners)->push_back(fn);
  // As with position listeners, the count is raised on the actor being watched, in step with its
  // list.
  ++actor->collisionListenerCount;
  if (const auto own = ownActor()) own->registerListener(actor->collisionListeners, fn);
}

void Script::addActorEntersRegionListener(const std::shared_ptr<models::Region>& region, const Value& fn) {
  if (!region) return traceNullTarget("region");
  addRecorded(ensure(region->whenActorEntersListeners), fn);
}

void Script::addActorExitsRegionListener(const std::shared_ptr<models::Region>& region, const Value& fn) {
  if (!region) return traceNullTarget("region");
  addRecorded(ensure(region->whenActorExitsListeners), fn);
}

// ---- keyed by control, type, group, sound or channel ------------------------------------------

void Script::addKeyStateListener(const std::string& control, const Value& fn) {
  if (engine == nullptr) return;
  if (!engine->whenKeyPressedListeners) engine->whenKeyPressedListeners = core::makeMap();
  // The slot is a reference into the map, so a list put there is stored under the control's name.
  // A slot that holds no list yet gets a new one before the function is added.
  Value& slot = (*engine->whenKeyPressedListeners)[control];
  if (!slot.isList()) slot = Value::list();
  // The flag is raised together with the first list, so that it agrees with the map's contents.
  engine->hasKeyPressedListeners = true;
  addRecorded(slot.asList(), fn);
}

void Script::addWhenTypeGroupCreatedListener(const Value& typeOrGroup, const Value& fn) {
  if (engine == nullptr) return;
  // Keyed by the address of the type or group, so functions added for the same object gather in
  // one list.
  addRecorded(listUnder(engine->whenTypeGroupCreatedListeners, typeKey(typeOrGroup)), fn);
}
void Script::addWhenTypeGroupCreatedListener(const std::shared_ptr<models::Group>& group, const Value& fn) {
  if (engine == nullptr) return;
  addRecorded(listUnder(engine->whenTypeGroupCreatedListeners, group.get()), fn);
}

void Script::addWhenTypeGroupKilledListener(const Value& typeOrGroup, const Value& fn) {
  if (engine == nullptr) return;
  // The engine's field says "Dies" where this method says "Killed"; the two belong together, and
  // the key is the same address as for the created listeners.
  addRecorded(listUnder(engine->whenTypeGroupDiesListeners, typeKey(typeOrGroup)), fn);
}
void Script::addWhenTypeGroupKilledListener(const std::shared_ptr<models::Group>& group, const Value& fn) {
  if (engine == nullptr) return;
  addRecorded(listUnder(engine->whenTypeGroupDiesListeners, group.get()), fn);
}

void Script::addActorTypeGroupPositionListener(const Value& key, const Value& fn) {
  if (engine == nullptr) return;
  // Unlike the created and killed lists, this map is keyed by integer, so the caller passes a
  // number or numeric text rather than the type or group object.
  addRecorded(listUnder(engine->typeGroupPositionListeners, keyOf(key)), fn);
}

void Script::addSceneCollisionListener(const Value& key1, const Value& key2, const Value& fn) {
  if (engine == nullptr) return;
  // The two keys index nested maps in the order given, so (1, 2) and (2, 1) are separate lists.
  // Missing levels are created on the way.
  core::ListRef& list = ensure(engine->collisionListeners[keyOf(key1)][keyOf(key2)]);
  list->push_back(fn);
  if (const auto own = ownActor()) {
    // Here the count goes up on the script's own actor, since the list belongs to the engine and
    // has no single watched actor. A script without an actor still adds its function but changes
    // no count.
    ++own->collisionListenerCount;
    own->registerListener(list, fn);
  }
}

void Script::addSoundListener(const Value& soundOrChannel, const Value& fn) {
  if (engine == nullptr) return;
  // A Sound object is keyed by its address; another value is read as a channel number through
  // keyOf. The two kinds live in separate maps, so they cannot collide.
  if (auto sound = soundOrChannel.objectAs<models::Sound>()) {
    addRecorded(listUnder(engine->soundListeners, sound.get()), fn);
  } else {
    addRecorded(listUnder(engine->channelListeners, keyOf(soundOrChannel)), fn);
  }
}

// ---- engine-wide lists -------------------------------------------------------------------------

#define VIRELON_ENGINE_LIST_ADDER(method, list)                    \
  void Script::method(const Value& fn) {                           \
    if (engine != nullptr) addRecorded(ensure(engine->list), fn);  \
  }
// Each use defines one Script method that adds to the named engine list, creating the list on
// first use, and does nothing without an engine. The second argument must be a list field of
// Engine.
VIRELON_ENGINE_LIST_ADDER(addAnyKeyPressedListener, whenAnyKeyPressedListeners)
VIRELON_ENGINE_LIST_ADDER(addAnyKeyReleasedListener, whenAnyKeyReleasedListeners)
VIRELON_ENGINE_LIST_ADDER(addAnyGamepadPressedListener, whenAnyGamepadPressedListeners)
VIRELON_ENGINE_LIST_ADDER(addAnyGamepadReleasedListener, whenAnyGamepadReleasedListeners)
VIRELON_ENGINE_LIST_ADDER(addMousePressedListener, whenMousePressedListeners)
VIRELON_ENGINE_LIST_ADDER(addMouseReleasedListener, whenMouseReleasedListeners)
VIRELON_ENGINE_LIST_ADDER(addMouseMovedListener, whenMouseMovedListeners)
VIRELON_ENGINE_LIST_ADDER(addMouseDraggedListener, whenMouseDraggedListeners)
VIRELON_ENGINE_LIST_ADDER(addPauseListener, whenPausedListeners)
VIRELON_ENGINE_LIST_ADDER(addFocusChangeListener, whenFocusChangedListeners)
VIRELON_ENGINE_LIST_ADDER(addFullscreenListener, fullscreenListeners)
VIRELON_ENGINE_LIST_ADDER(addScreenSizeListener, screenSizeListeners)
VIRELON_ENGINE_LIST_ADDER(addGameScaleListener, gameScaleListeners)
VIRELON_ENGINE_LIST_ADDER(addSwipeListener, whenSwipedListeners)
#undef VIRELON_ENGINE_LIST_ADDER

// ---- platform services (never recorded on an actor) --------------------------------------------

namespace {
// The services share one engine list, and the type stored in each entry tells them apart. The code
// goes through keyOf, so 7 and "7" give the same event code. These entries stay in the list when
// the script's actor goes.
void addNative(int32_t type, const Value& code, const Value& fn) {
  if (Script::engine == nullptr) return;
  ensure(Script::engine->nativeListeners)->push_back(Value(std::make_shared<NativeListener>(type, keyOf(code), fn)));
}
}  // namespace

void Script::addMobileAdListener(const Value& code, const Value& fn) { addNative(NativeListener::TYPE_ADS, code, fn); }
void Script::addGameCenterListener(const Value& code, const Value& fn) {
  addNative(NativeListener::TYPE_GAMECENTER, code, fn);
}
void Script::addMobileKeyboardListener(const Value& code, const Value& fn) {
  addNative(NativeListener::TYPE_KEYBOARD, code, fn);
}

const core::ClassInfo& NativeListener::staticClassInfo() {
  // The description is built on the first call and kept for later ones, so the returned reference
  // stays valid. The field names given as text are the ones lookups by name must use, so renaming
  // a member does not change them.
  static const core::ClassInfo info = core::ClassBuilder<NativeListener>("virelon.behavior.NativeListener")
                                          .field("metaType", &NativeListener::metaType)
                                          .field("eventCode", &NativeListener::eventCode)
                                          .field("function", &NativeListener::function)
                                          .build();
  return info;
}

}  // namespace virelon::behavior
