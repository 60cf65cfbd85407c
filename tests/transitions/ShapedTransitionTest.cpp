// The rectangle and circle wipes over a small scene: window sizes per step, the opaque cover,
// invalid directions, and golden pictures at a quarter, half and three quarters.
#include "actor/ActorWorld.h"
#include "core/Trace.h"
#include "platform/GoldenImage.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/graphics/transitions/TransitionFactories.h"
#include "virelon/models/scene/Scene.h"

namespace {

using namespace actortest;
namespace vg = virelon::graphics;

class ShapedTransitions : public ActorWorld {
 protected:
  std::shared_ptr<platform::BitmapData> screen() {
    auto picture = platform::BitmapData::create(320, 180, true, 0);
    picture->draw(*virelon::app::ApplicationMain::universal);
    return picture;
  }
  // Fixed steps, then the frame's drawing, as the frame loop runs them.
  void stepsAndDraw(int n) {
    for (int i = 0; i < n; ++i) engine().update(virelon::Engine::STEP_SIZE);
    engine().draw();
  }
};

TEST_F(ShapedTransitions, InvalidDirectionsTraceAndCompleteAtOnce) {
  start(kSimpleConfig);
  using Make = std::shared_ptr<vg::Transition> (*)();
  const Make makers[] = {
      [] { return std::shared_ptr<vg::Transition>(std::make_shared<vg::RectangleTransition>("sideways", 1)); },
      [] { return std::shared_ptr<vg::Transition>(std::make_shared<vg::CircleTransition>("", 1)); }};
  for (Make make : makers) {
    core::TraceCapture traces;
    auto t = make();
    EXPECT_TRUE(t->isComplete());
    ASSERT_EQ(traces.lines().size(), 1u);
    EXPECT_NE(traces.lines()[0].find("Invalid transition direction: " + t->direction), std::string::npos);
  }
}

TEST_F(ShapedTransitions, FactoriesSetDirectionColourAndSizes) {
  start(kSimpleConfig);
  auto rin = std::dynamic_pointer_cast<vg::RectangleTransition>(vg::createRectangleIn(1));
  auto rout = std::dynamic_pointer_cast<vg::RectangleTransition>(vg::createRectangleOut(1, 0xFF0000));
  auto cin = std::dynamic_pointer_cast<vg::CircleTransition>(vg::createCircleIn(1));
  auto cout = std::dynamic_pointer_cast<vg::CircleTransition>(vg::createCircleOut(1));
  ASSERT_TRUE(rin && rout && cin && cout);
  EXPECT_EQ(rin->direction, "in");
  EXPECT_EQ(rin->color, 0xFF000000u);
  EXPECT_EQ(rout->color, 0xFF0000u);
  EXPECT_EQ(std::tuple(rin->beginWidth, rin->beginHeight, rin->endWidth, rin->endHeight), std::tuple(0, 0, 320, 180));
  EXPECT_EQ(std::tuple(rout->beginWidth, rout->beginHeight, rout->endWidth, rout->endHeight),
            std::tuple(320, 180, 0, 0));
  // Half the diagonal of 320 x 180 is 183.58..., rounded up.
  EXPECT_EQ(std::pair(cin->beginRadius, cin->endRadius), std::pair(0, 184));
  EXPECT_EQ(std::pair(cout->beginRadius, cout->endRadius), std::pair(184, 0));
  EXPECT_EQ(cout->direction, "out");
}

TEST_F(ShapedTransitions, RectangleClosesInRedThenCircleOpensOnTheNewScene) {
  start(kSimpleConfig);
  auto& e = engine();
  frame(11);
  const uint32_t centre = screen()->getPixel32(160, 90);
  // Red with a zero top byte: the cover is opaque all the same.
  auto out = std::dynamic_pointer_cast<vg::RectangleTransition>(vg::createRectangleOut(0.4, 0xFF0000));
  auto in = std::dynamic_pointer_cast<vg::CircleTransition>(vg::createCircleIn(0.4, 0x2040C0));
  e.switchScene(1, out, in);
  for (int quarter = 1; quarter <= 3; ++quarter) {
    SCOPED_TRACE(quarter);
    stepsAndDraw(10);
    EXPECT_DOUBLE_EQ(out->size->value1, 320 * (1 - quarter * 0.25));
    EXPECT_DOUBLE_EQ(out->size->value2, 180 * (1 - quarter * 0.25));
    auto picture = screen();
    EXPECT_EQ(picture->getPixel32(2, 2), 0xFFFF0000u);
    EXPECT_EQ(picture->getPixel32(160, 90), centre);  // the window shows the scene in place
    EXPECT_TRUE(platform::testing::matchesGolden(*picture, "rectangle_out_" + std::to_string(quarter * 25)));
  }
  stepsAndDraw(10);
  EXPECT_TRUE(out->isComplete());
  EXPECT_EQ(screen()->getPixel32(160, 90), 0xFFFF0000u);  // window 0 x 0: all colour

  frame(1);  // the swap: the circle covers the screen before its first drawing
  EXPECT_EQ(e.scene->ID, 1);
  ASSERT_EQ(e.transitionLayer->numChildren(), 1);
  EXPECT_EQ(e.transitionLayer->getChildAt(0), in->s);
  for (int quarter = 1; quarter <= 3; ++quarter) {
    SCOPED_TRACE(quarter);
    stepsAndDraw(10);
    EXPECT_DOUBLE_EQ(in->radius->value, 184 * quarter * 0.25);
    auto picture = screen();
    EXPECT_EQ(picture->getPixel32(1, 1), 0xFF2040C0u);
    EXPECT_TRUE(platform::testing::matchesGolden(*picture, "circle_in_" + std::to_string(quarter * 25)));
  }
  stepsAndDraw(10);
  frame(1);
  EXPECT_EQ(e.enter, nullptr);
  EXPECT_EQ(e.transitionLayer->numChildren(), 0);
}

}  // namespace
