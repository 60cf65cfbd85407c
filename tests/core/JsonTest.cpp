// JSON text to and from Values.
#include <gtest/gtest.h>

#include "core/Json.h"
#include "core/ValuePrinter.h"

using core::JsonError;
using core::parseJson;
using core::Value;

namespace {

// Returns the parser's message, or an empty string when the text parses. Exceptions of other types
// pass through and fail the test.
std::string errorOf(std::string_view text) {
  try {
    parseJson(text);
  } catch (const JsonError& e) {
    return e.what();
  }
  return "";
}

TEST(Json, ParsesEveryKindKeepingFieldOrder) {
  const Value v = parseJson(R"( {"z": 1, "a": [true, false, null], "f": 1.5, "e": 1e2, "big": 3000000000,
                                 "neg": -0, "s": "t\u00e9\n\"\\\/", "pair": "\ud83d\ude00", "z": 2} )");
  ASSERT_TRUE(v.isMap());
  const core::Map& m = *v.asMap();
  // The repeated "z" keeps its first place in the order although its value comes from the end of
  // the text.
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"z", "a", "f", "e", "big", "neg", "s", "pair"}));
  EXPECT_TRUE(m.get("z").isInt());
  EXPECT_EQ(m.get("z"), Value(2));  // a later field replaces the earlier one in its place
  EXPECT_TRUE(core::deepEquals(m.get("a"), Value::list({true, false, Value()})));
  EXPECT_TRUE(m.get("f").isFloat());
  // An exponent makes the number a Float even when its value is whole, as 1e2 is.
  EXPECT_TRUE(m.get("e").isFloat());
  EXPECT_EQ(m.get("e").asFloat(), 100.0);
  EXPECT_TRUE(m.get("big").isFloat());  // too large for 32 bits
  EXPECT_TRUE(m.get("neg").isInt());
  EXPECT_EQ(m.get("s").asString(), "t\xC3\xA9\n\"\\/");
  EXPECT_EQ(m.get("pair").asString(), "\xF0\x9F\x98\x80");
}

TEST(Json, ErrorMessages) {
  // Positions count from 0 and characters appear as decimal codes, so the 1 in {"a" 1} is char 49
  // at position 5. Running out of text reads as char 0 at the position just past the end, while a
  // bad number is reported at its first character.
  const std::pair<std::string_view, std::string> cases[] = {
      {"", "Invalid char 0 at position 0"},
      {"   ", "Invalid char 0 at position 3"},
      {"{\"a\" 1}", "Invalid char 49 at position 5"},
      {"[1,]", "Invalid char 93 at position 3"},
      {"{} x", "Invalid char 120 at position 3"},
      {"tru", "Invalid char 0 at position 3"},
      {"[01]", "Invalid number at position 1: 01"},
      {"-", "Invalid number at position 0: -"},
      {"1.e5", "Invalid number at position 0: 1."},
      {"\"abc", "Unclosed string"},
      {"\"a\\q\"", "Invalid char 113 at position 3"},
      {"\"\\u12G4\"", "Invalid char 71 at position 5"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(errorOf(text), message) << text;
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(errorOf(std::string(600, '[')).rfind("Nesting too deep", 0), 0u);
}

TEST(Json, WritesWhatItReads) {
  const std::string text = R"({"keys":{"Left":["LEFT","A"]},"scale":2.0,"n":-7,"s":"a\"b\n","none":null,"l":[]})";
  const Value v = parseJson(text);
  // Holds because the text is already in the writer's form: no spaces, fields in order, and 2.0
  // with its decimal so that it reads back as a Float.
  EXPECT_EQ(core::toJson(v), text);
  EXPECT_TRUE(core::deepEquals(parseJson(core::toJson(v)), v));

  Value cyclic = Value::list({1});
  cyclic.asList()->push_back(cyclic);
  // The list is [1, itself]; the writer puts null where it meets the list again instead of
  // descending forever.
  EXPECT_EQ(core::toJson(cyclic), "[1,null]");
  // Opens the cycle so that the list can be freed.
  cyclic.asList()->clear();
  EXPECT_EQ(core::toJson(Value(std::numeric_limits<double>::quiet_NaN())), "null");
}

}  // namespace
