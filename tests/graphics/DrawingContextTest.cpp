// The drawing context: what each operation hands the vector surface (the recorded calls), the
// coordinate and camera rules, the settings, polygons and images.
#include <gtest/gtest.h>

#include <numbers>

#include "virelon/engine/Engine.h"
#include "virelon/graphics/G.h"
#include "virelon/models/Font.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/actor/Actor.h"

namespace {

using Op = platform::GraphicsCommand::Op;
using virelon::Engine;
using virelon::graphics::G;

// Drives a G that draws into a recording surface and compares the commands and resulting draws
// with hand-computed values. The fixture gives a test its own surface and context. The tests set
// origin, scale, camera and stroke, call an operation, then read the log through calls(), ops() or
// first(). The log grows until surface.clear(), so a test with several steps clears it before the
// next one it inspects. Engine's scale and camera are static and outlive a test, which is why
// TearDown resets them.
struct Call {
  Op op;
  std::vector<double> args;
  bool operator==(const Call&) const = default;
};

// Lets a failed comparison of call lists print the op's number and its arguments instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Call& c) {
  out << int(c.op) << "(";
  for (double a : c.args) out << a << " ";
  return out << ")";
}

class DrawingContext : public ::testing::Test {
 protected:
  // The context keeps a plain pointer to the surface. The surface is declared before g, so it is
  // destroyed after the fixture's reference to the context.
  void SetUp() override {
    virelon::models::GameModel::install(std::make_unique<virelon::models::GameModel>(false));
    g = std::make_shared<G>();
    g->graphics = &surface;
  }
  void TearDown() override {
    Engine::SCALE = 1;
    Engine::cameraX = Engine::cameraY = 0;
  }
  // The recorded calls, without their colour and alpha arguments for line styles and fills.
  std::vector<Call> calls() const {
    // Arguments are copied whole, so a BeginFill shows its colour and alpha, as {0, 1} in the
    // polygon test. A LineStyle with no arguments is one that clears the style.
    std::vector<Call> out;
    for (const auto& c : surface.commands()) out.push_back({c.op, c.args});
    return out;
  }
  std::vector<Op> ops() const {
    std::vector<Op> out;
    for (const auto& c : surface.commands()) out.push_back(c.op);
    return out;
  }
  // Returns null when the op was not recorded. The result points into the surface's log, so read
  // it before clearing the surface or drawing again.
  const platform::GraphicsCommand* first(Op op) const {
    for (const auto& c : surface.commands())
      if (c.op == op) return &c;
    return nullptr;
  }

  platform::Graphics surface;
  std::shared_ptr<G> g;
};

TEST_F(DrawingContext, ConstructionAndSettings) {
  // The constructor takes its scale from the engine, so this has to be set before fresh is built.
  // The later change to 3 reaches the default font only through resetFont().
  Engine::SCALE = 1.5;
  G fresh;
  EXPECT_EQ(fresh.scaleX, 1.5);
  EXPECT_EQ(fresh.scaleY, 1.5);
  ASSERT_TRUE(fresh.defaultFont);
  EXPECT_EQ(fresh.defaultFont->ID, -1);
  EXPECT_TRUE(fresh.defaultFont->isDefault);
  EXPECT_EQ(fresh.font, fresh.defaultFont);
  EXPECT_EQ(fresh.graphics, nullptr);

  auto other = std::make_shared<virelon::models::Font>(4, -1, "Other", false);
  fresh.alpha = 0.3;
  fresh.strokeSize = 4;
  fresh.fillColor = fresh.strokeColor = 0x123456;
  fresh.setFont(other);
  fresh.setFont(nullptr);  // none keeps the current font
  EXPECT_EQ(fresh.font, other);
  fresh.resetGraphicsSettings();
  EXPECT_EQ(fresh.alpha, 1);
  EXPECT_EQ(fresh.strokeSize, 0);
  EXPECT_EQ(fresh.fillColor, 0);
  EXPECT_EQ(fresh.strokeColor, 0);
  EXPECT_EQ(fresh.font, fresh.defaultFont);
  Engine::SCALE = 3;
  fresh.resetFont();
  EXPECT_EQ(fresh.defaultFont->fontScale, 3);

  EXPECT_EQ(G::toARGB(0x123456, 128), int32_t(0x80123456u));
  EXPECT_LT(G::toARGB(0x123456, 128), 0);
  // 257 shifted left by 24 is 0x101000000; the bit above 32 is lost, leaving alpha 1 over colour
  // 0x10.
  EXPECT_EQ(G::toARGB(0x10, 257), int32_t(0x01000010));  // wraps in 32 bits
}

// Every shape with and without a stroke, at scale 2: positions and sizes scale, arcs do not.
TEST_F(DrawingContext, ShapesFollowTheCoordinateRule) {
  // Positions are origin + scale * value and sizes are scale * value. The rectangle at (1, 2) of 3
  // x 4 lands at (100 + 2, 50 + 4) with size 6 x 8, and the circle's radius 3 becomes 6, while the
  // round rectangle keeps its arc of 4.
  g->scaleX = g->scaleY = 2;
  g->x = 100;
  g->y = 50;
  g->drawRect(1, 2, 3, 4);
  g->drawLine(0, 0, 5, 5);
  g->drawCircle(1, 1, 3);
  g->drawRoundRect(0, 0, 20, 10, 4);
  EXPECT_EQ(calls(), (std::vector<Call>{{Op::LineStyle, {}},
                                        {Op::DrawRect, {102, 54, 6, 8}},
                                        {Op::LineStyle, {}},
                                        {Op::LineStyle, {}},
                                        {Op::MoveTo, {100, 50}},
                                        {Op::LineTo, {110, 60}},
                                        {Op::LineStyle, {}},
                                        {Op::LineStyle, {}},
                                        {Op::DrawCircle, {102, 52, 6}},
                                        {Op::LineStyle, {}},
                                        {Op::LineStyle, {}},
                                        {Op::DrawRoundRect, {100, 50, 40, 20, 4, 4}},
                                        {Op::LineStyle, {}}}))
      << "with strokeSize 0 no line style is set and no fill begun: nothing shows";
  EXPECT_TRUE(surface.draws().empty());

  surface.clear();
  g->strokeSize = 2;
  g->strokeColor = 0xFF0000;
  g->fillColor = 0x00FF00;
  g->alpha = 0.5;
  g->fillRect(0, 0, 10, 10);
  // The size of the log is asserted before the indexed reads below. The final LineStyle clears the
  // stroke, so it does not carry over to later drawing on the same surface.
  ASSERT_EQ(ops(), (std::vector<Op>{Op::LineStyle, Op::BeginFill, Op::DrawRect, Op::EndFill, Op::LineStyle}));
  EXPECT_EQ(surface.commands()[0].args[0], 2);  // thickness, unscaled
  EXPECT_EQ(surface.commands()[0].args[1], double(0xFF0000));
  EXPECT_EQ(surface.commands()[0].args[2], 0.5);
  EXPECT_EQ(surface.commands()[1].args, (std::vector<double>{double(0x00FF00), 0.5}));
  EXPECT_EQ(surface.commands()[2].args, (std::vector<double>{100, 50, 20, 20}));
  ASSERT_EQ(surface.draws().size(), 2u) << "the fill and its outline";

  surface.clear();
  g->strokeSize = -3;  // not 0: a line style is set, with the thickness as given
  g->drawCircle(0, 0, 1);
  ASSERT_EQ(surface.commands()[0].op, Op::LineStyle);
  EXPECT_FALSE(surface.commands()[0].args.empty());
}

TEST_F(DrawingContext, FillPixelUsesWholeEnginePixels) {
  struct Case {
    double scale, x, y;
    std::vector<double> rect;
  };
  for (const Case& c : {Case{1.5, 3, 4, {10 + 4, 20 + 6, 1, 1}}, Case{2, 3, 4, {16, 28, 2, 2}},
                        Case{1, 0.7, 0.2, {10, 20, 1, 1}}}) {
    surface.clear();
    // The context was built before this change and its own scale is left alone, so the results
    // show that fillPixel reads the engine's scale directly. At 1.5, x = 3 gives 4.5, cut to 4,
    // and the side of 1.5 is cut to 1. At scale 1, 0.7 and 0.2 both become 0.
    Engine::SCALE = c.scale;
    g->strokeSize = 5;  // never outlined
    g->x = 10;
    g->y = 20;
    g->fillPixel(c.x, c.y);
    ASSERT_EQ(ops(), (std::vector<Op>{Op::LineStyle, Op::LineStyle, Op::BeginFill, Op::DrawRect, Op::EndFill,
                                      Op::LineStyle}));
    EXPECT_TRUE(surface.commands()[1].args.empty()) << "the line style is cleared again";
    EXPECT_EQ(first(Op::DrawRect)->args, c.rect) << "scale " << c.scale;
  }
}

TEST_F(DrawingContext, CameraShiftOnlyForActorsOffTheHud) {
  Engine::cameraX = 100;
  Engine::cameraY = 50;
  auto hud = virelon::models::Actor::create({});
  hud->isHUD = true;
  auto scene = virelon::models::Actor::create({});
  scene->colX = 30;
  scene->colY = 40;

  g->translateToActor(scene);
  EXPECT_EQ(g->x, 30);
  EXPECT_EQ(g->y, 40);
  g->fillRect(0, 0, 10, 10);
  // The camera is subtracted while drawing: 30 - 100 = -70 and 40 - 50 = -10. The shift is undone
  // afterwards; if it stayed, a second shape would be moved twice.
  EXPECT_EQ(first(Op::DrawRect)->args, (std::vector<double>{-70, -10, 10, 10}));
  EXPECT_EQ(g->x, 30) << "the origin is back at the actor's corner";
  EXPECT_EQ(g->y, 40);

  surface.clear();
  hud->colX = 30;
  hud->colY = 40;
  g->translateToActor(hud);
  g->fillRect(0, 0, 10, 10);
  EXPECT_EQ(first(Op::DrawRect)->args, (std::vector<double>{30, 40, 10, 10}));

  surface.clear();
  g->translateToScreen();
  EXPECT_FALSE(g->drawActor);
  g->fillRect(1, 1, 2, 2);
  EXPECT_EQ(first(Op::DrawRect)->args, (std::vector<double>{1, 1, 2, 2}));

  // A bound actor that has gone counts as not on the HUD.
  g->translateToActor(virelon::models::Actor::create({}));
  // The actor was a temporary that no variable here holds, so the context has to answer without
  // it.
  EXPECT_TRUE(g->cameraShiftApplies());
}

TEST_F(DrawingContext, OriginOperations) {
  auto actor = virelon::models::Actor::create({});
  actor->colX = 30;
  actor->colY = 40;
  g->scaleX = g->scaleY = 2;
  g->moveTo(5, 5);
  // With no actor bound the base is 0, so moveTo gives 5 * 2. It replaces the origin, whereas
  // translate adds to it: 10 + 1 * 2 = 12 and 10 + 2 * 2 = 14.
  EXPECT_EQ(g->x, 10);
  EXPECT_EQ(g->y, 10);
  g->translate(1, 2);
  EXPECT_EQ(g->x, 12);
  EXPECT_EQ(g->y, 14);
  g->translateToActor(actor);
  g->translate(100, 100);
  g->moveTo(5, 5);  // relative to the actor's corner, whatever was translated before
  EXPECT_EQ(g->x, 60 + 10);
  EXPECT_EQ(g->y, 80 + 10);

  // For a smoothly moving actor the corner is derived from drawX and drawY, not colX and colY:
  // half the cached size and the current offset are taken off before scaling. Here x is (50 - 7 -
  // 1) * 2 = 84 and y is (60 - 5 - 2) * 2 = 106.
  actor->smoothMove = true;
  actor->drawX = 50;
  actor->drawY = 60;
  actor->cacheWidth = 15;  // half floored: 7
  actor->cacheHeight = 10;
  actor->currOffset = {1, 2};
  g->translateToActor(actor);
  EXPECT_EQ(g->x, (50 - 7 - 1) * 2);
  EXPECT_EQ(g->y, (60 - 5 - 2) * 2);
}

TEST_F(DrawingContext, Polygons) {
  Engine::cameraX = 10;
  Engine::cameraY = 20;
  g->drawActor = true;  // no actor bound: shifted like any scene actor
  g->x = 100;
  g->y = 100;
  g->beginFillPolygon();
  EXPECT_EQ(g->x, 90) << "shifted from begin to end";
  g->addPointToPolygon(0, 0);
  g->addPointToPolygon(10, 0);
  g->addPointToPolygon(0, 10);
  g->endDrawingPolygon();
  EXPECT_EQ(g->x, 100);
  EXPECT_EQ(g->y, 100);
  // Points are added to the shifted origin (100 - 10, 100 - 20), so (10, 0) becomes (100, 80). The
  // last LineTo returns to the first point to close the outline, and it comes before EndFill.
  EXPECT_EQ(calls(), (std::vector<Call>{{Op::LineStyle, {}},
                                        {Op::MoveTo, {90, 80}},
                                        {Op::MoveTo, {90, 80}},
                                        {Op::BeginFill, {0, 1}},
                                        {Op::LineTo, {90, 80}},
                                        {Op::LineTo, {100, 80}},
                                        {Op::LineTo, {90, 90}},
                                        {Op::LineTo, {90, 80}},
                                        {Op::EndFill, {}},
                                        {Op::LineStyle, {}}}));
  ASSERT_EQ(surface.draws().size(), 1u) << "one filled triangle, no outline";
  EXPECT_EQ(surface.draws()[0].kind, platform::GraphicsDraw::Kind::Fill);

  // Fewer than two points: nothing closed, yet the origin and the line style are restored, so
  // later drawing of the frame is not offset by the camera.
  surface.clear();
  // A stroke is set here so that the trailing LineStyle checked below really has something to
  // clear.
  g->strokeSize = 1;
  g->beginDrawPolygon();
  g->addPointToPolygon(3, 3);
  g->endDrawingPolygon();
  EXPECT_EQ(g->x, 100);
  EXPECT_EQ(g->y, 100);
  EXPECT_EQ(surface.commands().back().op, Op::LineStyle);
  EXPECT_TRUE(surface.commands().back().args.empty());

  // Beginning again while one is open shifts once, not twice.
  g->beginDrawPolygon();
  // A second shift would give 80. One end call then has to restore the origin, although begin was
  // called twice.
  g->beginFillPolygon();
  EXPECT_EQ(g->x, 90);
  g->endDrawingPolygon();
  EXPECT_EQ(g->x, 100);
}

TEST_F(DrawingContext, Images) {
  auto image = platform::BitmapData::create(4, 2, true, 0xFF336699);
  g->scaleX = g->scaleY = 2;
  g->x = 10;
  g->y = 20;
  g->drawImage(image, 3, 1);
  ASSERT_EQ(ops(), (std::vector<Op>{Op::BeginBitmapFill, Op::DrawRect, Op::EndFill}));
  // Only the position is scaled: 10 + 3 * 2 = 16 and 20 + 1 * 2 = 22. The matrix has the same
  // offset, so the bitmap's first pixel falls on the rectangle's corner, and as the rectangle is
  // one image in size, the repeating fill shows a single copy.
  EXPECT_EQ(first(Op::DrawRect)->args, (std::vector<double>{16, 22, 4, 2})) << "own pixel size, unscaled";
  auto fill = surface.draws().at(0).fill;
  EXPECT_EQ(fill->bitmap, image) << "opaque and unturned: the image itself";
  EXPECT_TRUE(fill->repeat);
  EXPECT_FALSE(fill->smooth);
  EXPECT_EQ(fill->matrix.tx, 16);
  EXPECT_EQ(fill->matrix.ty, 22);

  // Translucent: a copy with the alpha cut in, t(0.5 x 255) = 127.
  surface.clear();
  g->alpha = 0.5;
  g->drawImage(image, 0, 0);
  auto faded = surface.draws().at(0).fill->bitmap;
  ASSERT_NE(faded, image);
  const uint32_t px = faded->getPixel32(0, 0);
  EXPECT_EQ(px >> 24, 0x7Fu);
  // Colour channels may be one step off in the faded copy, while the alpha has to match exactly.
  EXPECT_NEAR(double((px >> 16) & 0xFF), 0x33, 1);
  EXPECT_NEAR(double(px & 0xFF), 0x99, 1);
  EXPECT_EQ(image->getPixel32(0, 0), 0xFF336699u) << "the image itself is unchanged";

  // Turned: the fill covers exactly the turned bordered copy, wherever the image is placed.
  surface.clear();
  g->alpha = 1;
  Engine::cameraX = 6;
  g->drawActor = true;
  g->drawImage(image, 20, 30, std::numbers::pi / 2);
  const auto& draw = surface.draws().at(0);
  EXPECT_FALSE(draw.fill->repeat);
  // The turned copy has a transparent border of one pixel on each side, so 4 x 2 becomes 6 x 4 and
  // the image's own corner moves to (1, 1).
  EXPECT_EQ(draw.fill->bitmap->width(), 6);
  EXPECT_EQ(draw.fill->bitmap->height(), 4);
  EXPECT_EQ(draw.fill->bitmap->getPixel32(0, 0), 0u);
  EXPECT_EQ(draw.fill->bitmap->getPixel32(1, 1), 0xFF336699u);
  const platform::Rectangle covered = surface.bounds();
  // Corner at (10 + 40 - 6, 20 + 60); turned a quarter clockwise the 6 x 4 copy spans x - 4 .. x
  // and y .. y + 6.
  EXPECT_NEAR(covered.x, 44 - 4, 1e-9);
  EXPECT_NEAR(covered.y, 80, 1e-9);
  EXPECT_NEAR(covered.width, 4, 1e-9);
  EXPECT_NEAR(covered.height, 6, 1e-9);

  // No image, or no surface: nothing.
  surface.clear();
  g->drawImage(nullptr, 0, 0);
  EXPECT_TRUE(surface.empty());
}

TEST_F(DrawingContext, ReachableByName) {
  const core::ClassInfo& info = G::staticClassInfo();
  for (const char* name : {"drawLine", "fillRect", "drawString", "beginFillPolygon", "moveTo", "toARGB",
                           "visitStringCache", "getCacheKey", "translateToScreen"}) {
    // Lookup is by string, so renaming one of these methods without its registration would show up
    // here and not at compile time.
    EXPECT_NE(info.findMethod(name), nullptr) << name;
  }
  g->fillColor = 0xFF;
  std::vector<core::Value> args{core::Value(1), core::Value(2.5), core::Value(3), core::Value(4)};
  // The call receives boxed values, a mix of whole and fractional numbers, and has to give the
  // same rectangle as a direct fillRect(1, 2.5, 3, 4).
  info.findMethod("fillRect")->call(*g, args);
  EXPECT_EQ(first(Op::DrawRect)->args, (std::vector<double>{1, 2.5, 3, 4}));
}

}  // namespace
