#pragma once
// A joystick input id ("0, 7", "0, -axis 1", "0, left hat") and its parsed form.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace virelon {

struct JoystickButton {
  static constexpr int32_t AXIS = 0;
  static constexpr int32_t HAT = 1;
  static constexpr int32_t BUTTON = 2;

  std::string id;
  // axis:   [device, AXIS, axis index, direction -1 or +1]
  // hat:    [device, HAT, hat axis (0 horizontal, 1 vertical), direction]
  // button: [device, BUTTON, button index]
  std::vector<int32_t> a;

  static JoystickButton fromID(std::string_view id);
  // Two buttons are the same input when their ids are equal.
  bool equals(const JoystickButton& other) const { return id == other.id; }
};

// Reads an optional run of blanks, an optional sign and digits ("0x"/"0X" then hex digits),
// ignoring whatever follows; 0 when there is no number. Saturates instead of overflowing.
int32_t parseLeadingInt(std::string_view text);

// The ids the platform's joystick events are named by.
std::string joystickButtonId(int32_t device, int32_t button);
std::string joystickAxisId(int32_t device, int32_t axis, int32_t direction);
std::string joystickHatId(int32_t device, std::string_view side);  // "left", "right", "up", "down"

}  // namespace virelon
