// The slide, pixelize, bubbles and blinds transitions and the factories scripts reach by name:
// offsets and sizes per fixed step, the block and bubble arithmetic on a full-size screen,
// invalid directions, the hidden HUD, and golden pictures at a quarter, half and three quarters.
#include <cmath>
#include <functional>

#include "actor/ActorWorld.h"
#include "core/Random.h"
#include "core/Trace.h"
#include "platform/GoldenImage.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/graphics/transitions/TransitionFactories.h"
#include "virelon/models/scene/Scene.h"

namespace {

using namespace actortest;
namespace vg = virelon::graphics;

// Runs transitions inside a live engine and checks them after a counted number of fixed steps.
// Numbers are read straight from the transition objects, and pixels from a picture of the whole
// display tree. Tests that play a change call `switchScene`, look at three quarters of the leaving
// run, step to its end, let one short frame swap the scenes, then do the same for the entering
// one.
class PatternTransitions : public ActorWorld {
 protected:
  // The screen sizes are static, so a size set by one test would carry over into the next. Without
  // `bigScreen()` the values from the fixture's construction are written back.
  void TearDown() override {
    Engine::screenWidth = savedW_;
    Engine::screenHeight = savedH_;
    ActorWorld::TearDown();
  }
  // Starts from a fully transparent picture, so an expected colour with top byte FF also proves
  // that something opaque was drawn there.
  std::shared_ptr<platform::BitmapData> screen() {
    auto picture = platform::BitmapData::create(320, 180, true, 0);
    picture->draw(*virelon::app::ApplicationMain::universal);
    return picture;
  }
  // Advances the engine without drawing. One step is 10 ms, so a 0.4 s transition takes 40 of
  // them.
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine().update(Engine::STEP_SIZE);
  }
  // Draws once after all the steps, because tween values move in `update` while the pictures
  // compared here need the draw that follows.
  void stepsAndDraw(int n) {
    steps(n);
    engine().draw();
  }
  // A screen of 1136 x 640 device pixels for arithmetic that does not draw.
  void bigScreen() {
    // Saves before overwriting. A second call in the same test would save 1136 x 640 as the size
    // to restore.
    savedW_ = Engine::screenWidth;
    savedH_ = Engine::screenHeight;
    Engine::screenWidth = 1136;
    Engine::screenHeight = 640;
  }
  // Golden pictures of one transition at 25, 50 and 75 % of a 0.4 s run; `check` looks at each.
  template <class F>
  void quarters(const std::string& name, F&& check) {
    // Counts on the transition being at its very beginning: ten steps of 10 ms are a quarter of
    // 0.4 s. The loop stops at 75 %, so callers run the last ten steps themselves.
    for (int quarter = 1; quarter <= 3; ++quarter) {
      SCOPED_TRACE(name + " " + std::to_string(quarter * 25));
      stepsAndDraw(10);
      auto picture = screen();
      check(quarter, *picture);
      EXPECT_TRUE(platform::testing::matchesGolden(*picture, name + "_" + std::to_string(quarter * 25)));
    }
  }
  double savedW_ = Engine::screenWidth, savedH_ = Engine::screenHeight;
};

TEST_F(PatternTransitions, FactoriesByNameTakeTheirDefaults) {
  start(kSimpleConfig);
  using core::Value;
  // Returns the base pointer. The casts below therefore also check the concrete type, since a
  // wrong one gives null and fails the assertion.
  auto make = [](const std::string& name, std::vector<Value> args) {
    return vg::createTransitionByName(name, args);
  };
  auto blinds = std::dynamic_pointer_cast<vg::BlindsTransition>(make("createBlindsOut", {Value(0.5)}));
  ASSERT_TRUE(blinds);
  EXPECT_EQ(std::tuple(blinds->direction, blinds->numBlinds, blinds->color, blinds->duration),
            std::tuple(std::string("out"), 10, 0xFF000000u, 0.5));
  // Ten blinds across a screen of 320 make slots 32 wide.
  EXPECT_EQ(blinds->endBlindWidth, 32);
  auto bubbles = std::dynamic_pointer_cast<vg::BubblesTransition>(make("createBubblesIn", {Value(1), Value(0x0000FF)}));
  ASSERT_TRUE(bubbles);
  // The colour is stored as passed, with a zero top byte; the count of 50 is the default, as only
  // duration and colour were given.
  EXPECT_EQ(std::tuple(bubbles->direction, bubbles->numBubbles, bubbles->color),
            std::tuple(std::string("in"), 50, 0x0000FFu));
  // A null colour is black; so is a missing one.
  auto circle = std::dynamic_pointer_cast<vg::CircleTransition>(make("createCircleOut", {Value(1), Value()}));
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->color, 0xFF000000u);
  // The pixelize factories ignore their second argument.
  for (const Value& second : {Value(), Value(3), Value("anything")}) {
    auto in = std::dynamic_pointer_cast<vg::PixelizeTransition>(make("createPixelizeIn", {Value(2), second}));
    auto out = std::dynamic_pointer_cast<vg::PixelizeTransition>(make("createPixelizeOut", {Value(2), second}));
    ASSERT_TRUE(in && out);
    EXPECT_EQ(std::pair(in->beginPixelSize, in->endPixelSize), std::pair(15, 1));
    EXPECT_EQ(std::pair(out->beginPixelSize, out->endPixelSize), std::pair(1, 15));
  }
  // The number is where the new scene starts; the travel is its opposite. For "up" the new scene
  // starts at -180, above the screen, and moves 180 down into place.
  const std::pair<const char*, double> slides[] = {{"createSlideUpTransition", -180},
                                                   {"createSlideDownTransition", 180}};
  for (auto [name, newY] : slides) {
    auto slide = std::dynamic_pointer_cast<vg::SlideTransition>(make(name, {Value(1)}));
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->sceneSpr, engine().master);
    EXPECT_EQ(slide->sceneCol, engine().colorLayer);
    EXPECT_EQ(std::pair(slide->newSceneMatrix.ty, slide->ty), std::pair(newY, -newY));
  }
  auto left = std::dynamic_pointer_cast<vg::SlideTransition>(make("createSlideTransition", {Value(1), Value("left")}));
  ASSERT_TRUE(left);
  EXPECT_EQ(std::pair(left->newSceneMatrix.tx, left->tx), std::pair(-320.0, 320.0));
  EXPECT_TRUE(std::dynamic_pointer_cast<vg::FadeOutTransition>(make("createFadeOut", {Value(1)})));
  // An unknown name gives a null pointer.
  EXPECT_EQ(make("createTeleport", {Value(1)}), nullptr);
}

TEST_F(PatternTransitions, InvalidDirectionsTraceAndCompleteAtOnce) {
  start(kSimpleConfig);
  core::TraceCapture traces;
  // Each case holds a function, not a finished object, because the trace is written during
  // construction and has to fall between `clear()` and the count. Spelling is case-sensitive:
  // "OUT" is refused although "out" is valid, and a missing argument is reported as "null".
  const std::vector<std::pair<std::function<std::shared_ptr<vg::Transition>()>, std::string>> cases = {
      {[] { return vg::createSlideTransition(1, "Up"); }, "Invalid slide direction: Up"},
      {[] { return vg::createTransitionByName("createSlideTransition", std::vector<core::Value>{core::Value(1)}); },
       "Invalid slide direction: null"},
      {[] { return std::make_shared<vg::BlindsTransition>("across", 1, 10, 0); }, "Invalid transition direction: across"},
      {[] { return std::make_shared<vg::BubblesTransition>("OUT", 1); }, "Invalid transition direction: OUT"},
  };
  for (const auto& [make, expected] : cases) {
    traces.clear();
    auto t = make();
    EXPECT_TRUE(t->isComplete()) << expected;
    // Stops the test here when the count is wrong, because the next line reads the first entry.
    ASSERT_EQ(traces.lines().size(), 1u) << expected;
    EXPECT_NE(traces.lines()[0].find(expected), std::string::npos) << traces.lines()[0];
  }
  // A slide of duration 0 is complete at once and makes no pictures.
  auto instant = std::dynamic_pointer_cast<vg::SlideTransition>(vg::createSlideLeftTransition(0));
  EXPECT_TRUE(instant->isComplete());
  EXPECT_EQ(instant->oldBitmap, nullptr);
}

TEST_F(PatternTransitions, PixelizeBlocksSampleOnePointEachOnACentredGrid) {
  start(kSimpleConfig);
  vg::PixelizeTransition t(1, 15, 1);
  // Both images are supplied by hand, so `pixelize` can be called directly without starting the
  // transition.
  t.srcImg = platform::BitmapData::create(1136, 640);
  t.displayImg = platform::BitmapData::create(1136, 640);
  uint32_t* src = t.srcImg->mutablePixels();
  for (uint32_t y = 0; y < 640; ++y) {
    // Each source pixel carries its own coordinates: y is below 1024 and fits in the low ten bits,
    // x sits above it, and both stay below the alpha byte. A displayed colour thus tells exactly
    // which point was sampled.
    for (uint32_t x = 0; x < 1136; ++x) src[y * 1136 + x] = 0xFF000000u | (x << 10) | y;
  }
  auto at = [](uint32_t x, uint32_t y) { return 0xFF000000u | (x << 10) | y; };
  struct Case {
    int size, c, r, xOverflow, yOverflow, halfSize;
    double gridX, gridY;
    uint32_t firstSampleX, firstSampleY;
  };
  // For size 15, 1136 needs 76 columns, which cover 1140 and overflow by 4; 640 needs 43 rows,
  // 645, overflowing by 5. Half of each overflow hangs over the near edge, so the grid starts at
  // (-2, -2.5). Adding the half size 7 gives (5, 4.5), truncated to the sample (5, 4).
  const Case cases[] = {{15, 76, 43, 4, 5, 7, -2, -2.5, 5, 4},
                        {2, 568, 320, 0, 0, 1, 0, 0, 1, 1},
                        {7, 163, 92, 5, 4, 3, -2.5, -2, 0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.size);
    t.pixelize(k.size, 1136, 640);
    EXPECT_EQ(std::tuple(t.c, t.r, t.xOverflow, t.yOverflow, t.halfSize),
              std::tuple(k.c, k.r, k.xOverflow, k.yOverflow, k.halfSize));
    EXPECT_EQ(t.displayImg->getPixel32(0, 0), at(k.firstSampleX, k.firstSampleY));
    // The first block ends where the grid start plus one size is truncated.
    const int lastX = int(k.gridX + k.size) - 1, lastY = int(k.gridY + k.size) - 1;
    // With size 15 the first block ends at column int(13) - 1 = 12 and row int(12.5) - 1 = 11. One
    // pixel further the sample must jump by a whole block.
    EXPECT_EQ(t.displayImg->getPixel32(lastX, lastY), at(k.firstSampleX, k.firstSampleY));
    EXPECT_EQ(t.displayImg->getPixel32(lastX + 1, 0), at(k.firstSampleX + k.size, k.firstSampleY));
    EXPECT_EQ(t.displayImg->getPixel32(0, lastY + 1), at(k.firstSampleX, k.firstSampleY + k.size));
  }
  // Size 15: the second row of blocks covers rows 12 to 26, the last block samples (1130, 634).
  t.pixelize(15, 1136, 640);
  EXPECT_EQ(t.displayImg->getPixel32(0, 26), at(5, 19));
  EXPECT_EQ(t.displayImg->getPixel32(0, 27), at(5, 34));
  // The last column starts at -2 + 75 x 15 = 1123 and samples 7 further, at 1130; the last row
  // starts at 627.5 and samples at 634.5, truncated to 634.
  EXPECT_EQ(t.displayImg->getPixel32(1135, 639), at(1130, 634));
}

TEST_F(PatternTransitions, PixelizeCoarsensTheOldSceneAndRefinesTheNewOne) {
  start(kSimpleConfig);
  auto& e = engine();
  frame(11);
  auto out = std::dynamic_pointer_cast<vg::PixelizeTransition>(vg::createPixelizeOut(0.4));
  auto in = std::dynamic_pointer_cast<vg::PixelizeTransition>(vg::createPixelizeIn(0.4));
  e.switchScene(1, out, in);
  ASSERT_EQ(e.transitionLayer->numChildren(), 1);
  // 1 + 14 x quarter, truncated: 4, 8 and 11.
  const int sizes[] = {4, 8, 11};
  quarters("pixelize_out", [&](int quarter, const platform::BitmapData& picture) {
    const int size = sizes[quarter - 1];
    EXPECT_EQ(int(out->pixelSizeTween->value), size);
    // Every pixel of a block has its sample's colour.
    const int x0 = int(-out->xOverflow * 0.5) + 6 * size, y0 = int(-out->yOverflow * 0.5) + 3 * size;
    const uint32_t sample = out->srcImg->getPixel32(x0 + out->halfSize, y0 + out->halfSize);
    // Walks the block's diagonal from bottom left to top right, touching each of its rows and
    // columns once.
    for (int d = 0; d < size; ++d) EXPECT_EQ(picture.getPixel32(x0 + d, y0 + size - 1 - d), sample);
  });
  steps(10);
  EXPECT_TRUE(out->isComplete());
  // This 1 ms frame swaps the scenes without running a step, so the entering transition begins its
  // quarters from zero.
  frame(1);
  EXPECT_EQ(e.scene->ID, 1);
  EXPECT_EQ(e.transitionLayer->numChildren(), 1);
  EXPECT_EQ(e.transitionLayer->getChildAt(0), in->displayBitmap);
  // 15 - 14 x quarter, truncated: 11, 8 and 4.
  const int inSizes[] = {11, 8, 4};
  quarters("pixelize_in", [&](int quarter, const platform::BitmapData&) {
    EXPECT_EQ(int(in->pixelSizeTween->value), inSizes[quarter - 1]);
  });
  // The last fourteenth shows the live scene unchanged.
  steps(8);
  engine().draw();
  // After 38 of 40 steps the size is 15 - 14 x 0.95 = 1.7, truncated to 1, so each block is a
  // single pixel.
  EXPECT_EQ(int(in->pixelSizeTween->value), 1);
  auto plain = platform::BitmapData::create(320, 180, true, 0);
  // Rebuilds the expected picture from the colour layer with the scene on top, leaving out the
  // transition layer.
  plain->draw(*e.colorLayer);
  plain->draw(*e.master);
  EXPECT_EQ(in->displayImg->getPixel32(58, 58), plain->getPixel32(58, 58));
  EXPECT_EQ(in->displayImg->getPixel32(0, 0), plain->getPixel32(0, 0));
  steps(2);
  frame(1);
  EXPECT_EQ(e.enter, nullptr);
  EXPECT_EQ(e.transitionLayer->numChildren(), 0);
}

TEST_F(PatternTransitions, SlidePansFromAStillOldSceneToTheLiveNewOneWithTheHudHidden) {
  start(kSimpleConfig);
  auto& e = engine();
  frame(11);
  // A green HUD mark, which the slide's pictures leave out.
  auto mark = std::make_shared<platform::Shape>();
  mark->graphics().beginFill(0x00FF00);
  mark->graphics().drawRect(300, 2, 16, 16);
  mark->graphics().endFill();
  e.hudLayer->addChild(mark);
  // Proves the mark is visible beforehand; otherwise the later check that it is hidden would pass
  // for nothing.
  ASSERT_EQ(screen()->getPixel32(305, 5), 0xFF00FF00u);
  auto before = screen();
  auto slide = std::dynamic_pointer_cast<vg::SlideTransition>(vg::createSlideUpTransition(0.4));
  // With no leaving transition the swap comes in the very next frame.
  e.switchScene(1, nullptr, slide);
  frame(1);  // the swap: the old scene is photographed before it goes
  ASSERT_NE(slide->oldBitmap, nullptr);
  EXPECT_EQ(slide->oldBitmap->getPixel32(108, 48), before->getPixel32(108, 48));
  EXPECT_EQ(e.scene->ID, 1);
  quarters("slide_up", [&](int quarter, const platform::BitmapData& picture) {
    const double offset = 180 * quarter * 0.25;
    EXPECT_EQ(std::pair(slide->newSceneMatrix.tx, slide->newSceneMatrix.ty), std::pair(0.0, offset - 180));
    EXPECT_EQ(std::pair(slide->oldSceneMatrix.tx, slide->oldSceneMatrix.ty), std::pair(0.0, offset));
    // The old scene's red box has moved down by the offset; the HUD mark is hidden.
    EXPECT_EQ(picture.getPixel32(108, 42 + int(offset)), before->getPixel32(108, 42));
    EXPECT_NE(picture.getPixel32(305, 5), 0xFF00FF00u);
  });
  steps(10);
  EXPECT_TRUE(slide->isComplete());
  EXPECT_EQ(slide->oldSceneMatrix.ty, 180);
  frame(1);
  EXPECT_EQ(e.enter, nullptr);
  EXPECT_EQ(e.transitionLayer->numChildren(), 0);
}

TEST_F(PatternTransitions, BubblesLayOutOneRandomCentrePerCell) {
  start(kSimpleConfig);
  bigScreen();
  struct Case {
    int asked, rows, columns;
    double cell, gridX;
    double endRadius;
  };
  // With 50 asked for, 5 rows give cells of 640 / 5 = 128, and 8 columns cover 1024, leaving a
  // margin of 56 on each side. The end radius equals the cell's diagonal rounded up: 181.02
  // becomes 182. Asking for 1 gives no cells and radius 0.
  const Case cases[] = {{50, 5, 8, 128, 56, 182},
                        {10, 2, 3, 320, 88, 453},
                        {100, 7, 12, 640.0 / 7, 19, 130},
                        {1, 0, 0, 0, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.asked);
    vg::BubblesTransition t("out", 1, k.asked);
    t.start();
    // Has to hold before the loop: it divides by the column count, which is 0 in the last case,
    // where the empty list keeps the loop from running.
    ASSERT_EQ(t.bubblePositions.size(), size_t(k.rows * k.columns));
    EXPECT_EQ(t.endRadius, k.endRadius);
    for (size_t i = 0; i < t.bubblePositions.size(); ++i) {
      const platform::Point& p = t.bubblePositions[i];
      // Positions are stored row by row: with 8 columns, index 9 is row 1, column 1, whose corner
      // is (184, 128).
      const double cornerX = k.gridX + double(i % size_t(k.columns)) * k.cell;
      const double cornerY = double(i / size_t(k.columns)) * k.cell;
      const double dx = p.x - cornerX, dy = p.y - cornerY;
      // Whole-pixel offsets (up to the rounding of the walked cursor) below cell + 1.
      EXPECT_TRUE(dx > -1e-9 && dx < k.cell + 1 && std::abs(dx - std::round(dx)) < 1e-9) << i << ": " << dx;
      EXPECT_TRUE(dy > -1e-9 && dy < k.cell + 1 && std::abs(dy - std::round(dy)) < 1e-9) << i << ": " << dy;
    }
    t.cleanup();
  }
  // Each start draws fresh numbers.
  vg::BubblesTransition a("in", 1), b("in", 1);
  a.start();
  b.start();
  // Folds both coordinates into one number. The first cell's x stays far below 1000, so it cannot
  // be mistaken for a change in y.
  EXPECT_NE(a.bubblePositions[0].x + 1000 * a.bubblePositions[0].y,
            b.bubblePositions[0].x + 1000 * b.bubblePositions[0].y);
  a.cleanup();
  b.cleanup();
}

TEST_F(PatternTransitions, BubblesSwallowTheOldSceneAndOpenOnTheNewOne) {
  start(kSimpleConfig);
  auto& e = engine();
  frame(11);
  // Fixes the random centres so that the golden pictures repeat. It has to come before
  // `switchScene`, which starts the leaving transition and draws its centres.
  core::seedRandom(7);
  auto out = std::dynamic_pointer_cast<vg::BubblesTransition>(vg::createBubblesOut(0.4, 0x0000FF));
  auto in = std::dynamic_pointer_cast<vg::BubblesTransition>(vg::createBubblesIn(0.4, 0x0000FF));
  e.switchScene(1, out, in);
  // 320 x 180 with 50 asked for: 5 rows of 8 bubbles in cells of 36, end radius 51.
  ASSERT_EQ(out->bubblePositions.size(), 40u);
  EXPECT_EQ(out->endRadius, 51);
  quarters("bubbles_out", [&](int quarter, const platform::BitmapData& picture) {
    EXPECT_DOUBLE_EQ(out->radius->value, 51 * quarter * 0.25);
    // A blue colour whose top byte is zero covers in opaque blue.
    const platform::Point& p = out->bubblePositions[9];
    EXPECT_EQ(picture.getPixel32(int(p.x), int(p.y)), 0xFF0000FFu);
  });
  steps(10);
  frame(1);
  EXPECT_EQ(e.scene->ID, 1);
  ASSERT_EQ(in->bubblePositions.size(), 40u);
  EXPECT_NE(in->bubblePositions, out->bubblePositions);
  // A copy, so any later change to the live list would show in the comparison.
  const auto centres = in->bubblePositions;
  quarters("bubbles_in", [&](int, const platform::BitmapData& picture) {
    EXPECT_EQ(in->bubblePositions, centres);  // kept for the whole play
    // At a bubble's centre the cover is already open, and the screen shows the transition's
    // picture of the scene.
    EXPECT_EQ(picture.getPixel32(int(in->bubblePositions[9].x), int(in->bubblePositions[9].y)),
              in->drawBitmap->getPixel32(int(in->bubblePositions[9].x), int(in->bubblePositions[9].y)));
  });
  steps(10);
  frame(1);
  EXPECT_EQ(e.transitionLayer->numChildren(), 0);
}

TEST_F(PatternTransitions, BlindsCloseFromTheLeftAndOpenTowardTheRight) {
  start(kSimpleConfig);
  auto& e = engine();
  frame(11);
  // Taken before the change, inside the last slot, which spans columns 288 to 319.
  const uint32_t background = screen()->getPixel32(300, 170);
  auto out = std::dynamic_pointer_cast<vg::BlindsTransition>(vg::createBlindsOut(0.4, 0xFFFF00));
  auto in = std::dynamic_pointer_cast<vg::BlindsTransition>(vg::createBlindsIn(0.4, 0xFFFF00));
  e.switchScene(1, out, in);
  // Slots of 32: at a quarter stripes of 8 at the left of each slot, then 16 and 24.
  quarters("blinds_out", [&](int quarter, const platform::BitmapData& picture) {
    const int w = 8 * quarter;
    EXPECT_DOUBLE_EQ(out->blindWidth->value, w);
    // At a quarter the stripe covers columns 288 to 295, and 296 still shows the background.
    EXPECT_EQ(picture.getPixel32(288 + w - 1, 170), 0xFFFFFF00u);
    EXPECT_EQ(picture.getPixel32(288 + w, 170), background);
  });
  steps(10);
  frame(1);
  quarters("blinds_in", [&](int quarter, const platform::BitmapData& picture) {
    const int w = 32 - 8 * quarter;
    EXPECT_DOUBLE_EQ(in->blindWidth->value, w);
    // The stripe now shrinks toward the slot's right edge: at a quarter it is 24 wide and covers
    // 296 to 319, with 295 already uncovered.
    EXPECT_EQ(picture.getPixel32(288 + 32 - w, 170), 0xFFFFFF00u);
    EXPECT_NE(picture.getPixel32(288 + 32 - w - 1, 170), 0xFFFFFF00u);
  });
}

}  // namespace
