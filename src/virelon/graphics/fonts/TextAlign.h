#pragma once
// Row alignment of text labels. Any other value lays rows out as LEFT.
#include <cstdint>

namespace virelon::graphics {

struct TextAlign {
  static constexpr int32_t LEFT = 1;
  static constexpr int32_t RIGHT = 2;
  static constexpr int32_t CENTER = 3;
};

}  // namespace virelon::graphics
