#pragma once

#include <optional>
#include <string_view>

namespace platform {

// Blend modes with the numbers scene data and scripts use. LAYER makes a container draw as an
// isolated group; SHADER has no behaviour of its own here and draws as NORMAL.
enum class BlendMode : int {
  Add = 0,
  Alpha = 1,
  Darken = 2,
  Difference = 3,
  Erase = 4,
  Hardlight = 5,
  Invert = 6,
  Layer = 7,
  Lighten = 8,
  Multiply = 9,
  Normal = 10,
  Overlay = 11,
  Screen = 12,
  Shader = 13,
  Subtract = 14,
};

// The mode for a stored number; numbers outside 0..14 give none.
std::optional<BlendMode> blendModeFromNumber(int n);
// Lower-case names ("add", "multiply", "normal", ...); unknown names give none.
std::optional<BlendMode> blendModeFromName(std::string_view name);
std::string_view blendModeName(BlendMode m);

}  // namespace platform
