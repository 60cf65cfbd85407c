/*
 * Builds the bitmap fonts the text tests draw with, entirely in memory. Glyphs are painted from
 * rows of characters into an image, the descriptor text gives each glyph's rectangle and metrics,
 * and loadAngelCode joins the two. Descriptor and image must be changed together, since each
 * char's x, y, width and height name the area that angelImage paints. Each call makes a new image
 * and font, so a test can alter one without affecting another.
 */
#include "TestFonts.h"

#include <pugixml.hpp>

namespace graphicstest {

void paint(platform::BitmapData& image, int x, int y, const std::vector<std::string>& rows, uint32_t color) {
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      if (rows[r][c] == '#') image.setPixel32(x + int(c), y + int(r), color);
}

// "H" advances 8 and "i" 4, and the cache test expects "Hi" to be 12 wide, so the kerning of -1 is
// not subtracted there.
const char* const kAngelDescriptor = R"(<?xml version="1.0"?>
<font>
  <info face="Test Block" size="9" lspace="0"/>
  <common lineHeight="11" base="9" scaleW="32" scaleH="12" pages="1"/>
  <pages><page id="0" file="test.png"/></pages>
  <chars count="5">
    <char id="72" x="0" y="0" width="6" height="8" xoffset="1" yoffset="1" xadvance="8"/>
    <char id="105" x="8" y="0" width="2" height="8" xoffset="1" yoffset="1" xadvance="4"/>
    <char id="109" x="12" y="0" width="7" height="6" xoffset="1" yoffset="3" xadvance="9"/>
    <char id="233" x="20" y="0" width="6" height="9" xoffset="1" yoffset="0" xadvance="8"/>
    <char id="32" x="30" y="0" width="0" height="0" xoffset="0" yoffset="0" xadvance="4"/>
  </chars>
  <kernings count="1"><kerning first="72" second="105" amount="-1"/></kernings>
</font>)";

std::shared_ptr<platform::BitmapData> angelImage() {
  auto image = platform::BitmapData::create(32, 12, true, 0);
  paint(*image, 0, 0, {"##..##", "##..##", "##..##", "######", "######", "##..##", "##..##", "##..##"});
  paint(*image, 8, 0, {"##", "..", "##", "##", "##", "##", "##", "##"});
  paint(*image, 12, 0, {"##.##..", "#######", "##.#.##", "##.#.##", "##.#.##", "##.#.##"});
  paint(*image, 20, 0, {"...##.", "..##..", "......", ".####.", "##..##", "######", "##....", "##..##", ".####."});
  return image;
}

std::shared_ptr<virelon::graphics::BitmapFont> angelFont() {
  pugi::xml_document doc;
  doc.load_string(kAngelDescriptor);
  auto font = std::make_shared<virelon::graphics::BitmapFont>();
  // The document is destroyed on return, so the font must not keep references into it.
  font->loadAngelCode(angelImage(), doc);
  return font;
}

std::shared_ptr<virelon::graphics::BitmapFont> fontFromDescriptor(const std::string& xml) {
  pugi::xml_document doc;
  doc.load_string(xml.c_str());
  auto font = std::make_shared<virelon::graphics::BitmapFont>();
  font->loadAngelCode(platform::BitmapData::create(64, 64, true, 0), doc);
  return font;
}

}  // namespace graphicstest
