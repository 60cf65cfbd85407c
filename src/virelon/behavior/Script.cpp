// Script, ActorScript and SceneScript: per-script state, by-name member access, the property-
// change listeners and the scripting interface's functions for scene behaviours, timed tasks and
// game attributes. The listener-adding methods are in ScriptListeners.cpp.
#include "virelon/behavior/Script.h"

#include <algorithm>
#include <utility>
#include "virelon/io/mbs/RecordClasses.h"

#include <box2d/box2d.h>

#include "core/ClassInfo.h"
#include "core/Listeners.h"
#include "core/ScriptError.h"
#include "core/Trace.h"
#include "virelon/engine/Engine.h"
#include "virelon/behavior/Behavior.h"
#include "virelon/behavior/BehaviorManager.h"
#include "virelon/behavior/TimedTask.h"
#include "virelon/graphics/BitmapWrapper.h"
#include "virelon/graphics/transitions/TransitionFactories.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/Collision.h"
#include "virelon/models/actor/Group.h"
#include "virelon/models/actor/Region.h"
#include "virelon/physics/PhysicsWorld.h"
#include "virelon/utils/motion/Tween.h"

namespace virelon::behavior {

using core::Value;

namespace {
// The tables the next script constructed on this thread takes over (Script::TakeOver).
thread_local Script::Tables* tablesToTake = nullptr;

// Makes a table given up by the former script usable as a new one: its entries go, the table
// itself stays. Clearing in place affects no other holder, since giveUpTables hands over a table
// only while the script is its sole owner. A table that was not handed over is replaced by a new
// one.
core::MapRef emptied(core::MapRef&& table) {
  if (!table) return core::makeMap();
  table->clear();
  return std::move(table);
}
}  // namespace

// Starts with empty tables, or with those of the script this one replaces.
// Behavior::createTakingOver gathers the old tables and sets tablesToTake around the creation, and
// giveUpTables fills them from the old script. The exchange resets the pointer at once, so a
// second script constructed during the same creation gets tables of its own.
Script::Script() {
  Tables* taken = std::exchange(tablesToTake, nullptr);
  if (taken == nullptr) {
    propertyChangeListeners = core::makeMap();
    equalityPairs = core::makeList();
    nameMap = core::makeMap();
    attributeTweens = core::makeMap();
    return;
  }
  propertyChangeListeners = emptied(std::move(taken->propertyChangeListeners));
  attributeTweens = emptied(std::move(taken->attributeTweens));
  equalityPairs = std::move(taken->equalityPairs);
  if (equalityPairs) {
    equalityPairs->clear();
  } else {
    equalityPairs = core::makeList();
  }
  // Unlike the other tables, the name table keeps its entries. A script of the same class usually
  // enters the same names in the same order, so enterName compares them with what is there, and
  // settleNames drops what was not confirmed.
  nameMap = std::move(taken->nameMap);
  checkingNames_ = nameMap != nullptr && !nameMap->empty();
  if (!nameMap) nameMap = core::makeMap();
  declared_ = std::move(taken->declared);
  declared_.clear();
}

// Hands this script's tables to its replacement and leaves null in their place, so it is meant for
// a script about to be released. A table that something else also holds stays here, because the
// new script would otherwise empty it under that holder.
void Script::giveUpTables(Tables& into) {
  auto take = [](auto& table, auto& to) {
    if (table && table.use_count() == 1) to = std::move(table);
  };
  take(propertyChangeListeners, into.propertyChangeListeners);
  take(equalityPairs, into.equalityPairs);
  take(nameMap, into.nameMap);
  take(attributeTweens, into.attributeTweens);
  // The declared list has no shared owners, so it goes without a count check. The receiver clears
  // the entries before declaring its own members.
  into.declared = std::move(declared_);
  declared_.clear();
}

// Must stay in scope for the whole creation, and the tables must outlive it. The destructor resets
// the pointer for the case where the class constructs no script; a later script would otherwise
// read tables that no longer exist.
Script::TakeOver::TakeOver(Tables& tables) { tablesToTake = &tables; }
Script::TakeOver::~TakeOver() { tablesToTake = nullptr; }

// Records which field a display name stands for. While a taken-over table is being checked, a pair
// equal to the next unconfirmed entry just advances the count and writes nothing. For example,
// with A, B and C taken over, entering A and then D confirms A, fails at B, renews the table to
// hold A alone and then adds D.
void Script::enterName(std::string_view display, std::string_view field) {
  if (checkingNames_) {
    if (namesConfirmed_ < nameMap->size()) {
      const core::Map::Entry& next = nameMap->entryAt(namesConfirmed_);
      if (next.key == display && next.value.isString() && next.value.asString() == field) {
        ++namesConfirmed_;
        return;
      }
      // The entry expected here differs, so the unconfirmed rest belongs to the former script.
      // Control then falls through to the plain set below, which adds the new pair to the renewed
      // table.
      renewNames();
    } else {
      // Every entry taken over is confirmed: the table is what a new one would be by now.
      checkingNames_ = false;
    }
  }
  nameMap->set(display, Value(std::string(field)));
}

// Ends the check once construction is over. If the new script entered fewer names than the old
// one, the leftovers are still in the table and must go: with three entries and two confirmed, the
// third is dropped. Behavior::initScript calls this before initAttributes, which reads field names
// from the table.
void Script::settleNames() {
  if (checkingNames_ && namesConfirmed_ < nameMap->size()) renewNames();
  checkingNames_ = false;
}

// Builds a table from the confirmed entries, those before namesConfirmed_, and ends the checking.
// From here on enterName writes directly.
void Script::renewNames() {
  const core::MapRef fresh = core::makeMap();
  for (size_t i = 0; i < namesConfirmed_; ++i) {
    const core::Map::Entry& e = nameMap->entryAt(i);
    fresh->set(e.key, e.value);
  }
  nameMap = fresh;
  checkingNames_ = false;
}

Script::~Script() = default;

void Script::forwardMessage(const std::string&) {}
void Script::init() {}

void Script::disableThisBehavior() {
  const BehaviorPtr b = behavior();
  // This version looks in the scene's behaviours. ActorScript replaces it with one that goes
  // through the actor, because the two owners have separate managers. The lookup is by name, so of
  // two behaviours with the same name the later one is disabled.
  if (b && engine != nullptr && engine->behaviors) engine->behaviors->disableBehavior(b->name);
}

// The last part of the dotted class name: "virelon.behavior.SceneScript" gives "SceneScript". A
// name without a dot is returned whole.
std::string Script::toString() const {
  const std::string& name = classInfo().name();
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

bool Script::enabled() const {
  const BehaviorPtr b = behavior();
  return b && b->enabled;
}

// Names the script in traces, by its behaviour's stored class name or, when it has no behaviour,
// by its own class record.
std::string Script::wrapperClassname() const {
  const BehaviorPtr b = behavior();
  return b ? b->classname : classInfo().name();
}

// ---- by-name members ---------------------------------------------------------------------------

const DeclaredMember* Script::findDeclared(std::string_view name) const {
  // A linear walk in which the first of two equal names wins. The pointer returned leads into
  // declared_ and holds only until that list changes.
  for (const DeclaredMember& m : declared_) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

// Looks among the declared members first, then the class record's fields, then its methods; an
// unknown name gives null. A member that can only be called comes back as a function value bound
// to this script.
Value Script::getMember(std::string_view name) {
  if (const DeclaredMember* m = findDeclared(name)) {
    if (m->get) return m->get();
    // The function holds the script weakly, so keeping it in a variable or a list does not keep
    // the script alive; once the script is gone, a call gives null. The name is copied because the
    // view passed in need not last until the call.
    const std::weak_ptr<core::Object> weak = weak_from_this();
    const std::string key(name);
    return Value::function([weak, key](std::span<const Value> args) -> Value {
      auto self = std::static_pointer_cast<Script>(weak.lock());
      if (!self) return Value();
      return self->callMember(key, args).value_or(Value());
    });
  }
  const core::ClassInfo& info = classInfo();
  if (const core::FieldInfo* f = info.findField(name)) return f->get(*this);
  if (const core::MethodInfo* m = info.findMethod(name)) {
    const std::weak_ptr<core::Object> weak = weak_from_this();
    auto call = m->call;
    return Value::function([weak, call](std::span<const Value> args) -> Value {
      const auto self = weak.lock();
      return self ? call(*self, args) : Value();
    });
  }
  return Value();
}

// Writes a declared member through its setter, otherwise a field of the class record. A declared
// member without a setter does not end the search. Failure is reported as a ScriptError, which
// Behavior::initAttributes catches for each attribute, so one bad value does not stop the others.
void Script::setMember(std::string_view name, const Value& value) {
  if (const DeclaredMember* m = findDeclared(name); m && m->set) {
    m->set(value);
    return;
  }
  if (const core::FieldInfo* f = classInfo().findField(name)) {
    try {
      f->set(*this, value);
      return;
    } catch (const core::TypeError&) {
      // A value the field cannot hold is refused like a missing field: a thrown text the
      // callers that catch texts handle, never a crash.
    }
  }
  throw core::ScriptError("Invalid field:" + std::string(name));
}

// Follows callMember's order, so the two agree on what can be called. A declared member decides
// alone: if it is neither callable nor holds a function, a class method of the same name is not
// considered.
bool Script::hasCallable(std::string_view name) const {
  if (const DeclaredMember* m = findDeclared(name)) return m->call || (m->get && m->get().isFunction());
  const core::ClassInfo& info = classInfo();
  if (info.findMethod(name)) return true;
  const core::FieldInfo* f = info.findField(name);
  return f && f->get(*this).isFunction();
}

// Calls a method, or a function stored in a field. Nullopt means there was nothing to call, which
// differs from a call that returned null: BehaviorManager answers nullopt by running
// forwardMessage, while a null result counts as the receiver's answer.
std::optional<Value> Script::callMember(std::string_view name, std::span<const Value> args) {
  if (const DeclaredMember* m = findDeclared(name)) {
    if (m->call) return m->call(args);
    // The function is held in a local for the call, since the called code may assign something
    // else to the same member.
    const Value held = m->get ? m->get() : Value();
    if (held.isFunction()) return held.call(args);
    return std::nullopt;
  }
  const core::ClassInfo& info = classInfo();
  if (const core::MethodInfo* m = info.findMethod(name)) return m->call(*this, args);
  if (const core::FieldInfo* f = info.findField(name)) {
    const Value held = f->get(*this);
    if (held.isFunction()) return held.call(args);
  }
  return std::nullopt;
}

// Declared members that can be read come first, then the class record's fields. Names are not
// compared, so one present in both places is listed twice.
std::vector<std::string> Script::fieldNames() const {
  std::vector<std::string> names;
  for (const DeclaredMember& m : declared_) {
    if (m.get) names.emplace_back(m.name);
  }
  classInfo().forEachField([&](const core::FieldInfo& f) { names.push_back(f.name); });
  return names;
}

std::vector<std::string> Script::declaredMemberNames() const {
  std::vector<std::string> names;
  for (const DeclaredMember& m : declared_) {
    if (m.get) names.emplace_back(m.name);
  }
  // A second pass puts the call-only members after the readable ones. A member that has both a
  // getter and a call was listed in the first pass and is passed over here.
  for (const DeclaredMember& m : declared_) {
    if (!m.get && m.call) names.emplace_back(m.name);
  }
  names.emplace_back("init");
  names.emplace_back("forwardMessage");
  return names;
}

// Turns a freshly constructed script into an empty instance, whose tables are null rather than
// empty and whose declared members with a setter are null. This is why toInternalName,
// propertyChanged, the tween functions and addRecorded test their table before using it.
void Script::blankAfterEmptyCreation() {
  wrapper_.reset();
  propertyChangeListeners = nullptr;
  equalityPairs = nullptr;
  nameMap = nullptr;
  attributeTweens = nullptr;
  checkProperties = false;
  scriptInit = false;
  for (const DeclaredMember& m : declared_) {
    if (m.set) m.set(Value());
  }
}

void ActorScript::blankAfterEmptyCreation() {
  // The base part runs first and clears the shared state; the actor is a field of this class, so
  // the base cannot reach it.
  Script::blankAfterEmptyCreation();
  actor = nullptr;
}

// True for one of the two prefixes followed by at least one digit and nothing else.
// "scripts.SceneEvents_12" passes; "scripts.ActorEvents_" fails because no id follows, and
// "scripts.SceneEvents_1a" fails on the letter.
bool isEventScriptName(std::string_view dottedName) {
  for (const std::string_view prefix : {std::string_view("scripts.SceneEvents_"), std::string_view("scripts.ActorEvents_")}) {
    if (dottedName.size() > prefix.size() && dottedName.substr(0, prefix.size()) == prefix) {
      const std::string_view id = dottedName.substr(prefix.size());
      return std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
  }
  return false;
}

// Gives a record its empty factory and its member names, both by way of the class `self`. The
// lambdas keep that pointer, so `self` must live as long as the record does.
void describeEventScriptRecord(core::ClassInfo& record, const core::ClassInfo* self) {
  record.setEmptyFactory([self](std::span<const Value>) -> std::shared_ptr<core::Object> {
    // The script is built by its normal factory with no arguments and blanked afterwards. An
    // object that is not a Script is returned as it was made.
    std::shared_ptr<core::Object> made = self->create({});
    if (auto* script = dynamic_cast<Script*>(made.get())) script->blankAfterEmptyCreation();
    return made;
  });
  record.setMemberNameLister([self] {
    // Declared members belong to an instance, so a throwaway script is created to ask for them.
    // This happens at each request, and the script's constructor runs each time.
    const std::shared_ptr<core::Object> probe = self->create({});
    const auto* script = dynamic_cast<const Script*>(probe.get());
    return script != nullptr ? script->declaredMemberNames() : std::vector<std::string>{};
  });
}

// ---- attributes and property changes -----------------------------------------------------------

std::string Script::toInternalName(const std::string& displayName) const {
  // A missing table, a missing entry or a null entry gives the display name back, so a caller may
  // pass a field name directly. An entry that is not text is printed. Behavior.cpp's internalName
  // applies the same rule in place, and the two must be changed together.
  if (nameMap) {
    if (const Value* entry = nameMap->find(displayName); entry && !entry->isNull()) {
      return entry->isString() ? entry->asString() : entry->toString();
    }
  }
  return displayName;
}

// Attaches a listener to one property, or to two that are compared with each other. With keys "a"
// and "b" and listener L, L goes into both lists, and equalityPairs gains [L, [list of a, list of
// b]]. The pair holds the lists themselves rather than copies, so that propertyChanged can later
// take L out of the other one.
void Script::addPropertyChangeListener(const std::string& propertyKey, const Value& propertyKey2,
                                       const Value& listener) {
  if (!propertyChangeListeners) propertyChangeListeners = core::makeMap();
  auto listOf = [this](const std::string& key) {
    Value& slot = (*propertyChangeListeners)[key];
    if (!slot.isList()) slot = Value::list();
    return slot.asList();
  };
  // Both lists are fetched as handles before anything is added. Fetching the second may insert an
  // entry into the table, so a reference to the first slot would not be a sound thing to keep.
  const core::ListRef first = listOf(propertyKey);
  core::ListRef second;
  if (!propertyKey2.isNull()) second = listOf(propertyKey2.isString() ? propertyKey2.asString() : propertyKey2.toString());
  first->push_back(listener);
  if (second) {
    second->push_back(listener);
    if (!equalityPairs) equalityPairs = core::makeList();
    equalityPairs->push_back(Value::list({listener, Value::list({Value(first), Value(second)})}));
  }
  if (const auto a = ownActor()) {
    a->registerListener(first, listener);
    if (second) a->registerListener(second, listener);
  }
  // Until this is set, propertyChanged returns at its first test, so scripts without such
  // listeners pay almost nothing for a change.
  checkProperties = true;
}

// Calls the listeners of one property with the new value and the list they are in. A listener ends
// itself by removing itself from that list, which is noticed after its call. The size is read anew
// each round, so listeners appended during the walk are called too.
void Script::propertyChanged(const std::string& propertyKey, const Value& value) {
  if (!checkProperties || !propertyChangeListeners) return;
  const Value* entry = propertyChangeListeners->find(propertyKey);
  if (!entry || !entry->isList()) return;
  // This handle keeps the list alive for the walk, even if a listener calls clearListeners and the
  // table is replaced.
  const core::ListRef list = entry->asList();
  const Value args[2] = {value, Value(list)};
  for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(list->size()); ++i) {
    const Value listener = (*list)[size_t(i)];
    try {
      if (listener.isFunction()) listener.call(std::span<const Value>(args));
      bool still = false;
      for (const Value& v : *list) still = still || (v.isFunction() && v.getIfFunction() == listener.getIfFunction());
      if (!still) {
        // The next listener has moved into the freed slot, so the index steps back. With [A, B, C]
        // and A removing itself at 0, i becomes -1 and then 0 again, where B now is. The index is
        // signed for this reason.
        --i;
        if (equalityPairs) {
          for (size_t p = 0; p < equalityPairs->size(); ++p) {
            const core::List& pair = *(*equalityPairs)[p].asList();
            if (pair[0].getIfFunction() != listener.getIfFunction()) continue;
            // A listener on two properties that ended itself through one must not be called
            // through the other. It is removed from the pair's other list, and the pair is then
            // dropped. The list being walked is skipped, as the listener has already left it.
            for (const Value& other : *pair[1].asList()) {
              if (other.asList() != list) core::removeListener(other.asList(), listener);
            }
            equalityPairs->erase(equalityPairs->begin() + std::ptrdiff_t(p));
            break;
          }
        }
      }
    } catch (const core::ScriptError& e) {
      // A text thrown by one listener is traced here, inside the loop, so the walk continues.
      core::trace(e.text());
    }
  }
}

// Installs a new table instead of emptying the old one, which leaves it intact for other holders.
// checkProperties and equalityPairs stay as they are; propertyChanged then simply finds no entry.
void Script::clearListeners() { propertyChangeListeners = core::makeMap(); }

void Script::pauseTweens() {
  if (!attributeTweens) return;
  for (const auto& entry : *attributeTweens) {
    // Pausing sets a flag on the tween and leaves it in the table, so unpauseTweens finds the same
    // tweens. Entries that are not TweenObjects are skipped.
    if (auto tween = entry.value.objectAs<utils::motion::TweenObject>()) tween->paused = true;
  }
}

void Script::unpauseTweens() {
  if (!attributeTweens) return;
  for (const auto& entry : *attributeTweens) {
    if (auto tween = entry.value.objectAs<utils::motion::TweenObject>()) tween->paused = false;
  }
}

void Script::addRecorded(const core::ListRef& list, const Value& fn) {
  // A null list means there is nothing to attach to, and the function is neither stored nor
  // registered with the actor.
  if (!list) return;
  list->push_back(fn);
  if (const auto a = ownActor()) a->registerListener(list, fn);
}

void Script::traceNullTarget(const char* what) const {
  core::trace("Error in " + wrapperClassname() + ": Cannot add listener function to null " + what + ".");
}

// ---- scripting interface -----------------------------------------------------------------------

Value Script::shoutToScene(const std::string& message, const Value& args) {
  // The scene functions from here on test the static engine first. Without one they answer null or
  // false, or do nothing, so a script can call them when no game is running.
  return engine != nullptr ? engine->shout(message, args) : Value();
}
Value Script::sayToScene(const std::string& behaviorName, const std::string& message, const Value& args) {
  return engine != nullptr ? engine->say(behaviorName, message, args) : Value();
}
Value Script::getValueForScene(const std::string& behaviorName, const std::string& attributeName) {
  return engine != nullptr ? engine->getValue(behaviorName, attributeName) : Value();
}
void Script::setValueForScene(const std::string& behaviorName, const std::string& fieldName, const Value& value) {
  if (engine != nullptr) engine->setValue(behaviorName, fieldName, value);
}
bool Script::sceneHasBehavior(const std::string& behaviorName) {
  return engine != nullptr && engine->behaviors && engine->behaviors->hasBehavior(behaviorName);
}
void Script::enableBehaviorForScene(const std::string& behaviorName) {
  // Enabling can run script code before it returns: the manager runs the behaviour's init when
  // that has not yet succeeded.
  if (engine != nullptr && engine->behaviors) engine->behaviors->enableBehavior(behaviorName);
}
void Script::disableBehaviorForScene(const std::string& behaviorName) {
  if (engine != nullptr && engine->behaviors) engine->behaviors->disableBehavior(behaviorName);
}
bool Script::isBehaviorEnabledForScene(const std::string& behaviorName) {
  return engine != nullptr && engine->behaviors && engine->behaviors->isBehaviorEnabled(behaviorName);
}

namespace {
// Shared by runLater and runPeriodically, with the time in milliseconds. The result is null when
// `fn` is not a function, so callers that keep the task must allow for that. Without an engine the
// task is made and returned but not added anywhere.
TimedTaskPtr makeTask(double ms, const Value& fn, bool repeats, const std::shared_ptr<models::Actor>& actor) {
  if (!fn.isFunction()) {
    core::trace("Timed task without a function ignored");
    return nullptr;
  }
  // Tasks come and go with every delay a script asks for: their blocks come from the pool.
  auto task = core::makePooled<TimedTask>(fn, core::toInt32(ms), repeats, actor);
  if (Script::engine != nullptr) Script::engine->addTask(task);
  return task;
}
}  // namespace

TimedTaskPtr Script::runLater(double delay, const Value& fn, const std::shared_ptr<models::Actor>& actor) {
  return makeTask(delay, fn, false, actor);
}
TimedTaskPtr Script::runPeriodically(double interval, const Value& fn, const std::shared_ptr<models::Actor>& actor) {
  return makeTask(interval, fn, true, actor);
}

void Script::recycleActor(const std::shared_ptr<models::Actor>& actor) {
  if (engine != nullptr && actor) engine->recycleActor(actor);
}

// Asks for collision checks along the path of a fast actor, by whichever physics the game uses.
// With Box2D the world's continuous step has to be on for the body's bullet flag to count, so both
// are set. The world setting affects the other bodies as well and is not switched back here.
void Script::makeActorNotPassThroughTerrain(const std::shared_ptr<models::Actor>& actor) {
  if (!Engine::NO_PHYSICS) {
    if (engine != nullptr && engine->world) engine->world->setContinuousPhysics(true);
    if (actor && actor->physicsMode == models::kNormalPhysics && actor->body != nullptr) actor->body->SetBullet(true);
  } else if (actor && actor->physicsMode == models::kSimplePhysics) {
    actor->continuousCollision = true;
  }
}

Value Script::getGameAttribute(const std::string& name) {
  return engine != nullptr ? engine->getGameAttribute(name) : Value();
}
void Script::setGameAttribute(const std::string& name, const Value& value) {
  if (engine != nullptr) engine->setGameAttribute(Value(name), value);
}
int32_t Script::getScreenHeight() { return Engine::screenHeight; }

std::shared_ptr<graphics::Transition> Script::createFadeOut(double seconds, std::optional<uint32_t> color) {
  return graphics::createFadeOut(seconds, color);
}
std::shared_ptr<graphics::Transition> Script::createFadeIn(double seconds, std::optional<uint32_t> color) {
  return graphics::createFadeIn(seconds, color);
}
void Script::reloadCurrentScene(std::shared_ptr<graphics::Transition> leave,
                                std::shared_ptr<graphics::Transition> enter) {
  if (engine != nullptr) engine->reloadCurrentScene(std::move(leave), std::move(enter));
}
bool Script::isTransitioning() { return engine != nullptr && engine->isTransitioning(); }

// The pointers are constant but the coordinates are not. Code that needs a result beyond the next
// call must copy the numbers out instead of keeping the object.
const std::shared_ptr<ScratchVector> Script::dummyVec = std::make_shared<ScratchVector>();
const std::shared_ptr<ScratchRectangle> Script::dummyRect = std::make_shared<ScratchRectangle>();
const std::shared_ptr<ScratchPoint> Script::dummyPoint = std::make_shared<ScratchPoint>();

const core::ClassInfo& ScratchVector::staticClassInfo() {
  static const core::ClassInfo info = core::ClassBuilder<ScratchVector>("virelon.behavior.ScratchVector")
                                          .field("x", &ScratchVector::x)
                                          .field("y", &ScratchVector::y)
                                          .build();
  return info;
}

const core::ClassInfo& ScratchRectangle::staticClassInfo() {
  static const core::ClassInfo info = core::ClassBuilder<ScratchRectangle>("virelon.behavior.ScratchRectangle")
                                          .field("x", &ScratchRectangle::x)
                                          .field("y", &ScratchRectangle::y)
                                          .field("width", &ScratchRectangle::width)
                                          .field("height", &ScratchRectangle::height)
                                          .build();
  return info;
}

const core::ClassInfo& ScratchPoint::staticClassInfo() {
  static const core::ClassInfo info = core::ClassBuilder<ScratchPoint>("virelon.behavior.ScratchPoint")
                                          .field("x", &ScratchPoint::x)
                                          .field("y", &ScratchPoint::y)
                                          .build();
  return info;
}

// Puts the static state shared by scripts back to its starting values. With engine null, the scene
// functions above fall back to their empty answers. The scratch objects and the class records are
// not touched.
void Script::resetStatics() {
  imageApiAutoscale = true;
  engine = nullptr;
  lastCreatedActor = nullptr;
  lastCreatedJoint = lastCreatedRegion = lastCreatedTerrainRegion = Value();
  mpx = mpy = mrx = mry = 0;
}

// ---- ActorScript ----------------------------------------------------------------------------

ActorScript::ActorScript(std::shared_ptr<models::Actor> a) : actor(std::move(a)) {}

void ActorScript::disableThisBehavior() {
  const BehaviorPtr b = behavior();
  if (b && actor) actor->disableBehavior(b->name);
}

Value ActorScript::shout(const std::string& message, const Value& args) {
  return actor ? actor->shout(message, args) : Value();
}
Value ActorScript::getValue(const std::string& behaviorName, const std::string& attributeName) {
  return actor ? actor->getValue(behaviorName, attributeName) : Value();
}
void ActorScript::setValue(const std::string& behaviorName, const std::string& attributeName, const Value& value) {
  if (actor) actor->setValue(behaviorName, attributeName, value);
}

// ---- class records ---------------------------------------------------------------------------

const core::ClassInfo& Script::staticClassInfo() {
  // The names that by-name access finds once a script's declared members have been tried, so
  // renaming one here changes what messages and stored names can reach. The wrapper is a property
  // because it has to pass through behavior() and setWrapper. The casts on the type and group
  // listeners choose the overload that takes two values.
  static const core::ClassInfo info =
      core::ClassBuilder<Script>("virelon.behavior.Script")
          .property(
              "wrapper", [](const Script& s) { return s.behavior(); },
              [](Script& s, const BehaviorPtr& b) { s.setWrapper(b); })
          .field("propertyChangeListeners", &Script::propertyChangeListeners)
          .field("equalityPairs", &Script::equalityPairs)
          .field("checkProperties", &Script::checkProperties)
          .field("nameMap", &Script::nameMap)
          .field("attributeTweens", &Script::attributeTweens)
          .field("scriptInit", &Script::scriptInit)
          .method("init", &Script::init)
          .method("forwardMessage", &Script::forwardMessage)
          .method("disableThisBehavior", &Script::disableThisBehavior)
          .method("toInternalName", &Script::toInternalName)
          .method("propertyChanged", &Script::propertyChanged)
          .method("addPropertyChangeListener", &Script::addPropertyChangeListener)
          .method("clearListeners", &Script::clearListeners)
          .method("pauseTweens", &Script::pauseTweens)
          .method("unpauseTweens", &Script::unpauseTweens)
          .method("tweenNumber", &Script::tweenNumber)
          .method("abortTweenNumber", &Script::abortTweenNumber)
          // A fixture cannot travel in a Value: by name the shape is always null.
          .method("internalGetGroup",
                  [](Script& s, std::span<const Value> args) -> Value {
                    // The size test covers the two earlier arguments as well, so args[0] can be
                    // read below. The collision is passed on by reference and therefore has to
                    // exist; without one the answer is null.
                    const auto collision = args.size() > 2 ? args[2].objectAs<models::Collision>() : nullptr;
                    if (!collision) return Value();
                    return Value(s.internalGetGroup(args[0].objectAs<models::Actor>(), nullptr, *collision));
                  })
          .method("addWhenCreatedListener", &Script::addWhenCreatedListener)
          .method("addWhenKilledListener", &Script::addWhenKilledListener)
          .method("addWhenUpdatedListener", &Script::addWhenUpdatedListener)
          .method("addWhenDrawingListener", &Script::addWhenDrawingListener)
          .method("addMouseOverActorListener", &Script::addMouseOverActorListener)
          .method("addActorPositionListener", &Script::addActorPositionListener)
          .method("addCollisionListener", &Script::addCollisionListener)
          .method("addActorEntersRegionListener", &Script::addActorEntersRegionListener)
          .method("addActorExitsRegionListener", &Script::addActorExitsRegionListener)
          .method("addKeyStateListener", &Script::addKeyStateListener)
          .method("addWhenTypeGroupCreatedListener",
                  static_cast<void (Script::*)(const Value&, const Value&)>(&Script::addWhenTypeGroupCreatedListener))
          .method("addWhenTypeGroupKilledListener",
                  static_cast<void (Script::*)(const Value&, const Value&)>(&Script::addWhenTypeGroupKilledListener))
          .method("addActorTypeGroupPositionListener", &Script::addActorTypeGroupPositionListener)
          .method("addSceneCollisionListener", &Script::addSceneCollisionListener)
          .method("addSoundListener", &Script::addSoundListener)
          .method("addAnyKeyPressedListener", &Script::addAnyKeyPressedListener)
          .method("addAnyKeyReleasedListener", &Script::addAnyKeyReleasedListener)
          .method("addAnyGamepadPressedListener", &Script::addAnyGamepadPressedListener)
          .method("addAnyGamepadReleasedListener", &Script::addAnyGamepadReleasedListener)
          .method("addMousePressedListener", &Script::addMousePressedListener)
          .method("addMouseReleasedListener", &Script::addMouseReleasedListener)
          .method("addMouseMovedListener", &Script::addMouseMovedListener)
          .method("addMouseDraggedListener", &Script::addMouseDraggedListener)
          .method("addPauseListener", &Script::addPauseListener)
          .method("addFocusChangeListener", &Script::addFocusChangeListener)
          .method("addFullscreenListener", &Script::addFullscreenListener)
          .method("addScreenSizeListener", &Script::addScreenSizeListener)
          .method("addGameScaleListener", &Script::addGameScaleListener)
          .method("addSwipeListener", &Script::addSwipeListener)
          .method("addMobileAdListener", &Script::addMobileAdListener)
          .method("addGameCenterListener", &Script::addGameCenterListener)
          .method("addMobileKeyboardListener", &Script::addMobileKeyboardListener)
          .method("addMultiTouchStartListener", &Script::addMultiTouchStartListener)
          .method("addMultiTouchMoveListener", &Script::addMultiTouchMoveListener)
          .method("addMultiTouchEndListener", &Script::addMultiTouchEndListener)
          .build();
  return info;
}

const core::ClassInfo& ActorScript::staticClassInfo() {
  static const core::ClassInfo info =
      core::ClassBuilder<ActorScript>("virelon.behavior.ActorScript", &Script::staticClassInfo())
          .field("actor", &ActorScript::actor)
          .method("shout", &ActorScript::shout)
          .method("getValue", &ActorScript::getValue)
          .method("setValue", &ActorScript::setValue)
          .method("disableThisBehavior", &ActorScript::disableThisBehavior)
          // The creation list is (0, actor, null), as for every actor behaviour: the actor is
          // its second element.
          .factory([](std::span<const Value> args) {
            // With fewer than two arguments, as in a creation with an empty list, the script is
            // made without an actor.
            return std::make_shared<ActorScript>(args.size() > 1 ? args[1].objectAs<models::Actor>() : nullptr);
          })
          .build();
  return info;
}

const core::ClassInfo& SceneScript::staticClassInfo() {
  // Besides serving scene behaviours, this class is the placeholder that Behavior uses when the
  // intended script cannot be made.
  static const core::ClassInfo info =
      core::ClassBuilder<SceneScript>("virelon.behavior.SceneScript", &Script::staticClassInfo()).factory().build();
  return info;
}

// Has to run before behaviours are constructed: a Behavior looks its class up once, in its
// constructor, and one that finds nothing ends up with the placeholder script. The records added
// are function-local statics, so they stay in place for the rest of the run.
void Script::registerClasses() {
  core::registry().add(Script::staticClassInfo());
  core::registry().add(ActorScript::staticClassInfo());
  core::registry().add(SceneScript::staticClassInfo());
  core::registry().add(graphics::BitmapWrapper::staticClassInfo());
  // The data files' record classes, found by their dotted names.
  io::mbs::registerRecordClasses(core::registry());
}

}  // namespace virelon::behavior
