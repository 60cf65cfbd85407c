// The built-in default font: its table's layout and metrics, the strip it paints, and what the
// registry holds after generating it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "virelon/graphics/fonts/BitmapFont.h"
#include "virelon/graphics/fonts/DefaultFontGenerator.h"

namespace {

using virelon::graphics::BitmapFont;
using virelon::graphics::DefaultFontGenerator;

// Unpacks the default font's character table into records and checks their letters, box sizes and
// pixels, then generates the font and checks its glyphs, text widths and painted strip. The table
// has no separators, so records() finds a letter only by walking from the start. A record's index
// in it is also the glyph's tile number in the generated font.
struct Record {
  char letter;
  int w, h;
  std::string pixels;
};

std::vector<Record> records() {
  std::vector<Record> out;
  const std::string_view data = DefaultFontGenerator::fontData;
  // A record is the letter, one digit each for width and height, then w * h pixel characters, row
  // by row. "A56" is followed by 30 pixels, so the next record starts 33 characters on.
  for (size_t i = 0; i + 2 < data.size();) {
    Record r{data[i], data[i + 1] - '0', data[i + 2] - '0', {}};
    r.pixels = std::string(data.substr(i + 3, size_t(r.w * r.h)));
    i += 3 + size_t(r.w * r.h);
    out.push_back(r);
  }
  return out;
}

TEST(DefaultFont, TableOrderAndBoxSizes) {
  EXPECT_EQ(DefaultFontGenerator::fontData.size(), 2867u);
  const std::vector<Record> table = records();
  ASSERT_EQ(table.size(), 96u);
  std::string order;
  for (const Record& r : table) order.push_back(r.letter);
  // Index k holds character 32 + k, except that 60 repeats the closing brace, 64 repeats the
  // apostrophe, and 95 holds the backslash.
  EXPECT_EQ(order,
            " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[}]^_'abcdefghijklmnopqrstuvwxyz{|}~\\");
  std::map<char, int> width;
  for (const auto& [w, letters] : std::map<int, std::string>{
           {2, "!'.:;Iil|"},
           {3, " (),[]j"},
           {4, "\"*+-<=>LT}^_cfrt{\\"},
           {5, "$0123456789?ABCDEFGHJKNOPQRSUVXYZabdeghknopqsuvxyz~"},
           {6, "#%&/@MWmw"}})
    for (char c : letters) width[c] = w;
  for (const Record& r : table) {
    // operator[] gives 0 for a letter missing from the lists above, so such a letter fails here.
    EXPECT_EQ(r.w, width[r.letter]) << r.letter;
    EXPECT_EQ(r.h, std::string("gjpqy").find(r.letter) != std::string::npos ? 7 : 6) << r.letter;
    for (char p : r.pixels) ASSERT_TRUE(p == '0' || p == '1') << r.letter;
    if (r.letter != '_') {
      for (int y = 0; y < r.h; ++y) EXPECT_EQ(r.pixels[size_t(y * r.w + r.w - 1)], '0') << r.letter << " right column";
    }
  }
  EXPECT_EQ(table[33].pixels, "01100" "10010" "10010" "11110" "10010" "00000");  // A
  EXPECT_EQ(table[0].pixels, std::string(18, '0'));                              // the blank
  EXPECT_EQ(table[95].pixels, "1110" "1010" "1010" "1010" "1110" "0000");         // the backslash
  EXPECT_EQ(table[60].pixels, table[93].pixels);  // both closing braces
  EXPECT_EQ(table[64].pixels, table[7].pixels);   // both apostrophes
}

TEST(DefaultFont, GeneratedFont) {
  DefaultFontGenerator::generateAndStoreDefaultFont();
  auto font = BitmapFont::fetch("default");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->numLetters(), 96);
  // The repeated brace and apostrophe share their codes with another record, so 96 letters leave
  // 94 glyphs. The later record wins: tiles 93 and 64 below, not 60 and 7.
  EXPECT_EQ(font->glyphCount(), 94u);
  EXPECT_EQ(font->getFontHeight(), 7);
  EXPECT_EQ(font->lineSpacing, 0);
  EXPECT_EQ(font->glyph(' ')->xadvance, 3);
  EXPECT_EQ(font->getTextWidth("Hi"), 7);
  EXPECT_EQ(font->getTextWidth("mm"), 12);
  EXPECT_FALSE(font->glyph('`')) << "no grave accent";
  EXPECT_EQ(font->getTextWidth("`~x00E9\xC3\xA9"), 0);
  EXPECT_EQ(font->glyph('}')->tileID, 93);
  EXPECT_EQ(font->glyph('\'')->tileID, 64);

  // Glyph k's box is at (1 + 7k, 1), white on transparent pixels.
  const auto& set = *font->getTileset();
  EXPECT_EQ(*set.getRect(33), platform::Rectangle(1 + 7 * 33, 1, 5, 6));
  EXPECT_EQ(*set.getRect(95), platform::Rectangle(666, 1, 4, 6));
  const platform::BitmapData& strip = *set.bitmapData();
  EXPECT_EQ(strip.width(), 700);
  EXPECT_EQ(strip.getPixel32(666, 1), 0xFFFFFFFFu);
  EXPECT_EQ(strip.getPixel32(667, 2), 0u);
  EXPECT_EQ(strip.getPixel32(0, 0), 0u);

  DefaultFontGenerator::generateAndStoreDefaultFont();
  auto again = BitmapFont::fetch("default");
  // The first font is still held by this test, so the two pointers cannot match through a reused
  // address.
  EXPECT_NE(again, font) << "each call builds a new font";
  EXPECT_EQ(again->numLetters(), 96);
  EXPECT_EQ(again->getTextWidth("Hi mm"), 22);
}

}  // namespace
