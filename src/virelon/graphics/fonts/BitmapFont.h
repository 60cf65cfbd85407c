#pragma once
// A bitmap font: character codes mapped to glyphs cut out of one glyph image. It measures text
// and draws it, as tiles of a display tile map (text labels) or into a bitmap (the drawing
// context's text and text on images). Fonts come from an AngelCode descriptor (XML form) with
// its glyph image, or from a glyph strip with the string of its letters (the built-in default
// font). A small registry keeps fonts under names.
//
// Text is read one byte at a time. A byte of 128 or more never selects a glyph; "~x" followed by
// up to four hexadecimal digits is the escape that names any code (the form the scripting
// interface writes for characters above 127). A code without a glyph adds nothing.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"
#include "platform/display/Tilemap.h"
#include "virelon/graphics/fonts/FontSymbol.h"

namespace pugi {
class xml_document;
}

namespace virelon::graphics {

class BitmapFont {
 public:
  BitmapFont() = default;

  // Loading. Each loader starts with reset(); without an image the font stays empty. Both
  // return the font itself.
  BitmapFont& loadAngelCode(std::shared_ptr<platform::BitmapData> image, const pugi::xml_document& descriptor);
  BitmapFont& loadPixelizer(std::shared_ptr<platform::BitmapData> image, std::string_view letters);
  // Finds the glyph boxes of a strip (appended to rects, in reading order) and returns a copy of
  // the image whose background pixels are made transparent. The image given is not changed.
  std::shared_ptr<platform::BitmapData> prepareBitmapData(const platform::BitmapData& image,
                                                          std::vector<platform::Rectangle>& rects);
  // Adds one glyph. A rectangle of width or height 0 becomes 1 wide or high (the caller's
  // rectangle is changed); a code set twice keeps the later glyph but counts twice.
  void setGlyph(int32_t code, platform::Rectangle& rect, int32_t glyphNumber, int32_t xoffset = 0,
                int32_t yoffset = 0, int32_t xadvance = 0);
  // Drops the tile set and every glyph; lineSpacing and isDefault stay.
  void reset();
  // Drops the tile set and the glyphs; the font draws nothing until loaded again.
  void dispose();

  // Width in whole pixels: the advances of the glyphs read, scaled and rounded (halves up),
  // plus letterSpacing (unscaled) between every two bytes of the text.
  int32_t getTextWidth(std::string_view text, int32_t letterSpacing = 0, double fontScale = 1.0) const;
  // Adds one tile per visible glyph of one line to the map, the pen starting at the offsets.
  void render(platform::Tilemap& tilemap, std::string_view text, double alpha, double offsetX, double offsetY,
              double letterSpacing, double fontScale);
  // Draws one line into the bitmap through a temporary tile map over the glyphs; with useColor
  // the glyphs' red, green and blue are multiplied by color's (0xRRGGBB).
  void renderToImg(platform::BitmapData& target, std::string_view text, uint32_t color, double alpha,
                   double offsetX, double offsetY, double letterSpacing, double fontScale, bool useColor = true);

  // The height of one line: the largest glyph height plus its y offset.
  int32_t getFontHeight() const { return maxHeight_; }
  const std::shared_ptr<platform::Tileset>& getTileset() const { return tileset_; }
  // True when ch occurs in the letters of the font (in load order).
  bool containsCharacter(std::string_view ch) const;
  // rgb with alpha (0..255) as its top byte.
  static uint32_t toARGB(uint32_t rgb, uint32_t alpha) { return rgb + alpha * 0x1000000u; }

  int32_t numLetters() const { return numLetters_; }
  const FontSymbol* glyph(int32_t code) const {
    auto it = glyphs_.find(code);
    return it == glyphs_.end() ? nullptr : &it->second;
  }
  size_t glyphCount() const { return glyphs_.size(); }
  const std::string& glyphString() const { return glyphString_; }
  const platform::Point& pen() const { return point_; }

  // Registry of fonts by name; entries live for the rest of the program.
  static void store(const std::string& name, std::shared_ptr<BitmapFont> font);
  static std::shared_ptr<BitmapFont> fetch(const std::string& name);

  // Marks the engine's default font (set by the font resource).
  bool isDefault = false;
  // The descriptor's line height (AngelCode fonts only); nothing in the text drawing reads it.
  int32_t lineSpacing = 0;

 private:
  std::unordered_map<int32_t, FontSymbol> glyphs_;
  int32_t numLetters_ = 0;
  std::shared_ptr<platform::Tileset> tileset_;
  std::string glyphString_;
  int32_t maxHeight_ = 0;
  platform::Point point_;

  static std::map<std::string, std::shared_ptr<BitmapFont>, std::less<>>& storedFonts();
};

}  // namespace virelon::graphics
