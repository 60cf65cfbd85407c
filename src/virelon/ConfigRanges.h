#pragma once
// The values the configuration's keys may take, shared by the game (which warns of a value
// outside them and takes the key's fallback) and the packer (which refuses it). A stage side and
// the window it makes (the stage times `gameScale`) stay within sizes a window, its textures and
// the software rasteriser handle; a scene id is a non-negative 32-bit integer; a port is a TCP
// port, 0 standing for none.
#include <cmath>
#include <cstdint>
#include <iterator>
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
    {"initSceneID", 0, INT32_MAX, 0},  // the game takes the lowest scene id instead (see Config)
    {"toolsetInterfacePort", 0, 65535, 0},
};
inline constexpr double kGameScaleFallback = 1;

// The most bytes the configuration file may hold: it is read whole and its parsed tree held at
// once. The packer holds each of its description files (game.json, which the configuration is
// made from, among them) to the same bound.
inline constexpr std::uintmax_t kLargestFileBytes = std::uintmax_t(16) << 20;

// What a control's key list holds, for the messages of the game and the packer (the names are
// Key's table).
inline constexpr std::string_view kKeyNameExpected = "a key name such as \"LEFT\", \"A\" or \"SPACE\"";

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

// "A, B or C": the names a key takes, for a message.
template <class Names>
std::string oneOf(const Names& names) {
  const size_t count = std::size(names);
  std::string text;
  size_t i = 0;
  for (std::string_view name : names) {
    if (i > 0) text += i + 1 == count ? " or " : ", ";
    text += name;
    ++i;
  }
  return text;
}

template <class Names>
bool isOneOf(const Names& names, std::string_view name) {
  for (std::string_view n : names) {
    if (n == name) return true;
  }
  return false;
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
