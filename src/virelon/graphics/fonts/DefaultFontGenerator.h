#pragma once
// The engine's own small pixel font, so that a text label always has a font. It is held as a
// table of bits, painted into a glyph strip when first asked for, loaded as a strip font and
// stored in the font registry as "default".
#include <string_view>

namespace virelon::graphics {

struct DefaultFontGenerator {
  // 96 glyph records back to back: the letter, the box width and height (one digit each), then
  // width x height pixels "0" (unlit) or "1" (lit), row by row from the top.
  static const std::string_view fontData;

  // Builds a new default font and stores it as "default", replacing any font stored there.
  static void generateAndStoreDefaultFont();
};

}  // namespace virelon::graphics
