#pragma once
// The values the configuration's numeric keys may take, shared by the game (which warns of a
// value outside them and takes the key's default) and the packer (which refuses it). A stage side
// and the window it makes (the stage times `gameScale`) stay within sizes a window, its textures
// and the software rasteriser handle; a scene id is a non-negative 32-bit integer.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace virelon::config_ranges {

struct IntegerRange {
  std::string_view key;
  int64_t min;
  int64_t max;
  int32_t fallback;  // what a value outside the range is replaced by
};

inline constexpr int64_t kLargestSide = 8192;
inline constexpr IntegerRange kIntegers[] = {
    {"stageWidth", 1, kLargestSide, 320},
    {"stageHeight", 1, kLargestSide, 180},
    {"initSceneID", 0, INT32_MAX, 0},
};
inline constexpr double kGameScaleFallback = 1;

inline const IntegerRange* integerRange(std::string_view key) {
  for (const IntegerRange& r : kIntegers) {
    if (r.key == key) return &r;
  }
  return nullptr;
}

// A whole number inside the range (a fraction, an infinity or a value past either end is not).
inline bool inRange(const IntegerRange& r, double v) {
  return std::isfinite(v) && std::trunc(v) == v && v >= double(r.min) && v <= double(r.max);
}

inline std::string describe(const IntegerRange& r) {
  return "an integer from " + std::to_string(r.min) + " to " + std::to_string(r.max);
}

// The window a scale makes of a stage, truncated as the screen set-up truncates it.
inline bool windowFits(double gameScale, int64_t stageWidth, int64_t stageHeight) {
  if (!std::isfinite(gameScale) || gameScale <= 0) return false;
  const double w = std::trunc(double(stageWidth) * gameScale);
  const double h = std::trunc(double(stageHeight) * gameScale);
  return w >= 1 && h >= 1 && w <= double(kLargestSide) && h <= double(kLargestSide);
}

inline std::string describeGameScale(int64_t stageWidth, int64_t stageHeight) {
  return "a number making a window from 1 to " + std::to_string(kLargestSide) + " pixels wide and high of the " +
         std::to_string(stageWidth) + " x " + std::to_string(stageHeight) + " stage";
}

}  // namespace virelon::config_ranges
