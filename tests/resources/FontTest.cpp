// Font resources: scale and letter spacing, the fall-back to the default font, the "lspace"
// test, and descriptions that are missing or not XML.
#include <pugixml.hpp>

#include "SceneData.h"

namespace {

using namespace scenetest;
using virelon::models::Font;

class Fonts : public AssetFolder {
 protected:
  void SetUp() override {
    AssetFolder::SetUp();
    virelon::models::GameModel::install(std::make_unique<virelon::models::GameModel>(false));
    virelon::Engine::IMG_BASE = "2x";
    virelon::Engine::SCALE = 2;
    const std::string fnt = R"(<font><info face="x" lspace="0"/><common lineHeight="12"/>
      <chars count="1"><char id="65" x="0" y="0" width="6" height="10" xoffset="0" yoffset="1" xadvance="7"/></chars></font>)";
    writeText("assets/graphics/default-font.fnt", fnt);
    writePng("assets/graphics/default-font.png", *platform::BitmapData::create(16, 16));
    writeText("assets/graphics/2x/font-7.fnt", fnt);
    writePng("assets/graphics/2x/font-7.png", *platform::BitmapData::create(16, 16));
    writeText("assets/graphics/2x/font-8.fnt", "<font><info lspace=");
    writePng("assets/graphics/2x/font-8.png", *platform::BitmapData::create(16, 16));
  }
};

TEST_F(Fonts, ScaleSpacingAndTheDefaultFallBack) {
  Font builtIn(-1, 0, "", true);
  builtIn.loadGraphics();
  EXPECT_DOUBLE_EQ(builtIn.fontScale, 2);
  ASSERT_NE(Font::defaultFont, nullptr);
  EXPECT_TRUE(Font::defaultFont->isDefault);
  Font game(7, 3, "Title", false);  // atlas 3 does not exist: nothing loaded yet
  EXPECT_EQ(game.font, nullptr);
  EXPECT_EQ(game.fontScale, 0);
  EXPECT_EQ(game.getHeight(), 0);
  game.unloadGraphics();  // before the first load: nothing changes
  EXPECT_EQ(game.font, nullptr);
  game.loadGraphics();
  EXPECT_DOUBLE_EQ(game.fontScale, 1);
  EXPECT_EQ(game.font->glyphCount(), 1u);
  EXPECT_EQ(game.getHeight(), 11);  // the tallest glyph with its y offset, not the line height
  EXPECT_EQ(game.font->lineSpacing, 12);
  game.setLetterSpacing(2.9);
  EXPECT_EQ(game.letterSpacing, 2);
  game.setLetterSpacing(-2.9);
  EXPECT_EQ(game.letterSpacing, -2);
  game.unloadGraphics();
  EXPECT_EQ(game.font, Font::defaultFont);
  EXPECT_DOUBLE_EQ(game.fontScale, 1);
  EXPECT_EQ(game.letterSpacing, 0);
  EXPECT_TRUE(game.isBitmapFont());
}

TEST_F(Fonts, LspaceCountsOnlyOnTheInfoElementOfTheFont) {
  Font f(7, -1, "F", false);
  for (const auto& [text, expected] : std::vector<std::pair<std::string, bool>>{
           {"<font><info lspace=\"3\"/></font>", true},
           {"<font><common lspace=\"3\"/></font>", false},
           {"<info lspace=\"3\"/>", false}}) {
    pugi::xml_document doc;
    doc.load_string(text.c_str());
    EXPECT_EQ(f.isBitmapFont(&doc), expected) << text;
  }
}

// A descriptor that is missing, not XML, or lists no glyphs gives a loaded font without glyphs
// and one trace line.
TEST_F(Fonts, ABrokenDescriptionGivesAnEmptyFontAndOneTrace) {
  writeText("assets/graphics/2x/font-10.fnt", "<font><info lspace=\"1\"/><common lineHeight=\"9\"/></font>");
  struct Case {
    int32_t id;
    const char* trace;
  } cases[] = {{8, "not well-formed XML"}, {9, "missing description"}, {10, "lists no glyphs"}};
  for (const Case& c : cases) {
    core::TraceCapture traces;
    Font broken(c.id, -1, "Broken", false);
    broken.loadGraphics();
    EXPECT_TRUE(broken.graphicsLoaded) << c.id;
    ASSERT_TRUE(broken.font) << c.id;
    EXPECT_EQ(broken.font->glyphCount(), 0u) << c.id;
    EXPECT_EQ(broken.getHeight(), 0) << c.id;
    EXPECT_EQ(broken.font->getTextWidth("A"), 0) << c.id;
    ASSERT_EQ(traces.lines().size(), 1u) << c.id;
    EXPECT_TRUE(traced(traces, c.trace)) << traces.lines()[0];
  }
  EXPECT_TRUE(Font(10, -1, "", false).isBitmapFont()) << "a font without glyphs can still carry lspace";
}

}  // namespace
