// The display lists of the golden pictures, shared by the software renderer's golden test and
// the GL renderer's comparison with the same pictures.
#include "GoldenScenes.h"

#include <cmath>

#include "GoldenImage.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Filters.h"
#include "platform/display/Tilemap.h"

namespace platform::testing::scenes {

namespace {

// Draws a display list onto a fresh w by h image. The default background is opaque white, so
// translucent content is stored already mixed with white; a scene that has to keep its own alpha
// passes a clear background.
std::shared_ptr<BitmapData> drawScene(const DisplayObject& root, int w, int h, uint32_t bg = 0xFFFFFFFF) {
  auto img = BitmapData::create(w, h, true, bg);
  img->draw(root);
  return img;
}

std::shared_ptr<Bitmap> bitmapAt(std::shared_ptr<BitmapData> data, double x, double y, bool smooth = false) {
  // Snapping is off so that fractional positions and transforms reach the renderer unrounded. The
  // move hands over this function's own reference; callers may share one image among several
  // bitmaps.
  auto b = std::make_shared<Bitmap>(std::move(data), PixelSnapping::Never, smooth);
  b->setX(x);
  b->setY(y);
  return b;
}

// A backdrop of four colour bands, opaque, for the blend-mode cells.
std::shared_ptr<BitmapData> bands(int w, int h) {
  auto img = BitmapData::create(w, h, true, 0);
  const uint32_t c[4] = {0xFF202020, 0xFF4080C0, 0xFFE0E0E0, 0x80C04020};
  // Integer division picks the band, so widths can be uneven: at w = 14 the bands are 4, 3, 4 and
  // 3 pixels wide. The last colour has alpha 0x80, so the blend cells also meet a translucent
  // backdrop.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img->setPixel32(x, y, c[(x * 4) / w]);
  return img;
}

}  // namespace

std::shared_ptr<BitmapData> bitmapTransforms() {
  Sprite root;
  auto pat = testPattern(8, 8);
  root.addChild(bitmapAt(pat, 2, 2));
  auto scaled = bitmapAt(pat, 12, 2);
  scaled->setScaleX(2);
  scaled->setScaleY(2);
  root.addChild(scaled);
  auto smooth = bitmapAt(pat, 30, 2, true);
  smooth->setScaleX(2);
  smooth->setScaleY(2);
  root.addChild(smooth);
  auto rotated = bitmapAt(pat, 14, 30);
  rotated->setRotation(30);
  rotated->setScaleX(2);
  rotated->setScaleY(2);
  root.addChild(rotated);
  auto quarter = bitmapAt(pat, 44, 24);
  quarter->setRotation(90);
  root.addChild(quarter);
  auto flipped = bitmapAt(pat, 60, 24);
  flipped->setScaleX(-1);
  root.addChild(flipped);
  // Built without bitmapAt, which turns snapping off; 48.6 and 40.4 should land on 49 and 40.
  auto snapped = std::make_shared<Bitmap>(pat);  // default snapping rounds unscaled positions
  snapped->setX(48.6);
  snapped->setY(40.4);
  root.addChild(snapped);
  auto smoothRot = bitmapAt(pat, 40, 52, true);
  smoothRot->setRotation(-20);
  smoothRot->setScaleX(1.5);
  root.addChild(smoothRot);
  return drawScene(root, 64, 64);
}

std::shared_ptr<BitmapData> alphaTree() {
  Sprite root;
  auto outer = std::make_shared<Sprite>();
  // Alpha multiplies down the tree. Over white, the green of 0x20 comes out near 143 at 0.5 and
  // near 199 at 0.25.
  outer->setAlpha(0.5);
  auto inner = std::make_shared<Sprite>();
  inner->setAlpha(0.5);
  inner->setX(16);
  auto full = BitmapData::create(12, 12, true, 0xFFC02040);
  outer->addChild(bitmapAt(full, 2, 2));  // 0.5
  inner->addChild(bitmapAt(full, 2, 2));  // 0.25
  outer->addChild(inner);
  root.addChild(outer);
  auto shape = std::make_shared<Shape>();
  shape->graphics().beginFill(0x2040C0, 0.8);
  shape->graphics().drawRect(0, 0, 12, 12);
  shape->setX(34);
  shape->setY(2);
  inner->addChild(shape);  // 0.8 * 0.25
  auto tinted = bitmapAt(full, 2, 18);
  tinted->setColorTransform(ColorTransform(0.5, 1, 1, 1, 0, 100, 0, 0));
  root.addChild(tinted);
  auto hidden = bitmapAt(full, 18, 18);
  hidden->setVisible(false);
  root.addChild(hidden);
  return drawScene(root, 48, 32);
}

std::shared_ptr<BitmapData> blendModes() {
  // One cell per mode, in number order 0..14: the backdrop bands, then a red-green square
  // (partly transparent on the right) drawn with the cell's mode. Each cell is its own
  // layer group, so erase and alpha work against the backdrop only.
  Sprite root;
  auto src = BitmapData::create(10, 10, true, 0xFFE03060);
  src->fillRect({5, 0, 5, 10}, 0x8040E060);
  for (int mode = 0; mode <= 14; ++mode) {
    auto cell = std::make_shared<Sprite>();
    cell->setBlendMode(BlendMode::Layer);
    // Five cells to a row at a pitch of 16: mode 7 goes to x = 32, y = 16. The bands are 14 wide,
    // which leaves a clear gap of 2 between cells.
    cell->setX((mode % 5) * 16);
    cell->setY((mode / 5) * 16);
    cell->addChild(bitmapAt(bands(14, 14), 0, 0));
    auto top = bitmapAt(src, 2, 2);
    top->setBlendMode(BlendMode(mode));
    cell->addChild(top);
    root.addChild(cell);
  }
  // The clear background keeps holes made by modes such as erase visible as transparency in the
  // stored picture.
  return drawScene(root, 80, 48, 0x00000000);
}

std::shared_ptr<BitmapData> containerBlend() {
  // A multiply container over a grey backdrop: its two overlapping children first combine
  // normally, then the group multiplies.
  Sprite root;
  root.addChild(bitmapAt(BitmapData::create(32, 16, true, 0xFF808080), 0, 0));
  auto group = std::make_shared<Sprite>();
  // Against grey 0x80 the red child becomes about 0x802020 and the green one 0x208020. Where they
  // overlap, x 8 to 13 and y 4 to 13, the later child covers the earlier one before multiplying,
  // so the overlap shows the green child's result.
  group->setBlendMode(BlendMode::Multiply);
  group->addChild(bitmapAt(BitmapData::create(12, 12, true, 0xFFFF4040), 2, 2));
  group->addChild(bitmapAt(BitmapData::create(12, 12, true, 0xFF40FF40), 8, 4));
  root.addChild(group);
  return drawScene(root, 32, 16);
}

std::shared_ptr<BitmapData> fills() {
  Sprite root;
  Graphics& g = root.graphics();
  g.beginFill(0x3060C0);
  g.drawRect(2, 2, 12, 10);
  g.drawRoundRect(18, 2, 16, 10, 8);
  g.endFill();
  g.beginFill(0xC03020, 0.7);
  g.drawCircle(44, 8, 6.5);
  g.drawEllipse(52, 3, 10, 8);
  g.endFill();
  Matrix box;
  box.createGradientBox(14, 14, M_PI / 2, 2, 16);
  g.beginGradientFill(GradientType::Linear, {0xFF0000, 0x0000FF}, {100, 100}, {0, 255},
                      &box);  // alphas clamp
  g.drawRect(2, 16, 14, 14);
  Matrix radial;
  radial.createGradientBox(14, 14, 0, 18, 16);
  g.beginGradientFill(GradientType::Radial, {0xFFFFFF, 0x20A020, 0x000000}, {1, 1, 0}, {0, 128, 255}, &radial);
  g.drawRect(18, 16, 14, 14);
  Matrix place(2, 0, 0, 2, 34, 16);
  g.beginBitmapFill(testPattern(4, 4), &place);  // repeats, not smoothed
  g.drawRect(34, 16, 14, 14);
  Matrix once(1.5, 0.5, -0.5, 1.5, 52, 16);
  g.beginBitmapFill(testPattern(8, 8), &once, false, true);
  g.drawRect(50, 16, 14, 14);
  // Overlapping contours within one fill cancel (even-odd); separate fills stay filled.
  g.beginFill(0x208040);
  // The centres are 6 apart with radius 6, so the lens between x = 8 and x = 14 stays empty.
  g.drawCircle(8, 40, 6);
  g.drawCircle(14, 40, 6);
  g.endFill();
  g.beginFill(0x208040);
  g.drawCircle(30, 40, 6);
  g.beginFill(0x208040);
  g.drawCircle(36, 40, 6);
  // An open path is closed by its fill.
  g.beginFill(0x8020A0);
  g.moveTo(46, 34);
  g.lineTo(62, 36);
  g.curveTo(60, 48, 50, 46);
  g.endFill();
  g.drawRect(0, 0, 0, 0);  // nothing
  return drawScene(root, 64, 50);
}

std::shared_ptr<BitmapData> strokes() {
  Shape s;
  Graphics& g = s.graphics();
  g.lineStyle(0, 0x000000);  // hairline
  g.moveTo(2, 2);
  g.lineTo(30, 10);
  g.lineStyle(1, 0xC02020);
  g.moveTo(2, 8);
  g.lineTo(30, 16);
  g.lineStyle(3, 0x2060C0);
  g.moveTo(4, 22);
  g.lineTo(16, 34);
  g.lineTo(28, 22);
  // The two thick lines differ just in their caps: this one ends at x = 4 and x = 28, the square
  // one below reaches half the width further, from 1 to 31.
  g.lineStyle(6, 0x20A040, 0.6, false, CapsStyle::None);
  g.moveTo(4, 42);
  g.lineTo(28, 42);
  g.lineStyle(6, 0x20A040, 0.6, false, CapsStyle::Square);
  g.moveTo(4, 54);
  g.lineTo(28, 54);
  g.lineStyle(2, 0x000000);
  g.beginFill(0xF0C020);
  g.drawCircle(46, 12, 9);
  g.endFill();
  g.lineStyle(1.5, 0x8000A0);
  g.moveTo(36, 30);
  g.cubicCurveTo(40, 60, 56, 20, 60, 50);
  g.lineStyle();
  g.moveTo(36, 58);
  g.lineTo(60, 58);  // no line style: nothing
  return drawScene(s, 64, 64);
}

std::shared_ptr<BitmapData> strokeScaled() {
  Sprite root;
  auto s = std::make_shared<Shape>();
  s->graphics().lineStyle(1, 0x000000);
  s->graphics().drawRect(1, 1, 6, 4);
  // Scaled by 3 the rectangle's corners land on (3, 3) and (21, 15); the picture pins how thick
  // the 1-unit line comes out under that scale.
  s->setScaleX(3);
  s->setScaleY(3);
  root.addChild(s);
  return drawScene(root, 26, 18);
}

std::shared_ptr<BitmapData> tilemap() {
  auto sheet = BitmapData::create(16, 16, true, 0);
  sheet->fillRect({0, 0, 8, 8}, 0xFFD04030);
  sheet->fillRect({8, 0, 8, 8}, 0xFF30A050);
  sheet->fillRect({0, 8, 8, 8}, 0xFF3050D0);
  sheet->fillRect({8, 8, 8, 8}, 0xFFE0C040);
  sheet->fillRect({1, 1, 2, 2}, 0xFFFFFFFF);
  auto set = std::make_shared<Tileset>(sheet);
  set->addRect({0, 0, 8, 8});
  set->addRect({8, 0, 8, 8});
  set->addRect({0, 8, 8, 8});
  set->addRect({8, 8, 8, 8});

  Sprite root;
  auto map = std::make_shared<Tilemap>(44, 30, set, false);
  // Six by four tiles of 8 need 48 by 32, so this 44 by 30 box cuts 4 pixels off the last column
  // and 2 off the last row.
  map->setX(2);
  map->setY(2);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 6; ++col) map->addTile(std::make_shared<Tile>((row + col) % 4, col * 8, row * 8));
  map->addTile(std::make_shared<Tile>(9, 0, 0));  // no such rectangle: nothing drawn
  auto faded = std::make_shared<Tile>(0, 20, 20);
  faded->alpha = 0.5;
  map->addTile(faded);
  auto group = std::make_shared<TileContainer>();
  group->x = 46;
  // Turned 45 degrees about its centre at x = 46 + 4 = 50, the 12-pixel square reaches about 8.5
  // to each side. Just the tip between 41.5 and 44 is inside the map.
  auto spun = std::make_shared<Tile>(3, 4, 4, 1.5, 1.5, 45, 4, 4);
  group->addTile(spun);
  map->addTile(group);  // mostly outside the box: clipped
  root.addChild(map);

  auto smooth = std::make_shared<Tilemap>(16, 16, set);  // smoothing on by default
  smooth->setX(48);
  smooth->setY(4);
  smooth->addTile(std::make_shared<Tile>(1, 0.5, 0.5, 1.5, 1.5));
  root.addChild(smooth);
  return drawScene(root, 64, 36);
}

std::shared_ptr<BitmapData> colorMatrix() {
  // Four rows for red, green, blue and alpha, each with four factors and an offset. For 0xE03030
  // each colour becomes 0.3 * 224 + 0.7 * 48, about 101.
  const std::vector<double> grey = {0.3, 0.59, 0.11, 0, 0, 0.3, 0.59, 0.11, 0, 0, 0.3, 0.59, 0.11, 0, 0, 0, 0, 0, 1, 0};
  // Red is set to 255, green and blue are halved. The alpha row passes alpha through, so clear
  // pixels stay clear despite the red offset.
  const std::vector<double> tint = {0, 0, 0, 0, 255, 0, 0.5, 0, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0, 1, 0};
  auto pat = testPattern(12, 12);
  Sprite root;
  auto plain = bitmapAt(pat, 2, 2);
  root.addChild(plain);
  auto greyed = bitmapAt(pat, 16, 2);
  greyed->setFilters({std::make_shared<ColorMatrixFilter>(grey)});
  root.addChild(greyed);
  // A filtered container: the filter applies to the composed group.
  auto group = std::make_shared<Sprite>();
  group->setX(30);
  group->setY(2);
  group->addChild(bitmapAt(pat, 0, 0));
  auto overlay = std::make_shared<Shape>();
  overlay->graphics().beginFill(0x0000FF, 0.5);
  overlay->graphics().drawRect(4, 4, 12, 6);
  group->addChild(overlay);
  group->setFilters({std::make_shared<ColorMatrixFilter>(tint)});
  root.addChild(group);
  return drawScene(root, 50, 16);
}

std::shared_ptr<BitmapData> drawImage() {
  auto target = BitmapData::create(24, 12, true, 0xFF404040);
  auto pat = testPattern(8, 8);
  // x becomes 10 - x, so the mirrored pattern covers x from 2 to 10.
  Matrix flip(-1, 0, 0, 1, 10, 2);
  target->draw(*pat, &flip);
  Matrix big(1.5, 0, 0, 1.5, 12, 0);
  ColorTransform half(1, 1, 1, 0.5);
  // The enlarged image covers 12 by 12 pixels from (12, 0); the clip keeps its upper left 8 by 8.
  Rectangle clip(12, 0, 8, 8);
  target->draw(*pat, &big, &half, BlendMode::Normal, &clip, true);
  return target;
}

std::shared_ptr<BitmapData> eraseMask() {
  // The mask operation of the drawing API: image drawn as a layer, mask erasing from it.
  auto img = testPattern(16, 16);
  auto mask = BitmapData::create(8, 8, true, 0xFF000000);
  // Erasing uses the mask's alpha, not its colour: under the mask, x 4 to 7 is removed completely
  // and x 8 to 11 keeps about half its alpha.
  mask->fillRect({4, 0, 4, 8}, 0x80000000);
  Sprite s;
  auto a = std::make_shared<Bitmap>(img);
  a->setBlendMode(BlendMode::Layer);
  auto m = std::make_shared<Bitmap>(mask);
  m->setBlendMode(BlendMode::Erase);
  m->setX(4);
  m->setY(4);
  s.addChild(a);
  s.addChild(m);
  auto out = BitmapData::create(16, 16, true, 0);
  out->draw(s);
  return out;
}

const std::vector<GoldenScene>& all() {
  // Built on the first call and kept, so the reference stays valid. The entries hold function
  // pointers, so no scene is drawn until its draw is called.
  static const std::vector<GoldenScene> list = {
      {"bitmap_transforms", bitmapTransforms},
      {"alpha_tree", alphaTree},
      {"blend_modes", blendModes},
      {"container_blend", containerBlend},
      {"fills", fills},
      {"strokes", strokes},
      {"stroke_scaled", strokeScaled},
      {"tilemap", tilemap},
      {"color_matrix", colorMatrix},
      {"draw_image", drawImage},
      {"erase_mask", eraseMask},
  };
  return list;
}

}  // namespace platform::testing::scenes
