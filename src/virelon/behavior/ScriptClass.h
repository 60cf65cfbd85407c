#pragma once
// The frame every game script class is written in.
//
//   class Design_233_233_DieAfterTime : public ActorBehavior<Design_233_233_DieAfterTime> {
//    public:
//     using ActorBehavior::ActorBehavior;
//     VIRELON_ACTOR_NAME()                          // "Actor" -> "actor" in the name map
//     VIRELON_ATTR(double, _Time, "Time", 1.0)      // field, display name, default
//     VIRELON_EVENT(Die)() { ... }                  // "_customEvent_Die", reachable by name
//     VIRELON_BLOCK(double, Twice)(double x) { return 2 * x; }   // "_customBlock_Twice"
//     void init() override {
//       runLater(_Time * 1000, [this](TimedTaskPtr) { ... }, actor);
//     }
//   };
//   VIRELON_REGISTER(Design_233_233_DieAfterTime)   // at the end of the class's .cpp
//
// and one line VIRELON_SCRIPT_CLASS(Design_233_233_DieAfterTime) in src/scripts/ScriptList.inc.
//
// Each attribute is declared once: that declaration enters the display name in `nameMap`,
// declares the field with its default, and gives the by-name read and the converting write, in
// declaration order. Handlers (custom events, custom blocks, any message) are declared once and
// are then reachable by name, their arguments converted from the message's values. Callables
// given to the listener adders and to runLater/runPeriodically are bound weakly to the script:
// once the script is gone they do nothing. Their parameters are converted from the values the
// engine passes (extra values are dropped, missing ones read as null).
#include <cmath>
#include <concepts>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/ClassInfo.h"
#include "core/Lasting.h"
#include "core/Numbers.h"
#include "core/Value.h"
#include "virelon/behavior/Script.h"
#include "virelon/behavior/TimedTask.h"
#include "virelon/models/actor/Actor.h"

namespace virelon::behavior {

// ---- lenient conversions of script values --------------------------------------------------------
//
// Writing an attribute converts the value to the field's kind and never fails:
//   bool    true exactly when the value as an integer is not 0 (a number truncated toward zero, a
//           text's leading digits, 0 for null and other objects)
//   double  a number as it is, a boolean 1 or 0, the number a text's leading characters spell, 0
//   int32   as bool's integer
//   string  a text as it is, a number or boolean printed, "" for null, an object's text form
//   lists, maps, functions, objects of a class: that kind only, null otherwise
namespace convert {
double leadingNumber(std::string_view text);
int32_t toInt(const core::Value& v);
double toFloat(const core::Value& v);
std::string toText(const core::Value& v);
}  // namespace convert

template <class T>
struct ScriptValue {
  static core::Value toValue(const T& v) { return core::ValueCodec<T>::toValue(v); }
  static T fromValue(const core::Value& v) {
    try {
      return core::ValueCodec<T>::fromValue(v);
    } catch (const core::TypeError&) {
      return T{};
    }
  }
};
template <>
struct ScriptValue<bool> {
  static core::Value toValue(bool b) { return core::Value(b); }
  static bool fromValue(const core::Value& v) { return convert::toInt(v) != 0; }
};
template <>
struct ScriptValue<double> {
  static core::Value toValue(double d) { return core::Value(d); }
  static double fromValue(const core::Value& v) { return convert::toFloat(v); }
};
template <>
struct ScriptValue<int32_t> {
  static core::Value toValue(int32_t i) { return core::Value(i); }
  static int32_t fromValue(const core::Value& v) { return convert::toInt(v); }
};
template <>
struct ScriptValue<std::string> {
  static core::Value toValue(const std::string& s) { return core::Value(s); }
  static std::string fromValue(const core::Value& v) { return convert::toText(v); }
};
template <class T>
struct ScriptValue<std::shared_ptr<T>> {
  static core::Value toValue(const std::shared_ptr<T>& p) { return core::Value(p); }
  static std::shared_ptr<T> fromValue(const core::Value& v) {
    if constexpr (std::is_same_v<T, core::List>) {
      return v.isList() ? v.asList() : nullptr;
    } else if constexpr (std::is_same_v<T, core::Map>) {
      return v.isMap() ? v.asMap() : nullptr;
    } else if constexpr (std::is_same_v<T, const core::Function>) {
      return v.isFunction() ? v.asFunction() : nullptr;
    } else {
      return v.objectAs<T>();
    }
  }
};

namespace detail {

template <class T>
using Plain = std::remove_cvref_t<T>;

inline const core::Value& argAt(std::span<const core::Value> args, size_t i) {
  static const core::Value null;
  return i < args.size() ? args[i] : null;
}

template <class R, class Call>
core::Value resultOf(Call&& call) {
  if constexpr (std::is_void_v<R>) {
    call();
    return core::Value();
  } else if constexpr (std::is_same_v<Plain<R>, core::Value>) {
    return call();
  } else {
    return ScriptValue<Plain<R>>::toValue(call());
  }
}

// Calls `f` with each parameter converted from the argument at its position.
template <class F, class R, class... A>
core::Value applyTyped(F& f, std::span<const core::Value> args) {
  return [&]<size_t... I>(std::index_sequence<I...>) {
    return resultOf<R>([&]() -> R { return f(ScriptValue<Plain<A>>::fromValue(argAt(args, I))...); });
  }(std::index_sequence_for<A...>{});
}

template <class F, class M>
struct CallableOf;
template <class F, class C, class R, class... A>
struct CallableOf<F, R (C::*)(A...) const> {
  static core::Value apply(F& f, std::span<const core::Value> args) { return applyTyped<F, R, A...>(f, args); }
};
template <class F, class C, class R, class... A>
struct CallableOf<F, R (C::*)(A...)> {
  static core::Value apply(F& f, std::span<const core::Value> args) { return applyTyped<F, R, A...>(f, args); }
};

}  // namespace detail

// A function value that runs `f` on behalf of `script` while the script exists.
template <class F>
core::Value bindToScript(const Script& script, F f) {
  if constexpr (std::is_same_v<detail::Plain<F>, core::Value>) {
    return f;
  } else {
    const std::weak_ptr<const core::Object> weak = script.weak_from_this();
    return core::Value::function([weak, f = std::move(f)](std::span<const core::Value> args) mutable -> core::Value {
      const auto alive = weak.lock();
      if (!alive) return core::Value();
      return detail::CallableOf<F, decltype(&F::operator())>::apply(f, args);
    });
  }
}

// One attribute: a field with its default, entered in the name map and in the script's members.
// `Conv` turns a value written by name into a T (a family of classes with conversion rules of its
// own passes its own).
template <class T, class Conv = ScriptValue<T>>
class Attr {
 public:
  Attr(Script* owner, std::string_view field, const char* display, T init = T{}) : value_(std::move(init)) {
    if (display != nullptr) owner->enterName(display, field);
    owner->declare(DeclaredMember{field, [this] { return Conv::toValue(value_); },
                                  [this](const core::Value& v) { value_ = Conv::fromValue(v); }, {}});
  }
  Attr(const Attr&) = delete;
  Attr& operator=(const Attr&) = delete;

  operator const T&() const { return value_; }
  const T& get() const { return value_; }
  T& ref() { return value_; }
  Attr& operator=(T v) {
    value_ = std::move(v);
    return *this;
  }
  template <class U>
    requires requires(T& t, U u) { t += u; }
  Attr& operator+=(U u) {
    value_ += u;
    return *this;
  }
  template <class U>
    requires requires(T& t, U u) { t -= u; }
  Attr& operator-=(U u) {
    value_ -= u;
    return *this;
  }
  auto operator->() const
    requires requires(const T& t) { t.operator->(); }
  {
    return value_.operator->();
  }

 private:
  T value_;
};

// One entry of the name map without a field of its own ("Actor" -> "actor").
struct NameEntry {
  NameEntry(Script* owner, const char* display, const char* field) { owner->enterName(display, field); }
};

// One handler reachable by name (declared by a member or by a temporary in a constructor). The
// member function is kept once per distinct function for the program, so that the call it
// declares holds two pointers only: small enough for the function object to hold without a
// block of its own, since scripts are made all the time (a recycled actor's at every comeback).
struct Handler {
  template <class S, class R, class... A>
  Handler(S* owner, std::string_view name, R (S::*pmf)(A...)) {
    const auto* member = kept(pmf);
    owner->declare(DeclaredMember{name, {}, {}, [owner, member](std::span<const core::Value> args) -> core::Value {
      auto call = [&](detail::Plain<A>... a) -> R { return (owner->**member)(std::move(a)...); };
      return detail::applyTyped<decltype(call), R, detail::Plain<A>...>(call, args);
    }});
  }

 private:
  // The members of one type, each in a node of its own that never moves. Kept for the run and
  // never destroyed (a script held by a static may still be called while the program exits):
  // made in the lasting region, not among the blocks of the scene whose script first declared
  // them, where each would keep a page resident once that scene is gone.
  template <class M>
  static const M* kept(M member) {
    struct Node {
      M member;
      const Node* next;
    };
    static constinit const Node* first = nullptr;
    const std::lock_guard<std::mutex> hold(keptLock());
    for (const Node* n = first; n != nullptr; n = n->next) {
      if (n->member == member) return &n->member;
    }
    const core::lasting::Scope lasting;
    first = new Node{member, first};
    return &first->member;
  }
  // One lock for the members of every type.
  static std::mutex& keptLock() {
    static std::mutex* const lock = [] {
      const core::lasting::Scope lasting;
      return new std::mutex();
    }();
    return *lock;
  }
};

// The base of a game script class: `Base` is ActorScript or SceneScript.
template <class Self, class Base>
class Frame : public Base {
 public:
  using Base::Base;
  using ScriptSelf = Self;
  using ScriptBase = Base;

  // The class record made by VIRELON_REGISTER; the base's until the class is registered.
  static inline const core::ClassInfo* record = nullptr;
  const core::ClassInfo& classInfo() const override { return record ? *record : Base::staticClassInfo(); }

  // A callable as a function value bound to this script.
  template <class F>
  core::Value fn(F f) const {
    return bindToScript(*this, std::move(f));
  }

#define VIRELON_FRAME_ADDER_1(name)          \
  using Base::name;                          \
  template <class F>                         \
    requires std::is_class_v<F> && (!std::same_as<F, core::Value>) \
  void name(F f) {                           \
    Base::name(fn(std::move(f)));            \
  }
#define VIRELON_FRAME_ADDER_2(name, First)   \
  using Base::name;                          \
  template <class F>                         \
    requires std::is_class_v<F> && (!std::same_as<F, core::Value>) \
  void name(First first, F f) {              \
    Base::name(first, fn(std::move(f)));     \
  }
  VIRELON_FRAME_ADDER_2(addWhenCreatedListener, const models::ActorPtr&)
  VIRELON_FRAME_ADDER_2(addWhenKilledListener, const models::ActorPtr&)
  VIRELON_FRAME_ADDER_2(addWhenUpdatedListener, const models::ActorPtr&)
  VIRELON_FRAME_ADDER_2(addWhenDrawingListener, const models::ActorPtr&)
  VIRELON_FRAME_ADDER_2(addMouseOverActorListener, const models::ActorPtr&)
  VIRELON_FRAME_ADDER_2(addActorPositionListener, const models::ActorPtr&)
  VIRELON_FRAME_ADDER_2(addCollisionListener, const models::ActorPtr&)
  VIRELON_FRAME_ADDER_2(addActorEntersRegionListener, const std::shared_ptr<models::Region>&)
  VIRELON_FRAME_ADDER_2(addActorExitsRegionListener, const std::shared_ptr<models::Region>&)
  VIRELON_FRAME_ADDER_2(addKeyStateListener, const std::string&)
  VIRELON_FRAME_ADDER_2(addActorTypeGroupPositionListener, const core::Value&)
  VIRELON_FRAME_ADDER_2(addSoundListener, const core::Value&)
  VIRELON_FRAME_ADDER_1(addAnyKeyPressedListener)
  VIRELON_FRAME_ADDER_1(addAnyKeyReleasedListener)
  VIRELON_FRAME_ADDER_1(addAnyGamepadPressedListener)
  VIRELON_FRAME_ADDER_1(addAnyGamepadReleasedListener)
  VIRELON_FRAME_ADDER_1(addMousePressedListener)
  VIRELON_FRAME_ADDER_1(addMouseReleasedListener)
  VIRELON_FRAME_ADDER_1(addMouseMovedListener)
  VIRELON_FRAME_ADDER_1(addMouseDraggedListener)
  VIRELON_FRAME_ADDER_1(addPauseListener)
  VIRELON_FRAME_ADDER_1(addFocusChangeListener)
  VIRELON_FRAME_ADDER_1(addFullscreenListener)
  VIRELON_FRAME_ADDER_1(addScreenSizeListener)
  VIRELON_FRAME_ADDER_1(addGameScaleListener)
  VIRELON_FRAME_ADDER_1(addSwipeListener)
#undef VIRELON_FRAME_ADDER_1
#undef VIRELON_FRAME_ADDER_2

  using Base::addWhenTypeGroupCreatedListener;
  using Base::addWhenTypeGroupKilledListener;
  template <class K, class F>
    requires std::is_class_v<F> && (!std::same_as<F, core::Value>)
  void addWhenTypeGroupCreatedListener(const K& key, F f) {
    Base::addWhenTypeGroupCreatedListener(key, fn(std::move(f)));
  }
  template <class K, class F>
    requires std::is_class_v<F> && (!std::same_as<F, core::Value>)
  void addWhenTypeGroupKilledListener(const K& key, F f) {
    Base::addWhenTypeGroupKilledListener(key, fn(std::move(f)));
  }
  using Base::addSceneCollisionListener;
  template <class F>
    requires std::is_class_v<F> && (!std::same_as<F, core::Value>)
  void addSceneCollisionListener(const core::Value& key1, const core::Value& key2, F f) {
    Base::addSceneCollisionListener(key1, key2, fn(std::move(f)));
  }

  // Timed tasks whose function is a callable of this script.
  using Base::runLater;
  using Base::runPeriodically;
  template <class F>
    requires std::is_class_v<F> && (!std::same_as<F, core::Value>)
  TimedTaskPtr runLater(double delay, F f, const models::ActorPtr& actor) {
    return Base::runLater(delay, fn(std::move(f)), actor);
  }
  template <class F>
    requires std::is_class_v<F> && (!std::same_as<F, core::Value>)
  TimedTaskPtr runPeriodically(double interval, F f, const models::ActorPtr& actor) {
    return Base::runPeriodically(interval, fn(std::move(f)), actor);
  }
};

template <class Self>
using ActorBehavior = Frame<Self, ActorScript>;
template <class Self>
using SceneBehavior = Frame<Self, SceneScript>;

// The class record of a frame class: registry name, the base's record, and a factory taking the
// creation list (an actor script's actor is its second element).
template <class T>
const core::ClassInfo& registerScriptClass(const char* dottedName) {
  static const core::ClassInfo info = [&] {
    using Base = typename T::ScriptBase;
    core::ClassInfo built =
        core::ClassBuilder<T>(dottedName, &Base::staticClassInfo())
            // A recycled actor gets new scripts every time it comes back: their blocks come
            // from the pool.
            .factory([](std::span<const core::Value> args) -> std::shared_ptr<core::Object> {
              if constexpr (std::derived_from<T, ActorScript>) {
                return core::makePooled<T>(detail::argAt(args, 1).objectAs<models::Actor>());
              } else {
                return core::makePooled<T>();
              }
            })
            .build();
    // Generated event scripts also have an empty creation and a member-name list.
    if (isEventScriptName(dottedName)) describeEventScriptRecord(built, &info);
    return built;
  }();
  T::record = &info;
  return info;
}

}  // namespace virelon::behavior

#define VIRELON_ACTOR_NAME() ::virelon::behavior::NameEntry _nameEntryActor{this, "Actor", "actor"};
#define VIRELON_ATTR(Type, field, display, ...) \
  ::virelon::behavior::Attr<Type> field{this, #field, display __VA_OPT__(, ) __VA_ARGS__};
#define VIRELON_HANDLER(Ret, name)                                                       \
  ::virelon::behavior::Handler _handler##name{this, #name, &ScriptSelf::name}; \
  Ret name
#define VIRELON_EVENT(name) VIRELON_HANDLER(void, _customEvent_##name)
#define VIRELON_BLOCK(Ret, name) VIRELON_HANDLER(Ret, _customBlock_##name)
// At the end of the class's source file: the function ScriptList.inc's line calls.
#define VIRELON_REGISTER(Name) \
  const ::core::ClassInfo& registerClass_##Name() { return ::virelon::behavior::registerScriptClass<Name>("scripts." #Name); }
