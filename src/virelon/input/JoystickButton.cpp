/*
 * Builds the text ids that name joystick inputs and parses them back into numbers. The three id
 * functions and fromID must agree on the format, since saved bindings keep just the text and are
 * parsed again on loading. Parsing is lenient: unreadable numbers become 0 and nothing is
 * reported.
 */
#include "virelon/input/JoystickButton.h"

#include <cstdint>
#include <limits>

#include "core/Numbers.h"

namespace virelon {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int32_t parseLeadingInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  int64_t value = 0;
  // The limit is one above the largest int32_t, so that -2147483648 can still be reached after the
  // sign is applied; a positive 2147483648 is cut to 2147483647 below. Clamping at every digit
  // keeps the int64_t from overflowing on long input.
  constexpr int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
  for (; i < text.size(); ++i) {
    const int d = hexDigit(text[i]);
    // In base 10 the letters a to f end the number, as does any other character: "12ab" gives 12.
    if (d < 0 || d >= base) break;
    value = value * base + d;
    if (value > limit) value = limit;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

std::string joystickButtonId(int32_t device, int32_t button) {
  return core::formatInt(device) + ", " + core::formatInt(button);
}

std::string joystickAxisId(int32_t device, int32_t axis, int32_t direction) {
  return core::formatInt(device) + (direction < 0 ? ", -axis " : ", +axis ") + core::formatInt(axis);
}

std::string joystickHatId(int32_t device, std::string_view side) {
  std::string id = core::formatInt(device) + ", ";
  id += side;
  id += " hat";
  return id;
}

JoystickButton JoystickButton::fromID(std::string_view id) {
  JoystickButton button;
  button.id = std::string(id);
  const int32_t device = parseLeadingInt(id.substr(0, id.find(',')));
  const size_t lastBlank = id.rfind(' ');
  if (const size_t axis = id.find("axis"); axis != std::string_view::npos) {
    const int32_t index = lastBlank == std::string_view::npos ? 0 : parseLeadingInt(id.substr(lastBlank + 1));
    // The character just before "axis" holds the sign. In "0, -axis 1" it is '-', so the result is
    // {0, AXIS, 1, -1}; anything but '+' counts as negative.
    const int32_t direction = axis > 0 && id[axis - 1] == '+' ? 1 : -1;
    button.a = {device, AXIS, index, direction};
  } else if (id.find("hat") != std::string_view::npos) {
    // The second blank-separated piece names the side ("0, left hat" -> "left").
    std::string_view word;
    if (const size_t first = id.find(' '); first != std::string_view::npos) {
      const std::string_view rest = id.substr(first + 1);
      word = rest.substr(0, rest.find(' '));
    }
    // An unknown side keeps direction 0.
    int32_t axisOfHat = 0;
    int32_t direction = 0;
    if (word == "left") {
      direction = -1;
    } else if (word == "right") {
      direction = 1;
    } else if (word == "up") {
      axisOfHat = 1;
      direction = -1;
    } else if (word == "down") {
      axisOfHat = 1;
      direction = 1;
    }
    button.a = {device, HAT, axisOfHat, direction};
  } else {
    // The blank itself may stay in the piece, as parseLeadingInt skips it: "0, 7" gives " 7" and
    // then {0, BUTTON, 7}.
    const int32_t index = lastBlank == std::string_view::npos ? parseLeadingInt(id) : parseLeadingInt(id.substr(lastBlank));
    button.a = {device, BUTTON, index};
  }
  return button;
}

}  // namespace virelon
