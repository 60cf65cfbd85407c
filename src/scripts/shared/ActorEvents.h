#pragma once
// The frame of the actor-type scripts: one class ActorEvents_<N> for each actor type that has
// events of its own, N being the type's id, registered as "scripts.ActorEvents_<N>" with
// ActorScript as its parent. The engine makes one instance per actor entering play (created or
// taken back from the recycle pool), writes the data's attribute values by name and calls `init`,
// which registers the listeners and timed tasks that are the whole of the class's behaviour.
//
// A class of its own:
//
//   class ActorEvents_510 : public ActorEvents<ActorEvents_510> {
//    public:
//     using ActorEvents::ActorEvents;
//     VIRELON_ONCE_FLAG()                                  // _Hit, "Hit?", false
//     VIRELON_EVENTS_ATTR(double, _Delay, "Delay", 0.0)    // a number attribute
//     VIRELON_EVENT(Win)() { ... }                         // "_customEvent_Win"
//     void init() override { onCollision([this](Collision& c) { ... }); }
//   };
//   VIRELON_REGISTER(ActorEvents_510)           // and VIRELON_SCRIPT_CLASS(ActorEvents_510) in ScriptList.inc
//
// A family (classes that differ only in data): one body whose constructor takes a row of the
// family's table, and one registration function making a class "scripts.ActorEvents_<row.id>"
// per row (a VIRELON_SCRIPT_TABLE line in ScriptList.inc):
//
//   struct SwitchRow { int32_t id; ... };
//   class FloorSwitch : public FamilyMember<FloorSwitch, SwitchRow> { using FamilyMember::FamilyMember; ... };
//   void registerFloorSwitches() { registerFamily<FloorSwitch>(kSwitchRows); }
//
// Attributes of these classes take the values written to them by name as follows: a boolean
// keeps a boolean, takes a number as true when the number cut to an integer is not 0, and reads
// anything else as false; a number takes an integer or a floating-point value as a double and
// anything else (a boolean, null) as 0; an actor, region or scene attribute keeps an object of
// that class and reads anything else as null.
//
// The idioms below are what the listener bodies of these classes share; every listener made with
// onCollision / onUpdate / onDrawing / onKey first tests that its behaviour is enabled, while
// timed tasks (after, every) and custom events do not.
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "scripts/shared/Checks.h"
#include "scripts/shared/ScriptBase.h"
#include "virelon/models/actor/Collision.h"
#include "scripts/shared/Common.h"

namespace scripts {

using virelon::models::Collision;

// The by-name conversions of an actor-type script's attributes (see the header comment).
template <class T>
struct EventValue : virelon::behavior::ScriptValue<T> {};
template <>
struct EventValue<bool> {
  static Value toValue(bool b) { return Value(b); }
  static bool fromValue(const Value& v) {
    if (const bool* b = v.getIfBool()) return *b;
    if (!v.isNumber()) return false;
    const double d = std::trunc(v.asFloat());
    return d != 0 && !std::isnan(d);
  }
};
template <>
struct EventValue<double> {
  static Value toValue(double d) { return Value(d); }
  static double fromValue(const Value& v) { return v.isNumber() ? v.asFloat() : 0.0; }
};

template <class Self>
class ActorEvents : public ActorBehavior<Self> {
 public:
  using ActorBehavior<Self>::ActorBehavior;

 protected:
  using Script = virelon::behavior::Script;

  // A collision listener on the script's own actor; `f` gets the record of each collision.
  template <class F>
  void onCollision(F f) {
    this->addCollisionListener(this->actor, [this, f = std::move(f)](std::shared_ptr<Collision> c, ListRef) mutable {
      if (this->enabled() && c) f(*c);
    });
  }
  // Listeners on the script's own actor: each fixed step, each drawing of the actor.
  template <class F>
  void onUpdate(F f) {
    this->addWhenUpdatedListener(nullptr, [this, f = std::move(f)](double, ListRef) mutable {
      if (this->enabled()) f();
    });
  }
  template <class F>
  void onDrawing(F f) {
    this->addWhenDrawingListener(nullptr, [this, f = std::move(f)](Value, double, double, ListRef) mutable {
      if (this->enabled()) f();
    });
  }
  // A mouse-over listener on the script's own actor that acts in one mouse state only (1 came
  // over, 3 pressed over it, 5 released over it, -1 left).
  template <class F>
  void onMouse(int32_t state, F f) {
    this->addMouseOverActorListener(this->actor, [this, state, f = std::move(f)](double s, ListRef) mutable {
      if (this->enabled() && s == state) f();
    });
  }
  // A key-state listener of a control; `f` gets (pressed, released).
  template <class F>
  void onKey(const std::string& control, F f) {
    this->addKeyStateListener(control, [this, f = std::move(f)](bool pressed, bool released, ListRef) mutable {
      if (this->enabled()) f(pressed, released);
    });
  }

  // Once-flag: false when the flag is already set; otherwise sets it and answers true.
  static bool firstTime(virelon::behavior::Attr<bool, EventValue<bool>>& flag) {
    if (flag) return false;
    flag = true;
    return true;
  }

  // Each live actor of a type, over the list as it stands when the walk starts.
  template <class F>
  static void eachLiveActorOfType(int32_t typeID, F f) {
    const ListRef list = Script::getActorsOfType(Value(Script::getActorType(typeID)));
    for (size_t i = 0; i < list->size(); ++i) {
      const ActorPtr a = (*list)[i].objectAs<virelon::models::Actor>();
      if (a && a->isAlive()) f(a);
    }
  }

  // An actor of a type at (x, y) on the layer at that position (FRONT, MIDDLE, BACK).
  static ActorPtr spawn(int32_t typeID, double x, double y, int32_t layer) {
    return Script::createRecycledActor(Value(Script::getActorType(typeID)), x, y, layer);
  }
  // Custom events to an actor (nothing for null) and to the scene, without arguments.
  static void send(const ActorPtr& to, const std::string& event) {
    if (to) to->shout("_customEvent_" + event);
  }
  static void sendToScene(const std::string& event) { Script::shoutToScene("_customEvent_" + event); }
  static void sound(int32_t soundID, int32_t channel) { Script::playSoundOnChannel(Script::getSound(soundID), channel); }

  // Timed tasks bound to the script's own actor: they end unrun once it is no longer alive.
  template <class F>
  TimedTaskPtr after(double ms, F f) {
    return this->runLater(ms, [f = std::move(f)](TimedTaskPtr) mutable { f(); }, this->actor);
  }
  template <class F>
  TimedTaskPtr every(double ms, F f) {
    return this->runPeriodically(ms, [f = std::move(f)](TimedTaskPtr) mutable { f(); }, this->actor);
  }

  void recycleSelf() { Script::recycleActor(this->actor); }
};

// The member of a family made from one row of the family's table; its class record is the one
// registerFamily made for that row.
template <class Self, class Row>
class FamilyMember : public ActorEvents<Self> {
 public:
  FamilyMember(ActorPtr owner, const Row* row, const core::ClassInfo* record)
      : ActorEvents<Self>(std::move(owner)), row(*row), record_(record) {}
  const core::ClassInfo& classInfo() const override { return *record_; }

 protected:
  const Row& row;

 private:
  const core::ClassInfo* record_;
};

// Registers a class "scripts.ActorEvents_<row.id>" for each row; the rows must outlive the
// program's use of the classes (a static table). Calling it again registers the same records.
template <class Body, class Rows>
void registerFamily(const Rows& rows) {
  static std::deque<core::ClassInfo> records;
  if (records.empty()) {
    for (const auto& row : rows) {
      core::ClassInfo& info = records.emplace_back("scripts.ActorEvents_" + std::to_string(row.id),
                                                   &virelon::behavior::ActorScript::staticClassInfo());
      info.setFactory([record = &info, rowPtr = &row](std::span<const Value> args) -> std::shared_ptr<core::Object> {
        const ActorPtr owner = args.size() > 1 ? args[1].objectAs<virelon::models::Actor>() : nullptr;
        return std::make_shared<Body>(owner, rowPtr, record);
      });
      virelon::behavior::describeEventScriptRecord(info, &info);
    }
  }
  for (const core::ClassInfo& info : records) core::registry().add(info);
}

}  // namespace scripts

// Attributes of actor-type scripts, with the conversions above; the once-flag and can-be-hit
// layouts many of them share.
#define VIRELON_EVENTS_ATTR(Type, field, display, ...)                                  \
  ::virelon::behavior::Attr<Type, ::scripts::EventValue<Type>> field{this, #field, display \
                                                                     __VA_OPT__(, ) __VA_ARGS__};
#define VIRELON_ONCE_FLAG() VIRELON_EVENTS_ATTR(bool, _Hit, "Hit?", false)
#define VIRELON_CAN_BE_HIT_FLAG() VIRELON_EVENTS_ATTR(bool, _CanBeHit, "Can Be Hit?", false)
