#pragma once
// The names of the keyboard's keys: the table from configuration key names to key codes, and
// display names of key codes for the player. Key codes are the display layer's keyboard codes:
// letters and digits are their upper-case character codes, other keys have fixed codes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Value.h"

namespace virelon {

class Key {
 public:
  // Exactly 101 names ("A", "NUMBER_0", "LEFT", "NUMPAD_ADD", "F1", ...), upper case with
  // underscores; lookups are exact.
  static const core::Map& keyboardNameMap();
  // The code of a table name, or 0 for any other text.
  static int32_t keyFromName(std::string_view name);
  // A name to show the player ("F1", "NUMPAD 1", "CAPS LOCK", "A"); nullopt for a code above 255
  // or below 0.
  static std::optional<std::string> nameOfKey(int32_t code);
};

}  // namespace virelon
