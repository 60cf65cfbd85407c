// The GL renderer against the software renderer: the golden display lists drawn on the GPU
// match the golden pictures within a small tolerance; render targets switch in the middle of
// one tree pass; images kept only as textures still draw; work is batched and cached.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "GlTestApp.h"
#include "platform/GoldenImage.h"
#include "platform/GoldenScenes.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Png.h"
#include "platform/display/Stage.h"
#include "platform/display/Tilemap.h"
#include "platform/render/Flatten.h"
#include "platform/render/PixelMath.h"
#include "platform/render/SoftwareRenderer.h"
#include "platform/render/gl/GlFrameReplay.h"
#include "platform/render/gl/GlShaders.h"

namespace platform {
namespace {

using render::gl::GlRenderer;
namespace scenes = testing::scenes;

// Largest difference of one premultiplied channel the GL picture may show. The two renderers
// round at the same steps but not always the same way (GL blends in its own arithmetic).

// Compares premultiplied channels; on failure names the worst pixel and writes both pictures.
::testing::AssertionResult near(const BitmapData& expected, const BitmapData& actual, const std::string& name,
                                int tolerance = platform::testing::kGlTolerance) {
  if (expected.width() != actual.width() || expected.height() != actual.height())
    return ::testing::AssertionFailure() << name << ": size differs";
  int worst = 0, wx = 0, wy = 0, over = 0;
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x) {
      uint32_t e = px::premultiply(expected.getPixel32(x, y)), a = px::premultiply(actual.getPixel32(x, y));
      int d = 0;
      for (int s = 0; s < 32; s += 8) d = std::max(d, std::abs(int((e >> s) & 0xFF) - int((a >> s) & 0xFF)));
      if (d > tolerance) ++over;
      if (d > worst) {
        worst = d;
        wx = x;
        wy = y;
      }
    }
  if (over == 0) return ::testing::AssertionSuccess();
  savePngFile(actual, name + ".gl.png");
  std::ostringstream m;
  m << name << ": " << over << " pixel(s) differ by more than " << tolerance << "; worst " << worst << " at (" << wx
    << ", " << wy << "): expected " << std::hex << expected.getPixel32(wx, wy) << " GL " << actual.getPixel32(wx, wy)
    << "; wrote " << name << ".gl.png";
  return ::testing::AssertionFailure() << m.str();
}

// Whether the GL picture of the stage matches what the software renderer draws of it.
::testing::AssertionResult matchesSoftware(Stage& stage, const BitmapData& shot, const std::string& name) {
  render::SoftwareRenderer cpu;
  render::Surface expected;
  cpu.renderStage(stage, expected);
  return near(*expected.toBitmapData(), shot, name);
}

// A renderer of a test's own on the window's context, so that nothing drawn before counts, with a
// target of the given size. The shared renderer's GL state is put back when it goes.
class OwnRenderer {
 public:
  OwnRenderer(sdl::SdlApplication& app, int width, int height) : app_(app) {
    std::string error;
    gl_ = GlRenderer::create(reinterpret_cast<render::gl::GlApi::Loader>(SDL_GL_GetProcAddress), &error);
    if (!gl_) {
      ADD_FAILURE() << error;
      return;
    }
    target_ = gl_->createTarget(width, height);
    if (target_->status() != GLenum(GL_FRAMEBUFFER_COMPLETE)) {
      ADD_FAILURE() << "the target is not complete";
      gl_.reset();
    }
  }
  ~OwnRenderer() {
    gl_.reset();
    app_.glRenderer()->restoreState();
  }
  explicit operator bool() const { return gl_ != nullptr; }
  GlRenderer* operator->() const { return gl_.get(); }
  // One frame of the stage into the target; its picture.
  std::shared_ptr<BitmapData> draw(Stage& stage) {
    gl_->setRenderTarget(target_.get());
    gl_->renderStage(stage);
    auto shot = gl_->screenshot();
    gl_->setRenderTarget(nullptr);
    gl_->endFrame();
    return shot;
  }
  // The pixels of a frame drawn again from its record alone, into the target first cleared to
  // transparent, that differ from the record's picture; -1 when it cannot be replayed.
  int64_t replayedPixelsDiffering(const render::gl::GlFrameRecord& record) {
    gl_->setRenderTarget(target_.get());
    gl_->clear(0, 0, 0, 0);
    int64_t differing = -1;
    {
      render::gl::GlFrameReplay replay(gl_->gl(), record);
      EXPECT_EQ(replay.error(), "");
      if (replay.error().empty()) {
        replay.frame();
        differing = int64_t(replay.differingPixels());
      }
    }
    gl_->restoreState();
    gl_->setRenderTarget(nullptr);
    return differing;
  }

 private:
  sdl::SdlApplication& app_;
  std::unique_ptr<GlRenderer> gl_;
  std::shared_ptr<render::gl::GlRenderTarget> target_;
};

TEST(GlGolden, EveryGoldenSceneMatchesOnTheGpu) {
  VIRELON_REQUIRE_GL(app);
  GlRenderer& gl = *app->glRenderer();
  for (const scenes::GoldenScene& scene : scenes::all()) {
    SCOPED_TRACE(scene.golden);
    const uint64_t callsBefore = gl.stats().drawCalls;
    render::setImageRenderer(&gl, render::ImageRendererUse::Always);
    auto picture = scene.draw();
    render::setImageRenderer(&gl, render::ImageRendererUse::WhenNeeded);
    EXPECT_GT(gl.stats().drawCalls, callsBefore) << "drawn on the GPU";
    auto golden = loadPngFile(std::string(VIRELON_PLATFORM_TEST_DATA) + "/" + scene.golden + ".png");
    ASSERT_TRUE(golden);
    EXPECT_TRUE(near(*golden, *picture, scene.golden));
  }
}

// A stage with a bit of everything, the size of the test window.
void buildStage(Stage& stage) {
  stage.setColor(0x203040);
  auto pic = testing::testPattern(16, 16);
  auto b = std::make_shared<Bitmap>(pic, PixelSnapping::Never, true);
  b->setX(5.5);
  b->setY(3);
  b->setRotation(20);
  b->setScaleX(2);
  stage.addChild(b);
  auto shape = std::make_shared<Shape>();
  shape->graphics().lineStyle(2, 0xFFFFFF, 0.7);
  shape->graphics().beginFill(0xC04080, 0.6);
  shape->graphics().drawCircle(60, 30, 20);
  shape->graphics().endFill();
  stage.addChild(shape);
  auto group = std::make_shared<Sprite>();
  group->setBlendMode(BlendMode::Multiply);
  group->setAlpha(0.8);
  group->addChild(std::make_shared<Bitmap>(BitmapData::create(30, 20, true, 0xFF80FF40)));
  group->setX(50);
  group->setY(40);
  stage.addChild(group);
}

TEST(GlRenderer, TheStageOnTheWindowMatchesTheSoftwareRenderer) {
  VIRELON_REQUIRE_GL(app);
  Stage stage(app->window().width(), app->window().height());
  buildStage(stage);
  GlRenderer& gl = *app->glRenderer();
  gl.renderStage(stage);
  auto shot = gl.screenshot();  // the back buffer, before it is shown
  gl.endFrame();
  EXPECT_TRUE(matchesSoftware(stage, *shot, "window_stage"));
}

// A post-processing pass as the engine builds one: at its place in the tree it draws the
// captured frame (everything below it) through its own GL state into the window, then the
// items above it land on the window unprocessed.
class TestPass : public DisplayObject, public render::gl::GlDrawable {
 public:
  explicit TestPass(std::shared_ptr<render::gl::GlRenderTarget> capture) : capture_(std::move(capture)) {}
  DisplayKind displayKind() const override { return DisplayKind::Custom; }
  void drawGL(GlRenderer& r, const render::DrawItem&) override {
    ++draws;
    r.setRenderTarget(nullptr);
    r.clear(0, 0, 0, 1);
    // Foreign GL state the renderer must survive: another program, buffers unbound, an extra
    // attribute array, blending off, a scissor.
    const auto& gl = r.gl();
    std::string log;
    GLuint p =
        render::gl::linkProgram(gl, "#version 110\nattribute vec4 aVertex; void main() { gl_Position = aVertex; }\n",
                                "#version 110\nvoid main() { gl_FragColor = vec4(1.0); }\n", &log);
    ASSERT_NE(p, 0u) << log;
    gl.UseProgram(p);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.EnableVertexAttribArray(9);
    gl.Disable(GL_BLEND);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(0, 0, 1, 1);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.DeleteProgram(p);
    // The processing: the captured frame, without its red.
    render::DrawList list;
    render::appendImage(list, *capture_->image(), Matrix(), ColorTransform(0, 1, 1, 1), BlendMode::Normal,
                        {0, 0, capture_->width(), capture_->height()}, false);
    r.render(list);
  }
  int draws = 0;

 private:
  std::shared_ptr<render::gl::GlRenderTarget> capture_;
};

// A node testing the window's depth and stencil: "mark" fills both everywhere (depth 0, stencil
// 1, no colour); "probe" paints white where the depth is above 0.5 and the stencil 0, which is
// everywhere on buffers cleared for it.
class DepthStencilNode : public DisplayObject, public render::gl::GlDrawable {
 public:
  explicit DepthStencilNode(bool mark) : mark_(mark) {}
  DisplayKind displayKind() const override { return DisplayKind::Custom; }
  void drawGL(GlRenderer& r, const render::DrawItem&) override {
    const auto& gl = r.gl();
    auto depthFunc = reinterpret_cast<decltype(&glDepthFunc)>(SDL_GL_GetProcAddress("glDepthFunc"));
    auto stencilFunc = reinterpret_cast<decltype(&glStencilFunc)>(SDL_GL_GetProcAddress("glStencilFunc"));
    auto stencilOp = reinterpret_cast<decltype(&glStencilOp)>(SDL_GL_GetProcAddress("glStencilOp"));
    ASSERT_TRUE(depthFunc && stencilFunc && stencilOp);
    std::string log;
    GLuint p = render::gl::linkProgram(
        gl, "#version 110\nattribute vec2 aCorner; uniform float uZ;\n"
            "void main() { gl_Position = vec4(aCorner, uZ, 1.0); }\n",
        "#version 110\nvoid main() { gl_FragColor = vec4(1.0); }\n", &log);
    ASSERT_NE(p, 0u) << log;
    gl.UseProgram(p);
    gl.Uniform1f(gl.GetUniformLocation(p, "uZ"), mark_ ? -1.0f : 0.0f);
    const GLint corner = gl.GetAttribLocation(p, "aCorner");
    static const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.EnableVertexAttribArray(GLuint(corner));
    gl.VertexAttribPointer(GLuint(corner), 2, GL_FLOAT, GL_FALSE, 0, corners);
    gl.Disable(GL_BLEND);
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_STENCIL_TEST);
    if (mark_) {
      depthFunc(GL_ALWAYS);
      stencilFunc(GL_ALWAYS, 1, 0xFF);
      stencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
      gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    } else {
      depthFunc(GL_LESS);
      stencilFunc(GL_EQUAL, 0, 0xFF);
      stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
    gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
    gl.DisableVertexAttribArray(GLuint(corner));
    gl.DeleteProgram(p);
  }

 private:
  bool mark_;
};

// The renderer draws with neither depth nor stencil, so a frame clears only its colour; a custom
// node still finds the window's depth and stencil cleared, though the frames before it left them
// as another node had filled them.
TEST(GlRenderer, ACustomNodeFindsTheWindowsDepthAndStencilCleared) {
  VIRELON_REQUIRE_GL(app);
  GlRenderer& gl = *app->glRenderer();
  GLint depthBits = 0, stencilBits = 0;
  gl.gl().GetIntegerv(GL_DEPTH_BITS, &depthBits);
  gl.gl().GetIntegerv(GL_STENCIL_BITS, &stencilBits);
  if (depthBits == 0 || stencilBits == 0) GTEST_SKIP() << "the window has no depth or stencil buffer";
  const int w = app->window().width(), h = app->window().height();
  auto frame = [&](std::shared_ptr<DisplayObject> node) {
    Stage stage(w, h, 0x000000);
    if (node) stage.addChild(node);
    gl.renderStage(stage);
    auto shot = gl.screenshot();
    gl.endFrame();
    return shot;
  };
  frame(std::make_shared<DepthStencilNode>(true));
  EXPECT_EQ(frame(nullptr)->getPixel32(w / 2, h / 2), 0xFF000000u);
  EXPECT_EQ(frame(std::make_shared<DepthStencilNode>(false))->getPixel32(w / 2, h / 2), 0xFFFFFFFFu)
      << "the probe found depth or stencil left from a frame before";
}

TEST(GlRenderer, RenderTargetsSwitchInTheMiddleOfOneTreePass) {
  VIRELON_REQUIRE_GL(app);
  GlRenderer& gl = *app->glRenderer();
  const int w = app->window().width(), h = app->window().height();
  auto capture = gl.createTarget(w, h);
  ASSERT_EQ(capture->status(), GLenum(GL_FRAMEBUFFER_COMPLETE));

  auto below = BitmapData::create(20, 12, true, 0xFFC08040);
  auto above = BitmapData::create(10, 10, true, 0x80FF0000);
  Stage stage(w, h, 0x406080);
  auto b = std::make_shared<Bitmap>(below);
  b->setX(4);
  b->setY(6);
  stage.addChild(b);
  auto pass = std::make_shared<TestPass>(capture);
  stage.addChild(pass);
  auto a = std::make_shared<Bitmap>(above);
  a->setX(15);
  a->setY(10);
  stage.addChild(a);

  gl.setRenderTarget(capture.get());  // the capture, as the engine makes it at the end of its draw
  gl.renderStage(stage);
  auto shot = gl.screenshot();
  gl.endFrame();
  EXPECT_EQ(gl.renderTarget(), nullptr);
  EXPECT_EQ(pass->draws, 1);

  auto expected = BitmapData::create(w, h, true, 0xFF406080);
  Matrix at(1, 0, 0, 1, 4, 6);
  expected->draw(*below, &at);
  expected->colorTransform(expected->rect(), ColorTransform(0, 1, 1, 1));
  Matrix at2(1, 0, 0, 1, 15, 10);
  expected->draw(*above, &at2);
  EXPECT_TRUE(near(*expected, *shot, "mid_pass_switch"));

  // A target that goes away while current leaves the window current.
  gl.setRenderTarget(capture.get());
  pass.reset();
  stage.removeChildren();
  capture.reset();
  EXPECT_EQ(gl.renderTarget(), nullptr);
  gl.renderStage(stage);
  EXPECT_EQ(gl.screenshot()->getPixel32(0, 0), 0xFF406080u);
  gl.endFrame();
}

TEST(GlRenderer, ImagesKeptOnlyAsTexturesStillDraw) {
  VIRELON_REQUIRE_GL(app);
  GlRenderer& gl = *app->glRenderer();
  auto pic = testing::testPattern(8, 8);
  auto reference = pic->clone();
  gl.uploadAndDropPixels(*pic);
  ASSERT_FALSE(pic->readable());
  EXPECT_EQ(pic->width(), 8);

  {
    // BitmapData::draw of a tree holding it goes to the GPU by itself...
    Sprite holder;
    holder.addChild(std::make_shared<Bitmap>(pic));
    auto photo = BitmapData::create(8, 8, true, 0);
    photo->draw(holder);
    EXPECT_TRUE(near(*reference, *photo, "texture_only_draw", 0));
    // ...and so does drawing the image itself, or a fill with it.
    auto direct = BitmapData::create(8, 8, true, 0);
    direct->draw(*pic);
    EXPECT_TRUE(near(*reference, *direct, "texture_only_direct", 0));
    Shape filled;
    filled.graphics().beginBitmapFill(pic);
    filled.graphics().drawRect(0, 0, 8, 8);
    auto fill = BitmapData::create(8, 8, true, 0);
    fill->draw(filled);
    EXPECT_TRUE(near(*reference, *fill, "texture_only_fill", 0));
  }
  // The texture goes when the image does.
  gl.endFrame();
  size_t held = gl.cachedTextures();
  pic.reset();
  gl.endFrame();
  EXPECT_EQ(gl.cachedTextures(), held - 1);
}

// Tiles overhanging their map and the stage, smoothed tiles on whole pixels, bitmaps of
// different images, a bitmap cut by a scroll rectangle and a repeating fill: one draw call, and
// the software renderer's picture.
TEST(GlRenderer, ImagesOfEveryKindShareOneDrawCallAndTexturesAreCached) {
  VIRELON_REQUIRE_GL(app);
  GlRenderer& gl = *app->glRenderer();
  const int w = app->window().width(), h = app->window().height();
  auto sheet = BitmapData::create(16, 16, true, 0xFF3060C0);
  sheet->fillRect({8, 0, 8, 16}, 0xFFC06030);
  sheet->fillRect({0, 8, 16, 8}, 0x8040C040);
  auto set = std::make_shared<Tileset>(sheet);
  set->addRect({0, 0, 8, 8});
  set->addRect({8, 0, 8, 8});
  set->addRect({0, 8, 16, 8});
  Stage stage(w, h, 0x102030);
  // A map narrower than its last column, whose last row also reaches past the stage.
  auto map = std::make_shared<Tilemap>(w - 3, h, set, false);
  for (int i = 0; i < 108; ++i) map->addTile(std::make_shared<Tile>(i % 2, (i % 12) * 8, (i / 12) * 8));
  stage.addChild(map);
  auto smooth = std::make_shared<Tilemap>(40, 20, set);  // smoothing on, nothing between texels
  smooth->addTile(std::make_shared<Tile>(2, 3, 2));
  smooth->setX(20);
  smooth->setY(30);
  stage.addChild(smooth);
  auto red = BitmapData::create(6, 6, true, 0xFFE02020), green = BitmapData::create(5, 7, true, 0xC020E020);
  for (int i = 0; i < 6; ++i) {
    auto b = std::make_shared<Bitmap>(i % 2 ? red : green);
    b->setX(4 + i * 9);
    b->setY(44 + i % 3);
    stage.addChild(b);
  }
  auto cut = std::make_shared<Bitmap>(sheet);
  cut->setScrollRect(Rectangle(6, 4, 7, 9));
  cut->setX(70);
  cut->setY(40);
  stage.addChild(cut);
  // A repeating fill of the sheet over a whole-pixel rectangle, its origin moved off the corner.
  auto repeated = std::make_shared<Shape>();
  Matrix origin(1, 0, 0, 1, 5, -3);
  repeated->graphics().beginBitmapFill(sheet, &origin);
  repeated->graphics().drawRect(0, 0, 37, 21);
  repeated->setX(52);
  repeated->setY(2);
  stage.addChild(repeated);

  gl.resetStats();
  const uint64_t uploads = gl.textureUploads();
  gl.renderStage(stage);
  EXPECT_EQ(gl.stats().drawCalls, 1u);
  EXPECT_EQ(gl.textureUploads(), uploads + 3);
  auto shot = gl.screenshot();
  gl.endFrame();
  EXPECT_TRUE(matchesSoftware(stage, *shot, "one_call_images"));
  // Cut by its scroll rectangle when stretched unevenly and flipped, too.
  cut->setScaleX(2);
  cut->setScaleY(-1.5);
  gl.renderStage(stage);
  shot = gl.screenshot();
  gl.endFrame();
  EXPECT_TRUE(matchesSoftware(stage, *shot, "stretched_cut"));
  cut->setScaleX(1);
  cut->setScaleY(1);

  // Coverage (a shape) is a call of its own.
  auto ring = std::make_shared<Shape>();
  ring->graphics().lineStyle(3, 0x00FF00);
  ring->graphics().drawCircle(40, 30, 12);
  stage.addChild(ring);
  gl.resetStats();
  gl.renderStage(stage);  // the same images again: nothing to upload
  EXPECT_EQ(gl.stats().drawCalls, 2u);
  EXPECT_EQ(gl.stats().maskRasterizations, 1u);
  EXPECT_EQ(gl.textureUploads(), uploads + 3);
  gl.endFrame();
  sheet->setPixel32(0, 0, 0xFFFFFFFF);  // a changed image is uploaded again
  gl.renderStage(stage);
  EXPECT_EQ(gl.textureUploads(), uploads + 4);
  gl.endFrame();
}

// Small images share atlas pages, and a page's room is used again once its images are gone.
TEST(GlRenderer, AtlasPagesAreReusedOnceTheirImagesAreGone) {
  VIRELON_REQUIRE_GL(app);
  GlRenderer& gl = *app->glRenderer();
  gl.endFrame();
  auto draw = [&](const std::vector<std::shared_ptr<BitmapData>>& images) {
    Sprite root;
    for (const auto& img : images) root.addChild(std::make_shared<Bitmap>(img));
    render::DrawList list;
    render::FlattenOptions o;
    o.clip = {0, 0, 96, 64};
    render::flatten(root, o, list);
    gl.render(list);
    gl.endFrame();
  };
  const size_t pages = gl.atlasPages();
  for (int round = 0; round < 3; ++round) {
    // Each round fills more than a page's worth of 512 x 512 images, then lets them go.
    std::vector<std::shared_ptr<BitmapData>> images;
    for (int i = 0; i < 20; ++i) images.push_back(BitmapData::create(512, 512, true, 0xFF000000u | uint32_t(i)));
    draw(images);
    images.clear();
    gl.endFrame();
  }
  EXPECT_LE(gl.atlasPages(), pages + 2);
}

// Image fills of rectangles at scales that are not whole pixels (a background on a stage shown
// at 1136 / 960) take the one-texel image program for every pixel they cover wholly, and the
// picture stays the software renderer's: pixel for pixel at whole scales, within the tolerance
// otherwise; only part-covered edge pixels still go through the general program.
TEST(GlRenderer, ImageFillsAtAnyScaleDrawAsImages) {
  VIRELON_REQUIRE_GL(app);
  GlRenderer& gl = *app->glRenderer();
  constexpr int kW = 240, kH = 150;
  auto target = gl.createTarget(kW, kH);
  ASSERT_EQ(target->status(), GLenum(GL_FRAMEBUFFER_COMPLETE));
  // Odd sizes, so repeats meet at every kind of place.
  auto pic = BitmapData::create(37, 23, true, 0);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) pic->setPixel32(x, y, 0xFF000000u | uint32_t(x * 6) << 16 | uint32_t(y * 11) << 8 | uint32_t((x ^ y) * 5));
  struct Case {
    const char* name;
    double sx, sy, x, y;    // the parent's scale and place
    double rx, ry, rw, rh;  // the filled rectangle
    bool repeat;
    bool covers;     // the rectangle covers the whole target: nothing for the general program
    int tolerance;
  };
  const Case cases[] = {
      // Pixel centres fall exactly on texel edges every 71 pixels at this scale.
      {"stage_scale_background", 1136.0 / 960, 1136.0 / 960, -13.3, 7.1, -20, -20, 400, 300, true, true, testing::kGlTolerance},
      {"stage_scale_inside", 1136.0 / 960, 1136.0 / 960, 3, 2, 10.3, 5.6, 150, 97.2, true, false, testing::kGlTolerance},
      {"whole_scale", 2, 3, -5, 4, -10, -10, 200, 100, true, true, 0},
      // Off the places where a pixel centre meets a texel edge exactly: there the software
      // renderer's fixed-point steps decide, a hair either way, under a flip.
      {"flipped_and_shrunk", -1.5, 0.75, 250.3, -3.1, 0, 0, 200, 300, true, true, testing::kGlTolerance},
      {"unrepeated_past_its_edges", 1.25, 1.25, 0, 0, -20, -20, 300, 200, false, true, testing::kGlTolerance},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage stage(kW, kH);
    stage.setColor(0x102030);
    auto parent = std::make_shared<Sprite>();
    parent->setScaleX(c.sx);
    parent->setScaleY(c.sy);
    parent->setX(c.x);
    parent->setY(c.y);
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginBitmapFill(pic, nullptr, c.repeat, false);
    shape->graphics().drawRect(c.rx, c.ry, c.rw, c.rh);
    shape->graphics().endFill();
    parent->addChild(shape);
    stage.addChild(parent);

    gl.setRenderTarget(target.get());
    gl.resetStats();
    gl.renderStage(stage);
    gl.flush();
    EXPECT_GT(gl.stats().quads, 0u);
    if (c.covers)
      EXPECT_EQ(gl.stats().generalQuads, 0u);
    else
      EXPECT_LT(gl.stats().generalQuads, 5u) << "the four edges at most";
    std::vector<uint32_t> pixels(size_t(kW) * kH);
    gl.readPixels({0, 0, kW, kH}, pixels.data());
    gl.setRenderTarget(nullptr);
    gl.endFrame();
    render::Surface shot(kW, kH);
    shot.pixels = pixels;
    render::SoftwareRenderer cpu;
    render::Surface expected;
    cpu.renderStage(stage, expected);
    EXPECT_TRUE(near(*expected.toBitmapData(), *shot.toBitmapData(), c.name, c.tolerance));
  }
}

// A game that draws no masked shape never makes the coverage atlas; the first shape that needs
// coverage makes it, after what was queued before it is drawn, and the picture is the same.
TEST(GlRenderer, TheCoverageAtlasIsMadeAtTheFirstMaskedShape) {
  VIRELON_REQUIRE_GL(app);
  const int w = app->window().width(), h = app->window().height();
  OwnRenderer own(*app, w, h);
  ASSERT_TRUE(own);
  Stage stage(w, h);
  stage.setColor(0x203040);
  auto pic = testing::testPattern(16, 16);
  auto b = std::make_shared<Bitmap>(pic);
  b->setX(3.3);
  b->setScaleX(1.5);
  stage.addChild(b);
  auto box = std::make_shared<Shape>();
  box->graphics().beginFill(0x40C080, 0.5);
  box->graphics().drawRect(10, 10, 30, 20);
  box->graphics().endFill();
  stage.addChild(box);
  auto draw = [&] { return own.draw(stage); };
  draw();
  EXPECT_EQ(own->coverageAtlasWidth(), 2);
  EXPECT_EQ(own->stats().maskRasterizations, 0u);

  auto disc = std::make_shared<Shape>();
  disc->graphics().beginFill(0xC04080, 0.8);
  disc->graphics().drawCircle(60, 30, 20);
  disc->graphics().endFill();
  stage.addChild(disc);
  stage.addChild(std::make_shared<Bitmap>(pic));  // queued after the disc, in the same frame
  auto shot = draw();
  EXPECT_GT(own->coverageAtlasWidth(), 2);
  EXPECT_EQ(own->stats().maskRasterizations, 1u);
  EXPECT_TRUE(matchesSoftware(stage, *shot, "coverage_atlas_made_late"));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// The window's top-left 16 x 16 pixels after one frame that draws `root`.
std::shared_ptr<BitmapData> frameOf(GlRenderer& gl, const Sprite& root) {
  render::DrawList list;
  render::FlattenOptions o;
  o.clip = {0, 0, 16, 16};
  render::flatten(root, o, list);
  gl.clear(0, 0, 0, 0);
  gl.render(list);
  auto shot = gl.screenshot();
  gl.endFrame();
  return shot;
}

// An opaque 8 x 8 picture of gradients (the window keeps no alpha to compare) in the given blue.
std::shared_ptr<BitmapData> gradients(uint32_t blue) {
  auto image = BitmapData::create(8, 8, true, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) image->setPixel32(x, y, 0xFF000000u | uint32_t(x * 30) << 16 | uint32_t(y * 30) << 8 | blue);
  return image;
}

// A mask wider than 1024 but not as high makes the coverage atlas 2048 x 1024, not 2048 x 2048,
// and masks placed below its top row still sample their own rows (the two axes scale apart).
TEST(GlRenderer, AWindowSizedMaskTakesAWideCoverageAtlas) {
  VIRELON_REQUIRE_GL(app);
  constexpr int kW = 1200, kH = 700;
  OwnRenderer own(*app, kW, kH);
  ASSERT_TRUE(own);
  Stage stage(kW, kH);
  stage.setColor(0x102030);
  auto shape = std::make_shared<Shape>();
  shape->graphics().beginFill(0x40C080, 0.75);
  shape->graphics().drawCircle(60, 600, 30);
  shape->graphics().endFill();
  shape->graphics().beginFill(0xC04080, 0.5);
  shape->graphics().drawEllipse(20, 20, 1150, 640);
  shape->graphics().endFill();
  auto disc = std::make_shared<Shape>();
  disc->graphics().beginFill(0xE0E040, 0.9);
  disc->graphics().drawCircle(900, 500, 70);
  disc->graphics().endFill();
  stage.addChild(shape);
  stage.addChild(disc);
  auto shot = own.draw(stage);
  EXPECT_EQ(own->coverageAtlasWidth(), 2048);
  EXPECT_EQ(own->coverageAtlasHeight(), 1024);
  EXPECT_TRUE(matchesSoftware(stage, *shot, "wide_coverage_atlas"));
}

// A filled rectangle whose sides fall between pixels (a window-sized cover a fraction off, a
// gradient panel, a smoothed image fill under a colour transform, a scaled image fill) draws its
// inner pixels without coverage and only its sides through the atlas, in pieces the first atlas
// holds; a long thin mask of another shape grows the atlas along its length only. Every picture
// is the CPU's.
TEST(GlRenderer, RectanglesOffWholePixelsTakeCoverageOnlyAlongTheirSides) {
  VIRELON_REQUIRE_GL(app);
  constexpr int kW = 1200, kH = 700;
  OwnRenderer own(*app, kW, kH);
  ASSERT_TRUE(own);
  Stage stage(kW, kH);
  stage.setColor(0x102030);
  auto cover = std::make_shared<Shape>();
  cover->graphics().beginFill(0x000000, 0.6);
  cover->graphics().drawRect(-0.5, 0.25, 1201, 699.5);
  cover->graphics().endFill();
  auto panel = std::make_shared<Shape>();
  panel->graphics().beginGradientFill(GradientType::Linear, {0xFF8000, 0x0080FF}, {1.0, 0.7}, {0, 255});
  panel->graphics().drawRect(30.3, 40.7, 500.2, 300.6);
  panel->graphics().endFill();
  auto tinted = std::make_shared<Shape>();
  const Matrix stretch(1.7, 0, 0, 1.3, 600.4, 80.2);
  tinted->graphics().beginBitmapFill(testing::testPattern(64, 48), &stretch, true, true);
  tinted->graphics().drawRect(600.4, 80.2, 420.6, 510.3);
  tinted->graphics().endFill();
  tinted->setColorTransform(ColorTransform(0.5, 0.8, 1, 1, 40, 0, 0, 0));
  auto scaled = std::make_shared<Shape>();  // its inner pixels go out as image quads
  const Matrix grow(1.5, 0, 0, 1.5, 0, 0);
  scaled->graphics().beginBitmapFill(testing::testPattern(40, 30), &grow, true, false);
  scaled->graphics().drawRect(60.6, 380.3, 700.5, 290.2);
  scaled->graphics().endFill();
  stage.addChild(cover);
  stage.addChild(panel);
  stage.addChild(tinted);
  stage.addChild(scaled);
  auto shot = own.draw(stage);
  // The sides' pieces take shelves of their own heights; a window-sized mask would take 2048 x 1024.
  EXPECT_GT(own->stats().maskRasterizations, 0u);
  EXPECT_LE(own->coverageAtlasWidth(), 512);
  EXPECT_LE(own->coverageAtlasHeight(), 512);
  EXPECT_TRUE(matchesSoftware(stage, *shot, "rectangles_off_whole_pixels"));

  own->releaseSceneStorage();
  auto streak = std::make_shared<Shape>();
  streak->graphics().beginFill(0xE0E040, 0.9);
  streak->graphics().drawEllipse(20, 300, 1150, 3.5);
  streak->graphics().endFill();
  stage.addChild(streak);
  shot = own.draw(stage);
  EXPECT_EQ(own->coverageAtlasWidth(), 2048);
  EXPECT_LE(own->coverageAtlasHeight(), 512);
  EXPECT_TRUE(matchesSoftware(stage, *shot, "long_thin_mask"));
}

// A repeated unsmoothed image filling a rectangle off whole pixels: its inner pixels go out as
// image quads and its sides through coverage, where the centres of the part-covered pixels fall
// outside the rectangle and so in the copies of the image around it. Sides meeting at most three
// copies each way are painted copy by copy as the image without repeating (the simple program);
// only sides meeting more need the general program's repeat. The picture is the same.
TEST(GlRenderer, RepeatedImageSidesArePaintedCopyByCopy) {
  VIRELON_REQUIRE_GL(app);
  using render::gl::DrawProgram;
  constexpr int kW = 120, kH = 80;
  struct Case {
    const char* name;
    int imageWidth, imageHeight;
    Matrix fill;                 // the image's first copy: its scale and place
    double x, y, width, height;  // the rectangle
    bool general;                // the general program is built for the sides
  };
  const Case cases[] = {
      // The centres of the part-covered pixels at both ends fall in the copies around it.
      {"one_copy_and_its_neighbours", 37, 23, Matrix(1, 0, 0, 1, 20.6, 10.7), 20.6, 10.7, 37.7, 23.6, false},
      {"flipped_across_a_seam", 37, 23, Matrix(-1, 0, 0, 1, 90.4, 8.2), 30.3, 8.2, 60.1, 40.3, false},
      {"sides_across_many_copies", 5, 4, Matrix(1, 0, 0, 1, 10.3, 8.6), 10.3, 8.6, 90.4, 50.3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnRenderer own(*app, kW, kH);
    ASSERT_TRUE(own);
    Stage stage(kW, kH);
    stage.setColor(0x102030);
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginBitmapFill(testing::testPattern(c.imageWidth, c.imageHeight), &c.fill, true, false);
    shape->graphics().drawRect(c.x, c.y, c.width, c.height);
    shape->graphics().endFill();
    stage.addChild(shape);
    const auto shot = own.draw(stage);
    EXPECT_GT(own->stats().maskRasterizations, 0u) << "the sides went through coverage";
    const auto programs = own->storage().programs;
    EXPECT_EQ(std::find(programs.begin(), programs.end(), DrawProgram::Full) != programs.end(), c.general);
    EXPECT_TRUE(matchesSoftware(stage, *shot, c.name));
  }
}

// A first item filling the whole target with one opaque colour becomes the clear to that colour
// (no quad for it), in the same picture; one that leaves a pixel out, lets the stage show
// through or blends otherwise is drawn.
TEST(GlRenderer, AWholeTargetOpaqueFillDrawnFirstIsTheClear) {
  VIRELON_REQUIRE_GL(app);
  constexpr int kW = 160, kH = 96;
  OwnRenderer own(*app, kW, kH);
  ASSERT_TRUE(own);
  struct Case {
    const char* name;
    double x, y, w, h, alpha;
    ColorTransform color;
    BlendMode blend;
    bool clear;
  };
  const Case cases[] = {
      {"exact", 0, 0, kW, kH, 1, {}, BlendMode::Normal, true},
      {"past_the_edges_tinted", -30, -8, kW + 60, kH + 20, 1, ColorTransform(0.5, 1, 0.25, 1, 0, 40, 0, 0),
       BlendMode::Normal, true},
      {"a_column_short", 1, 0, kW - 1, kH, 1, {}, BlendMode::Normal, false},
      {"half_a_pixel_off", 0.5, 0, kW, kH, 1, {}, BlendMode::Normal, false},
      {"translucent", 0, 0, kW, kH, 0.98, {}, BlendMode::Normal, false},
      {"made_translucent", 0, 0, kW, kH, 1, ColorTransform(1, 1, 1, 0.5), BlendMode::Normal, false},
      {"multiplied", 0, 0, kW, kH, 1, {}, BlendMode::Multiply, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage stage(kW, kH);
    stage.setColor(0x30A050);
    auto fill = std::make_shared<Shape>();
    fill->graphics().beginFill(0x804020, c.alpha);
    fill->graphics().drawRect(c.x, c.y, c.w, c.h);
    fill->graphics().endFill();
    fill->setColorTransform(c.color);
    fill->setBlendMode(c.blend);
    stage.addChild(fill);
    auto above = std::make_shared<Bitmap>(testing::testPattern(40, 30));
    above->setX(20);
    above->setY(10);
    above->setAlpha(0.6);
    stage.addChild(above);
    own->resetStats();
    auto shot = own.draw(stage);
    EXPECT_EQ(own->stats().quads == 1, c.clear) << own->stats().quads << " quads";
    EXPECT_TRUE(matchesSoftware(stage, *shot, std::string("fill_first_") + c.name));
  }
}

// Turned and scaled images sample only their own texels however their atlas page packs them
// against their neighbours: whole images and scaled repeats of them are drawn without a clamp
// from a place with a border of their edge texels, tiles of a sheet with the clamp, and all
// share one draw call with images
// drawn straight, whose sampling stays exact. The straight image (two shades of magenta) is
// uploaded first, so the green image's place on the page lies next to it; no pixel of the green
// images and tile may take any red from it or from the sheet's magenta frame.
TEST(GlRenderer, TurnedAndScaledImagesSampleOnlyTheirOwnTexels) {
  VIRELON_REQUIRE_GL(app);
  constexpr int kW = 192, kH = 160;
  OwnRenderer own(*app, kW, kH);
  ASSERT_TRUE(own);
  auto straight = BitmapData::create(8, 8, true, 0xFFFF00FF);
  straight->fillRect({4, 0, 4, 8}, 0xFF800080);
  auto green = BitmapData::create(8, 8, true, 0xFF00E000);
  green->fillRect({0, 0, 8, 1}, 0xFF008000);
  auto neighbour = BitmapData::create(8, 8, true, 0xFFFF00FF);
  auto repeated = BitmapData::create(8, 8, true, 0xFF00E000);
  repeated->fillRect({0, 7, 8, 1}, 0xFF008000);
  auto sheet = BitmapData::create(16, 8, true, 0xFF00A040);
  sheet->fillRect({8, 0, 8, 8}, 0xFFFF00FF);
  auto set = std::make_shared<Tileset>(sheet);
  set->addRect({0, 0, 8, 8});
  set->addRect({8, 0, 8, 8});

  for (const bool smoothing : {false, true}) {
    SCOPED_TRACE(smoothing ? "smoothed" : "unsmoothed");
    Stage stage(kW, kH, 0x000000);
    auto first = std::make_shared<Bitmap>(straight);
    first->setX(2);
    first->setY(2);
    stage.addChild(first);
    // Uploaded next, it takes the page's room beside the first: the fill's image, placed without
    // a border, would go next to it.
    auto second = std::make_shared<Bitmap>(neighbour);
    second->setX(20);
    second->setY(2);
    stage.addChild(second);
    struct Turn {
      double rotation, scale;
    };
    const Turn turns[] = {{10, 1}, {33, 2.5}, {77, 0.6}, {150, 1.7}, {200, 3.2}, {290, 1.3},
                          {45, 4}, {123, 0.9}, {311, 2.2}, {5, 3.9}, {260, 1}, {181, 2}};
    for (size_t i = 0; i < std::size(turns); ++i) {
      auto holder = std::make_shared<Sprite>();
      auto b = std::make_shared<Bitmap>(green);
      b->setSmoothing(smoothing);
      b->setX(-4);
      b->setY(-4);
      holder->addChild(b);
      holder->setX(24 + double(i % 6) * 30);
      holder->setY(30 + double(i / 6) * 40);
      holder->setRotation(turns[i].rotation);
      holder->setScaleX(turns[i].scale);
      holder->setScaleY(turns[i].scale);
      stage.addChild(holder);
    }
    // A green image repeated as a fill at a scale off whole texels, its seams a 250th of a pixel
    // after pixel centres: those pixels sample a hair before the image's first texels.
    auto fill = std::make_shared<Shape>();
    Matrix scaled(2.5, 0, 0, 2.5, 0.504, 0.504);
    fill->graphics().beginBitmapFill(repeated, &scaled, true, false);
    fill->graphics().drawRect(0, 0, 53, 9);
    fill->setX(130);
    fill->setY(96);
    stage.addChild(fill);
    auto map = std::make_shared<Tilemap>(kW, kH, set, smoothing);
    for (int i = 0; i < 6; ++i)
      map->addTile(std::make_shared<Tile>(0, 24 + i * 30, 120, 1 + i * 0.5, 1 + i * 0.5, 17 + i * 53, 4, 4));
    stage.addChild(map);
    auto last = std::make_shared<Bitmap>(straight);
    last->setX(kW - 10);
    last->setY(kH - 10);
    stage.addChild(last);

    own->resetStats();
    auto shot = own.draw(stage);
    // Smoothed images and tiles sample linearly, the straight images and the fill between them
    // not.
    EXPECT_EQ(own->stats().drawCalls, smoothing ? 5u : 1u);
    int leaks = 0;
    for (int y = 14; y < kH - 12; ++y)
      for (int x = 0; x < kW; ++x)
        if ((shot->getPixel32(x, y) >> 16 & 0xFF) != 0) ++leaks;
    EXPECT_EQ(leaks, 0) << "pixels of the turned images with red in them";
    // The straight images, drawn before and after the clamped tiles joined their call, are the
    // software renderer's pixel for pixel.
    render::SoftwareRenderer cpu;
    render::Surface expected;
    cpu.renderStage(stage, expected);
    auto cpuShot = expected.toBitmapData();
    for (const IntRect& r : {IntRect{2, 2, 8, 8}, IntRect{20, 2, 8, 8}, IntRect{kW - 10, kH - 10, 8, 8}})
      for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x)
          ASSERT_EQ(shot->getPixel32(x, y), cpuShot->getPixel32(x, y)) << x << ", " << y;
  }
}

// The texture cache is trimmed as frames end: an image with CPU pixels that is not drawn for a
// while loses its texture and is uploaded again, unchanged, when next drawn; an image whose
// pixels live only in its texture (dropped after the upload, or later) keeps it however long it
// rests; a page that its images have left is freed.
TEST(GlRenderer, IdleTexturesThatCanBeRemadeGoAndTextureOnlyImagesStay) {
  VIRELON_REQUIRE_GL(app);
  GlRenderer& gl = *app->glRenderer();
  using Cache = render::gl::TextureCache;
  auto shown = [&](const std::shared_ptr<BitmapData>& image) {
    Sprite root;
    root.addChild(std::make_shared<Bitmap>(image));
    const auto shot = frameOf(gl, root);
    auto picture = BitmapData::create(image->width(), image->height(), true, 0);
    picture->copyPixels(*shot, picture->rect(), {0, 0});
    return picture;
  };
  auto rest = [&](uint64_t frames) {
    for (uint64_t i = 0; i < frames; ++i) gl.endFrame();
  };
  // What other tests left idle goes first.
  rest(Cache::kIdleFrames + Cache::kTrimFrames);
  const size_t pages = gl.atlasPages();
  auto kept = gradients(0x40);
  auto onlyTexture = gradients(0x40);
  auto droppedLater = gradients(0x40);
  const auto reference = kept->clone();
  gl.uploadAndDropPixels(*onlyTexture);
  shown(droppedLater);
  droppedLater->dropPixels();
  EXPECT_TRUE(near(*reference, *shown(kept), "trim_first", 0));
  const size_t held = gl.cachedTextures();
  const uint64_t uploads = gl.textureUploads();

  rest(Cache::kIdleFrames + Cache::kTrimFrames);
  EXPECT_EQ(gl.cachedTextures(), held - 1) << "only the image with CPU pixels lets its texture go";
  EXPECT_TRUE(near(*reference, *shown(kept), "trim_again", 0));
  EXPECT_EQ(gl.textureUploads(), uploads + 1);
  EXPECT_TRUE(near(*reference, *shown(onlyTexture), "trim_texture_only", 0));
  EXPECT_TRUE(near(*reference, *shown(droppedLater), "trim_dropped_later", 0));

  // Once every image on the pages is gone, the pages go too.
  kept.reset();
  onlyTexture.reset();
  droppedLater.reset();
  rest(Cache::kIdleFrames + Cache::kTrimFrames);
  EXPECT_EQ(gl.atlasPages(), pages);
}

// A page grows by rows, then, once as tall as a page can be, by doubling its width; every image
// still draws where it is from the grown page (the texture's two axes scale apart). 300 x 300
// images, one a new frame, one a shelf on a page 512 wide: two take 512 x 640, seven 1024 x 2048
// (the seventh beside the first).
TEST(GlRenderer, AtlasPageGrowsByRowsThenWidens) {
  VIRELON_REQUIRE_GL(app);
  constexpr int kW = 1240, kH = 620;
  OwnRenderer own(*app, kW, kH);
  ASSERT_TRUE(own);
  Stage stage(kW, kH);
  stage.setColor(0x102030);
  for (int i = 0; i < 7; ++i) {
    auto pattern = testing::testPattern(300, 300);
    pattern->fillRect({double(i * 20), 100, 150, 200}, 0xFF80C040u + uint32_t(i * 0x10));
    auto image = std::make_shared<Bitmap>(pattern);
    image->setX(5 + (i % 4) * 310);
    image->setY(5 + (i / 4) * 310);
    stage.addChild(image);
    own.draw(stage);  // the new image grows the page; the next frame draws them all from the grown page
    if (i != 1 && i != 6) continue;
    const auto shot = own.draw(stage);
    EXPECT_EQ(own->atlasPageTexels(), i == 1 ? 512 * 640 : 1024 * 2048);
    EXPECT_TRUE(matchesSoftware(stage, *shot, i == 1 ? "rows_page" : "wide_page"));
  }
}

// A list's new images are uploaded before any of it is drawn, tallest first, and a first page is
// made for all of them with room for a few more: ten small images drawn before a large one that
// would not fit beside them on a first-size page still go out in one call from one page, and the
// next frame's four more small images fit on it as it is.
TEST(GlRenderer, AListsNewImagesGoOnOnePageBeforeItIsDrawn) {
  VIRELON_REQUIRE_GL(app);
  constexpr int kW = 1100, kH = 700;
  OwnRenderer own(*app, kW, kH);
  ASSERT_TRUE(own);
  Stage stage(kW, kH);
  stage.setColor(0x102030);
  auto add = [&](int w, int h, int x, int y, uint32_t color) {
    auto pattern = testing::testPattern(w, h);
    pattern->fillRect({4, 4, double(w / 2), double(h / 2)}, color);
    auto image = std::make_shared<Bitmap>(pattern);
    image->setX(x);
    image->setY(y);
    stage.addChild(image);
  };
  for (int i = 0; i < 10; ++i) add(96, 96, (i % 5) * 100, (i / 5) * 100, 0xFF204080u + uint32_t(i * 0x10));
  add(500, 400, 560, 0, 0xFFC08020u);
  own->resetStats();
  const auto first = own.draw(stage);
  EXPECT_EQ(own->stats().drawCalls, 1u) << "no page changed in the middle of the list";
  EXPECT_EQ(own->atlasPages(), 1u);
  EXPECT_TRUE(matchesSoftware(stage, *first, "new_images_one_page"));
  const int64_t texels = own->atlasPageTexels();
  for (int i = 0; i < 4; ++i) add(96, 96, i * 100, 450, 0xFF40C040u + uint32_t(i * 0x10));
  const auto next = own.draw(stage);
  EXPECT_EQ(own->atlasPageTexels(), texels) << "the next frame's images fit on the page as it is";
  EXPECT_TRUE(matchesSoftware(stage, *next, "new_images_room_left"));
}

// At a scene switch the renderer gives back what earlier frames grew: the coverage atlas made
// 2048 x 1024 for a window-sized mask goes back to its corner and the next frame's small mask
// takes the first size only; a page holding only textures that can be made again goes, and the
// image is uploaded again unchanged; a page holding a texture-only image stays with its pixels.
// Each frame after the release must still match the software picture. (The band an upload
// premultiplies through goes already at the end of the frame that uploaded.)
TEST(GlRenderer, SceneStorageReleaseShrinksCoverageAtlasAndFreesRemakeablePages) {
  VIRELON_REQUIRE_GL(app);
  constexpr int kW = 1200, kH = 700;
  OwnRenderer own(*app, kW, kH);
  ASSERT_TRUE(own);
  Stage stage(kW, kH);
  stage.setColor(0x102030);
  auto large = std::make_shared<Shape>();
  large->graphics().beginFill(0xC04080, 0.5);
  large->graphics().drawEllipse(20, 20, 1150, 640);
  large->graphics().endFill();
  auto small = std::make_shared<Shape>();
  small->graphics().beginFill(0xE0E040, 0.9);
  small->graphics().drawCircle(900, 500, 70);
  small->graphics().endFill();
  auto picture = std::make_shared<Bitmap>(testing::testPattern(200, 150));
  picture->setX(40);
  picture->setY(300);
  stage.addChild(large);
  stage.addChild(picture);
  auto draw = [&] { return own.draw(stage); };
  draw();
  EXPECT_EQ(own->storage().uploadScratch, 0) << "the picture's upload band goes with the frame";
  EXPECT_EQ(own->coverageAtlasWidth(), 2048);
  EXPECT_EQ(own->coverageAtlasHeight(), 1024);
  EXPECT_EQ(own->atlasPages(), 1u);

  // A batch of many quads grows the vertex stream, the quad indices and the draw list, and draws
  // every quad; the release takes the stream and the indices back to their first size and the
  // list to none.
  const int64_t firstStaging = own->storage().vertexStaging, firstIndices = own->storage().indexBuffer;
  const int64_t fewItems = own->storage().drawList;
  auto many = std::make_shared<Sprite>();
  const auto dotImage = testing::testPattern(4, 4);
  for (int i = 0; i < 3000; ++i) {
    auto dot = std::make_shared<Bitmap>(dotImage);
    dot->setX(i % 300 * 4);
    dot->setY(i / 300 * 4);
    many->addChild(dot);
  }
  stage.addChild(many);
  EXPECT_TRUE(matchesSoftware(stage, *draw(), "scene_release_many_quads"));
  EXPECT_GT(own->storage().vertexStaging, firstStaging);
  EXPECT_GE(own->storage().indexBuffer, 3000 * 6 * 2);
  EXPECT_GE(own->storage().drawList, int64_t(3000 * sizeof(render::DrawItem)));
  EXPECT_LT(fewItems, own->storage().drawList);
  stage.removeChild(many.get());

  own->releaseSceneStorage();
  EXPECT_EQ(own->coverageAtlasWidth(), 2);
  EXPECT_EQ(own->coverageAtlasHeight(), 2);
  EXPECT_EQ(own->atlasPages(), 0u);
  EXPECT_EQ(own->storage().vertexStaging, firstStaging);
  EXPECT_EQ(own->storage().indexBuffer, firstIndices);
  EXPECT_LT(firstIndices, 3000 * 6 * 2);
  EXPECT_EQ(own->storage().drawList, 0);
  stage.removeChild(large.get());
  stage.addChild(small);
  const uint64_t uploads = own->textureUploads();
  auto shot = draw();
  EXPECT_EQ(own->coverageAtlasWidth(), 256);
  EXPECT_EQ(own->coverageAtlasHeight(), 256);
  EXPECT_EQ(own->textureUploads(), uploads + 1);
  EXPECT_TRUE(matchesSoftware(stage, *shot, "scene_release_small_mask"));

  // The large mask again, drawn from a regrown atlas.
  stage.addChildAt(large, 0);
  shot = draw();
  EXPECT_EQ(own->coverageAtlasWidth(), 2048);
  EXPECT_TRUE(matchesSoftware(stage, *shot, "scene_release_large_again"));

  // A texture-only image pins its page: it keeps its pixels across the release.
  auto onlyTexture = std::make_shared<Bitmap>(testing::testPattern(120, 90));
  onlyTexture->setX(600);
  onlyTexture->setY(40);
  stage.addChild(onlyTexture);
  shot = draw();
  EXPECT_TRUE(matchesSoftware(stage, *shot, "scene_release_before_drop"));
  own->uploadAndDropPixels(*onlyTexture->bitmapData());
  const auto before = draw();
  own->releaseSceneStorage();
  EXPECT_EQ(own->atlasPages(), 1u);
  EXPECT_TRUE(near(*before, *draw(), "scene_release_texture_only", 0));
}

// Drawing programs go when unused and are built again when needed, drawing the same: one that
// has drawn nothing for a while (those made at the start included), and at a new scene, once it
// has drawn a few frames, each one that scene has not drawn with. Where the context loads program
// binaries, every kind is compiled once at the start, each build loads its binary, and the
// compiler goes at the end of the first frame.
TEST(GlRenderer, UnusedProgramsGoAndAreBuiltAgain) {
  VIRELON_REQUIRE_GL(app);
  using render::gl::DrawProgram;
  constexpr int kW = 160, kH = 96;
  OwnRenderer own(*app, kW, kH);
  ASSERT_TRUE(own);
  const auto built = [&] { return own->storage().programs; };
  using Kinds = std::vector<DrawProgram>;
  ASSERT_EQ(built(), (Kinds{DrawProgram::Simple, DrawProgram::Image}));
  constexpr int64_t kWhiteTexel = 4, kRamps = 256 * 256 * 4;
  EXPECT_EQ(own->storage().other, kWhiteTexel) << "no gradient ramps before the first gradient";
  Stage stage(kW, kH);
  stage.setColor(0x102030);
  auto tinted = std::make_shared<Shape>();  // a gradient: the general program's work
  tinted->graphics().beginGradientFill(GradientType::Linear, {0xFF8000, 0x0080FF}, {1.0, 0.7}, {0, 255});
  tinted->graphics().drawRect(10, 10, 120, 60);
  tinted->graphics().endFill();
  auto plain = std::make_shared<Bitmap>(testing::testPattern(16, 16));  // on whole pixels: no clamp
  plain->setX(130);
  plain->setY(70);
  stage.addChild(tinted);
  stage.addChild(plain);
  const auto first = own.draw(stage);
  EXPECT_TRUE(matchesSoftware(stage, *first, "program_first_build"));
  EXPECT_EQ(built(), (Kinds{DrawProgram::Simple, DrawProgram::Full, DrawProgram::Image, DrawProgram::ImageAligned}));
  EXPECT_EQ(own->storage().other, kWhiteTexel + kRamps);
  const render::gl::DrawProgramCache& programs = own->programCache();
  const bool binaries = programs.compilerReleases() > 0;
  if (binaries) {
    EXPECT_EQ(programs.sourceBuilds(), render::gl::kDrawProgramKinds);
    EXPECT_EQ(programs.binaryBuilds(), 4) << "the start's two and the first frame's two";
  }

  // Idle: the general program and the two never drawn with go after the idle time, not before.
  stage.removeChild(tinted.get());
  for (uint64_t i = 0; i + 1 < GlRenderer::kProgramIdleFrames; ++i) own.draw(stage);
  EXPECT_EQ(built().size(), 4u) << "not idle long enough yet";
  own.draw(stage);
  EXPECT_EQ(built(), Kinds{DrawProgram::ImageAligned});
  stage.addChild(tinted);
  EXPECT_TRUE(near(*first, *own.draw(stage), "program_built_again", 0));
  EXPECT_EQ(built(), (Kinds{DrawProgram::Full, DrawProgram::ImageAligned}));

  // A new scene draws only the gradient: the image program goes at its kSceneProgramFrames-th
  // frame, long before it would be idle, and the gradient's program stays.
  own->releaseSceneStorage();
  EXPECT_EQ(own->storage().other, kWhiteTexel) << "the ramps go with the scene";
  stage.removeChild(plain.get());
  for (uint64_t i = 0; i + 1 < GlRenderer::kSceneProgramFrames; ++i) own.draw(stage);
  EXPECT_EQ(built().size(), 2u) << "the scene has not drawn long enough yet";
  const auto scene = own.draw(stage);
  EXPECT_EQ(built(), Kinds{DrawProgram::Full});
  EXPECT_TRUE(matchesSoftware(stage, *scene, "program_scene_gradient"));
  // Later scene frames let programs go only once idle again.
  stage.addChild(plain);
  for (uint64_t i = 0; i < 2 * GlRenderer::kSceneProgramFrames; ++i) own.draw(stage);
  EXPECT_EQ(built(), (Kinds{DrawProgram::Full, DrawProgram::ImageAligned}));
  EXPECT_TRUE(near(*first, *own.draw(stage), "program_scene_built_again", 0));

  // The two built again (the general program, then the aligned image program) came from their
  // binaries too, and nothing was compiled after the start.
  if (binaries) {
    EXPECT_EQ(programs.sourceBuilds(), render::gl::kDrawProgramKinds);
    EXPECT_EQ(programs.binaryBuilds(), 6);
    EXPECT_EQ(programs.compilerReleases(), 1);
  } else {
    EXPECT_EQ(programs.sourceBuilds(), 6) << "without binaries every build compiles";
    EXPECT_EQ(programs.compilerReleases(), 0);
  }
}

// A scene keeps one image program: once one of its image quads needs clamping, the quads that
// need none draw with the clamping program too (the same picture) and the program without the
// clamp goes at the end of that frame. A new scene starts with that clamp, so its first frames
// build no program; one that needs no clamp draws without it from its check on.
TEST(GlRenderer, SceneKeepsOneImageProgram) {
  VIRELON_REQUIRE_GL(app);
  using render::gl::DrawProgram;
  constexpr int kW = 120, kH = 80;
  OwnRenderer own(*app, kW, kH);
  ASSERT_TRUE(own);
  const auto built = [&](DrawProgram kind) {
    const auto programs = own->storage().programs;
    return std::find(programs.begin(), programs.end(), kind) != programs.end();
  };
  Stage stage(kW, kH);
  stage.setColor(0x203040);
  // On whole pixels, no clamp; added, so that it is a batch of its own and drawn first.
  auto aligned = std::make_shared<Bitmap>(testing::testPattern(24, 16));
  aligned->setX(4);
  aligned->setY(6);
  aligned->setBlendMode(BlendMode::Add);
  // A tile (part of an image) scaled, unsmoothed: clamped below its first texel centres.
  auto set = std::make_shared<Tileset>(testing::testPattern(40, 30));
  set->addRect(Rectangle(5, 3, 20, 14));
  auto scaled = std::make_shared<Tilemap>(20, 14, set, false);
  scaled->addTile(std::make_shared<Tile>(0, 0, 0));
  scaled->setX(40.25);
  scaled->setY(20.5);
  scaled->setScaleX(1.5);
  scaled->setScaleY(1.25);
  stage.addChild(aligned);
  stage.addChild(scaled);

  const auto first = own.draw(stage);
  EXPECT_TRUE(matchesSoftware(stage, *first, "one_image_program_first"));
  EXPECT_TRUE(built(DrawProgram::ImageClampedBelow));
  EXPECT_FALSE(built(DrawProgram::ImageAligned)) << "outclassed in its first frame";
  const auto later = own.draw(stage);
  EXPECT_TRUE(near(*first, *later, "one_image_program_later", 0));
  EXPECT_FALSE(built(DrawProgram::ImageAligned)) << "not built again for the unclamped quad";

  // A new scene drawing only the unclamped image draws it with the clamping program until the
  // scene's check, then without the clamp again, and the clamping program goes.
  own->releaseSceneStorage();
  stage.removeChild(scaled.get());
  const auto carried = own.draw(stage);
  EXPECT_TRUE(matchesSoftware(stage, *carried, "one_image_program_carried"));
  EXPECT_FALSE(built(DrawProgram::ImageAligned)) << "the scene before's clamp is kept until the check";
  for (uint64_t i = 1; i < GlRenderer::kSceneProgramFrames; ++i) own.draw(stage);
  const auto alone = own.draw(stage);
  EXPECT_TRUE(matchesSoftware(stage, *alone, "one_image_program_new_scene"));
  EXPECT_TRUE(built(DrawProgram::ImageAligned));
  EXPECT_FALSE(built(DrawProgram::ImageClampedBelow));
}

// An atlas page starts small and grows when an image finds no room on it: the images already on
// it, one of the same draw list (uploaded with the large one before the list is drawn) and one
// kept only as its texture, still draw as they were; the page grows rather than a full-size one
// being made.
TEST(GlRenderer, AtlasPageGrowsKeepingWhatItHolds) {
  VIRELON_REQUIRE_GL(app);
  GlRenderer& gl = *app->glRenderer();
  using Cache = render::gl::TextureCache;
  for (uint64_t i = 0; i < Cache::kIdleFrames + Cache::kTrimFrames; ++i) gl.endFrame();
  const int64_t texelsBefore = gl.atlasPageTexels();
  auto queued = gradients(0x40), onlyTexture = gradients(0x90);
  const auto queuedReference = queued->clone(), onlyTextureReference = onlyTexture->clone();
  gl.uploadAndDropPixels(*onlyTexture);
  const auto large = BitmapData::create(Cache::kAtlasImageSide, Cache::kAtlasImageSide, true, 0xFF2040C0u);
  // The small image is queued first; the large one, drawn beside it in the same list, does not fit
  // the page as it is.
  Sprite root;
  root.addChild(std::make_shared<Bitmap>(queued));
  auto beside = std::make_shared<Bitmap>(large);
  beside->setX(8);
  root.addChild(beside);
  auto second = std::make_shared<Bitmap>(onlyTexture);
  second->setY(8);
  root.addChild(second);
  const auto shot = frameOf(gl, root);
  auto part = [&](int y) {
    auto picture = BitmapData::create(8, 8, true, 0);
    picture->copyPixels(*shot, {0, double(y), 8, 8}, {0, 0});
    return picture;
  };
  EXPECT_TRUE(near(*queuedReference, *part(0), "grow_queued", 0));
  EXPECT_TRUE(near(*onlyTextureReference, *part(8), "grow_texture_only", 0));
  EXPECT_EQ(shot->getPixel32(12, 4), 0xFF2040C0u);
  // The page grows by rows as far as the large image needs, not to twice its area.
  const int64_t side = Cache::kFirstPageSide;
  EXPECT_LE(gl.atlasPageTexels() - texelsBefore, side * (side + Cache::kPageGrowRows))
      << "no page is made larger than it needs";
}

// A recorded frame holds every draw call the frame made (its quads and vertices), the textures
// they sampled with their texels, the clear and the picture, which is the software renderer's;
// drawn again from the record alone it gives the same picture (blending and every vertex count:
// the frame has a half-transparent image over an opaque fill, and scaled tiles joining the
// image batch widen its vertices to the clamp rectangle's low corner, then to all of it); a
// frame its record alone cannot draw again says why; the frame after it is not recorded.
TEST(GlRenderer, ARecordedFrameHoldsItsDrawCallsTexturesAndPicture) {
  VIRELON_REQUIRE_GL(app);
  constexpr int kW = 96, kH = 64;
  OwnRenderer own(*app, kW, kH);
  ASSERT_TRUE(own);
  struct Case {
    const char* name;
    BlendMode imageBlend, groupBlend;
    const char* why;  // a word of the reason the record cannot draw the frame; null where it can
    int scaledTiles;  // 1: one clamped below its first texel centres; 2: and one on every side
    int floats;       // of the image batch's vertices
  };
  const Case cases[] = {
      {"plain", BlendMode::Normal, BlendMode::Normal, nullptr, 0, render::gl::kCompactImageFloatsPerVertex},
      {"clamped below", BlendMode::Normal, BlendMode::Normal, nullptr, 1, render::gl::kLowImageFloatsPerVertex},
      {"clamped on every side", BlendMode::Normal, BlendMode::Normal, nullptr, 2, render::gl::kImageFloatsPerVertex},
      {"multiplied", BlendMode::Multiply, BlendMode::Normal, "destination", 0, 0},
      {"layered", BlendMode::Normal, BlendMode::Layer, "layer", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage stage(kW, kH);
    auto fill = std::make_shared<Shape>();
    fill->graphics().beginFill(0x204060);
    fill->graphics().drawRect(0, 0, kW, kH);
    fill->graphics().endFill();
    stage.addChild(fill);
    auto group = std::make_shared<Sprite>();
    group->setBlendMode(c.groupBlend);
    stage.addChild(group);
    auto pattern = std::make_shared<Bitmap>(testing::testPattern(40, 30));
    pattern->setX(6);
    pattern->setY(4);
    pattern->setBlendMode(c.imageBlend);
    group->addChild(pattern);
    auto tinted = std::make_shared<Bitmap>(BitmapData::create(20, 12, true, 0xC0E08020));
    tinted->setX(50);
    tinted->setY(30);
    tinted->setAlpha(0.5);
    group->addChild(tinted);
    // Unsmoothed tiles of one sheet: at 1.5 x 1.25 clamped below only, at 5 on every side
    // (placed where no pixel centre falls on an edge between texels).
    auto set = std::make_shared<Tileset>(testing::testPattern(40, 30));
    set->addRect(Rectangle(5, 3, 20, 14));
    set->addRect(Rectangle(9, 7, 6, 4));
    for (int i = 0; i < c.scaledTiles; ++i) {
      auto map = std::make_shared<Tilemap>(20, 14, set, false);
      map->addTile(std::make_shared<Tile>(i, 0, 0));
      map->setX(i == 0 ? 4.25 : 62.25);
      map->setY(i == 0 ? 40.25 : 3.25);
      map->setScaleX(i == 0 ? 1.5 : 5);
      map->setScaleY(i == 0 ? 1.25 : 5);
      group->addChild(map);
    }

    render::gl::GlFrameRecord record;
    own->recordNextFrame(&record);
    own->resetStats();
    auto shot = own.draw(stage);
    if (c.why) {
      EXPECT_NE(record.unreplayable.find(c.why), std::string::npos) << record.unreplayable;
      continue;
    }
    EXPECT_EQ(record.unreplayable, "");
    EXPECT_EQ(record.width, kW);
    EXPECT_EQ(record.height, kH);
    // The whole-stage fill is the clear.
    EXPECT_NEAR(record.clearColor[2], 0x60 / 255.0, 1e-6);
    EXPECT_EQ(record.draws.size(), own->stats().drawCalls);
    uint64_t quads = 0;
    for (const auto& d : record.draws) {
      quads += uint64_t(d.quads);
      EXPECT_EQ(d.vertices.size(), size_t(d.quads) * 4 * size_t(d.floatsPerVertex));
      const auto t = std::find_if(record.textures.begin(), record.textures.end(),
                                  [&](const auto& t) { return t.id == d.texture; });
      ASSERT_NE(t, record.textures.end()) << "a texture of a draw call was not read back";
      EXPECT_EQ(t->texels.size(), size_t(t->width) * size_t(t->height));
    }
    EXPECT_EQ(quads, own->stats().quads);
    ASSERT_EQ(record.draws.size(), 1u) << "the images and tiles share one batch";
    EXPECT_EQ(record.draws[0].floatsPerVertex, c.floats);
    ASSERT_EQ(record.picture.size(), size_t(kW) * size_t(kH));
    int differing = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        differing += record.picture[size_t(y) * kW + size_t(x)] != px::premultiply(shot->getPixel32(x, y));
    EXPECT_EQ(differing, 0) << "the recorded picture is not the frame's";
    EXPECT_TRUE(matchesSoftware(stage, *shot, "recorded_frame"));
    EXPECT_EQ(own.replayedPixelsDiffering(record), 0) << "the record alone does not draw the frame's picture";

    record.draws.clear();
    own.draw(stage);
    EXPECT_TRUE(record.draws.empty()) << "a frame not asked for was recorded";
  }
}

}  // namespace
}  // namespace platform
