#pragma once
// The glyph table of a bitmap font, read from its glyph image and its AngelCode-style XML
// description (the "font" element's "common" line height and its "chars"/"char" entries). The
// text drawing of the drawing subsystem measures and draws with it.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/display/BitmapData.h"
#include "platform/display/Rectangle.h"

namespace pugi {
class xml_document;
}

namespace virelon::graphics {

struct BitmapGlyph {
  int32_t id = 0;
  platform::Rectangle rect;  // in the glyph image
  int32_t xOffset = 0, yOffset = 0, xAdvance = 0;
};

class BitmapFont {
 public:
  // Clears the font and fills it from the image and the parsed description; with no image the
  // font stays empty. Glyph rectangles are clipped to the image; values that are not numbers
  // read as 0. Returns the font itself.
  BitmapFont& loadAngelCode(std::shared_ptr<platform::BitmapData> image, const pugi::xml_document& description);
  // The greatest glyph extent (line height, or the tallest glyph with its offset).
  int32_t getFontHeight() const { return fontHeight_; }
  const BitmapGlyph* glyph(int32_t id) const {
    auto it = glyphs_.find(id);
    return it == glyphs_.end() ? nullptr : &it->second;
  }
  size_t glyphCount() const { return glyphs_.size(); }
  const std::shared_ptr<platform::BitmapData>& image() const { return image_; }
  int32_t lineHeight() const { return lineHeight_; }

  bool isDefault = false;

 private:
  std::shared_ptr<platform::BitmapData> image_;
  std::unordered_map<int32_t, BitmapGlyph> glyphs_;
  int32_t lineHeight_ = 0;
  int32_t fontHeight_ = 0;
};

}  // namespace virelon::graphics
