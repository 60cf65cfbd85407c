/*
 * Pins down the dynamic value type: which C++ arguments it accepts and what kind they become, how
 * strict the accessors are, when two values are equal, and how they print. Compile-time checks
 * cover the arguments that must be refused, and tables of cases cover much of the rest. Numbers,
 * booleans and text compare by content, while lists, maps, functions and objects are shared
 * references that compare by identity.
 */
#include "core/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "core/Object.h"
#include "core/ValuePrinter.h"

namespace {

using core::Value;
using Kind = Value::Kind;

// Arguments that must never silently pick a kind.
static_assert(!std::is_constructible_v<Value, int64_t>);
// A value can hold 32-bit integers and doubles, so wider or unsigned 32-bit types have to be
// converted explicitly, for example with fromInt64 for int64_t.
static_assert(!std::is_constructible_v<Value, uint64_t>);
static_assert(!std::is_constructible_v<Value, size_t>);
static_assert(!std::is_constructible_v<Value, uint32_t>);
// The width of long differs between platforms, so accepting it would make the kind depend on the
// build.
static_assert(!std::is_constructible_v<Value, long>);
static_assert(!std::is_constructible_v<Value, char>);
// Pointers convert to bool by themselves in C++, so without a guard a stray pointer would become
// the Bool true.
static_assert(!std::is_constructible_v<Value, int*>);
static_assert(!std::is_constructible_v<Value, const void*>);
static_assert(!std::is_constructible_v<Value, std::shared_ptr<int>>);
// These ask for an implicit conversion, which lets a plain literal be passed where a Value is
// expected.
static_assert(std::is_convertible_v<const char*, Value>);
static_assert(std::is_convertible_v<char*, Value>);
// Containers of Values move their elements when they grow.
static_assert(std::is_nothrow_move_constructible_v<Value>);

TEST(Value, ConstructionPicksTheKind) {
  // A writable array decays to char*, which has to become a String and not a Bool.
  char mutableText[] = "m";
  struct Case {
    Value value;
    Kind kind;
  };
  // Null pointers and empty references or callables become Null, so a List, Map, Function or
  // Object kind implies that there is something behind it. fromInt64 stays Int while the number
  // fits in 32 bits: -2147483648 does, 2147483648 is one too large and becomes a Float.
  const Case cases[] = {
      {Value(), Kind::Null},
      {Value(nullptr), Kind::Null},
      {Value(static_cast<const char*>(nullptr)), Kind::Null},
      {Value(true), Kind::Bool},
      {Value(0), Kind::Int},
      {Value(int16_t{-3}), Kind::Int},
      {Value(uint8_t{200}), Kind::Int},
      {Value(uint16_t{65535}), Kind::Int},
      {Value(0.0), Kind::Float},
      {Value(1.5f), Kind::Float},
      {Value("text"), Kind::String},
      {Value(mutableText), Kind::String},
      {Value(std::string("s")), Kind::String},
      {Value(std::string_view("v")), Kind::String},
      {Value(""), Kind::String},
      {Value::list(), Kind::List},
      {Value(core::makeList({1, 2})), Kind::List},
      {Value(core::ListRef()), Kind::Null},
      {Value::map(), Kind::Map},
      {Value(core::MapRef()), Kind::Null},
      {Value::function([](std::span<const Value>) { return Value(); }), Kind::Function},
      {Value::function(core::Function::Callable()), Kind::Null},
      {Value(core::FunctionRef()), Kind::Null},
      {Value(std::make_shared<core::Object>()), Kind::Object},
      {Value(std::shared_ptr<core::Object>()), Kind::Null},
      {Value::fromInt64(-2147483648LL), Kind::Int},
      {Value::fromInt64(2147483648LL), Kind::Float},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.kind(), c.kind) << c.value.toString();
  // Read back as 65535, which shows that the unsigned value was widened and not reinterpreted as
  // -1.
  EXPECT_EQ(Value(uint16_t{65535}).asInt(), 65535);
  EXPECT_EQ(Value::fromInt64(2147483648LL).asFloat(), 2147483648.0);
  EXPECT_EQ(Value::fromInt64(-5).asInt(), -5);
}

// The accessors do not convert, with one exception: asFloat also takes an Int, since a double
// holds every int32_t exactly. Bool is not taken for a number here, although it compares equal to
// one.
TEST(Value, AccessorsThrowTypeErrorOnTheWrongKind) {
  const Value text("abc");
  EXPECT_EQ(text.asString(), "abc");
  EXPECT_THROW(text.asInt(), core::TypeError);
  EXPECT_THROW(Value(1.0).asInt(), core::TypeError);  // a Float is not read as an Int
  EXPECT_THROW(Value(1).asBool(), core::TypeError);
  EXPECT_THROW(Value(true).asFloat(), core::TypeError);
  EXPECT_THROW(Value().asList(), core::TypeError);
  EXPECT_THROW(Value::list().asMap(), core::TypeError);
  EXPECT_THROW(Value().asObject(), core::TypeError);
  EXPECT_THROW(Value(0).asFunction(), core::TypeError);
  // Caught by hand to check the wording, which names both the wanted and the actual kind.
  try {
    Value(2.5).asString();
    FAIL() << "no exception";
  } catch (const core::TypeError& e) {
    EXPECT_STREQ(e.what(), "expected a String value, got Float");
  }
  // asFloat widens an Int exactly.
  EXPECT_EQ(Value(std::numeric_limits<int32_t>::min()).asFloat(), -2147483648.0);
}

TEST(Value, NonThrowingAccessors) {
  const Value i(7), f(2.5), s("x"), list = Value::list({1}), map = Value::map();
  ASSERT_NE(i.getIfInt(), nullptr);
  EXPECT_EQ(*i.getIfInt(), 7);
  // Unlike asFloat, getIfFloat does not widen: an Int gives null.
  EXPECT_EQ(i.getIfFloat(), nullptr);
  EXPECT_EQ(f.getIfInt(), nullptr);
  EXPECT_EQ(*f.getIfFloat(), 2.5);
  EXPECT_EQ(*s.getIfString(), "x");
  EXPECT_EQ(s.getIfBool(), nullptr);
  // The pointer leads to the shared list itself, so changes made through it are seen by every
  // holder.
  EXPECT_EQ(list.getIfList(), list.asList().get());
  EXPECT_EQ(list.getIfMap(), nullptr);
  EXPECT_EQ(map.getIfMap(), map.asMap().get());
  EXPECT_EQ(map.getIfObject(), nullptr);
  EXPECT_EQ(Value().getIfFunction(), nullptr);
  EXPECT_TRUE(i.isNumber());
  EXPECT_TRUE(f.isNumber());
  EXPECT_FALSE(Value(true).isNumber());
}

TEST(Value, ListsAndMapsAreSharedReferences) {
  const Value a = Value::list({1});
  const Value b = a;  // NOLINT: the copy is the point
  // The value is const, but that protects the reference and not the list behind it, so appending
  // is allowed and shows through a as well.
  b.getIfList()->push_back(2);
  EXPECT_EQ(a.asList()->size(), 2u);

  const Value m = Value::map();
  Value n = m;
  n.getIfMap()->set("k", 1);
  EXPECT_EQ(m.asMap()->get("k"), Value(1));
}

TEST(Value, DynamicEquality) {
  const Value list = Value::list({1});
  const Value map = Value::map();
  const Value fn = Value::function([](std::span<const Value>) { return Value(); });
  const Value obj(std::make_shared<core::Object>());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Value a, b;
    bool equal;
  };
  const Case cases[] = {
      {Value(), Value(), true},
      {Value(), Value(0), false},
      {Value(), Value(false), false},
      {Value(), Value(""), false},
      {Value(), Value(0.0), false},
      {Value(1), Value(1.0), true},
      {Value(true), Value(1), true},
      {Value(true), Value(1.0), true},
      {Value(false), Value(0), true},
      {Value(false), Value(-0.0), true},
      {Value(true), Value(2), false},
      {Value(true), Value(false), false},
      {Value(0), Value(-0.0), true},
      {Value(2147483647), Value(2147483647.0), true},
      {Value(1), Value(1.0000001), false},
      {Value(nan), Value(nan), false},
      {Value(1), Value("1"), false},
      {Value("a"), Value(std::string("a")), true},
      {Value("a"), Value("b"), false},
      {Value(""), Value(false), false},
      {list, list, true},
      {list, Value::list({1}), false},  // same content, other list
      {map, map, true},
      {map, Value::map(), false},
      {list, map, false},
      {fn, fn, true},
      {fn, Value::function([](std::span<const Value>) { return Value(); }), false},
      {obj, obj, true},
      {obj, Value(std::make_shared<core::Object>()), false},
  };
  for (const Case& c : cases) {
    // Both orders are tried, because the two sides may be of different kinds and the answer must
    // not depend on which comes first.
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.toString() << " == " << c.b.toString();
    EXPECT_EQ(c.b == c.a, c.equal) << c.b.toString() << " == " << c.a.toString();
  }
  // Comparisons against plain C++ values go through the same rules.
  EXPECT_TRUE(Value(3.0) == 3);
  // The literal becomes a String value first, so the characters are compared and not the pointers.
  EXPECT_TRUE(Value("on") == "on");
  EXPECT_TRUE(Value() == nullptr);
}

TEST(Value, FunctionsCallAndKeepIdentity) {
  int calls = 0;
  // The counter is captured by reference, so it must outlive the value. It shows that both ways of
  // calling below reach the same callable.
  const Value add = Value::function([&calls](std::span<const Value> args) {
    ++calls;
    return Value(args[0].asInt() + args[1].asInt());
  });
  EXPECT_EQ(add.call({2, 3}), Value(5));
  EXPECT_EQ((*add.asFunction())({4, 5}), Value(9));
  EXPECT_EQ(calls, 2);
  // The kind is checked even when no arguments are passed.
  EXPECT_THROW(Value(1).call({}), core::TypeError);
  const Value copy = add;
  // Copying a value shares the function object, which is what makes the copies compare equal.
  EXPECT_EQ(copy.getIfFunction(), add.getIfFunction());
}

TEST(Value, DebugText) {
  const Value obj(std::make_shared<core::Object>());
  struct Case {
    Value value;
    const char* text;
  };
  // The text does not tell kinds apart: the Float 100000.0 prints like an Int, and strings have no
  // quotes even inside a list. Map entries appear in insertion order.
  const Case cases[] = {
      {Value(), "null"},
      {Value(true), "true"},
      {Value(false), "false"},
      {Value(-5), "-5"},
      {Value(1.5), "1.5"},
      {Value(100000.0), "100000"},
      {Value(std::numeric_limits<double>::quiet_NaN()), "NaN"},
      {Value("hi there"), "hi there"},
      {Value::list(), "[]"},
      {Value::list({1, "a", Value(), 2.5}), "[1,a,null,2.5]"},
      {Value::map(), "{}"},
      {Value::map({{"a", 1}, {"b", Value::list({2, 3})}}), "{a: 1, b: [2,3]}"},
      {Value::function([](std::span<const Value>) { return Value(); }), "<function>"},
      {obj, "[object Object]"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.toString(), c.text);
}

// A container that is still being printed further out appears as [...] or {...} instead of being
// entered again, which keeps the output finite.
TEST(Value, DebugTextOfCycles) {
  const Value list = Value::list({1});
  const Value map = Value::map({{"x", 1}});
  // After these four steps the list holds itself and the map, and the map holds itself and the
  // list.
  list.getIfList()->push_back(list);
  list.getIfList()->push_back(map);
  map.getIfMap()->set("self", map);
  map.getIfMap()->set("list", list);
  // A shared, non-cyclic part is printed in full each time.
  const Value shared = Value::list({7});
  const Value twice = Value::list({shared, shared});

  // Starting from the list, its own reference is cut at once and the map is opened, where the list
  // is cut again. Starting from the map, the roles swap, so the same cycle gives a different text.
  EXPECT_EQ(list.toString(), "[1,[...],{x: 1, self: {...}, list: [...]}]");
  EXPECT_EQ(map.toString(), "{x: 1, self: {...}, list: [1,[...],{...}]}");
  // The inner list is closed before it is met the second time, so it is not mistaken for a cycle.
  EXPECT_EQ(twice.toString(), "[[7],[7]]");

  // Reference counting does not collect cycles: break them.
  list.getIfList()->clear();
  // The local handles still own both containers here, so neither is destroyed while it is being
  // cleared.
  map.getIfMap()->clear();
}

TEST(Value, KindNames) {
  // The static form names a kind without a value; the member form names the kind of the value it
  // is called on.
  EXPECT_EQ(Value::kindName(Kind::Null), "Null");
  EXPECT_EQ(Value(1).kindName(), "Int");
  EXPECT_EQ(Value(1.0).kindName(), "Float");
  EXPECT_EQ(Value::map().kindName(), "Map");
  EXPECT_EQ(Value::kindName(Kind::Function), "Function");
}

}  // namespace
