// The bitmap-font descriptor reader on arbitrary text: the descriptor is parsed as the font
// resource parses it, read into a font over a small glyph image, and the font then measures and
// draws a text that names every code of one byte and a few escapes, into a tile map and into a
// bitmap. Whatever the numbers in the descriptor (huge, negative, missing), loading and drawing
// must end without a crash, and with an empty font when nothing usable is listed.
#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <string>

#include "platform/display/BitmapData.h"
#include "platform/display/Tilemap.h"
#include "virelon/graphics/fonts/BitmapFont.h"

namespace {

std::string sampleText() {
  std::string text = "Hi mm ~x00E9 ~x ~xFFFF~x7";
  for (int c = 1; c < 256; ++c) text.push_back(char(c));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string text = sampleText();
  static const auto image = [] {
    auto img = platform::BitmapData::create(32, 16, true, 0);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x)
        if ((x + y) % 3 == 0) img->setPixel32(x, y, 0xFFFFFFFF);
    return img;
  }();
  pugi::xml_document doc;
  if (!doc.load_buffer(data, size)) doc.reset();
  virelon::graphics::BitmapFont font;
  font.loadAngelCode(image, doc);
  for (double scale : {1.0, 0.5, 3.0}) {
    const int32_t width = font.getTextWidth(text, 1, scale);
    platform::Tilemap map(64, 16, font.getTileset());
    font.render(map, text, 1, 0, 0, 1, scale);
    auto target = platform::BitmapData::create(64, 16, true, 0);
    font.renderToImg(*target, text, 0x336699, 0.5, -3, 2, -1, scale);
    (void)width;
  }
  (void)font.containsCharacter("A");
  return 0;
}
