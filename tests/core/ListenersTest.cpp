// The listener-invocation rule.
#include <gtest/gtest.h>

#include "core/Listeners.h"
#include "core/Trace.h"

using core::Value;

namespace {

TEST(Listeners, RemovalAndAdditionDuringTheWalk) {
  auto list = core::makeList();
  std::vector<std::string> calls;
  Value a, b, c, d, e, late;
  late = Value::function([&](std::span<const Value>) {
    calls.push_back("late");
    return Value();
  });
  a = Value::function([&](std::span<const Value> args) {
    calls.push_back("a");
    EXPECT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], Value(1));
    EXPECT_EQ(args[2].getIfList(), list.get());  // the list itself comes last
    core::removeListener(list, a);               // removes itself: b must not be skipped
    return Value();
  });
  b = Value::function([&](std::span<const Value>) {
    calls.push_back("b");
    core::removeListener(list, c);  // removes the one after it: c is not called
    core::addListener(list, late);  // added during the walk: called in this walk
    return Value();
  });
  c = Value::function([&](std::span<const Value>) {
    calls.push_back("c");
    return Value();
  });
  d = Value::function([&](std::span<const Value>) {
    calls.push_back("d");
    core::removeListener(list, d);  // takes itself out, then throws: e is still called
    throw core::ScriptError("thrown text");
    return Value();
  });
  e = Value::function([&](std::span<const Value>) {
    calls.push_back("e");
    return Value();
  });
  for (const Value* fn : {&a, &b, &c, &d, &e}) core::addListener(list, *fn);
  list->emplace_back();  // a null entry

  core::TraceCapture traces;
  core::invokeListeners(list, 1, 2.5);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "d", "e", "late"}));
  ASSERT_EQ(traces.lines().size(), 2u);
  EXPECT_TRUE(traces.lines()[0].ends_with(": thrown text"));
  EXPECT_TRUE(traces.lines()[1].ends_with(": Null Function Pointer"));
  list->clear();  // the functions hold the list through their captures
}

TEST(Listeners, OtherFailuresPropagateAndMissingListsAreEmpty) {
  auto list = core::makeList();
  core::addListener(list, Value::function([](std::span<const Value>) -> Value { throw std::logic_error("bug"); }));
  EXPECT_THROW(core::invokeListeners(list), std::logic_error);
  EXPECT_NO_THROW(core::invokeListeners(core::ListRef(), true));
}

}  // namespace
