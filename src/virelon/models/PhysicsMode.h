#pragma once
// How an actor (or, from the configuration, the whole game) moves: with the physics world,
// with its own speeds and collision masks, or with neither.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace virelon {

struct PhysicsMode {
  static constexpr int32_t NORMAL_PHYSICS = 0;
  static constexpr int32_t SIMPLE_PHYSICS = 1;
  static constexpr int32_t MINIMAL_PHYSICS = 2;

  static constexpr std::array<std::string_view, 3> names{"NORMAL_PHYSICS", "SIMPLE_PHYSICS", "MINIMAL_PHYSICS"};

  // The mode of a configuration name; any other text gives NORMAL_PHYSICS.
  static constexpr int32_t fromString(std::string_view text) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == text) return static_cast<int32_t>(i);
    }
    return NORMAL_PHYSICS;
  }
  // A stored mode number, passed through unchanged.
  static constexpr int32_t fromInt(int32_t mode) { return mode; }
  // The configuration name of a mode; NORMAL_PHYSICS for any number but 1 and 2.
  static constexpr std::string_view toString(int32_t mode) {
    return mode > 0 && mode < static_cast<int32_t>(names.size()) ? names[static_cast<size_t>(mode)] : names[0];
  }
};

}  // namespace virelon
