/*
 * Translates between key names and key codes. keyFromName searches a table built once on first
 * use, while nameOfKey works out display names from code ranges, a small list and, last, the
 * character itself. The two sets of names differ: display names have blanks where the table has
 * underscores, so "CAPS LOCK" is not a name that keyFromName finds.
 */
#include "virelon/input/Key.h"

#include <array>
#include <utility>

namespace virelon {
namespace {

core::Map buildNameMap() {
  core::Map map;
  for (int d = 0; d <= 9; ++d) map.set("NUMBER_" + std::to_string(d), core::Value(48 + d));
  for (char c = 'A'; c <= 'Z'; ++c) map.set(std::string(1, c), core::Value(static_cast<int32_t>(c)));
  for (int d = 0; d <= 9; ++d) map.set("NUMPAD_" + std::to_string(d), core::Value(96 + d));
  // The codes are handed out by position, from 106 for NUMPAD_MULTIPLY to 111 for NUMPAD_DIVIDE,
  // so reordering the list would change them.
  int32_t code = 106;
  for (const char* name : {"NUMPAD_MULTIPLY", "NUMPAD_ADD", "NUMPAD_ENTER", "NUMPAD_SUBTRACT", "NUMPAD_DECIMAL",
                           "NUMPAD_DIVIDE"}) {
    map.set(name, core::Value(code++));
  }
  // F1 becomes 112 and F15 becomes 126, the same range that nameOfKey turns back.
  for (int f = 1; f <= 15; ++f) map.set("F" + std::to_string(f), core::Value(111 + f));
  static constexpr std::pair<const char*, int32_t> kFixed[] = {
      {"BACKSPACE", 8},   {"TAB", 9},          {"ENTER", 13},       {"COMMAND", 15},      {"SHIFT", 16},
      {"CONTROL", 17},    {"ALTERNATE", 18},   {"BREAK", 19},       {"CAPS_LOCK", 20},    {"NUMPAD", 21},
      {"ESCAPE", 27},     {"SPACE", 32},       {"PAGE_UP", 33},     {"PAGE_DOWN", 34},    {"END", 35},
      {"HOME", 36},       {"LEFT", 37},        {"UP", 38},          {"RIGHT", 39},        {"DOWN", 40},
      {"INSERT", 45},     {"DELETE", 46},      {"NUMLOCK", 144},    {"SEMICOLON", 186},   {"EQUAL", 187},
      {"COMMA", 188},     {"MINUS", 189},      {"PERIOD", 190},     {"SLASH", 191},       {"BACKQUOTE", 192},
      {"LEFTBRACKET", 219}, {"BACKSLASH", 220}, {"RIGHTBRACKET", 221}, {"QUOTE", 222}};
  for (const auto& [name, value] : kFixed) map.set(name, core::Value(value));
  return map;
}

// The one-character text of a code from 0 to 255, as UTF-8.
std::string characterOf(int32_t code) {
  std::string text;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else {
    // Codes from 128 up need two bytes, the top two bits in the first and the low six in the
    // second: 233 gives 0xC3 0xA9.
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

}  // namespace

const core::Map& Key::keyboardNameMap() {
  static const core::Map map = buildNameMap();
  return map;
}

// 0 can stand for an unknown name because no key in the table has that code; the lowest is 8.
int32_t Key::keyFromName(std::string_view name) {
  const core::Value* code = keyboardNameMap().find(name);
  return code != nullptr ? code->asInt() : 0;
}

std::optional<std::string> Key::nameOfKey(int32_t code) {
  // The ranges are tested before the character fallback, or 112 would come out as the letter "p"
  // instead of "F1".
  if (code >= 112 && code <= 126) return "F" + std::to_string(code - 111);
  if (code >= 96 && code <= 105) return "NUMPAD " + std::to_string(code - 96);
  static constexpr std::pair<int32_t, const char*> kNames[] = {
      {8, "BACKSPACE"},   {9, "TAB"},          {13, "ENTER"},  {16, "SHIFT"},         {17, "CONTROL"},
      {20, "CAPS LOCK"},  {27, "ESCAPE"},      {32, "SPACE"},  {33, "PAGE UP"},       {34, "PAGE DOWN"},
      {35, "END"},        {36, "HOME"},        {37, "LEFT"},   {38, "UP"},            {39, "RIGHT"},
      {40, "DOWN"},       {45, "INSERT"},      {46, "DELETE"}, {106, "NUMPAD MULTIPLY"}, {107, "NUMPAD ADD"},
      {108, "NUMPAD ENTER"}, {109, "NUMPAD SUBTRACT"}, {110, "NUMPAD DECIMAL"}, {111, "NUMPAD DIVIDE"}};
  for (const auto& [value, name] : kNames) {
    if (value == code) return std::string(name);
  }
  if (code >= 0 && code <= 255) return characterOf(code);
  return std::nullopt;
}

}  // namespace virelon
