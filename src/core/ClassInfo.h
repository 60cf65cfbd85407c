#pragma once

// Class tables for reflection: ClassInfo (a class's name, base, fields, methods and factory), the
// ClassBuilder that writes one for a C++ class, the ValueCodec conversions between member types and
// Values, and the ClassRegistry that finds and creates classes by dotted name
// ("virelon.utils.motion.BounceOut").
//
// Registration is explicit: start-up code (one registerAll() per layer) calls registry().add(...)
// for each class; nothing registers itself during static initialisation.

#include <cassert>
#include <cmath>
#include <concepts>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Numbers.h"
#include "core/Object.h"
#include "core/Value.h"

namespace core {

struct FieldInfo {
  std::string name;
  std::function<Value(const Object&)> get;
  // Converts the Value to the field's type (see ValueCodec); throws TypeError when it cannot.
  std::function<void(Object&, const Value&)> set;
};

struct MethodInfo {
  std::string name;
  std::function<Value(Object&, std::span<const Value> args)> call;
};

// A member of the class itself rather than of its instances (a type constant, a class function).
struct StaticInfo {
  std::string name;
  std::function<Value()> get;
  // Empty when the static cannot be assigned by name. Throws TypeError for a value it cannot take.
  std::function<void(const Value&)> set;
};

class ClassInfo {
 public:
  // Makes a new instance; receives the creation arguments (possibly none).
  using Factory = std::function<std::shared_ptr<Object>(std::span<const Value> args)>;

  explicit ClassInfo(std::string name, const ClassInfo* base = nullptr);

  const std::string& name() const noexcept { return name_; }
  const ClassInfo* base() const noexcept { return base_; }

  // This class's own fields and methods, in declaration order (bases not included).
  const std::vector<FieldInfo>& fields() const noexcept { return fields_; }
  const std::vector<MethodInfo>& methods() const noexcept { return methods_; }

  // Lookup by name, this class first, then up the base chain; nullptr when nowhere found.
  const FieldInfo* findField(std::string_view name) const noexcept;
  const MethodInfo* findMethod(std::string_view name) const noexcept;

  // Every field an instance has: this class's own in declaration order, then its base's, and so on
  // up the chain. A base field hidden by a same-named field of a derived class is skipped.
  template <class F>
  void forEachField(F&& fn) const {
    for (const ClassInfo* c = this; c; c = c->base_)
      for (const FieldInfo& f : c->fields_)
        if (findField(f.name) == &f) fn(f);
  }

  // True for this class itself and for any class it derives from.
  bool isSubclassOf(const ClassInfo& other) const noexcept;

  bool hasFactory() const noexcept { return static_cast<bool>(factory_); }
  // A new instance, or nullptr when the class has no factory.
  std::shared_ptr<Object> create(std::span<const Value> args = {}) const;
  // The empty creation: an instance without its constructor's work (the fields at their blank
  // values), or nullptr when the class offers none.
  bool hasEmptyFactory() const noexcept { return static_cast<bool>(emptyFactory_); }
  std::shared_ptr<Object> createEmpty() const;

  // The class's own statics by name; they are not looked up in the bases.
  const std::vector<StaticInfo>& statics() const noexcept { return statics_; }
  const StaticInfo* findStatic(std::string_view name) const noexcept;
  // Null for a name the class has no static of.
  Value getStatic(std::string_view name) const;
  // False (and nothing stored) for a name without an assignable static.
  bool setStatic(std::string_view name, const Value& value) const;

  // The names of the instance members the class record lists, in its order (empty unless the
  // class gives a list; the bases' members are not included).
  std::vector<std::string> memberNames() const;

  // Table building (normally done by ClassBuilder). A second field or method of the same name in
  // one class throws std::logic_error.
  void addField(FieldInfo field);
  void addMethod(MethodInfo method);
  void setFactory(Factory factory) { factory_ = std::move(factory); }
  void setEmptyFactory(Factory factory) { emptyFactory_ = std::move(factory); }
  void addStatic(StaticInfo info);
  void setMemberNames(std::vector<std::string> names);
  // For classes whose list is only known once an instance exists: called on each request.
  void setMemberNameLister(std::function<std::vector<std::string>()> lister) { memberLister_ = std::move(lister); }

 private:
  using NameIndex = std::unordered_map<std::string, size_t, detail::StringHash, std::equal_to<>>;

  std::string name_;
  const ClassInfo* base_;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
  NameIndex fieldIndex_;
  NameIndex methodIndex_;
  Factory factory_;
  Factory emptyFactory_;
  std::vector<StaticInfo> statics_;
  NameIndex staticIndex_;
  std::vector<std::string> memberNames_;
  std::function<std::vector<std::string>()> memberLister_;
};

// ---- Conversions between C++ member types and Values ---------------------------------------------
//
// ValueCodec<T>::toValue wraps a T; ValueCodec<T>::fromValue converts a Value for storing in a T and
// throws TypeError when it cannot. The conversions:
//   int32_t:  Int as is; Float truncated by toInt32; Bool 0/1; Null 0
//   double:   Int or Float; Bool 0/1; Null 0
//   bool:     Bool as is; a number is true when non-zero (NaN is false); Null false
//   string:   String as is; Null ""
//   ListRef, MapRef, FunctionRef, shared_ptr<T derived from Object>: that kind (an object must be a
//             T); Null gives an empty pointer
//   Value:    as is
// Text is never parsed into numbers here and numbers never become text: such a value is a TypeError.
// Specialise ValueCodec for further member types.
template <class T>
struct ValueCodec;

namespace detail {
[[noreturn]] void conversionError(const Value& v, std::string_view target);
}

template <>
struct ValueCodec<Value> {
  static Value toValue(const Value& v) { return v; }
  static Value fromValue(const Value& v) { return v; }
};

template <>
struct ValueCodec<int32_t> {
  static Value toValue(int32_t i) { return Value(i); }
  static int32_t fromValue(const Value& v) {
    if (auto* i = v.getIfInt()) return *i;
    if (auto* d = v.getIfFloat()) return toInt32(*d);
    if (auto* b = v.getIfBool()) return *b ? 1 : 0;
    if (v.isNull()) return 0;
    detail::conversionError(v, "Int");
  }
};

template <>
struct ValueCodec<double> {
  static Value toValue(double d) { return Value(d); }
  static double fromValue(const Value& v) {
    if (v.isNumber()) return v.asFloat();
    if (auto* b = v.getIfBool()) return *b ? 1.0 : 0.0;
    if (v.isNull()) return 0.0;
    detail::conversionError(v, "Float");
  }
};

template <>
struct ValueCodec<bool> {
  static Value toValue(bool b) { return Value(b); }
  static bool fromValue(const Value& v) {
    if (auto* b = v.getIfBool()) return *b;
    if (v.isNumber()) {
      const double d = v.asFloat();
      return d != 0 && !std::isnan(d);
    }
    if (v.isNull()) return false;
    detail::conversionError(v, "Bool");
  }
};

template <>
struct ValueCodec<std::string> {
  static Value toValue(const std::string& s) { return Value(s); }
  static std::string fromValue(const Value& v) {
    if (auto* s = v.getIfString()) return *s;
    if (v.isNull()) return std::string();
    detail::conversionError(v, "String");
  }
};

template <>
struct ValueCodec<ListRef> {
  static Value toValue(const ListRef& l) { return Value(l); }
  static ListRef fromValue(const Value& v) {
    if (v.isList()) return v.asList();
    if (v.isNull()) return nullptr;
    detail::conversionError(v, "List");
  }
};

template <>
struct ValueCodec<MapRef> {
  static Value toValue(const MapRef& m) { return Value(m); }
  static MapRef fromValue(const Value& v) {
    if (v.isMap()) return v.asMap();
    if (v.isNull()) return nullptr;
    detail::conversionError(v, "Map");
  }
};

template <>
struct ValueCodec<FunctionRef> {
  static Value toValue(const FunctionRef& f) { return Value(f); }
  static FunctionRef fromValue(const Value& v) {
    if (v.isFunction()) return v.asFunction();
    if (v.isNull()) return nullptr;
    detail::conversionError(v, "Function");
  }
};

template <class T>
  requires std::derived_from<T, Object>
struct ValueCodec<std::shared_ptr<T>> {
  static Value toValue(const std::shared_ptr<T>& o) { return Value(o); }
  static std::shared_ptr<T> fromValue(const Value& v) {
    if (v.isNull()) return nullptr;
    if (auto o = v.objectAs<T>()) return o;
    detail::conversionError(v, "object of the field's class");
  }
};

// ---- ClassBuilder --------------------------------------------------------------------------------

namespace detail {

template <class T>
using Codec = ValueCodec<std::remove_cvref_t<T>>;

// Wraps whatever a method returns: void gives Null, a Value is kept, anything else goes through its
// codec.
template <class F>
Value invokeToValue(F&& f) {
  using R = std::invoke_result_t<F>;
  if constexpr (std::is_void_v<R>) {
    std::forward<F>(f)();
    return Value();
  } else {
    return Codec<R>::toValue(std::forward<F>(f)());
  }
}

// Argument i for a typed method: missing arguments read as Null, extra ones are ignored.
inline const Value& argAt(std::span<const Value> args, size_t i) {
  static const Value null;
  return i < args.size() ? args[i] : null;
}

template <class T, class R, class... A>
struct MemberFunction {
  template <class PM>
  static auto wrap(PM pm) {
    return [pm](Object& o, std::span<const Value> args) -> Value {
      T& self = static_cast<T&>(o);
      return [&]<size_t... I>(std::index_sequence<I...>) {
        return invokeToValue([&]() -> R {
          return (self.*pm)(Codec<A>::fromValue(argAt(args, I))...);
        });
      }(std::index_sequence_for<A...>{});
    };
  }
};

template <class T, class PM>
struct MemberFunctionOf;
template <class T, class C, class R, class... A>
struct MemberFunctionOf<T, R (C::*)(A...)> : MemberFunction<T, R, A...> {};
template <class T, class C, class R, class... A>
struct MemberFunctionOf<T, R (C::*)(A...) const> : MemberFunction<T, R, A...> {};
template <class T, class C, class R, class... A>
struct MemberFunctionOf<T, R (C::*)(A...) noexcept> : MemberFunction<T, R, A...> {};
template <class T, class C, class R, class... A>
struct MemberFunctionOf<T, R (C::*)(A...) const noexcept> : MemberFunction<T, R, A...> {};

}  // namespace detail

// Writes the ClassInfo of a C++ class T derived from Object:
//   ClassBuilder<Point>("virelon.geom.Point")          // base defaults to Object's class info
//       .field("x", &Point::x)                          // int32_t/double/bool/string/Value/... member
//       .property("length", &Point::length, &Point::setLength)   // getter/setter pair
//       .method("moveBy", &Point::moveBy)               // arguments converted, result wrapped
//       .method("sum", [](Point& p, std::span<const Value> args) { return Value(...); })
//       .factory()                                      // default-constructs a Point
//       .build();
// The accessors cast the Object& to T&; they are only ever reached through an object's own
// classInfo() chain, so the object really is a T.
template <class T>
class ClassBuilder {
  static_assert(std::derived_from<T, Object>, "reflected classes derive from core::Object");

 public:
  explicit ClassBuilder(std::string name, const ClassInfo* base = &Object::staticClassInfo())
      : info_(std::move(name), base) {}

  // A data member of T (or of one of its bases).
  template <class M, class C>
    requires(std::derived_from<T, C> && !std::is_function_v<M>)
  ClassBuilder& field(std::string name, M C::*member) {
    info_.addField(FieldInfo{
        std::move(name),
        [member](const Object& o) -> Value { return ValueCodec<M>::toValue(self(o).*member); },
        [member](Object& o, const Value& v) { self(o).*member = ValueCodec<M>::fromValue(v); }});
    return *this;
  }

  // A field read and written through functions: `get(const T&)` returns a codec type X and
  // `set(T&, X)` stores one (member function pointers work too).
  template <class Get, class Set>
  ClassBuilder& property(std::string name, Get get, Set set) {
    using X = std::remove_cvref_t<std::invoke_result_t<Get, const T&>>;
    static_assert(std::is_invocable_v<Set, T&, X>, "the setter must take the getter's type");
    info_.addField(FieldInfo{
        std::move(name),
        [get](const Object& o) -> Value { return ValueCodec<X>::toValue(std::invoke(get, self(o))); },
        [set](Object& o, const Value& v) { std::invoke(set, self(o), ValueCodec<X>::fromValue(v)); }});
    return *this;
  }

  // A method: either a member function pointer of T (or a base), whose arguments are converted with
  // ValueCodec (missing ones read as Null, extra ones are ignored) and whose result is wrapped; or a
  // callable `R(T&, std::span<const Value>)` with R a Value, void or a codec type.
  template <class F>
  ClassBuilder& method(std::string name, F fn) {
    MethodInfo m{std::move(name), {}};
    if constexpr (std::is_member_function_pointer_v<F>) {
      m.call = detail::MemberFunctionOf<T, F>::wrap(fn);
    } else {
      static_assert(std::is_invocable_v<F, T&, std::span<const Value>>,
                    "a method callable takes (T&, std::span<const core::Value>)");
      m.call = [fn](Object& o, std::span<const Value> args) -> Value {
        return detail::invokeToValue([&]() -> decltype(auto) { return fn(self(o), args); });
      };
    }
    info_.addMethod(std::move(m));
    return *this;
  }

  // Instances made with `std::make_shared<T>()`; creation arguments are ignored.
  ClassBuilder& factory()
    requires std::default_initializable<T>
  {
    info_.setFactory([](std::span<const Value>) -> std::shared_ptr<Object> {
      return std::make_shared<T>();
    });
    return *this;
  }

  // Instances made by `make()` or `make(std::span<const Value> args)`, returning a shared_ptr to T
  // (or to any Object).
  template <class F>
  ClassBuilder& factory(F make) {
    if constexpr (std::is_invocable_v<F, std::span<const Value>>) {
      info_.setFactory([make](std::span<const Value> args) -> std::shared_ptr<Object> {
        return make(args);
      });
    } else {
      static_assert(std::is_invocable_v<F>, "a factory takes no arguments or a span of Values");
      info_.setFactory([make](std::span<const Value>) -> std::shared_ptr<Object> { return make(); });
    }
    return *this;
  }

  ClassInfo build() { return std::move(info_); }

 private:
  static T& self(Object& o) {
    assert(dynamic_cast<T*>(&o) != nullptr);
    return static_cast<T&>(o);
  }
  static const T& self(const Object& o) {
    assert(dynamic_cast<const T*>(&o) != nullptr);
    return static_cast<const T&>(o);
  }

  ClassInfo info_;
};

// ---- Registry ------------------------------------------------------------------------------------

// Classes by dotted name. Holds pointers: a registered ClassInfo must outlive the registry's use of
// it (class infos are function-local statics). Filled at start-up on one thread; not locked.
class ClassRegistry {
 public:
  // Registers `info` under its name. Registering the same ClassInfo again does nothing; a different
  // ClassInfo under a name already taken throws std::logic_error.
  void add(const ClassInfo& info);
  // nullptr for an unknown name.
  const ClassInfo* find(std::string_view name) const noexcept;
  // A new instance of the named class, or nullptr when the name is unknown or the class has no
  // factory.
  std::shared_ptr<Object> create(std::string_view name, std::span<const Value> args = {}) const;
  size_t size() const noexcept { return classes_.size(); }

 private:
  std::unordered_map<std::string, const ClassInfo*, detail::StringHash, std::equal_to<>> classes_;
};

// The program's registry.
ClassRegistry& registry();

}  // namespace core
