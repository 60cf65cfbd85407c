// Bitmap fonts: reading text (escapes, bytes without glyphs), measuring, drawing into tile maps
// and bitmaps, the two loaders and the registry.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "TestFonts.h"
#include "platform/display/Tilemap.h"
#include "virelon/graphics/fonts/BitmapFont.h"

namespace {

using graphicstest::fontFromDescriptor;
using graphicstest::paint;
using platform::BitmapData;
using virelon::graphics::BitmapFont;

// Advances: A 5, B 4, blank 3, code 4 7, code 233 6; letters of one pixel, so no width exceeds
// its advance.
std::shared_ptr<BitmapFont> measuringFont() {
  return fontFromDescriptor(R"(<font><chars>
    <char id="65" width="1" height="6" xadvance="5"/>
    <char id="66" x="2" width="1" height="6" xoffset="1" yoffset="2" xadvance="4"/>
    <char id="32" xadvance="3"/>
    <char id="4" x="4" width="1" height="1" xadvance="7"/>
    <char id="233" x="6" width="1" height="1" xadvance="6"/>
  </chars></font>)");
}

TEST(BitmapFont, TextWidth) {
  auto font = measuringFont();
  struct Case {
    const char* text;
    int32_t spacing;
    double scale;
    int32_t width;
  } cases[] = {
      {"", 5, 1, 0},
      {"A", 5, 1, 5},                     // one unit: no letter spacing
      {"AB", 2, 1.5, 16},                 // floor(13.5 + 0.5) + 2
      {"ABA", 3, 1, 14 + 6},              // two gaps
      {"A B", 0, 1, 12},                  // the blank has width
      {"~x00E9A", 1, 1, 6 + 5 + 6},       // seven units: six spacings, though only two glyphs
      {"A?B", 0, 1, 9},                   // no glyph: no width...
      {"A?B", 1, 1, 9 + 2},               // ...but it counts among the spacings
      {"~yA", 0, 1, 5},                   // a tilde without "x" is an ordinary character
      {"A~x004", 0, 1, 5 + 7},            // three digits left at the end: code 4
      {"~xZZZZA", 0, 1, 5},               // no digits: code 0, which has no glyph
      {"\xC3\xA9", 0, 1, 0},              // bytes of 128 and more never select a glyph
      {"AAAAA", 0, 0.5, 13},              // 12.5: halves go up
      {"~x00e9~x00E9", 0, 1, 12},         // lower-case digits too
  };
  for (const Case& c : cases) {
    EXPECT_EQ(font->getTextWidth(c.text, c.spacing, c.scale), c.width) << '"' << c.text << "\" spacing " << c.spacing;
  }
}

TEST(BitmapFont, RenderPlacesOneTilePerVisibleGlyph) {
  auto font = measuringFont();
  platform::Tilemap map(100, 20, font->getTileset());
  font->render(map, "B ?~x00E9B", 0.5, 3, 4, 1, 2);
  // B at pen 3: +2*1 offset; blank: no tile, advances 2*3+1; '?' nothing; escape glyph; B again.
  ASSERT_EQ(map.numTiles(), 3);
  struct Expect {
    int id;
    double x, y;
  } expect[] = {{1, 3 + 2, 4 + 4}, {4, 3 + 9 + 7, 4}, {1, 3 + 9 + 7 + 13 + 2, 4 + 4}};
  for (int i = 0; i < 3; ++i) {
    auto t = map.getTileAt(i);
    EXPECT_EQ(t->id, expect[i].id) << i;
    EXPECT_DOUBLE_EQ(t->x, expect[i].x) << i;
    EXPECT_DOUBLE_EQ(t->y, expect[i].y) << i;
    EXPECT_DOUBLE_EQ(t->scaleX, 2);
    EXPECT_DOUBLE_EQ(t->scaleY, 2);
    EXPECT_DOUBLE_EQ(t->alpha, 0.5);
  }
  // One letter spacing per glyph, the last one included; the line stays at its y.
  EXPECT_DOUBLE_EQ(font->pen().x, 3 + 9 + 7 + 13 + 9);
  EXPECT_DOUBLE_EQ(font->pen().y, 4);
}

TEST(BitmapFont, AngelCodeDescriptor) {
  auto font = fontFromDescriptor(R"(<font>
      <common lineHeight=" 13px"/>
      <chars><char id="65" width="3" height="3" xadvance="2"/></chars>
    </font>
    <font>
      <chars>
        <char id="72" x="1" y="2" width="9" height="5" xoffset="3" yoffset="2" xadvance="7"/>
        <char id="32" width="2" height="4" yoffset="-5" xadvance="4"/>
        <char id="0" xadvance="1"/>
        <char id="88" width="0" height="0" yoffset="6" xadvance="+2junk"/>
        <char id="72" x="12" width="2" height="3" xoffset="-1" yoffset="0" xadvance="3"/>
        <kerning first="72"/>
        <char id="300" width="1" height="1" xadvance="1"/>
      </chars>
    </font>)");
  EXPECT_EQ(font->lineSpacing, 13);     // blanks and a trailing non-digit are read past
  EXPECT_EQ(font->getFontHeight(), 7);  // X: 1 x 1 with y offset 6
  EXPECT_EQ(font->numLetters(), 6);     // the later "chars" only; H counted twice
  EXPECT_EQ(font->glyphCount(), 5u);
  EXPECT_FALSE(font->glyph(65)) << "an earlier chars element is replaced by a later one";
  const auto* h = font->glyph(72);  // the later H replaced the earlier
  ASSERT_TRUE(h);
  EXPECT_EQ(h->tileID, 4);
  EXPECT_EQ(h->xoffset, -1);
  EXPECT_EQ(h->xadvance, 3);
  const auto* blank = font->glyph(32);
  EXPECT_EQ(blank->yoffset, 1) << "the blank's y offset is always 1";
  EXPECT_EQ(font->glyph(0)->yoffset, 1);
  EXPECT_EQ(font->glyph(88)->xadvance, 2);
  const platform::Rectangle* x = font->getTileset()->getRect(3);
  EXPECT_EQ(*x, platform::Rectangle(0, 0, 1, 1)) << "a 0 x 0 glyph becomes 1 x 1";
  EXPECT_EQ(font->glyphString(), std::string("H \0XH", 5));
  EXPECT_TRUE(font->containsCharacter("X"));
  EXPECT_FALSE(font->containsCharacter("A"));

  // A width over the advance becomes the advance, and the x offset 0.
  auto wide = fontFromDescriptor(R"(<font><chars>
      <char id="87" width="9" height="2" xoffset="3" xadvance="7"/></chars></font>)");
  EXPECT_EQ(wide->glyph(87)->xadvance, 9);
  EXPECT_EQ(wide->glyph(87)->xoffset, 0);
}

TEST(BitmapFont, RenderNeverAddsATileForTheBlank) {
  auto font = graphicstest::angelFont();
  platform::Tilemap map(100, 20, font->getTileset());
  font->render(map, "   ", 1, 0, 0, 0, 1);
  EXPECT_EQ(map.numTiles(), 0);
  EXPECT_DOUBLE_EQ(font->pen().x, 12);
}

TEST(BitmapFont, LoadersWithoutAnImageLeaveTheFontEmpty) {
  pugi::xml_document doc;
  doc.load_string(graphicstest::kAngelDescriptor);
  BitmapFont font;
  font.lineSpacing = 4;
  font.loadAngelCode(nullptr, doc);
  EXPECT_EQ(font.glyphCount(), 0u);
  EXPECT_EQ(font.getTextWidth("Him"), 0);
  EXPECT_EQ(font.lineSpacing, 4) << "reset leaves the line spacing";
  font.loadPixelizer(nullptr, "abc");
  EXPECT_EQ(font.glyphString(), "abc");
  EXPECT_EQ(font.numLetters(), 0);
  auto target = BitmapData::create(8, 8, true, 0);
  font.renderToImg(*target, "abc", 0xFFFFFF, 1, 0, 0, 0, 1);  // nothing to draw with: no change
  EXPECT_EQ(target->getPixel32(0, 0), 0u);
}

// A strip of grey background: glyphs of one row share their top edge; transparent pixels
// inside a glyph's box count as glyph (their colour without alpha is black, not grey).
TEST(BitmapFont, GlyphStrip) {
  auto strip = BitmapData::create(16, 9, true, 0xFF888888);
  paint(*strip, 1, 1, {"###", "#.#", "###"});
  strip->setPixel32(2, 2, 0);  // transparent inside the first glyph
  paint(*strip, 5, 1, {"##", "##", "##", "##"});
  paint(*strip, 1, 6, {"#####"});  // second row, below the tallest glyph of the first
  paint(*strip, 13, 6, {"###", "###", "###"});  // touches the right and bottom edges
  const uint32_t before = strip->getPixel32(0, 0);

  BitmapFont font;
  font.loadPixelizer(strip, "ab");  // four glyphs, two letters
  EXPECT_EQ(strip->getPixel32(0, 0), before) << "the given image is not changed";
  EXPECT_EQ(font.numLetters(), 4);
  EXPECT_EQ(font.getFontHeight(), 4);
  const auto& set = *font.getTileset();
  ASSERT_EQ(set.numRects(), 4);
  EXPECT_EQ(*set.getRect(0), platform::Rectangle(1, 1, 3, 3));
  EXPECT_EQ(*set.getRect(1), platform::Rectangle(5, 1, 2, 4));
  EXPECT_EQ(*set.getRect(2), platform::Rectangle(1, 6, 5, 1));
  EXPECT_EQ(*set.getRect(3), platform::Rectangle(13, 6, 3, 3));
  EXPECT_EQ(font.glyph('a')->xadvance, 3);
  EXPECT_EQ(font.glyph('b')->xadvance, 2);
  EXPECT_EQ(font.glyph(0)->tileID, 3) << "glyphs past the letters get code 0; the later one stays";
  const BitmapData& prepared = *set.bitmapData();
  EXPECT_EQ(prepared.getPixel32(0, 0), 0u) << "background made transparent";
  EXPECT_EQ(prepared.getPixel32(2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(prepared.getPixel32(2, 2), 0u);

  BitmapFont more;
  more.loadPixelizer(strip, "abcdef");  // more letters than glyphs: the extras get none
  EXPECT_EQ(more.numLetters(), 4);
  EXPECT_FALSE(more.glyph('e'));
  EXPECT_TRUE(more.containsCharacter("f"));
}

TEST(BitmapFont, RenderToImageTintsWhiteGlyphs) {
  auto font = graphicstest::angelFont();
  auto plain = BitmapData::create(12, 10, true, 0);
  font->renderToImg(*plain, "H", 0x336699, 1, 0, 0, 0, 1, false);
  EXPECT_EQ(plain->getPixel32(1, 1), 0xFFFFFFFFu) << "glyph at its x and y offset, own colour";
  EXPECT_EQ(plain->getPixel32(0, 0), 0u);
  auto tinted = BitmapData::create(12, 10, true, 0);
  font->renderToImg(*tinted, "H", 0x336699, 1, 2, 0, 0, 1);
  EXPECT_EQ(tinted->getPixel32(3, 1), 0xFF336699u) << "offset 2, colour multiplied";
  auto faded = BitmapData::create(12, 10, true, 0);
  font->renderToImg(*faded, "H", 0xFFFFFF, 0.5, 0, 0, 0, 1);
  EXPECT_NEAR(double(faded->getPixel32(1, 1) >> 24), 127.5, 1);
  EXPECT_EQ(BitmapFont::toARGB(0x123456, 0xFF), 0xFF123456u);
  EXPECT_EQ(BitmapFont::toARGB(0x123456, 0x80), 0x80123456u);
}

TEST(BitmapFont, Registry) {
  auto a = std::make_shared<BitmapFont>(), b = std::make_shared<BitmapFont>();
  BitmapFont::store("registry-test", a);
  BitmapFont::store("registry-test", b);
  EXPECT_EQ(BitmapFont::fetch("registry-test"), b);
  EXPECT_EQ(BitmapFont::fetch("never-stored"), nullptr);
}

TEST(BitmapFont, ResetAndDispose) {
  auto font = graphicstest::angelFont();
  font->isDefault = true;
  font->dispose();
  EXPECT_EQ(font->getTileset(), nullptr);
  EXPECT_EQ(font->numLetters(), 0);
  EXPECT_EQ(font->getTextWidth("Him"), 0);
  font = graphicstest::angelFont();
  font->isDefault = true;
  font->reset();
  EXPECT_EQ(font->getFontHeight(), 0);
  EXPECT_EQ(font->glyphString(), "");
  EXPECT_TRUE(font->isDefault);
  EXPECT_EQ(font->lineSpacing, 11);
}

}  // namespace
