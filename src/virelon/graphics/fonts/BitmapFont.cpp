#include "virelon/graphics/fonts/BitmapFont.h"

#include <algorithm>
#include <pugixml.hpp>

#include "core/Numbers.h"

namespace virelon::graphics {

namespace {

int32_t number(const pugi::xml_node& node, const char* name) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) return 0;
  const double v = a.as_double(0);
  return core::toInt32(v);
}

}  // namespace

BitmapFont& BitmapFont::loadAngelCode(std::shared_ptr<platform::BitmapData> image, const pugi::xml_document& description) {
  glyphs_.clear();
  lineHeight_ = fontHeight_ = 0;
  image_ = std::move(image);
  if (!image_) return *this;
  const pugi::xml_node font = description.child("font");
  lineHeight_ = number(font.child("common"), "lineHeight");
  fontHeight_ = std::max(0, lineHeight_);
  const platform::Rectangle bounds(0, 0, image_->width(), image_->height());
  for (pugi::xml_node c = font.child("chars").child("char"); c; c = c.next_sibling("char")) {
    BitmapGlyph g;
    g.id = number(c, "id");
    g.rect = platform::Rectangle(number(c, "x"), number(c, "y"), number(c, "width"), number(c, "height"))
                 .intersection(bounds);
    g.xOffset = number(c, "xoffset");
    g.yOffset = number(c, "yoffset");
    g.xAdvance = number(c, "xadvance");
    fontHeight_ = std::max<int32_t>(fontHeight_, core::toInt32(g.rect.height) + std::max(0, g.yOffset));
    glyphs_[g.id] = g;
  }
  return *this;
}

}  // namespace virelon::graphics
