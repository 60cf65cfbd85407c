#pragma once
// How the game's area is fitted into the window.
#include <array>
#include <cstdint>
#include <string_view>

namespace virelon {

struct ScaleMode {
  static constexpr int32_t NO_SCALING = 0;
  static constexpr int32_t FULLSCREEN = 1;
  static constexpr int32_t STRETCH_TO_FIT = 2;
  static constexpr int32_t SCALE_TO_FIT_LETTERBOX = 3;
  static constexpr int32_t SCALE_TO_FIT_FILL = 4;
  static constexpr int32_t SCALE_TO_FIT_FULLSCREEN = 5;

  static constexpr std::array<std::string_view, 6> names{"NO_SCALING",        "FULLSCREEN",         "STRETCH_TO_FIT",
                                                         "SCALE_TO_FIT_LETTERBOX", "SCALE_TO_FIT_FILL", "SCALE_TO_FIT_FULLSCREEN"};

  // The mode of a configuration name; any other text gives NO_SCALING.
  static constexpr int32_t fromString(std::string_view text) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == text) return static_cast<int32_t>(i);
    }
    return NO_SCALING;
  }
  // The configuration name of a mode from 1 to 5; "NO_SCALING" for 0 and any other number.
  static constexpr std::string_view toString(int32_t mode) {
    return mode > 0 && mode < static_cast<int32_t>(names.size()) ? names[static_cast<size_t>(mode)] : names[0];
  }
};

}  // namespace virelon
