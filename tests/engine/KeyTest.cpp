// The key table.
#include <gtest/gtest.h>

#include <set>

#include "virelon/input/Key.h"

using virelon::Key;

namespace {

// Checks the key table in both directions, from name to code and from code to display name. Name
// lookup is exact about case, blanks and underscores and gives 0 for an unknown name, while an
// unknown code has no display name at all. The last loop ties the two directions together.
TEST(Key, NameTable) {
  const core::Map& map = Key::keyboardNameMap();
  EXPECT_EQ(map.size(), 101u);
  std::set<int32_t> codes;
  for (const auto& entry : map) codes.insert(entry.value.asInt());
  EXPECT_EQ(codes.size(), 101u);  // no two names share a code
  const std::pair<const char*, int32_t> cases[] = {
      {"LEFT", 37}, {"UP", 38},          {"RIGHT", 39}, {"A", 65},         {"Z", 90},           {"NUMBER_0", 48},
      {"F15", 126}, {"NUMPAD_9", 105},   {"NUMPAD", 21}, {"NUMPAD_DIVIDE", 111}, {"QUOTE", 222}, {"left", 0},
      {"", 0},      {"NUMPAD ADD", 0},   {" A", 0}};
  for (const auto& [name, code] : cases) EXPECT_EQ(Key::keyFromName(name), code) << name;
}

TEST(Key, DisplayNames) {
  const std::pair<int32_t, std::optional<std::string>> cases[] = {
      {112, "F1"}, {122, "F11"}, {106, "NUMPAD MULTIPLY"}, {97, "NUMPAD 1"}, {65, "A"}, {48, "0"},
      {20, "CAPS LOCK"}, {186, "\xC2\xBA"}, {300, std::nullopt}, {-1, std::nullopt}};
  for (const auto& [code, name] : cases) EXPECT_EQ(Key::nameOfKey(code), name) << code;
  // Each fixed display name is the table name of its code with blanks for underscores.
  for (int32_t code : {8, 9, 13, 16, 17, 20, 27, 32, 33, 34, 35, 36, 37, 38, 39, 40, 45, 46, 106, 107, 108, 109, 110, 111}) {
    std::string tableName;
    // The map is keyed by name, so finding a code's name takes a scan; codes are unique, so at
    // most one entry matches. For 106 the underscore in NUMPAD_MULTIPLY becomes a blank before the
    // comparison.
    for (const auto& entry : Key::keyboardNameMap()) {
      if (entry.value.asInt() == code) tableName = entry.key;
    }
    for (char& c : tableName) c = c == '_' ? ' ' : c;
    EXPECT_EQ(Key::nameOfKey(code), tableName) << code;
  }
}

}  // namespace
