// Text labels in the default font: rows from wrapping and truncation, the box size, alignment,
// outline and shadow, and which changes lay the label out again.
#include <gtest/gtest.h>

#include "TestFonts.h"
#include "virelon/engine/Engine.h"
#include "virelon/graphics/fonts/Label.h"
#include "virelon/models/Font.h"
#include "virelon/models/GameModel.h"

namespace {

using virelon::graphics::Label;
using virelon::graphics::TextAlign;
using Rows = std::vector<std::string>;

// Where the first character stands inside the label. The text must have been laid out with at
// least one character, as there is no tile 0 otherwise.
double firstTileX(const Label& l) { return l.characterTilemap()->getTileAt(0)->x; }
double firstTileY(const Label& l) { return l.characterTilemap()->getTileAt(0)->y; }

TEST(Label, NewLabelShowsNothingUntilItsFieldFits) {
  Label label;
  label.set_text("Hi");
  EXPECT_EQ(label.rows(), Rows{}) << "field width 1: every word is dropped";
  EXPECT_EQ(label.boxWidth(), 1);
  EXPECT_EQ(label.boxHeight(), 1);
  EXPECT_EQ(label.characterTilemap()->numTiles(), 0);
  // "Hi" needs 7 pixels, so widening the field to 20 lays the text out again and both characters
  // appear without setting the text anew.
  label.setWidth(20);
  EXPECT_EQ(label.rows(), Rows{"Hi"});
  EXPECT_EQ(label.characterTilemap()->numTiles(), 2);

  Label free;
  free.set_text("Hi");
  free.set_fixedWidth(false);
  EXPECT_EQ(free.boxWidth(), 7);
  EXPECT_EQ(free.boxHeight(), 7);
  EXPECT_DOUBLE_EQ(free.width(), 7);
  // Without a fixed width the field width still acts as a minimum: the box grows from the text's 7
  // to 20.
  free.setWidth(20);
  EXPECT_EQ(free.boxWidth(), 20);
  // A width below 1 is raised to 1, and the setter returns the value it kept.
  EXPECT_EQ(free.setWidth(0), 1);
  EXPECT_EQ(free.fieldWidth(), 1);
}

// Widths in the default font: "Hi" 7, "mm" 12, the blank 3.
TEST(Label, RowsFromWrapAndTruncation) {
  // The text's "\\n" is a backslash and an n, which the label takes as a newline. Wrapping at 30:
  // "Hi mm" is 7 + 3 + 12 = 22, and another blank and "Hi" would make 32, so a row ends.
  // Truncating at 40: "Hi mm Hi " is 35 and the next "m" makes 41, so that letter fails and the
  // trailing blank goes too. The width is fixed here, so the box keeps the field's width however
  // short the rows are.
  struct Case {
    const char* name;
    const char* text;
    int32_t field;
    bool wrap, multiLine;
    Rows rows;
    int32_t width;
  } cases[] = {
      {"wrap: the next word moves down", "Hi mm Hi mm", 30, true, true, {"Hi mm", "Hi mm"}, 30},
      {"wrap, one line: the rest is dropped", "Hi mm Hi mm", 30, true, false, {"Hi mm"}, 30},
      {"wrap: a word wider than the field disappears", "Hi mmmmm Hi", 10, true, true, {"Hi", "Hi"}, 10},
      {"wrap: newline rows", "Hi\\nmm", 30, true, true, {"Hi", "mm"}, 30},
      {"wrap: newline ignored on one line", "Hi\\nmm", 30, true, false, {"Hi"}, 30},
      {"truncate: the first character fails, the blank goes", "Hi mm Hi mm", 40, false, true, {"Hi mm Hi"}, 40},
      {"truncate: the last character that fitted goes", "Hi mm Hi", 30, false, true, {"Hi mm "}, 30},
      {"truncate: a word fitting without its blank loses a letter", "mm", 12, false, true, {"m"}, 12},
      {"truncate: two blanks end the line", "Hi  mm", 12, false, true, {"Hi"}, 12},
      {"truncate: characters without width end the line", "\xC3\xA9\xC3\xA9 Hi", 1, false, true, {"\xC3\xA9\xC3"}, 1},
      {"fits: the widest row sets the width", "Hi mm", 90, true, true, {"Hi mm"}, 90},
  };
  for (const Case& c : cases) {
    Label label;
    label.set_multiLine(c.multiLine);
    label.set_wordWrap(c.wrap);
    label.setWidth(c.field);
    label.set_text(c.text);
    EXPECT_EQ(label.rows(), c.rows) << c.name;
    EXPECT_EQ(label.boxWidth(), c.width) << c.name;
    // A row of the default font is 7 high, and a box is never lower than 1, even with no rows.
    EXPECT_EQ(label.boxHeight(), std::max<int32_t>(1, int32_t(c.rows.size()) * 7)) << c.name;
  }
}

TEST(Label, RowsAreOnePitchApart) {
  Label label;
  label.set_fixedWidth(false);
  label.set_multiLine(true);
  // The sign of the spacing is dropped, so rows cannot be pulled into each other. The pitch is 7 +
  // 2 = 9, and the box is 3 x 7 + 2 x 2 = 25 because no spacing follows the last row.
  label.set_lineSpacing(-2);  // stored as 2
  EXPECT_EQ(label.get_lineSpacing(), 2);
  label.set_text("H\nH\nH");
  ASSERT_EQ(label.characterTilemap()->numTiles(), 3);
  for (int r = 0; r < 3; ++r) EXPECT_DOUBLE_EQ(label.characterTilemap()->getTileAt(r)->y, 9.0 * r);
  EXPECT_EQ(label.boxHeight(), 25);
  EXPECT_EQ(label.boxWidth(), 5);
}

TEST(Label, Alignment) {
  // "Hi" leaves 20 - 7 = 13 pixels free in a fixed field: centred it starts at 13 / 2, cut to 6,
  // and at the right at 13, with the padding added to either. With padding 1 and no fixed width
  // the box is 22: centred gives 15 / 2, cut to 7, plus 1 = 8, and right gives 22 - 7 - 1 = 14. An
  // unknown alignment such as 7 acts as left.
  struct Case {
    int32_t align;
    bool fixed;
    int32_t padding;
    double x;
  } cases[] = {
      {TextAlign::LEFT, true, 0, 0},   {TextAlign::CENTER, true, 0, 6},  {TextAlign::CENTER, true, 2, 8},
      {TextAlign::RIGHT, true, 0, 13}, {TextAlign::RIGHT, true, 3, 16},  {7, true, 0, 0},
      {TextAlign::CENTER, false, 1, 8}, {TextAlign::RIGHT, false, 1, 14},
  };
  for (const Case& c : cases) {
    Label label;
    label.setWidth(20);
    label.set_fixedWidth(c.fixed);
    label.set_padding(c.padding);
    label.set_alignment(c.align);
    label.set_text("Hi");
    // Without a fixed width the box is 20 + 2 x padding wide.
    EXPECT_DOUBLE_EQ(firstTileX(label), c.x) << "align " << c.align << " fixed " << c.fixed << " pad " << c.padding;
    EXPECT_DOUBLE_EQ(firstTileY(label), c.padding);
  }
}

TEST(Label, OutlineAndShadowExcludeEachOther) {
  Label label;
  label.set_fixedWidth(false);
  label.set_text("Hi");
  // The shadow is a second tilemap one pixel right and down; it adds a row to the box's height but
  // nothing to its width.
  label.set_shadow(true);
  EXPECT_EQ(label.boxWidth(), 7);
  EXPECT_EQ(label.boxHeight(), 8);
  ASSERT_TRUE(label.shadowTilemap());
  EXPECT_DOUBLE_EQ(label.shadowTilemap()->getTileAt(0)->x, 1);
  EXPECT_DOUBLE_EQ(label.shadowTilemap()->getTileAt(0)->y, 1);
  EXPECT_EQ(label.numChildren(), 2);

  // Switching one effect on clears the other's flag and drops its tilemap, so the two never add up
  // in the box size.
  label.set_outline(true);
  EXPECT_FALSE(label.get_shadow());
  EXPECT_EQ(label.shadowTilemap(), nullptr);
  // The outline needs a pixel on every side: 7 + 2 = 9 both ways, and the characters move to (1,
  // 1) to make room.
  EXPECT_EQ(label.boxWidth(), 9);
  EXPECT_EQ(label.boxHeight(), 9);
  // Two characters, nine copies each.
  EXPECT_EQ(label.outlineTilemap()->numTiles(), 18) << "each row nine times";
  EXPECT_DOUBLE_EQ(firstTileX(label), 1);
  EXPECT_DOUBLE_EQ(firstTileY(label), 1);
  EXPECT_EQ(label.getChildAt(0), label.outlineTilemap()) << "outline below the characters";
  label.set_shadow(true);
  EXPECT_FALSE(label.get_outline());
}

TEST(Label, OnlyRealChangesLayOutAgain) {
  Label label;
  label.set_multiLine(true);
  label.set_fixedWidth(false);
  label.set_text("Hi\\nmm");
  // A new layout makes a new character tilemap, so comparing this one with the current one tells
  // whether the label was laid out again.
  auto tiles = label.characterTilemap();
  label.set_text("Hi\\nmm");
  // The stored text already holds a real newline in place of the backslash and n, so this is the
  // same text and no change.
  label.set_text("Hi\nmm");
  label.setAlpha(1);
  label.set_color(0);
  label.set_backgroundColor(0x123456);  // background off: no new layout
  EXPECT_EQ(label.characterTilemap(), tiles);
  EXPECT_EQ(label.get_backgroundColor(), 0x123456u);

  label.setAlpha(0.5);
  EXPECT_NE(label.characterTilemap(), tiles);
  EXPECT_DOUBLE_EQ(label.characterTilemap()->getTileAt(0)->alpha, 0.5);
  // The setter returns its argument, but the size is what is kept: scale 2 makes two rows of 7
  // into 28.
  EXPECT_DOUBLE_EQ(label.set_fontScale(-2), -2);
  EXPECT_DOUBLE_EQ(label.get_fontScale(), 2);
  EXPECT_EQ(label.boxHeight(), 28);
  tiles = label.characterTilemap();
  // Equal to the kept scale, though the last value passed in was -2, so nothing is laid out again.
  label.set_fontScale(2);
  EXPECT_EQ(label.characterTilemap(), tiles);
}

TEST(Label, BackgroundAndTint) {
  Label label;
  label.set_fixedWidth(false);
  label.set_text("Hi");
  EXPECT_TRUE(label.graphics().empty());
  // The colour is applied as a filter on the tilemap, not in the tiles; with useColor off there is
  // no filter and the glyphs keep their own colours.
  EXPECT_EQ(label.characterTilemap()->filters().size(), 1u) << "tinted with the colour (black at first)";
  label.set_useColor(false);
  EXPECT_TRUE(label.characterTilemap()->filters().empty());
  label.setAlpha(0.25);
  label.set_background(true);
  const auto& cmds = label.graphics().commands();
  ASSERT_GE(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].op, platform::GraphicsCommand::Op::BeginFill);
  // The background starts out white and is filled with the label's own alpha, over the whole 7 x 7
  // box.
  EXPECT_EQ(cmds[0].args, (std::vector<double>{double(0xFFFFFF), 0.25}));
  EXPECT_EQ(cmds[1].args, (std::vector<double>{0, 0, 7, 7}));
}

TEST(Label, AutoUpperCase) {
  Label label;
  label.set_fixedWidth(false);
  label.set_text("hi");
  // Switching this on converts the text already set. The earlier spelling is not kept, so
  // switching it off leaves "MM".
  label.set_autoUpperCase(true);
  EXPECT_EQ(label.get_text(), "HI");
  label.set_text("mm");
  EXPECT_EQ(label.get_text(), "MM");
  label.set_autoUpperCase(false);
  EXPECT_EQ(label.get_text(), "MM");
}

TEST(Label, PositionScaleAndDestroy) {
  // There is no fixture here to restore the scale, so the test saves it and puts it back itself.
  const double scale = virelon::Engine::SCALE;
  virelon::Engine::SCALE = 2;
  Label label;
  label.set_labelX(5);
  label.set_labelY(-1);
  EXPECT_DOUBLE_EQ(label.x(), 10);
  EXPECT_DOUBLE_EQ(label.y(), -2);
  // The parent's anchor is taken off after scaling: 5 x 2 - 3 = 7 and -1 x 2 - 4 = -6. It takes
  // effect when updateScale places the label again.
  label.cacheParentAnchor = {3, 4};
  label.updateScale();
  EXPECT_DOUBLE_EQ(label.x(), 7);
  EXPECT_DOUBLE_EQ(label.y(), -6);
  label.set_virelonFont(nullptr);  // no resource: the label keeps its font
  EXPECT_TRUE(label.get_font());

  // A font resource supplies its bitmap font, and again after the scale changed.
  virelon::models::GameModel::install(std::make_unique<virelon::models::GameModel>(false));
  auto resource = std::make_shared<virelon::models::Font>(5, -1, "Title", false);
  resource->font = graphicstest::angelFont();
  label.set_fixedWidth(false);
  label.set_text("Hi");
  label.set_virelonFont(resource);
  EXPECT_EQ(label.get_font(), resource->font);
  EXPECT_EQ(label.boxHeight(), 9);
  // The label holds the bitmap font it was given, so a change inside the resource reaches it when
  // updateScale asks the resource again.
  resource->font = graphicstest::angelFont();
  label.updateScale();
  EXPECT_EQ(label.get_font(), resource->font);
  virelon::Engine::SCALE = scale;

  label.destroy();
  EXPECT_EQ(label.numChildren(), 0);
  // Destroying the label also took its font. The text change is recorded and stays pending through
  // update(), as there is nothing to measure the characters with.
  label.set_text("mm");  // no font: nothing is laid out, the change stays pending
  EXPECT_TRUE(label.pendingTextChange());
  label.update();
  EXPECT_TRUE(label.pendingTextChange());
}

}  // namespace
