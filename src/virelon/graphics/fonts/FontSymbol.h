#pragma once
// One glyph of a bitmap font, in font pixels.
#include <cstdint>

namespace virelon::graphics {

struct FontSymbol {
  int32_t xoffset = 0;   // pen position to the glyph's left edge
  int32_t yoffset = 0;   // line top to the glyph's top edge
  int32_t xadvance = 0;  // how far the pen moves after the glyph
  int32_t tileID = 0;    // the glyph's rectangle in the font's tile set (its glyph number)
};

}  // namespace virelon::graphics
