// Scene layers following the camera, and backgrounds: tiling, automatic parallax, the block of
// nine and its wrap, frame animation, and the colour fills.
#include "SceneData.h"
#include "virelon/Config.h"
#include "virelon/models/background/BackgroundLayer.h"

namespace {

using namespace scenetest;
using virelon::Engine;
using virelon::models::BackgroundLayer;
using virelon::models::ImageBackground;
using virelon::models::Layer;
using virelon::models::ScrollingBitmap;

// Installs a fresh GameModel on top of the asset folder. TearDown puts pixelsnap back by hand
// because resetLoadedGameStatics does not touch Config, and a value left at true would change the
// rounding in later tests.
class Layers : public AssetFolder {
 protected:
  void SetUp() override {
    AssetFolder::SetUp();
    virelon::models::GameModel::install(std::make_unique<virelon::models::GameModel>(false));
  }
  void TearDown() override {
    virelon::Config::pixelsnap = false;
    AssetFolder::TearDown();
  }
};

// The overlay takes the camera as a whole number, and the layer takes the negated product of
// camera and factor. Without snapping the fraction is cut towards zero: 101 * 0.5 = 50.5 gives
// -50, and -15.7 gives -15 for the overlay. With snapping it goes to the nearest whole number and
// halves go up, so 10.5 becomes 11 but -10.5 becomes -10.
TEST_F(Layers, LayerAndOverlayFollowTheTruncatedOrSnappedCamera) {
  struct Row {
    double camera, factor;
    bool snap;
    double overlayX, layerX;
  };
  for (const Row& r : {Row{101, 0.5, false, 101, -50}, Row{-15.7, 1, false, -15, 15}, Row{-15.7, 1, true, -16, 16},
                       Row{10.5, 1, true, 11, -11}, Row{-10.5, 1, true, -10, 10}, Row{500, 0, false, 500, 0}}) {
    virelon::Config::pixelsnap = r.snap;
    Layer layer(1, "L", 0, r.factor, r.factor, 0.4, platform::BlendMode::Normal, nullptr);
    layer.updatePosition(r.camera, 0, 10);
    EXPECT_EQ(layer.overlay->x(), r.overlayX) << r.camera;
    EXPECT_EQ(layer.x() + 0.0, r.layerX) << r.camera;
    // The opacity passed to the constructor ends up in alpha, while the opacity field keeps its
    // own value of 0, so the two must not be read as one.
    EXPECT_DOUBLE_EQ(layer.alpha(), 0.4);
    EXPECT_EQ(layer.opacity, 0);
  }
}

// The cover is a whole number of image copies, one more than fit fully on the screen. A width of
// 1136 holds two copies of 500, so the cover is 3 * 500 = 1500. An exact fit still gets the extra
// copy: 600 / 300 = 2 gives 900, not 600.
TEST_F(Layers, RepeatedImagesCoverTheScreenOnce) {
  struct Row {
    int iw, ih, sw, sh, w, h;
  };
  for (const Row& r : {Row{500, 700, 1136, 640, 1500, 700}, Row{300, 300, 600, 600, 900, 900},
                       Row{800, 800, 640, 320, 800, 800}}) {
    ImageBackground bg(1, -1, "B", {}, 0, 0, true);
    bg.img = platform::BitmapData::create(r.iw, r.ih);
    const auto before = bg.img;
    bg.drawRepeated(r.sw, r.sh);
    EXPECT_EQ(bg.coverWidth, r.w);
    EXPECT_EQ(bg.coverHeight, r.h);
    EXPECT_TRUE(bg.repeated);
    EXPECT_EQ(bg.img, before) << "the image itself is drawn repeated, never copied";
  }
}

TEST_F(Layers, TheBlockOfNineShowsTheImageRepeatedOverItsCover) {
  // A 3 x 2 image covering 7 x 4 pixels: each block is 9 x 4, whole copies of the image.
  auto img = picture(3, 2, [](int x, int y) { return 0xFF000000u | uint32_t(x * 40 + y * 7); });
  // The last two arguments are the cover size, which becomes cacheWidth and cacheHeight. It is a
  // multiple of the 3 x 2 image, so the pattern continues unbroken from one block to the next.
  ScrollingBitmap block(img, 0, 0, 0, 0, 0, true, 9, 4);
  EXPECT_DOUBLE_EQ(block.cacheWidth, 9);
  EXPECT_DOUBLE_EQ(block.cacheHeight, 4);
  auto shot = platform::BitmapData::create(9, 4, true, 0);
  // The block stands at offset 0, so the shot shows its first cover from the image's own corner,
  // and pixel (x, y) must equal image pixel (x % 3, y % 2).
  shot->draw(block);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(shot->getPixel32(x, y), img->getPixel32(x % 3, y % 2)) << x << "," << y;
  // A tiny image (1 x 1) is repeated just as well, and a new frame replaces it everywhere.
  ScrollingBitmap dot(picture(1, 1, [](int, int) { return 0xFF102030u; }), 0, 0, 0, 0, 0, true, 50, 40);
  dot.setImage(picture(1, 1, [](int, int) { return 0xFF405060u; }));
  auto dots = platform::BitmapData::create(50, 40, true, 0);
  dots->draw(dot);
  // Opposite corners of the 50 x 40 cover are read, so a new frame that reached just the first
  // copy would fail at (49, 39).
  EXPECT_EQ(dots->getPixel32(0, 0), 0xFF405060u);
  EXPECT_EQ(dots->getPixel32(49, 39), 0xFF405060u);
}

TEST_F(Layers, FramesAreReadByNumberAndReleasedToPlaceholders) {
  // The frame number is stored in the blue byte, so reading a pixel back tells which file a frame
  // came from.
  for (int i = 0; i < 3; ++i) writePng("assets/graphics/1x/background-4-" + std::to_string(i) + ".png", *picture(2, 2, [i](int, int) { return 0xFF000000u + i; }));
  ImageBackground three(4, -1, "B", {100, 200, 100}, 0, 0, false);
  // The number of durations decides how many files are read: three durations load "-0" to "-2".
  three.loadGraphics();
  ASSERT_EQ(three.frames.size(), 3u);
  EXPECT_EQ(three.frames[2]->getPixel(0, 0), 2u);
  ImageBackground none(4, -1, "B", {}, 0, 0, false);
  none.loadGraphics();
  ASSERT_EQ(none.frames.size(), 1u);  // no durations: the one file "-0"
  EXPECT_EQ(none.img->getPixel(0, 0), 0u);
  // After unloading, img still points to a bitmap, one pixel wide, so code that holds on to the
  // model can go on reading its size.
  none.unloadGraphics();
  EXPECT_TRUE(none.frames.empty());
  EXPECT_EQ(none.img->width(), 1);
}

// The factor is the image's spare width over the scene's: (960 - 640) / (1280 - 640) = 0.5, so the
// image's far edge arrives together with the scene's. An image as wide as the screen has nothing
// to spare and gets 0. One as wide as the scene also stays at 0, although the ratio would be 1.
TEST_F(Layers, PlainBackgroundsGetAutomaticParallax) {
  Engine::screenWidth = 640;
  Engine::sceneWidth = 1280;
  Engine::screenHeight = Engine::sceneHeight = 320;
  struct Row {
    int width;
    double factor;
  };
  for (const Row& r : {Row{640, 0}, Row{1280, 0}, Row{960, 0.5}}) {
    BackgroundLayer layer(1, "B", 0, 1, 1, 1, platform::BlendMode::Normal, -1, false);
    layer.loadFromImg(platform::BitmapData::create(r.width, 100), false);
    auto* block = dynamic_cast<ScrollingBitmap*>(layer.getBitmap().get());
    ASSERT_NE(block, nullptr);  // an image given to the layer shows through the block
    EXPECT_DOUBLE_EQ(block->parallaxX, r.factor) << r.width;
  }
  // With its own scroll factors the layer keeps them.
  BackgroundLayer custom(1, "B", 0, 0.25, 0.75, 1, platform::BlendMode::Normal, -1, true);
  // The final constructor argument, true here, turns the automatic factor off; the same 960-wide
  // image would otherwise get 0.5.
  custom.loadFromImg(platform::BitmapData::create(960, 100), false);
  EXPECT_DOUBLE_EQ(dynamic_cast<ScrollingBitmap*>(custom.getBitmap().get())->parallaxX, 0.25);
}

TEST_F(Layers, TheBlockOfNineWrapsAndScrolls) {
  ScrollingBitmap parallax(platform::BitmapData::create(1200, 10), 0, 0, 0.5, 0, 0, true);
  // 3000 * 0.5 = 1500, and 1500 modulo the width 1200 leaves 300, so the middle image stands at
  // -300 and its neighbours one width to either side: -300 - 1200 = -1500 and -300 + 1200 = 900.
  parallax.update(3000, 0, 10);
  EXPECT_EQ(parallax.images[0]->x(), -300);
  EXPECT_EQ(parallax.images[1]->x(), -1500);
  EXPECT_EQ(parallax.images[2]->x(), 900);
  ScrollingBitmap moving(platform::BitmapData::create(200, 10), 10, 0, 0, 0, 0, true);
  // Speed 10 with steps of 10 moves one pixel per update. The offset may equal the width of 200
  // and wraps on going past it, so a full cycle takes 201 updates, not 200.
  for (int i = 0; i < 201; ++i) moving.update(0, 0, 10);
  EXPECT_EQ(moving.xP, 0);  // ... 199, 200, then 201 wraps to 0
  moving.update(0, 0, 10);
  EXPECT_EQ(moving.xP, 1);
  moving.stop();
  moving.update(0, 0, 10);
  EXPECT_EQ(moving.xP, 1);
}

TEST_F(Layers, AnAnimatedBackgroundChangesFrameEveryTenthStep) {
  // The model is put together by hand and assigned before load(), because id -1 has no resource
  // behind it; the test below shows what load() does when no model was set.
  auto model = std::make_shared<ImageBackground>(-1, -1, "", std::vector<int32_t>{100, 100}, 0, 0, false);
  model->frames = {platform::BitmapData::create(4, 4), platform::BitmapData::create(4, 4)};
  model->img = model->frames[0];
  BackgroundLayer layer(1, "B", 0, 1, 1, 1, platform::BlendMode::Normal, -1, false);
  layer.model = model;
  layer.load();
  ASSERT_TRUE(layer.isAnimated);
  std::vector<int> changes;
  // Steps of 10 against durations of 100 change the frame on steps 10, 20 and 30. With two frames
  // the index goes 0, 1, 0, 1, so the comparison with the previous index also catches the change
  // back to 0.
  for (int step = 1; step <= 30; ++step) {
    const int before = layer.currIndex;
    layer.updatePosition(0, 0, 10);
    if (layer.currIndex != before) changes.push_back(step);
  }
  EXPECT_EQ(changes, (std::vector<int>{10, 20, 30}));
  layer.setScrollSpeed(5, 5);  // a plain background has no block to scroll: nothing changes
  EXPECT_EQ(layer.getBitmap(), layer.bitmap);
}

TEST_F(Layers, AMissingBackgroundIsTracedAndShowsNothing) {
  core::TraceCapture traces;
  BackgroundLayer layer(1, "B", 0, 1, 1, 1, platform::BlendMode::Normal, -1, false);
  layer.load();
  // After the failed load the layer has neither model nor bitmap, yet setting an image and moving
  // it must still be harmless.
  layer.setImage(platform::BitmapData::create(2, 2));
  layer.updatePosition(10, 10, 10);
  EXPECT_EQ(layer.getBitmap(), nullptr);
  EXPECT_TRUE(traced(traces, "Warning: Could not load a background. Ignoring..."));
}

TEST_F(Layers, ColourFillsPaintFromTheOriginAndTransparentLeavesThePainting) {
  auto canvas = std::make_shared<platform::Shape>();
  // The position (50, 50) has no effect on the fill: the 4 x 4 square lands at (0, 0), and (5, 5)
  // stays clear.
  virelon::models::ColorBackground(virelon::models::ColorBackground::WHITE).draw(canvas->graphics(), 50, 50, 4, 4);
  auto target = platform::BitmapData::create(6, 6, true, 0);
  target->draw(*canvas);
  EXPECT_EQ(target->getPixel32(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(target->getPixel32(5, 5), 0u);
  // This draws onto the graphics that already hold the white square. A transparent background that
  // cleared first would leave (0, 0) at 0 in the second target.
  virelon::models::ColorBackground(virelon::models::ColorBackground::TRANSPARENT).draw(canvas->graphics(), 0, 0, 4, 4);
  auto again = platform::BitmapData::create(6, 6, true, 0);
  again->draw(*canvas);
  EXPECT_EQ(again->getPixel32(0, 0), 0xFFFFFFFFu);
}

}  // namespace
