// The save text: every value kind written and read back against fixed texts, the number format,
// text escapes and references, and malformed or hostile texts refused without a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "core/Object.h"
#include "store/SameValue.h"
#include "virelon/utils/SaveText.h"

using core::Value;
using virelon::utils::SaveText;
using virelon::utils::SaveTextCodec;
using virelon::utils::SaveTextError;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

Value list(std::initializer_list<Value> items) { return Value::list(items); }
Value map(std::initializer_list<std::pair<std::string, Value>> entries) { return Value::map(entries); }

struct Golden {
  const char* what;
  Value value;
  std::string text;
};

// Written exactly so, and read back as the same value.
TEST(SaveText, GoldenTextsForEveryKind) {
  // The last row holds this list twice. Its text spells the list out both times, so the text keeps
  // the contents but not the fact that both elements were one list, while repeated texts become R
  // references.
  const Value shared = list({Value(1), Value(2)});
  // The number after y counts the escaped characters, not the original bytes: "a b" has three
  // bytes but is y5:a%20b. Two or more nulls in a row are grouped: null, null, 3, null gives u2,
  // i3 and a plain n. R counts distinct texts from zero in the order they are first written, so
  // ab, cd, ab, cd ends in R0R1.
  const Golden rows[] = {
      {"null", Value(), "n"},
      {"true", Value(true), "t"},
      {"false", Value(false), "f"},
      {"int zero", Value(0), "z"},
      {"int", Value(42), "i42"},
      {"negative int", Value(-3), "i-3"},
      {"largest int", Value(std::numeric_limits<int32_t>::max()), "i2147483647"},
      {"smallest int", Value(std::numeric_limits<int32_t>::min()), "i-2147483648"},
      {"float", Value(2.5), "d2.5"},
      {"negative float", Value(-1.5), "d-1.5"},
      {"float with exponent", Value(1e20), "d1e+20"},
      {"small float", Value(1e-7), "d1e-07"},
      {"float beyond int", Value(2147483648.0), "d2147483648"},
      {"whole float past 255", Value(300.0), "d300"},
      {"whole float 256", Value(256.0), "d256"},
      {"whole float below -1", Value(-2.0), "d-2"},
      {"large float", Value(1e308), "d1e+308"},
      {"smallest subnormal", Value(std::numeric_limits<double>::denorm_min()), "d4.94065645841247e-324"},
      {"NaN", Value(std::numeric_limits<double>::quiet_NaN()), "k"},
      {"-infinity", Value(-kInf), "m"},
      {"+infinity", Value(kInf), "p"},
      {"empty text", Value(""), "y0:"},
      {"text with blank", Value("a b"), "y5:a%20b"},
      {"copied punctuation", Value("'()*!-._"), "y8:'()*!-._"},
      {"escaped punctuation", Value("\"#$%&+,/:;<=>?@[\\]^`{|}~"),
       "y72:%22%23%24%25%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D%7E"},
      {"control bytes and DEL", Value(std::string("\n\t\x7F\x01", 4)), "y12:%0A%09%7F%01"},
      {"UTF-8", Value("caf\xC3\xA9 \xE2\x82\xAC"), "y21:caf%C3%A9%20%E2%82%AC"},
      {"NUL inside text", Value(std::string("a\0b", 3)), "y5:a%00b"},
      {"empty list", list({}), "ah"},
      {"one null", list({Value()}), "anh"},
      {"null runs", list({Value(), Value(), Value(3), Value()}), "au2i3nh"},
      {"long null run at the end", list({Value(true), Value(), Value(), Value(), Value()}), "atu4h"},
      {"nested lists", list({list({}), list({Value(0), list({Value("x")})})}), "aahazay1:xhhh"},
      {"empty map", map({}), "bh"},
      {"map", map({{"k", Value(1)}, {"j", list({Value(false)})}}), "by1:ki1y1:jafhh"},
      {"repeated text", list({Value("ab"), Value("cd"), Value("ab"), Value("cd")}), "ay2:aby2:cdR0R1h"},
      {"key reused as a value", map({{"k", Value("k")}, {"m", map({{"k", Value("m")}})}}), "by1:kR0y1:mbR0R1hh"},
      {"a list met twice is written twice", list({shared, shared}), "aai1i2hai1i2hh"},
  };
  for (const Golden& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(SaveText::write(row.value), row.text);
    const Value back = SaveText::read(row.text);
    EXPECT_EQ(SaveText::write(back), row.text);
    EXPECT_TRUE(storetest::sameValue(back, row.value)) << back.toString();
  }
}

// The store's fields as an object, with the texts counted across names and values.
TEST(SaveText, ObjectsAndTheirReferences) {
  // Names and values share one numbering. In the fourth row x is 0, a is 1 and y is 2, so the
  // second a is written as R1; in the fifth the name a is 0 and its equal value becomes R0.
  const std::pair<core::Map, std::string> rows[] = {
      {core::Map{{"Best", Value(12.5)}, {"Done", Value(true)}}, "oy4:Bestd12.5y4:Donetg"},
      {core::Map{{"Levels Completed List", list({Value(1), Value(2)})}}, "oy25:Levels%20Completed%20Listai1i2hg"},
      {core::Map{{"Death Counter", Value(12)}}, "oy15:Death%20Counteri12g"},
      {core::Map{{"x", Value("a")}, {"y", Value("a")}}, "oy1:xy1:ay1:yR1g"},
      {core::Map{{"a", Value("a")}}, "oy1:aR0g"},
      {core::Map{}, "og"},
  };
  for (const auto& [fields, text] : rows) {
    EXPECT_EQ(SaveText::writeObject(fields), text);
    const core::MapRef back = SaveText::readObject(text);
    EXPECT_TRUE(storetest::sameValue(Value(back), Value(std::make_shared<core::Map>(fields)))) << text;
  }
  // A nested object reads as a map; its names join the same table.
  const core::MapRef nested = SaveText::readObject("oy1:aoy1:bR0gy1:cR1g");
  // Step by step: a takes index 0 and b index 1, so R0 is the text a as the value of b. The inner
  // g closes the nested object, c takes index 2, and R1 is the text b. The numbering runs on after
  // the inner object ends.
  EXPECT_TRUE(storetest::sameValue(Value(nested), map({{"a", map({{"b", Value("a")}})}, {"c", Value("b")}})));
}

// Floats computed as whole numbers from -1 to 255 are integers; every other finite float is
// printed as C's "%.15g" would print it.
TEST(SaveText, NumbersFollowTheIntegerRuleAndPrintfFormat) {
  EXPECT_EQ(SaveText::write(Value(5.0)), "i5");
  EXPECT_EQ(SaveText::write(Value(0.0)), "z");
  // The sign of a negative zero is lost, because both zeros are written as the single tag z.
  EXPECT_EQ(SaveText::write(Value(-0.0)), "z");
  EXPECT_EQ(SaveText::write(Value(-1.0)), "i-1");
  EXPECT_EQ(SaveText::write(Value(255.0)), "i255");
  EXPECT_EQ(SaveText::write(Value(0.1 + 0.2)), "d0.3");  // 15 digits: not an exact round trip

  std::mt19937_64 random(12345);
  std::uniform_int_distribution<uint64_t> bits;
  std::uniform_real_distribution<double> plain(-1e6, 1e6);
  for (int i = 0; i < 2000; ++i) {
    double d = plain(random);
    if (i % 2 == 1) {
      const uint64_t b = bits(random);
      std::memcpy(&d, &b, sizeof d);
    }
    // Skips what has another form than d. NaN and the infinities have their own tags, and whole
    // numbers from -1 to 255 are written as integers, so 7.0 gives i7 and not the d7 expected
    // below. A random bit pattern can be any of these.
    if (!std::isfinite(d) || (d >= -1 && d <= 255 && d == std::floor(d))) continue;
    char expected[64];
    std::snprintf(expected, sizeof expected, "d%.15g", d);
    ASSERT_EQ(SaveText::write(Value(d)), expected);
    // What was written reads back as the same printed number.
    ASSERT_EQ(SaveText::write(SaveText::read(expected)), expected);
  }
}

// What other writers may produce: every number tag anywhere, "+" for a blank, lower-case hex.
TEST(SaveText, ReadsTheFormsOtherWritersUse) {
  const Value numbers = SaveText::read("azi7d7d-0.5d1E3h");
  const core::List& n = *numbers.asList();
  ASSERT_EQ(n.size(), 5u);
  EXPECT_TRUE(n[0].isInt() && n[1].isInt());
  // d7 stays a float when read, although the writer would give i7 for 7.0: the reader takes the
  // kind from the tag and not from the number.
  EXPECT_TRUE(n[2].isFloat());
  EXPECT_EQ(n[2].asFloat(), 7.0);
  EXPECT_EQ(n[3].asFloat(), -0.5);
  EXPECT_EQ(n[4].asFloat(), 1000.0);
  EXPECT_EQ(SaveText::read("y1:1").asString(), "1");
  // The length covers the escaped form, so y3:%41 is the one character A. A percent sign without
  // two hex digits after it stays as it is: a%4 and %zz1 come back unchanged. Decoding is done
  // once, so %25%25 gives two percent signs.
  const std::pair<std::string, std::string> texts[] = {
      {"y3:a+b", "a b"},         {"y6:%c3%a9", "\xC3\xA9"}, {"y2:a%", "a%"},   {"y3:a%4", "a%4"},
      {"y3:%41", "A"},           {"y4:%zz1", "%zz1"},      {"y4:100%", "100%"}, {"y6:%25%25", "%%"},
  };
  for (const auto& [text, decoded] : texts) EXPECT_EQ(SaveText::read(text).asString(), decoded) << text;
  EXPECT_EQ(SaveText::read("au0h").asList()->size(), 0u);
  // Out of the double range, numbers read as C reads them.
  EXPECT_EQ(SaveText::read("d1e-400").asFloat(), 0.0);
  // Unlike an integer past 32 bits, which is refused, an overflowing float is accepted and becomes
  // an infinity. The largest double is near 1.797e308, so -2e308 is already past it.
  EXPECT_EQ(SaveText::read("d1e999").asFloat(), kInf);
  EXPECT_EQ(SaveText::read("d-2e308").asFloat(), -kInf);
  // The largest double prints rounded up to 15 digits, which is past it.
  EXPECT_EQ(SaveText::write(Value(std::numeric_limits<double>::max())), "d1.79769313486232e+308");
  EXPECT_EQ(SaveText::read("d1.79769313486232e+308").asFloat(), kInf);
  // A repeated key keeps the last value.
  EXPECT_EQ(SaveText::read("by1:ai1R0i2h").asMap()->get("a"), Value(2));
}

TEST(SaveText, RefusesMalformedTexts) {
  // One level more than allowed. The row that uses it adds as many closing tags as there are
  // opening ones, so only the depth is left to be refused.
  const std::string deep(SaveText::kMaxDepth + 1, 'a');
  const std::string bigText = "y1000:" + std::string(1000, 'x');
  std::string manyCopies = "a" + bigText;
  // Each R0 takes two characters but stands for 1000 bytes, so a short text could ask for a lot of
  // memory. Were the bound 10000, eleven references plus the text itself would make 12000. The
  // reader must count a text again at each reference.
  for (size_t i = 0; i < SaveText::kMaxTextBytes / 1000 + 1; ++i) manyCopies += "R0";
  manyCopies += "h";
  const std::pair<const char*, std::string> rows[] = {
      {"empty", ""},
      {"unknown tag", "x"},
      {"tags of kinds not read", "l"},
      {"integer-keyed map", "qh"},
      {"date", "v2020-01-01"},
      {"class instance", "cy1:Ag"},
      {"back-reference", "ar0h"},
      {"integer without digits", "i"},
      {"integer sign only", "i-"},
      {"integer too large", "i2147483648"},
      {"integer too small", "i-2147483649"},
      {"float without digits", "d"},
      {"float spelled inf", "dinf"},
      {"float spelled nan", "dnan"},
      {"text without length", "y:"},
      {"text without colon", "y3"},
      {"text shorter than its length", "y3:ab"},
      {"huge text length", "y99999999999999999999999:a"},
      {"reference before any text", "R0"},
      {"reference past the table", "ay1:aR1h"},
      {"unclosed list", "ai1"},
      {"unclosed map", "by1:ai1"},
      {"map key not a text", "bi1i2h"},
      {"map key without value", "by1:ah"},
      {"object closed like a map", "oy1:ai1h"},
      {"trailing text", "nn"},
      {"null run outside a list", "u5"},
      {"null run without count", "auh"},
      {"null run too long", "au99999999h"},
      {"nested too deep", deep + std::string(deep.size(), 'h')},
      {"copies of a text beyond the budget", manyCopies},
      {"embedded NUL", std::string("a\0h", 3)},
  };
  for (const auto& [what, text] : rows) {
    try {
      SaveText::read(text);
      ADD_FAILURE() << what << " was read";
    } catch (const SaveTextError& e) {
      EXPECT_EQ(std::string_view(e.what()).substr(0, 21), "Invalid save text at ") << what << ": " << e.what();
    }
  }
  EXPECT_THROW(SaveText::read(std::string(SaveText::kMaxInputBytes + 1, 'n')), SaveTextError);
  // A store file is one object.
  for (const char* text : {"n", "bh", "ai1h", "og n", "oy1:a"}) {
    EXPECT_THROW(SaveText::readObject(text), SaveTextError) << text;
    // The codec turns the reader's exception into an empty result, the answer by which a store
    // learns that its file is damaged.
    EXPECT_EQ(SaveTextCodec().decode(text), std::nullopt) << text;
  }
  // The deepest accepted nesting reads.
  const std::string deepest(SaveText::kMaxDepth, 'a');
  EXPECT_NO_THROW(SaveText::read(deepest + std::string(deepest.size(), 'h')));
}

// Values whose text would be over a bound of the reader are refused by the writer, with the message
// reading that text gives; at the bound the text is written and reads back.
TEST(SaveText, WritesNoTextTheReaderRefuses) {
  using virelon::utils::SaveTextTooLarge;
  const size_t megabyte = size_t{1} << 20;
  // An empty name keeps the frame around the value small: oy0: in front and g at the end. It also
  // takes index 0, which is why repeats of the first text value are written as R1.
  const auto field = [](Value value) { return core::Map{{"", std::move(value)}}; };
  const auto copies = [&](size_t n) { return Value::list(core::List(n, Value(std::string(megabyte, 'x')))); };
  // Alternating the values keeps the nulls from being joined into one u run, so each element has a
  // tag of its own in the text.
  const auto nullsAndZeros = [](size_t n) {  // single nulls between values: "nznz..."
    core::List items(n);
    for (size_t i = 1; i < n; i += 2) items[i] = Value(0);
    return Value::list(std::move(items));
  };
  const auto repeat = [](std::string_view part, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += part;
    return text;
  };
  // "oy0:" "y" n ":" text "g": the longest text field that fits has n = the bound - 7 - digits of n.
  const size_t longest = SaveText::kMaxInputBytes - 7 - std::to_string(SaveText::kMaxInputBytes).size();
  const size_t elements = SaveText::kMaxElements - 1;  // besides the field itself
  struct Row {
    const char* what;
    core::Map atBound, over;
    std::string overText;  // the text the over-bound fields would have
  };
  // The halved count in the elements row fits its fields only while kMaxElements is even, since nz
  // covers two elements. In the last row one copy is written in full and kMaxTextBytes / megabyte
  // more as R1, one copy too many when the bound is a whole number of megabytes.
  const Row rows[] = {
      {"length", field(Value(std::string(longest, 'x'))), field(Value(std::string(longest + 1, 'x'))),
       "oy0:y" + std::to_string(longest + 1) + ":" + std::string(longest + 1, 'x') + "g"},
      {"elements", field(nullsAndZeros(elements)), field(nullsAndZeros(elements + 1)),
       "oy0:a" + repeat("nz", (elements + 1) / 2) + "hg"},
      {"a run of nulls", field(Value::list(core::List(elements))), field(Value::list(core::List(elements + 1))),
       "oy0:au" + std::to_string(elements + 1) + "hg"},
      {"text bytes, by references", field(copies(SaveText::kMaxTextBytes / megabyte)),
       field(copies(SaveText::kMaxTextBytes / megabyte + 1)),
       "oy0:ay" + std::to_string(megabyte) + ":" + std::string(megabyte, 'x') +
           repeat("R1", SaveText::kMaxTextBytes / megabyte) + "hg"},
  };
  for (const Row& row : rows) {
    EXPECT_NO_THROW(SaveText::readObject(SaveText::writeObject(row.atBound))) << row.what;
    // The reader runs first to supply the message the writer has to repeat. Only SaveTextTooLarge
    // is caught, so a refusal of another type ends the test as a failure.
    std::string readError;
    try {
      SaveText::readObject(row.overText);
      ADD_FAILURE() << row.what << ": the over-bound text was read";
    } catch (const SaveTextTooLarge& e) {
      readError = e.what();
    }
    try {
      SaveText::writeObject(row.over);
      ADD_FAILURE() << row.what << ": the over-bound fields were written";
    } catch (const SaveTextTooLarge& e) {
      EXPECT_EQ(e.what(), readError) << row.what;
    }
  }
}

TEST(SaveText, RefusesValuesItCannotWrite) {
  const Value function = Value::function([](std::span<const Value>) { return Value(); });
  const std::pair<Value, std::string> rows[] = {
      {function, "Cannot serialize function"},
      {list({Value(1), map({{"f", function}})}), "Cannot serialize function"},
      {Value(std::make_shared<core::Object>()), "Cannot serialize [object Object]"},
  };
  for (const auto& [value, message] : rows) {
    try {
      SaveText::write(value);
      ADD_FAILURE() << message;
    } catch (const SaveTextError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  // A list that holds itself, and nesting past the limit, fail instead of running away.
  const Value self = list({});
  // The list now contains itself and has no finite text; without a limit the writer would descend
  // forever.
  self.asList()->push_back(self);
  EXPECT_THROW(SaveText::write(self), SaveTextError);
  // Emptying the list breaks the cycle; a reference-counted list that holds itself would otherwise
  // not be freed.
  self.asList()->clear();
  Value deep = list({});
  // The first list is already one level, so kMaxDepth more give kMaxDepth + 1, the same depth the
  // reader refuses.
  for (int i = 0; i < SaveText::kMaxDepth; ++i) deep = list({deep});
  EXPECT_THROW(SaveText::write(deep), SaveTextError);
}

}  // namespace
