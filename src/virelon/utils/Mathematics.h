#pragma once

// Small numeric helpers used across the engine: integer and float clamping and rounding to the
// nearest integer with halves away from zero.

#include <cstdint>

namespace virelon::utils {

struct Mathematics {
  // min when value < min, otherwise max when value > max, otherwise value. With min > max a value
  // below min gives min and any other value gives max.
  static int32_t clamp(int32_t value, int32_t min, int32_t max) noexcept;
  // min when value < min, otherwise the smaller of value and max. NaN comes back unchanged.
  static double fclamp(double value, double min, double max) noexcept;
  // Nearest integer, halves away from zero: add or subtract 0.5, then truncate toward zero to 32
  // bits (core::toInt32). 0, -0 and NaN give 0.
  static int32_t round(double value) noexcept;
};

}  // namespace virelon::utils
