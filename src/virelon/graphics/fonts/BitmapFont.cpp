/*
 * Builds a font's table of glyphs from an XML descriptor or a scanned strip image, then measures
 * and draws text with it. Both loaders empty the font, create a tile set over the image and pass
 * their boxes to setGlyph, which keeps tile set, table and line height in step. Measuring and
 * drawing both read text through readCodes, so they agree on which glyphs a string names. Drawing
 * moves the member pen point_ and adds tiles to a map; drawing into a bitmap fills a temporary map
 * first.
 */
#include "virelon/graphics/fonts/BitmapFont.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <pugixml.hpp>

#include "core/Numbers.h"
#include "platform/display/ColorTransform.h"

namespace virelon::graphics {

namespace {

int32_t saturate(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// NaN needs its own answer, as converting it to an integer is undefined. Other values are clamped
// before the cast, which then drops the fraction.
int32_t saturate(double v) {
  if (std::isnan(v)) return 0;
  return int32_t(std::clamp(v, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

// A descriptor's integer: leading blanks and a sign allowed, reading stops at the first
// non-digit; missing or without digits gives 0, and values past the 32-bit range saturate.
int32_t integerAttribute(const pugi::xml_node& node, const char* name) {
  // pugixml gives an empty string for a missing attribute, so the loops below stop at once and the
  // result is 0.
  const char* s = node.attribute(name).value();
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  int64_t v = 0;
  // 2^32 lies outside the 32-bit range with either sign, and 2^32 * 10 + 9 still fits in 64 bits,
  // so a long run of digits cannot overflow before saturate clamps it.
  for (; *s >= '0' && *s <= '9'; ++s) {
    v = v * 10 + (*s - '0');
    if (v > int64_t(1) << 32) v = int64_t(1) << 32;  // already out of range: stop growing
  }
  return saturate(negative ? -v : v);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Calls each(code) for every code the text names, in order: one per byte below 128, and one per
// "~x" escape (the escape's own characters are skipped). Bytes of 128 or more name nothing.
template <class F>
void readCodes(std::string_view text, F&& each) {
  size_t next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i < next) continue;
    next = i + 1;
    int32_t code = static_cast<unsigned char>(text[i]);
    if (code == '~' && i + 1 < text.size() && text[i + 1] == 'x') {
      code = 0;
      for (size_t k = i + 2; k < std::min(i + 6, text.size()); ++k) {
        const int d = hexDigit(text[k]);
        if (d < 0) break;
        code = code * 16 + d;
      }
      // An escape takes six bytes even when its digits stop early, so shorter codes are padded to
      // four digits: "~x00e9" gives 14 * 16 + 9 = 233.
      next = i + 6;
    } else if (code >= 128) {
      continue;
    }
    each(code);
  }
}

}  // namespace

void BitmapFont::reset() {
  tileset_.reset();
  numLetters_ = 0;
  maxHeight_ = 0;
  glyphs_ = {};
  glyphString_.clear();
}

// Unlike reset, this keeps the line height and the letter string, so getFontHeight and
// containsCharacter answer as before.
void BitmapFont::dispose() {
  tileset_.reset();
  glyphs_ = {};
  numLetters_ = 0;
}

void BitmapFont::setGlyph(int32_t code, platform::Rectangle& rect, int32_t glyphNumber, int32_t xoffset,
                          int32_t yoffset, int32_t xadvance) {
  if (rect.width == 0) rect.width = 1;
  if (rect.height == 0) rect.height = 1;
  // Tiles are later created from glyphNumber, so it has to match the rectangle's place in the tile
  // set. A repeated code still adds its rectangle, which keeps the numbers of later glyphs
  // aligned.
  if (tileset_) tileset_->addRect(rect);
  glyphs_[code] = FontSymbol{xoffset, yoffset, xadvance, glyphNumber};
  ++numLetters_;
  // The line height is the lowest glyph edge: a height of 12 at y offset 3 reaches 15. The sum is
  // made in 64 bits because both parts may be near the 32-bit limit.
  const int32_t extent = saturate(saturate(std::floor(rect.height)) + int64_t(yoffset));
  if (extent > maxHeight_) maxHeight_ = extent;
}

BitmapFont& BitmapFont::loadAngelCode(std::shared_ptr<platform::BitmapData> image,
                                      const pugi::xml_document& descriptor) {
  reset();
  if (!image) return *this;
  glyphString_.clear();
  tileset_ = std::make_shared<platform::Tileset>(std::move(image));
  pugi::xml_node chars;
  for (const pugi::xml_node& font : descriptor.children("font")) {
    for (const pugi::xml_node& element : font.children()) {
      if (element.type() != pugi::node_element) continue;
      const std::string_view name = element.name();
      if (name == "common") {
        lineSpacing = integerAttribute(element, "lineHeight");
      } else if (name == "chars") {
        chars = element;  // the last one counts
      }
    }
  }
  // Without a chars element the font keeps its tile set and line height but has no glyphs.
  if (!chars) return *this;
  int32_t n = 0;
  for (const pugi::xml_node& c : chars.children("char")) {
    platform::Rectangle rect(integerAttribute(c, "x"), integerAttribute(c, "y"), integerAttribute(c, "width"),
                             integerAttribute(c, "height"));
    int32_t xoffset = integerAttribute(c, "xoffset");
    const int32_t yoffset = integerAttribute(c, "yoffset");
    const int32_t code = integerAttribute(c, "id");
    int32_t advance = integerAttribute(c, "xadvance");
    // Codes past one byte only matter for containsCharacter, which looks at single bytes.
    if (code >= 0 && code <= 255) glyphString_.push_back(static_cast<char>(code));
    // A glyph wider than its advance would run into the next one, so it is given its full width
    // and no offset: width 10, advance 8 and offset 1 become advance 10 and offset 0.
    if (rect.width > advance) {
      advance = int32_t(rect.width);
      xoffset = 0;
    }
    // The space and code 0 get y offset 1, so that a large offset in the descriptor does not raise
    // the line height. A space of height 0 becomes 1 high and reaches only 2.
    const bool blank = code == 32 || code == 0;
    setGlyph(code, rect, n, xoffset, blank ? 1 : yoffset, advance);
    ++n;
  }
  return *this;
}

std::shared_ptr<platform::BitmapData> BitmapFont::prepareBitmapData(const platform::BitmapData& image,
                                                                    std::vector<platform::Rectangle>& rects) {
  const int w = image.width(), h = image.height();
  // The scan compares colours without alpha, while the clearing at the end compares all 32 bits
  // with this corner pixel.
  const uint32_t corner = image.getPixel32(0, 0);
  const uint32_t background = corner & 0xFFFFFF;
  auto isGlyph = [&](int x, int y) { return image.getPixel(x, y) != background; };
  // Every scan stops at the image's edge, so a glyph touching it ends there.
  for (int y = 0; y < h;) {
    int rowHeight = 0;
    for (int x = 0; x < w;) {
      if (!isGlyph(x, y)) {
        ++x;
        continue;
      }
      // The box is measured along its top row and left column only, so both must be free of
      // background pixels. A 5 x 7 box at (1, 1) moves x to 7, past one separating column, and
      // after the row y goes to 9.
      int gw = 0, gh = 0;
      while (x + gw < w && isGlyph(x + gw, y)) ++gw;
      while (y + gh < h && isGlyph(x, y + gh)) ++gh;
      rects.emplace_back(x, y, gw, gh);
      rowHeight = std::max(rowHeight, gh);
      maxHeight_ = std::max(maxHeight_, gh);
      x += gw + 1;
    }
    y += rowHeight + 1;
  }
  auto copy = image.clone();
  uint32_t* p = copy->mutablePixels();
  for (size_t i = 0, n = size_t(copy->width()) * size_t(copy->height()); i < n; ++i) {
    if (p[i] == corner) p[i] = 0;
  }
  return copy;
}

BitmapFont& BitmapFont::loadPixelizer(std::shared_ptr<platform::BitmapData> image, std::string_view letters) {
  reset();
  // Set before the image check, so containsCharacter knows the letters even when there is no
  // image.
  glyphString_ = std::string(letters);
  if (!image) return *this;
  std::vector<platform::Rectangle> rects;
  tileset_ = std::make_shared<platform::Tileset>(prepareBitmapData(*image, rects));
  for (size_t i = 0; i < rects.size(); ++i) {
    // Boxes beyond the last letter share code 0, where the latest replaces the one before. Letters
    // beyond the last box get no glyph.
    const int32_t code = i < letters.size() ? static_cast<unsigned char>(letters[i]) : 0;
    setGlyph(code, rects[i], int32_t(i), 0, 0, saturate(std::floor(rects[i].width)));
  }
  return *this;
}

int32_t BitmapFont::getTextWidth(std::string_view text, int32_t letterSpacing, double fontScale) const {
  int64_t sum = 0;
  readCodes(text, [&](int32_t code) {
    if (const FontSymbol* g = glyph(code)) sum += g->xadvance;
  });
  // Three advances of 7 at scale 1.5 make 31.5, rounded to 32; a letter spacing of 2 then adds 4,
  // giving 36.
  int64_t width = saturate(std::floor(double(sum) * fontScale + 0.5));
  if (text.size() >= 2) width += int64_t(text.size() - 1) * letterSpacing;
  return saturate(width);
}

void BitmapFont::render(platform::Tilemap& tilemap, std::string_view text, double alpha, double offsetX,
                        double offsetY, double letterSpacing, double fontScale) {
  // The pen restarts at the offsets on each call, so one row can be drawn repeatedly, and pen()
  // afterwards tells where the text ended.
  point_.setTo(offsetX, offsetY);
  readCodes(text, [&](int32_t code) {
    const FontSymbol* g = glyph(code);
    if (!g) return;
    // A space moves the pen but needs no tile.
    if (code != 32) {
      auto tile = std::make_shared<platform::Tile>(g->tileID, point_.x + fontScale * g->xoffset,
                                                   point_.y + fontScale * g->yoffset, fontScale, fontScale);
      tile->alpha = alpha;
      tilemap.addTile(std::move(tile));
    }
    point_.x += fontScale * g->xadvance + letterSpacing;
  });
}

void BitmapFont::renderToImg(platform::BitmapData& target, std::string_view text, uint32_t color, double alpha,
                             double offsetX, double offsetY, double letterSpacing, double fontScale, bool useColor) {
  platform::Tilemap map(target.width(), target.height(), tileset_);
  render(map, text, alpha, offsetX, offsetY, letterSpacing, fontScale);
  if (useColor) {
    // Each channel becomes a factor from 0 to 1: 0xFF8000 gives 1, about 0.5 and 0.
    const platform::ColorTransform tint(((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                                        (color & 0xFF) / 255.0, 1);
    target.draw(map, nullptr, &tint);
  } else {
    target.draw(map);
  }
  map.removeTiles();
}

// An empty ch is always found. Several bytes must stand next to each other in load order, and
// escapes are not decoded.
bool BitmapFont::containsCharacter(std::string_view ch) const { return glyphString_.find(ch) != std::string::npos; }

// The map is created on the first call, so fonts can be stored at any point of program start.
std::map<std::string, std::shared_ptr<BitmapFont>, std::less<>>& BitmapFont::storedFonts() {
  static std::map<std::string, std::shared_ptr<BitmapFont>, std::less<>> fonts;
  return fonts;
}

// A font already stored under the name is replaced, but lives on while others hold it.
void BitmapFont::store(const std::string& name, std::shared_ptr<BitmapFont> font) {
  storedFonts()[name] = std::move(font);
}

// Uses find because operator[] would insert an empty entry for an unknown name.
std::shared_ptr<BitmapFont> BitmapFont::fetch(const std::string& name) {
  auto& fonts = storedFonts();
  auto it = fonts.find(name);
  return it == fonts.end() ? nullptr : it->second;
}

}  // namespace virelon::graphics
