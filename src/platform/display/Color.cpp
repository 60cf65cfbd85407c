/*
 * Converts blend modes to and from their numbers and names, applies colour transforms to packed
 * pixels and fills the matrix of ColorMatrixFilter. Both name lookups share one table, and each
 * transformed channel goes through one helper that rounds it and clamps it to 0..255.
 */
#include <algorithm>
#include <cmath>

#include "platform/display/BlendMode.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/Filters.h"

namespace platform {

namespace {
// Indexed by a mode's number, so the order must follow BlendMode's.
constexpr std::string_view kBlendNames[] = {"add",       "alpha",   "darken", "difference", "erase",
                                            "hardlight", "invert",  "layer",  "lighten",    "multiply",
                                            "normal",    "overlay", "screen", "shader",     "subtract"};

uint32_t channel(double v) {
  // Round half up; NaN counts as 0.
  if (!(v > 0)) return 0;
  // Clamps before the cast, because converting a double too large for uint32_t is undefined. Below
  // that, 127.5 (255 halved) becomes 128.
  if (v >= 255) return 255;
  return static_cast<uint32_t>(v + 0.5);
}
}  // namespace

std::optional<BlendMode> blendModeFromNumber(int n) {
  if (n < 0 || n > 14) return std::nullopt;
  return static_cast<BlendMode>(n);
}

std::optional<BlendMode> blendModeFromName(std::string_view name) {
  for (int i = 0; i < 15; ++i)
    if (kBlendNames[i] == name) return static_cast<BlendMode>(i);
  return std::nullopt;
}

std::string_view blendModeName(BlendMode m) {
  return kBlendNames[static_cast<int>(m)];
}

bool ColorTransform::isIdentity() const {
  return *this == ColorTransform();
}

uint32_t ColorTransform::apply(uint32_t argb) const {
  double a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  return channel(a * alphaMultiplier + alphaOffset) << 24 | channel(r * redMultiplier + redOffset) << 16 |
         channel(g * greenMultiplier + greenOffset) << 8 | channel(b * blueMultiplier + blueOffset);
}

ColorMatrixFilter::ColorMatrixFilter() : m_{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0} {}

// Starts from the identity matrix, so a list shorter than 20 keeps identity entries at the end;
// values past the twentieth are ignored.
ColorMatrixFilter::ColorMatrixFilter(const std::vector<double>& values) : ColorMatrixFilter() {
  std::copy_n(values.begin(), std::min<size_t>(values.size(), 20), m_.begin());
}

}  // namespace platform
