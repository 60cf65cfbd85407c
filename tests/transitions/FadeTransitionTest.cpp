// Fades and the crossfade over a small scene: opacity per fixed step, colours, the rectangle's
// size, and golden pictures at a quarter, half and three quarters of each effect.
#include <cmath>

#include "actor/ActorWorld.h"
#include "platform/GoldenImage.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/graphics/transitions/TransitionFactories.h"
#include "virelon/models/scene/Scene.h"

namespace {

using namespace actortest;
namespace vg = virelon::graphics;

class FadeTransitions : public ActorWorld {
 protected:
  std::shared_ptr<platform::BitmapData> screen() {
    auto picture = platform::BitmapData::create(320, 180, true, 0);
    picture->draw(*virelon::app::ApplicationMain::universal);
    return picture;
  }
  // Fixed steps as the frame loop runs them, without the frame around them.
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine().update(virelon::Engine::STEP_SIZE);
  }

  static uint32_t mix(uint32_t under, uint32_t over, double a) {
    uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
      const double c = ((under >> shift) & 0xFF) * (1 - a) + ((over >> shift) & 0xFF) * a;
      out |= uint32_t(std::lround(c)) << shift;
    }
    return out;
  }
  static bool near(uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0}) {
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) return false;
    }
    return true;
  }
};

TEST_F(FadeTransitions, FactoriesTakeBlackForAMissingColour) {
  start(kSimpleConfig);
  auto out = std::dynamic_pointer_cast<vg::FadeOutTransition>(vg::createFadeOut(0.5));
  auto in = std::dynamic_pointer_cast<vg::FadeInTransition>(vg::createFadeIn(0.25, 0xFFFFFF));
  auto cross = std::dynamic_pointer_cast<vg::CrossfadeTransition>(vg::createCrossfadeTransition(1));
  ASSERT_TRUE(out && in && cross);
  EXPECT_EQ(out->color, 0xFF000000u);
  EXPECT_EQ(out->duration, 0.5);
  EXPECT_EQ(in->color, 0xFFFFFFu);
  EXPECT_EQ(cross->oldImg, engine().root);
  EXPECT_FALSE(out->isActive() || out->rect);  // a factory only creates
}

TEST_F(FadeTransitions, FadeOutToWhiteThenFadeInFromBlack) {
  start(kSimpleConfig);
  auto& e = engine();
  frame(11);
  const uint32_t sceneBackground = screen()->getPixel32(300, 170);
  auto out = std::dynamic_pointer_cast<vg::FadeOutTransition>(vg::createFadeOut(0.4, 0xFFFFFF));
  e.switchScene(1, out, vg::createFadeIn(0.4));
  ASSERT_NE(out->rect, nullptr);
  const platform::Rectangle r = out->rect->getBounds(out->rect.get());
  EXPECT_EQ(r.width, 324);  // four device pixels larger than the screen
  EXPECT_EQ(r.height, 184);
  for (int quarter = 1; quarter <= 3; ++quarter) {
    SCOPED_TRACE(quarter);
    steps(10);
    EXPECT_DOUBLE_EQ(out->rect->alpha(), quarter * 0.25);
    auto picture = screen();
    EXPECT_TRUE(near(picture->getPixel32(300, 170), mix(sceneBackground, 0xFFFFFF, quarter * 0.25)));
    EXPECT_TRUE(platform::testing::matchesGolden(*picture, "fade_out_" + std::to_string(quarter * 25)));
  }
  steps(9);
  EXPECT_FALSE(out->isComplete());
  steps(1);
  EXPECT_TRUE(out->isComplete());  // in the fortieth step, at full opacity
  EXPECT_DOUBLE_EQ(out->rect->alpha(), 1);
  EXPECT_EQ(screen()->getPixel32(10, 10), 0xFFFFFFFFu);

  auto in = std::dynamic_pointer_cast<vg::FadeInTransition>(e.enter);
  ASSERT_NE(in, nullptr);
  frame(1);  // the swap, with no step yet
  EXPECT_EQ(e.scene->ID, 1);
  EXPECT_DOUBLE_EQ(in->rect->alpha(), 1);
  for (int quarter = 1; quarter <= 3; ++quarter) {
    SCOPED_TRACE(quarter);
    steps(10);
    EXPECT_DOUBLE_EQ(in->rect->alpha(), 1 - quarter * 0.25);
    EXPECT_TRUE(platform::testing::matchesGolden(*screen(), "fade_in_" + std::to_string(quarter * 25)));
  }
}

TEST_F(FadeTransitions, CrossfadePhotographsTheOldSceneAndFadesItOverTheNewOne) {
  start(kSimpleConfig);
  auto& e = engine();
  frame(11);
  auto before = screen();
  auto cross = std::dynamic_pointer_cast<vg::CrossfadeTransition>(vg::createCrossfadeTransition(0.4));
  e.switchScene(1, nullptr, cross);
  frame(1);  // the swap at the frame's start: the photograph is of scene 0
  ASSERT_NE(cross->bitmap, nullptr);
  EXPECT_EQ(cross->bitmap->width(), 320);
  EXPECT_EQ(cross->bitmap->height(), 180);
  EXPECT_EQ(cross->bitmap->getPixel32(25, 35), before->getPixel32(25, 35));  // the box of scene 0
  EXPECT_EQ(e.scene->ID, 1);
  for (int quarter = 1; quarter <= 3; ++quarter) {
    SCOPED_TRACE(quarter);
    steps(10);
    EXPECT_DOUBLE_EQ(cross->rect->alpha(), 1 - quarter * 0.25);
    EXPECT_TRUE(platform::testing::matchesGolden(*screen(), "crossfade_" + std::to_string(quarter * 25)));
  }
  steps(10);
  frame(1);
  EXPECT_EQ(e.enter, nullptr);
  EXPECT_EQ(cross->bitmap, nullptr);  // dropped at cleanup
  EXPECT_EQ(e.transitionLayer->numChildren(), 0);
}

}  // namespace
