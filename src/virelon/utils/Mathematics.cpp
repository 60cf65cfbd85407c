#include "virelon/utils/Mathematics.h"

#include "core/Numbers.h"

namespace virelon::utils {

int32_t Mathematics::clamp(int32_t value, int32_t min, int32_t max) noexcept {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

double Mathematics::fclamp(double value, double min, double max) noexcept {
  if (value < min) return min;
  // Written out rather than std::min so that a NaN value is answered as it is.
  return max < value ? max : value;
}

int32_t Mathematics::round(double value) noexcept {
  if (value > 0) return core::toInt32(value + 0.5);
  if (value < 0) return core::toInt32(value - 0.5);
  return 0;
}

}  // namespace virelon::utils
