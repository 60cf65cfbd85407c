// The slide and pixelize transitions on the GL renderer (Mesa's software GL on SDL's offscreen
// driver): the pictures made on the GPU match the software renderer's golden pictures.
#include "actor/ActorWorld.h"
#include "core/Random.h"
#include "platform/display/Png.h"
#include "platform/render/Flatten.h"
#include "platform/render/ImageRenderer.h"
#include "platform/render/PixelMath.h"
#include "sdl/GlTestApp.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/graphics/shaders/Effects.h"
#include "virelon/graphics/transitions/TransitionFactories.h"

namespace {

using namespace actortest;
namespace vg = virelon::graphics;

class GpuTransitions : public ActorWorld {
 protected:
  void SetUp() override {
    ActorWorld::SetUp();
    app_ = platform::testing::glTestApp(&whyNot_);
    // Skipping leaves SetUp here, before the renderer is installed. The test body does not run but
    // TearDown does, which is why the base class is set up first.
    if (!app_) GTEST_SKIP() << "no GL context on this machine: " << whyNot_;
    vg::PostProcess::renderer = app_->glRenderer();
  }
  void TearDown() override {
    vg::PostProcess::renderer = nullptr;
    ActorWorld::TearDown();
  }
  // The game's display drawn by the GL renderer into a 320 x 180 target.
  std::shared_ptr<platform::BitmapData> gpuScreen() {
    auto& gl = *app_->glRenderer();
    if (!target_) target_ = gl.createTarget(320, 180);
    gl.setRenderTarget(target_.get());
    gl.clear(0, 0, 0, 0);
    platform::render::DrawList list;
    platform::render::FlattenOptions o;
    o.clip = {0, 0, 320, 180};
    o.ignoreRootTransform = true;
    platform::render::flatten(*virelon::app::ApplicationMain::universal, o, list);
    gl.render(list);
    auto shot = gl.screenshot();
    gl.endFrame();
    return shot;
  }
  ::testing::AssertionResult matchesGolden(const std::string& name) {
    auto shot = gpuScreen();
    auto golden = platform::loadPngFile(std::string(VIRELON_PLATFORM_TEST_DATA) + "/" + name + ".png");
    if (!golden) return ::testing::AssertionFailure() << "no golden " << name;
    int over = 0;
    for (int y = 0; y < 180; ++y)
      for (int x = 0; x < 320; ++x) {
        // Premultiplied colours are compared because the colour of a fully transparent pixel
        // cannot be seen: with alpha 0, red and black both become 0 and match.
        const uint32_t e = platform::px::premultiply(golden->getPixel32(x, y));
        const uint32_t a = platform::px::premultiply(shot->getPixel32(x, y));
        // The comparison yields 0 or 1, so the sum counts channels, alpha included, and not the
        // size of the difference: 200 against 202 passes, 200 against 203 adds one. The allowance
        // leaves room for rounding that differs between the two renderers.
        for (int s = 0; s < 32; s += 8) over += std::abs(int((e >> s) & 255) - int((a >> s) & 255)) > 2;
      }
    if (over == 0) return ::testing::AssertionSuccess();
    platform::savePngFile(*shot, name + ".gpu.png");
    return ::testing::AssertionFailure() << name << ": " << over << " channel(s) differ; wrote " << name << ".gpu.png";
  }
  // The transitions here last 0.4, which is forty fixed steps, so ten steps move one on by a
  // quarter. One draw after the steps is enough, since only the last state is compared.
  void stepsAndDraw(int n) {
    for (int i = 0; i < n; ++i) engine().update(Engine::STEP_SIZE);
    engine().draw();
  }

  platform::sdl::SdlApplication* app_ = nullptr;
  std::string whyNot_;
  std::shared_ptr<platform::render::gl::GlRenderTarget> target_;
};

TEST_F(GpuTransitions, SlideMatchesTheSoftwarePictures) {
  start(kSimpleConfig);
  frame(11);
  auto slide = std::dynamic_pointer_cast<vg::SlideTransition>(vg::createSlideUpTransition(0.4));
  engine().switchScene(1, nullptr, slide);
  frame(1);
  ASSERT_NE(slide->drawBitmap, nullptr);
  EXPECT_FALSE(slide->drawBitmap->readable());  // a texture, not CPU pixels
  for (int quarter = 1; quarter <= 3; ++quarter) {
    stepsAndDraw(10);
    EXPECT_TRUE(matchesGolden("slide_up_" + std::to_string(quarter * 25)));
  }
  // The last quarter finishes the effect and the frame after it cleans up, so nothing of the slide
  // may stay on the layer.
  stepsAndDraw(10);
  frame(1);
  EXPECT_EQ(engine().transitionLayer->numChildren(), 0);
}

TEST_F(GpuTransitions, PixelizeMatchesTheSoftwarePictures) {
  start(kSimpleConfig);
  frame(11);
  auto out = std::dynamic_pointer_cast<vg::PixelizeTransition>(vg::createPixelizeOut(0.4));
  engine().switchScene(1, out, vg::createPixelizeIn(0.4));
  // A leave transition starts within switchScene, so its picture can be checked without a frame in
  // between.
  EXPECT_FALSE(out->displayImg->readable());  // a texture, not CPU pixels
  for (int quarter = 1; quarter <= 3; ++quarter) {
    stepsAndDraw(10);
    EXPECT_TRUE(matchesGolden("pixelize_out_" + std::to_string(quarter * 25)));
  }
  stepsAndDraw(10);
  // This frame swaps the scenes once the leave effect is complete. The enter effect then stands at
  // its beginning, so its quarters are counted from here.
  frame(1);
  for (int quarter = 1; quarter <= 3; ++quarter) {
    stepsAndDraw(10);
    EXPECT_TRUE(matchesGolden("pixelize_in_" + std::to_string(quarter * 25)));
  }
  stepsAndDraw(10);
  frame(1);
  EXPECT_EQ(engine().transitionLayer->numChildren(), 0);
}

TEST_F(GpuTransitions, WipesShowAPhotographTakenOnTheGpu) {
  start(kSimpleConfig);
  frame(11);
  auto out = std::dynamic_pointer_cast<vg::RectangleTransition>(vg::createRectangleOut(0.4, 0xFF0000));
  engine().switchScene(1, out, vg::createCircleIn(0.4, 0x2040C0));
  EXPECT_FALSE(out->rectangleImg->readable());  // a texture, not CPU pixels
  for (int quarter = 1; quarter <= 3; ++quarter) {
    stepsAndDraw(10);
    EXPECT_TRUE(matchesGolden("rectangle_out_" + std::to_string(quarter * 25)));
  }
  stepsAndDraw(10);
  frame(1);
  for (int quarter = 1; quarter <= 3; ++quarter) {
    stepsAndDraw(10);
    EXPECT_TRUE(matchesGolden("circle_in_" + std::to_string(quarter * 25)));
  }
  stepsAndDraw(10);
  frame(1);
  EXPECT_EQ(engine().transitionLayer->numChildren(), 0);
}

TEST_F(GpuTransitions, BubblesOpenOnAPhotographTakenOnTheGpu) {
  start(kSimpleConfig);
  frame(11);
  // Seeded after the frames that lead up to the switch and before either transition is created, so
  // numbers drawn earlier cannot shift the bubbles. Changing the order of the calls below could
  // change the pictures too.
  core::seedRandom(7);  // the seed of the software pictures
  auto in = std::dynamic_pointer_cast<vg::BubblesTransition>(vg::createBubblesIn(0.4, 0x0000FF));
  engine().switchScene(1, vg::createBubblesOut(0.4, 0x0000FF), in);
  for (int quarter = 1; quarter <= 3; ++quarter) {
    stepsAndDraw(10);
    EXPECT_TRUE(matchesGolden("bubbles_out_" + std::to_string(quarter * 25)));
  }
  stepsAndDraw(10);
  frame(1);
  EXPECT_FALSE(in->drawBitmap->readable());
  for (int quarter = 1; quarter <= 3; ++quarter) {
    stepsAndDraw(10);
    EXPECT_TRUE(matchesGolden("bubbles_in_" + std::to_string(quarter * 25)));
  }
  stepsAndDraw(10);
  frame(1);
  EXPECT_EQ(engine().transitionLayer->numChildren(), 0);
}

TEST_F(GpuTransitions, TheEngineCapturesEachFrameIntoTheFirstPass) {
  start(kSimpleConfig);
  // The flag is static, so its value is kept here and restored at the end for the tests that
  // follow.
  const bool supported = Engine::shadersSupported;
  Engine::shadersSupported = true;
  frame(11);
  auto& gl = *app_->glRenderer();
  // Drawn before a pass is enabled, this is the plain scene that both later pictures are measured
  // against.
  auto plain = platform::BitmapData::create(320, 180, true, 0);
  plain->draw(*virelon::app::ApplicationMain::universal);
  auto invert = vg::InvertShader::create();
  auto last = invert->combine(vg::GrayscaleShader::create());
  // combine hands back the end of the chain, and enabling that end installs both passes, as the
  // size of 2 shows.
  last->enable();
  ASSERT_EQ(engine().shaders->size(), 2u);
  EXPECT_EQ(std::pair(invert->model->texture->width(), invert->model->texture->height()), std::pair(320, 180));
  engine().draw();
  EXPECT_EQ(gl.renderTarget(), invert->model->texture.get());  // the coming frame lands in the first pass
  gl.renderStage(*Engine::stage);
  // The first pass drew the inverted frame into the second pass's texture.
  gl.setRenderTarget(last->model->texture.get());
  auto between = gl.screenshot();
  gl.endFrame();
  for (auto [x, y] : {std::pair{300, 170}, {108, 48}, {5, 5}}) {
    // The exclusive or flips the three colour channels and leaves alpha alone: 0xFF204080 becomes
    // 0xFFDFBF7F. That is the inverted scene before the grayscale pass has touched it.
    const uint32_t want = plain->getPixel32(x, y) ^ 0xFFFFFFu, got = between->getPixel32(x, y);
    for (int s : {0, 8, 16}) EXPECT_NEAR(double(got >> s & 255), double(want >> s & 255), 2) << x << ", " << y;
  }
  // A photograph of the whole display drawn on the GPU (as the crossfade takes one) leaves the
  // installed passes out: the scene as it is, and no pass time spent.
  const double time = invert->model->time;
  platform::render::setImageRenderer(&gl, platform::render::ImageRendererUse::Always);
  auto photo = platform::BitmapData::create(320, 180, true, 0);
  photo->draw(*virelon::app::ApplicationMain::universal);
  // The choice of image renderer is global, so it is set back at once; later draws would otherwise
  // keep going through the GPU.
  platform::render::setImageRenderer(&gl, platform::render::ImageRendererUse::WhenNeeded);
  for (int s : {0, 8, 16})
    EXPECT_NEAR(double(photo->getPixel32(108, 48) >> s & 255), double(plain->getPixel32(108, 48) >> s & 255), 2);
  EXPECT_EQ(invert->model->time, time);
  engine().clearShaders();
  // Removing the passes has to reset the render target as well, or the next frame would still be
  // drawn into the texture of a pass that is no longer installed.
  EXPECT_EQ(gl.renderTarget(), nullptr);
  Engine::shadersSupported = supported;
}

}  // namespace
