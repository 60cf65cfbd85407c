// The text picture shared by the software and GL golden tests: labels in the default font and in
// an AngelCode font (with an accented letter the default font lacks), aligned left, centre and
// right, wrapped, truncated, with outline, shadow and background, and text drawn through the
// text cache.
#include "TextScene.h"

#include "TestFonts.h"
#include "platform/display/DisplayObjectContainer.h"
#include "virelon/graphics/StringCache.h"
#include "virelon/graphics/fonts/Label.h"
#include "virelon/models/Font.h"
#include "virelon/models/GameModel.h"

namespace graphicstest {

namespace {

using virelon::graphics::BitmapFont;
using virelon::graphics::Label;
using virelon::graphics::TextAlign;

struct Spec {
  double x, y;
  const char* text;
  int32_t field;
  int32_t align = TextAlign::LEFT;
  uint32_t color = 0xFFFFFF;
  bool background = true;
  bool wrap = true;
  bool outline = false, shadow = false;
  uint32_t effectColor = 0;
};

// One block of labels in a font: aligned in a row, then wrapped, truncated, outlined and shadowed
// in a second row. Field widths are chosen for the font's size.
struct Fields {
  int32_t aligned, wrapped, truncated, effects;
};

void addLabels(platform::Sprite& canvas, const std::shared_ptr<BitmapFont>& font, double top, double second,
               const Fields& f) {
  const double a = f.aligned + 4, w = f.wrapped + 4, t = f.truncated + 4, e = f.effects + 4;
  const Spec specs[] = {
      {4, top, "Hi mm ~x00E9", f.aligned, TextAlign::LEFT},
      {4 + a, top, "Hi mm ~x00E9", f.aligned, TextAlign::CENTER, 0xFFD040},
      {4 + 2 * a, top, "Hi mm ~x00E9", f.aligned, TextAlign::RIGHT, 0x60E0FF},
      {4, second, "Hi mm Hi mm", f.wrapped},
      {4 + w, second, "Hi mm Hi mm", f.truncated, TextAlign::LEFT, 0xFFFFFF, true, false},
      {4 + w + t, second, "Hi mm", f.effects, TextAlign::CENTER, 0xFFFFFF, false, true, true, false, 0xE03030},
      {4 + w + t + e, second, "Hi mm", f.effects, TextAlign::RIGHT, 0xFFD040, false, true, false, true, 0x000000},
  };
  for (const Spec& s : specs) {
    auto label = std::make_shared<Label>(font);
    label->set_multiLine(true);
    label->set_wordWrap(s.wrap);
    label->setWidth(s.field);
    label->set_alignment(s.align);
    label->set_color(s.color);
    label->set_backgroundColor(0x506070);
    label->set_background(s.background);
    label->set_outlineColor(s.effectColor);
    label->set_shadowColor(s.effectColor);
    if (s.outline) label->set_outline(true);
    if (s.shadow) label->set_shadow(true);
    label->set_text(s.text);
    label->setX(s.x);
    label->setY(s.y);
    canvas.addChild(label);
  }
}

}  // namespace

std::shared_ptr<platform::BitmapData> textScene() {
  constexpr int kWidth = 260, kHeight = 108;
  virelon::models::GameModel::install(std::make_unique<virelon::models::GameModel>(false));
  Label probe;  // makes the default font
  auto defaultFont = BitmapFont::fetch("default");
  auto angel = graphicstest::angelFont();

  auto canvas = std::make_shared<platform::Sprite>();
  canvas->graphics().beginFill(0x203040);
  canvas->graphics().drawRect(0, 0, kWidth, kHeight);
  canvas->graphics().endFill();
  addLabels(*canvas, defaultFont, 4, 16, {63, 30, 40, 36});
  addLabels(*canvas, angel, 36, 50, {70, 50, 70, 56});

  // The same text through the text cache, in both fonts, the AngelCode one faded.
  auto text = std::make_shared<platform::Shape>();
  virelon::models::Font builtIn(-1, -1, "", true), game(5, -1, "Game", false);
  builtIn.font = defaultFont;
  builtIn.fontScale = 2;
  game.font = angel;
  game.fontScale = 1;
  virelon::graphics::StringCache::drawString(text->graphics(), "Hi mm ~x00E9", 4, 76, builtIn, 1);
  virelon::graphics::StringCache::drawString(text->graphics(), "Hi mm ~x00E9", 4, 94, game, 0.6);
  canvas->addChild(text);

  auto image = platform::BitmapData::create(kWidth, kHeight, true, 0);
  image->draw(*canvas);
  return image;
}

}  // namespace graphicstest
