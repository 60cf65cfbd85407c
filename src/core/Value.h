#pragma once

// Value: the one dynamic value of the system.
//
// Game attributes, actor values, behaviour attributes, messages, values decoded from data files and
// save text all travel as Values. A Value is one of
//   Null, Bool, Int (int32_t), Float (double), String (UTF-8), List, Map, Object, Function.
// Int and Float are distinct kinds: a Value made from an int32_t is Int, one made from a double is
// Float, and no operation silently turns one into the other (the save format and equality rely on it).
//
// Lists, maps, objects and functions are held by shared reference: copying a Value copies the
// reference, so two copies see the same list. deepCopy() makes an independent copy.
// Reference counting does not collect cycles: a list that (directly or not) contains itself stays
// alive until the cycle is broken (e.g. by clearing the list).
//
// Construction rules, chosen so that no argument picks a kind by accident:
//   - const char*, std::string, std::string_view -> String (a null const char* gives Null)
//   - bool only from a real bool (no pointer or other type turns into Bool)
//   - int32_t and narrower integers (int8/16, uint8/16) -> Int; float and double -> Float
//   - int64_t, uint32_t, uint64_t, size_t, long and char types do not compile: say what you mean with
//     Value(core::toInt32(x)), Value(static_cast<int32_t>(n)), Value(static_cast<double>(n)) or
//     Value::fromInt64(n)
//   - an empty shared_ptr (list, map, object, function) gives Null, so a List-kind Value always has a
//     list behind it
// Values are not thread-safe beyond what std::shared_ptr gives; each subsystem keeps its Values on
// one thread.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/Pool.h"

namespace core {

class Object;
class Value;
class Map;
class Function;

using List = std::vector<Value>;
using ListRef = std::shared_ptr<List>;
using MapRef = std::shared_ptr<Map>;
using ObjectRef = std::shared_ptr<Object>;
using FunctionRef = std::shared_ptr<const Function>;

// Wrong use of a dynamic value: reading a Value as a kind it is not, calling something that is not a
// function, calling an unknown method, storing a value a field cannot take. A programming or data
// error, deliberately not a ScriptError, so it is never mistaken for a script's thrown text.
class TypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {

// Hash for string-keyed tables that can be searched with a string_view without allocating.
struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Integers every value of which is an int32_t (int8_t and uint8_t are signed/unsigned char;
// plain char is a character, not a number, and is not among them).
template <class T>
concept SmallInteger = std::same_as<T, int8_t> || std::same_as<T, uint8_t> ||
                       std::same_as<T, int16_t> || std::same_as<T, uint16_t>;

// Integers that need a decision from the caller: they may not fit an int32_t, or are characters.
template <class T>
concept AmbiguousInteger = std::integral<T> && !std::same_as<T, bool> &&
                           !std::same_as<T, int32_t> && !SmallInteger<T>;

}  // namespace detail

// A callable value. Its identity is the object itself: two Function values are equal only when they
// hold the same Function (listener lists find and remove listeners by this identity).
class Function {
 public:
  using Callable = std::function<Value(std::span<const Value> args)>;

  explicit Function(Callable fn) : fn_(std::move(fn)) {}
  virtual ~Function() = default;
  Function(const Function&) = delete;
  Function& operator=(const Function&) = delete;

  Value operator()(std::span<const Value> args) const;
  Value operator()(std::initializer_list<Value> args) const;

 protected:
  Function() = default;

 private:
  virtual Value invoke(std::span<const Value> args) const;
  Callable fn_;
};

namespace detail {

// A function that holds its closure itself: made with its reference counts in one pooled block
// (Value::function of a lambda), so that a closure made and dropped every step takes nothing
// from the heap, whatever its size.
template <class F>
class FunctionOf;

template <class F>
concept InlineCallable = std::is_class_v<std::decay_t<F>> &&
                         !std::same_as<std::decay_t<F>, std::function<Value(std::span<const Value>)>> &&
                         std::invocable<std::decay_t<F>&, std::span<const Value>>;

}  // namespace detail

class Value {
 public:
  enum class Kind : uint8_t { Null, Bool, Int, Float, String, List, Map, Object, Function };

  Value() noexcept = default;
  Value(std::nullptr_t) noexcept {}
  template <std::same_as<bool> B>
  Value(B b) noexcept : v_(std::in_place_type<bool>, b) {}
  Value(int32_t i) noexcept : v_(std::in_place_type<int32_t>, i) {}
  template <detail::SmallInteger T>
  Value(T i) noexcept : v_(std::in_place_type<int32_t>, static_cast<int32_t>(i)) {}
  template <detail::AmbiguousInteger T>
  Value(T) = delete;
  Value(double d) noexcept : v_(std::in_place_type<double>, d) {}
  Value(const char* s);
  template <class T>
    requires(!std::same_as<std::remove_cv_t<T>, char>)
  Value(T*) = delete;  // a pointer would otherwise become a Bool
  Value(std::string s) noexcept : v_(std::in_place_type<std::string>, std::move(s)) {}
  Value(std::string_view s) : v_(std::in_place_type<std::string>, s) {}
  Value(ListRef list) noexcept;
  Value(MapRef map) noexcept;
  Value(FunctionRef fn) noexcept;
  template <class T>
    requires std::derived_from<T, Object>
  Value(std::shared_ptr<T> object) noexcept {
    if (object) v_.emplace<ObjectRef>(std::move(object));
  }

  // Factories. list() and map() make new, empty or filled containers.
  static Value list(std::initializer_list<Value> items = {});
  static Value list(List items);
  static Value map();
  static Value map(std::initializer_list<std::pair<std::string, Value>> entries);
  // A Function value around `fn`; an empty callable gives Null.
  static Value function(Function::Callable fn);
  template <detail::InlineCallable F>
  static Value function(F&& fn) {
    return Value(FunctionRef(makePooled<detail::FunctionOf<std::decay_t<F>>>(std::forward<F>(fn))));
  }
  // Int when `n` fits an int32_t, otherwise Float (exact up to 2^53).
  static Value fromInt64(int64_t n) noexcept;

  Kind kind() const noexcept { return static_cast<Kind>(v_.index()); }
  static std::string_view kindName(Kind kind) noexcept;  // "Null", "Bool", "Int", ...
  std::string_view kindName() const noexcept { return kindName(kind()); }

  bool isNull() const noexcept { return kind() == Kind::Null; }
  bool isBool() const noexcept { return kind() == Kind::Bool; }
  bool isInt() const noexcept { return kind() == Kind::Int; }
  bool isFloat() const noexcept { return kind() == Kind::Float; }
  bool isNumber() const noexcept { return isInt() || isFloat(); }
  bool isString() const noexcept { return kind() == Kind::String; }
  bool isList() const noexcept { return kind() == Kind::List; }
  bool isMap() const noexcept { return kind() == Kind::Map; }
  bool isObject() const noexcept { return kind() == Kind::Object; }
  bool isFunction() const noexcept { return kind() == Kind::Function; }

  // Typed access; each throws TypeError when the Value is another kind. asFloat also takes an Int
  // (widened exactly); no other accessor converts.
  bool asBool() const;
  int32_t asInt() const;
  double asFloat() const;
  const std::string& asString() const;
  const ListRef& asList() const;
  const MapRef& asMap() const;
  const ObjectRef& asObject() const;
  const FunctionRef& asFunction() const;

  // Non-throwing access: a pointer to the held value, or nullptr for another kind. The container
  // pointers point at the shared list/map/object itself.
  const bool* getIfBool() const noexcept { return std::get_if<bool>(&v_); }
  const int32_t* getIfInt() const noexcept { return std::get_if<int32_t>(&v_); }
  const double* getIfFloat() const noexcept { return std::get_if<double>(&v_); }
  const std::string* getIfString() const noexcept { return std::get_if<std::string>(&v_); }
  List* getIfList() const noexcept;
  Map* getIfMap() const noexcept;
  Object* getIfObject() const noexcept;
  const Function* getIfFunction() const noexcept;

  // The held object as a T, or nullptr when this is not an Object or not a T.
  template <class T>
  std::shared_ptr<T> objectAs() const {
    if (auto* ref = std::get_if<ObjectRef>(&v_)) return std::dynamic_pointer_cast<T>(*ref);
    return nullptr;
  }

  // Calls a Function value; TypeError for any other kind.
  Value call(std::span<const Value> args) const;
  Value call(std::initializer_list<Value> args) const;

  // Debug text: null, true/false, numbers as formatNumber/formatInt, text as is, lists "[a,b]",
  // maps "{k: v, k2: v2}", objects by Object::toString, functions "<function>". A list or map
  // already being printed (a cycle) shows as "[...]" or "{...}".
  std::string toString() const;

  // Dynamic equality: Null equals only Null; Bool, Int and Float compare by numeric value (true is 1,
  // so Int 1 == Float 1.0 == true; NaN equals nothing); String by content; List, Map, Object and
  // Function by identity.
  friend bool operator==(const Value& a, const Value& b) noexcept;

 private:
  using Storage = std::variant<std::monostate, bool, int32_t, double, std::string, ListRef, MapRef,
                               ObjectRef, FunctionRef>;
  [[noreturn]] void wrongKind(Kind expected) const;

  Storage v_;
};

// A string-keyed map that keeps insertion order: iteration visits entries in the order their keys
// were first set; setting an existing key replaces the value in place; removing a key closes the gap.
// Lookup is O(1) on average (small maps are searched linearly, larger ones through a hash index);
// remove is O(n). Adding entries invalidates references and iterators into the map.
class Map {
 public:
  struct Entry {
    std::string key;
    Value value;
  };
  // The entries' storage comes from the small-block pool: the tables of actors and scripts are
  // grown and let go with their owners, and a table made again (an actor built anew when its
  // scene restarts) takes the same room again instead of the heap's.
  using Entries = std::vector<Entry, PoolAllocator<Entry>>;
  using const_iterator = Entries::const_iterator;

  Map() = default;
  Map(std::initializer_list<std::pair<std::string, Value>> entries);

  size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  bool contains(std::string_view key) const noexcept { return indexOf(key) != npos; }

  const Value* find(std::string_view key) const noexcept;
  Value* find(std::string_view key) noexcept;
  // The value under `key`, or Null when absent.
  Value get(std::string_view key) const;
  void set(std::string_view key, Value value);
  // The value under `key`, inserted as Null at the end when absent.
  Value& operator[](std::string_view key);
  // True when the key was present.
  bool remove(std::string_view key);
  void clear() noexcept;
  // Room for `n` entries, for a map filled from a list of known length.
  void reserve(size_t n) { entries_.reserve(n); }

  std::vector<std::string> keys() const;
  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }
  // Position-based access, in iteration order (0 <= i < size()).
  const Entry& entryAt(size_t i) const { return entries_.at(i); }
  Value& valueAt(size_t i) { return entries_.at(i).value; }

 private:
  static constexpr size_t npos = static_cast<size_t>(-1);
  // Maps up to this size have no hash index: a linear search over a few keys is faster.
  static constexpr size_t kLinearLimit = 8;

  size_t indexOf(std::string_view key) const noexcept;
  Value& append(std::string_view key, Value value);

  Entries entries_;
  std::unordered_map<std::string, size_t, detail::StringHash, std::equal_to<>> index_;
};

namespace detail {
template <class F>
class FunctionOf final : public Function {
 public:
  explicit FunctionOf(F f) : f_(std::move(f)) {}

 private:
  Value invoke(std::span<const Value> args) const override { return f_(args); }
  mutable F f_;
};
}  // namespace detail

// New, empty containers and functions.
inline ListRef makeList(std::initializer_list<Value> items = {}) {
  return std::make_shared<List>(items);
}
inline MapRef makeMap() { return std::make_shared<Map>(); }
inline FunctionRef makeFunction(Function::Callable fn) {
  return std::make_shared<const Function>(std::move(fn));
}

// Structural equality for tests and tools: same kind and, for Bool/Int/String, same value; Floats
// equal by == or both NaN; lists element by element; maps with the same keys in the same order and
// structurally equal values; objects and functions by identity. Int 1 and Float 1.0 are NOT deeply
// equal. Safe on cyclic structures.
bool deepEquals(const Value& a, const Value& b);

// An independent copy of `v`, cycle-safe. Numbers, booleans and text are returned as they are; lists
// and maps are copied element by element; a list or map met again (a shared part or a cycle) is
// answered by the same copy, so sharing and cycles are reproduced. Functions and Null become Null.
// An object whose class has a factory and fields is copied as a new instance with each field
// deep-copied through its converting setter; any other object is returned as the same reference.
Value deepCopy(const Value& v);

}  // namespace core
