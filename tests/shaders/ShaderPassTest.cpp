// Each post-processing effect drawn through the GL renderer over a test picture, read back from
// the window and held to its formula computed on the CPU at a few pixels; chains, uniforms,
// time, supplied programs and a program that does not compile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>

#include "core/ScriptError.h"
#include "core/Trace.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/headless/AssetLibrary.h"
#include "sdl/GlTestApp.h"
#include "virelon/engine/Engine.h"
#include "virelon/app/Universal.h"
#include "virelon/graphics/shaders/Effects.h"
#include "virelon/models/Media.h"
#include "virelon/utils/motion/Tween.h"

namespace {

namespace vg = virelon::graphics;
using virelon::Engine;

// A colour with channels on a scale from 0 to 1. The operators do not clamp, so a formula may
// leave that range on the way; matches() clamps at the end.
struct Rgb {
  double r, g, b;
};

Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
double luma(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// Draws a known picture on a stage of its own and runs passes over it in the shared GL window. A
// test hands an effect to frame() and the same effect as a Formula to matches(), which compares
// the two at fixed pixels. The engine's globals are replaced during a test and put back
// afterwards, because other tests in the same program use them too.
class ShaderPasses : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = platform::testing::glTestApp(&whyNot_);
    if (!app_) GTEST_SKIP() << "no GL context on this machine: " << whyNot_;
    vg::PostProcess::renderer = app_->glRenderer();
    w_ = app_->window().width();
    h_ = app_->window().height();
    // The order matters: TearDown puts the values back by index.
    saved_ = {virelon::app::Universal::windowWidth, virelon::app::Universal::windowHeight, Engine::SCALE,
              Engine::screenScaleX, Engine::screenScaleY, Engine::elapsedTime};
    virelon::app::Universal::windowWidth = w_;
    virelon::app::Universal::windowHeight = h_;
    // With a scale of 1, one pixel of the picture is one pixel of the window, which the formulas
    // rely on.
    Engine::SCALE = Engine::screenScaleX = Engine::screenScaleY = 1;
    // Each frame drawn moves "uTime" on by this many milliseconds, at a time scale of 1.
    Engine::elapsedTime = 10;
    stage_ = std::make_unique<platform::Stage>(w_, h_, 0x000000);
    Engine::stage = stage_.get();
    picture_ = platform::BitmapData::create(w_, h_);
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        // The three gradients differ, so swapped channels or a flipped axis show up. The & 255
        // makes them wrap round and gives sharp jumps for the filters to work on.
        uint32_t r = uint32_t(x * 5 + y * 3) & 255, g = uint32_t(x * 2 + y * 7) & 255, b = uint32_t(255 - x * 2) & 255;
        if (x >= 80 && y < 8) r = g = b = 0;                     // black
        if (x >= 80 && y >= 8 && y < 16) r = g = b = 255;        // white
        if (x >= 80 && y >= 16 && y < 24) r = g = b = 128;       // luma 0.5
        // Stripes two pixels wide: x = 5 gives 5 / 2 % 2 = 0 and so 40, x = 6 gives 1 and so 200.
        // The sample points (5, 44) and (6, 45) lie on either side of such an edge.
        if (y >= 40 && y < 48) r = g = b = (x / 2 % 2) ? 200 : 40;  // vertical stripes
        if (y >= 48 && y < 56) r = g = b = (y % 2) ? 220 : 30;      // horizontal stripes
        picture_->setPixel32(x, y, 0xFF000000u | r << 16 | g << 8 | b);
      }
    }
    stage_->addChild(std::make_shared<platform::Bitmap>(picture_));
    layer_ = std::make_shared<platform::Sprite>();
    stage_->addChild(layer_);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when nothing was saved that could be put back.
    if (!app_) return;
    vg::PostProcess::renderer = nullptr;
    // The stage is owned by the fixture and dies with it, so the engine's plain pointer must be
    // cleared first.
    Engine::stage = nullptr;
    virelon::app::Universal::windowWidth = saved_[0];
    virelon::app::Universal::windowHeight = saved_[1];
    Engine::SCALE = saved_[2];
    Engine::screenScaleX = saved_[3];
    Engine::screenScaleY = saved_[4];
    Engine::elapsedTime = saved_[5];
    virelon::models::Media::assets = nullptr;
  }

  // One frame through the chain that ends in `last`, as the engine runs it: the first pass
  // captures, the stage is drawn, the passes draw at the shader layer. The window's picture.
  std::shared_ptr<platform::BitmapData> frame(const std::shared_ptr<vg::BasicShader>& last) {
    // `last` is the end of the chain; chainPasses() gives the passes from first to last, so
    // front() is the one that has to capture the stage.
    auto passes = last->chainPasses();
    for (const auto& p : passes) layer_->addChild(p);
    passes.front()->capture();
    auto& gl = *app_->glRenderer();
    gl.renderStage(*stage_);
    // The picture is read back before endFrame() closes the frame.
    auto shot = gl.screenshot();
    gl.endFrame();
    // Empties the layer, so the next call draws only its own passes.
    layer_->removeChildren();
    return shot;
  }

  // The test picture sampled as a pass samples it: nearest texel at texture coordinates (u, v),
  // v = 0 at the bottom row, clamped at the edges.
  Rgb texel(double u, double v) const {
    const int x = std::clamp(int(std::floor(u * w_)), 0, w_ - 1);
    const int row = std::clamp(int(std::floor(v * h_)), 0, h_ - 1);
    // Texture rows count from the bottom and picture rows from the top. With a height of 64, v =
    // 0.5 / 64 is row 0, which is y = 63 in the picture.
    const uint32_t p = picture_->getPixel32(x, h_ - 1 - row);
    return {((p >> 16) & 255) / 255.0, ((p >> 8) & 255) / 255.0, (p & 255) / 255.0};
  }

  using Formula = std::function<Rgb(double u, double v)>;
  // The shot against the formula at a spread of pixels (edges, stripes and plain colours).
  ::testing::AssertionResult matches(const platform::BitmapData& shot, const Formula& f, double tolerance = 2.5) {
    const std::pair<int, int> points[] = {{0, 0},   {1, 1},   {17, 5},  {40, 20}, {95, 63}, {60, 33}, {5, 44},
                                          {6, 45},  {30, 50}, {31, 51}, {85, 3},  {85, 10}, {85, 20}, {94, 30}};
    for (auto [x, y] : points) {
      // Points outside the window are left out, so a smaller window would check fewer pixels and
      // not read past the picture.
      if (x >= w_ || y >= h_) continue;
      // The half pixel aims at the centre of the texel, away from the borders where rounding could
      // pick the neighbour. For y = 0 of 64, v is 63.5 / 64.
      const double u = (x + 0.5) / w_, v = (h_ - 1 - y + 0.5) / h_;
      const Rgb e = f(u, v);
      const uint32_t got = shot.getPixel32(x, y);
      const double want[] = {e.r, e.g, e.b};
      const int shifts[] = {16, 8, 0};
      for (int i = 0; i < 3; ++i) {
        // A formula may go past the ends of the range, as with doubled brightness, while the
        // window stores 0 to 255. So the expected value is clamped first.
        const double expected = std::clamp(want[i], 0.0, 1.0) * 255;
        const double actual = (got >> shifts[i]) & 255;
        if (std::abs(expected - actual) > tolerance)
          return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") channel " << i << ": expected "
                                               << expected << ", GL " << actual;
      }
      // Whatever the effect does to the colours, the result must stay opaque.
      if ((got >> 24) != 255) return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") alpha " << (got >> 24);
    }
    return ::testing::AssertionSuccess();
  }
  // Stands for an effect that changes nothing. Like the other formulas it refers to the fixture,
  // so it must not be kept beyond the test.
  Formula unchanged() const {
    return [this](double u, double v) { return texel(u, v); };
  }

  // Belongs to glTestApp(), which shares it between tests; the fixture must not delete it.
  platform::sdl::SdlApplication* app_ = nullptr;
  std::string whyNot_;
  int w_ = 0, h_ = 0;
  std::array<double, 6> saved_{};
  std::unique_ptr<platform::Stage> stage_;
  std::shared_ptr<platform::BitmapData> picture_;
  platform::SpritePtr layer_;
};

// Effects that work on one pixel at a time. Each is paired with its formula in `cases`, including
// settings that must leave the picture alone, such as a hue turn of 0.
TEST_F(ShaderPasses, ColourEffectsFollowTheirFormulas) {
  struct Case {
    const char* name;
    std::shared_ptr<vg::BasicShader> effect;
    Formula formula;
  };
  auto tint = vg::TintShader::create(0xFF0000);
  EXPECT_EQ(tint->getProperty("red"), 1.0);
  EXPECT_EQ(tint->getProperty("green"), 0.0);
  EXPECT_EQ(tint->getProperty("amount"), 1.0);
  auto halfTint = vg::TintShader::create(0xFF0000);
  halfTint->setAmount(0.5);
  auto sepia = [this](double u, double v) {
    Rgb c = texel(u, v);
    return Rgb{0.393 * c.r + 0.769 * c.g + 0.189 * c.b, 0.349 * c.r + 0.686 * c.g + 0.168 * c.b,
               0.272 * c.r + 0.534 * c.g + 0.131 * c.b};
  };
  // Splits the colour into brightness y and a colour plane (i, q), turns that plane by the angle,
  // and converts back. The length of (i, q) is kept, so only the hue moves.
  auto hue = [this](double angle) {
    return [this, angle](double u, double v) {
      Rgb c = texel(u, v);
      const double y = luma(c), i = 0.595716 * c.r - 0.274453 * c.g - 0.321263 * c.b,
                   q = 0.211456 * c.r - 0.522591 * c.g + 0.311135 * c.b;
      const double chroma = std::hypot(i, q), a = std::atan2(q, i) + angle;
      const double i2 = chroma * std::cos(a), q2 = chroma * std::sin(a);
      return Rgb{y + 0.9563 * i2 + 0.6210 * q2, y - 0.2721 * i2 - 0.6474 * q2, y - 1.1070 * i2 + 1.7046 * q2};
    };
  };
  // The order counts: brightness first, then saturation around the pixel's own luma, then contrast
  // around 0.5. With contrast 0 the colour drops out and 0.5 remains, which is the "contrast 0"
  // case.
  auto csb = [this](double contrast, double brightness, double saturation) {
    return [=, this](double u, double v) {
      Rgb k = texel(u, v) * brightness;
      const double l = 0.2125 * k.r + 0.7154 * k.g + 0.0721 * k.b;
      Rgb s = Rgb{l, l, l} + (k - Rgb{l, l, l}) * saturation;
      return Rgb{0.5, 0.5, 0.5} + (s - Rgb{0.5, 0.5, 0.5}) * contrast;
    };
  };
  auto hue180 = vg::HueShader::create(180);
  EXPECT_NEAR(hue180->getProperty("hue"), std::numbers::pi, 1e-12);
  // HueShader::create takes degrees unless its second argument is false, when the angle is already
  // in radians. Both calls must store pi.
  EXPECT_NEAR(vg::HueShader::create(std::numbers::pi, false)->getProperty("hue"), std::numbers::pi, 1e-12);
  const Case cases[] = {
      {"tint", tint, [](double, double) { return Rgb{1, 0, 0}; }},
      {"half tint", halfTint, [this](double u, double v) { return texel(u, v) * 0.5 + Rgb{0.5, 0, 0}; }},
      {"sepia", vg::SepiaShader::create(), sepia},
      {"invert", vg::InvertShader::create(), [this](double u, double v) { return Rgb{1, 1, 1} - texel(u, v); }},
      {"grayscale", vg::GrayscaleShader::create(),
       [this](double u, double v) {
         const double y = luma(texel(u, v));
         return Rgb{y, y, y};
       }},
      {"hue 180", hue180, hue(std::numbers::pi)},
      {"hue 0", vg::HueShader::create(0), unchanged()},
      {"csb identity", vg::CSBShader::createFor(), unchanged()},
      {"saturation 0", vg::CSBShader::createFor("saturation", 0), csb(1, 1, 0)},
      {"brightness 2", vg::CSBShader::createFor("brightness", 2), csb(1, 2, 1)},
      {"contrast 0", vg::CSBShader::create(0), [](double, double) { return Rgb{0.5, 0.5, 0.5}; }},
      {"csb mixed", vg::CSBShader::create(1.3, 0.8, 1.5), csb(1.3, 0.8, 1.5)},
  };
  for (const Case& c : cases) EXPECT_TRUE(matches(*frame(c.effect), c.formula)) << c.name;
}

// Effects that read other texels. Texel() clamps at the edges, so the corner points also check
// what a pass reads beyond the picture.
TEST_F(ShaderPasses, FilterEffectsReadTheirNeighbours) {
  auto blur = [this](double radius, double dx, double dy) {
    return [=, this](double u, double v) {
      // The centre weight plus twice the other four makes 1, so plain areas keep their colour.
      const double weights[] = {0.2270270270, 0.1945945946, 0.1216216216, 0.0540540541, 0.0162162162};
      // The step is a fraction of the width in both directions. With radius 2 in a window of 96 by
      // 64, one step is 2 / 96, which is 2 texels across but about 1.33 rows down.
      const double s = radius / w_;
      Rgb sum{0, 0, 0};
      for (int k = -4; k <= 4; ++k) sum = sum + texel(u + k * s * dx, v + k * s * dy) * weights[std::abs(k)];
      return sum;
    };
  };
  auto sharpen = [this](double amount) {
    return [=, this](double u, double v) {
      // Here too the width sets the step for both directions: 1 / 96 is two thirds of a row at
      // height 64. Starting from the centre of a texel, that still lands in the next row.
      const double d = 1.0 / w_;
      Rgb n = texel(u + d, v) + texel(u - d, v) + texel(u, v + d) + texel(u, v - d);
      // The weights add up to 1 + 4a - 4a = 1, so plain areas stay as they are and only
      // differences grow.
      return texel(u, v) * (1 + 4 * amount) - n * amount;
    };
  };
  auto bloom = [this](int nx, int ny) {
    return [=, this](double u, double v) {
      Rgb o = texel(u, v), sum{0, 0, 0};
      // The loops stop before nx and ny, so 4 and 3 give 8 * 6 = 48 samples, lying one further to
      // the negative side. The i offsets, bounded by nx, go along v and the j offsets along u.
      for (int i = -nx; i < nx; ++i)
        for (int j = -ny; j < ny; ++j) sum = sum + texel(u + j * 0.004, v + i * 0.004) * 0.25;
      // The red channel alone picks the strength for all three channels, and darker pixels get
      // more.
      const double m = o.r < 0.4 ? 0.012 : (o.r < 0.6 ? 0.009 : 0.0075);
      return Rgb{sum.r * sum.r * m + o.r, sum.g * sum.g * m + o.g, sum.b * sum.b * m + o.b};
    };
  };
  auto scanlines = [this](double scale) {
    return [=, this](double u, double v) {
      // Rows count from the bottom and even bands are black. At scale 2, rows 0 and 1 are black
      // and rows 2 and 3 show the picture.
      return int(std::floor(v * h_ / scale)) % 2 == 0 ? Rgb{0, 0, 0} : texel(u, v);
    };
  };
  auto horizontalBlur = vg::BlurShader::create(3, 1, 0);
  auto bloomSparse = vg::BloomShader::create();
  // A fractional count is cut off, not rounded: 2.9 must act like 2, as its case below expects.
  bloomSparse->setProperty("sampleX", 2.9);
  auto bloomNone = vg::BloomShader::create();
  bloomNone->setProperty("sampleY", 0.0);
  const std::tuple<const char*, std::shared_ptr<vg::BasicShader>, Formula> cases[] = {
      {"sharpen", vg::SharpenShader::create(), sharpen(2)},
      {"sharpen 0", vg::SharpenShader::create(0), unchanged()},
      {"blur", vg::BlurShader::create(), blur(2, 1, 1)},
      {"blur 0", vg::BlurShader::create(0), unchanged()},
      {"horizontal blur", horizontalBlur, blur(3, 1, 0)},
      {"scanlines 1", vg::ScanlineShader::create(), scanlines(1)},
      {"scanlines 2", vg::ScanlineShader::create(2), scanlines(2)},
      {"bloom", vg::BloomShader::create(), bloom(4, 3)},
      {"bloom 2.9 x", bloomSparse, bloom(2, 3)},
      {"bloom no samples", bloomNone, unchanged()},
  };
  for (const auto& [name, effect, formula] : cases) EXPECT_TRUE(matches(*frame(effect), formula)) << name;
  // Horizontal stripes pass a horizontal blur unchanged; the bottom row is a black scanline.
  auto shot = frame(horizontalBlur);
  // Row 50 has the value 30 all along, so a blur across it averages equal numbers and must return
  // exactly that.
  EXPECT_EQ(shot->getPixel32(30, 50), picture_->getPixel32(30, 50));
  EXPECT_EQ(frame(vg::ScanlineShader::create())->getPixel32(10, h_ - 1), 0xFF000000u);
}

TEST_F(ShaderPasses, GrainSparesBlackWhiteAndMovesWithTime) {
  auto grain = vg::GrainShader::create(0.3);
  auto first = frame(grain);
  // Pure black and pure white get no grain (lum = 1 for both).
  for (auto [x, y] : {std::pair{85, 3}, {90, 12}}) EXPECT_EQ(first->getPixel32(x, y), picture_->getPixel32(x, y));
  int changed = 0;
  // Rows 24 to 39 hold just the gradients, clear of the plain patches and the stripes. That is 16
  // * 96 = 1536 pixels, so the bound of 100 is a loose one and does not depend on the exact noise.
  for (int y = 24; y < 40; ++y)
    for (int x = 0; x < w_; ++x) changed += first->getPixel32(x, y) != picture_->getPixel32(x, y);
  EXPECT_GT(changed, 100);  // the rest has noise
  auto second = frame(grain);
  int moved = 0;
  for (int y = 24; y < 40; ++y)
    for (int x = 0; x < w_; ++x) moved += first->getPixel32(x, y) != second->getPixel32(x, y);
  EXPECT_GT(moved, 100);  // "uTime" advanced
  // With the time scale at 0, "uTime" stands still and two frames must match byte for byte. This
  // also shows that the noise depends on nothing else that changes between frames.
  grain->setTimeScale(0);
  auto frozen1 = frame(grain), frozen2 = frame(grain);
  EXPECT_EQ(std::memcmp(frozen1->pixels(), frozen2->pixels(), size_t(w_ * h_) * 4), 0);
  grain->enableColor();
  EXPECT_EQ(grain->getProperty("colored"), 1.0);
  EXPECT_TRUE(matches(*frame(vg::GrainShader::create(0)), unchanged()));
  auto noLuma = vg::GrainShader::create(0.5, true);
  // Without luminance the grain vanishes even at an amount of 0.5.
  noLuma->setLuminance(0);
  EXPECT_TRUE(matches(*frame(noLuma), unchanged()));
}

TEST_F(ShaderPasses, ChainsDrawInOrderAndInvertTwiceRestores) {
  auto tint = vg::TintShader::create(0x0000FF, 0.5);
  // combine() returns the last pass, which is what frame() expects. The order shows on black: tint
  // then invert gives (1, 1, 0.5), while invert then tint would give (0.5, 0.5, 1).
  auto last = tint->combine(vg::InvertShader::create());
  EXPECT_TRUE(matches(*frame(last), [this](double u, double v) {
    return Rgb{1, 1, 1} - (texel(u, v) * 0.5 + Rgb{0, 0, 0.5});
  }));
  auto twice = vg::InvertShader::create();
  auto back = twice->combine(vg::InvertShader::create());
  // A tolerance of 0 is fair here, since 255 - (255 - x) is exact in whole numbers.
  EXPECT_TRUE(matches(*frame(back), unchanged(), 0));
}

// The small program writes its uniforms into the colour, so the values that reached the GPU can be
// read from a pixel. Red is uTime / 255, which makes the red byte the time in milliseconds.
TEST_F(ShaderPasses, UniformsTimeAndTargets) {
  auto shader = vg::InlineShader::create(
      "varying vec2 vTexCoord;\nuniform float uTime;\nuniform float amount;\nuniform float w[3];\n"
      "void main() { gl_FragColor = vec4(uTime / 255.0, amount * w[0], w[2], 1.0); }\n");
  EXPECT_EQ(shader->getProperty("amount"), -1);  // never set
  shader->setProperty("amount", 0.5);
  EXPECT_EQ(shader->getProperty("amount"), 0.5);
  shader->setProperty("missing", 0.5);
  // Setting a name the program does not declare stores nothing, so reading it still gives -1, the
  // answer for a value never set.
  EXPECT_EQ(shader->getProperty("missing"), -1);
  shader->setProperty("w", std::vector<double>{0.8, 0.1, 0.4});
  // For a list, getProperty() gives its first element.
  EXPECT_EQ(shader->getProperty("w"), 0.8);
  uint32_t p = frame(shader)->getPixel32(3, 3);
  EXPECT_EQ(p >> 16 & 255, 10u);  // one frame of 10 ms
  // Green is amount * w[0] = 0.5 * 0.8 = 0.4.
  EXPECT_NEAR(double(p >> 8 & 255), 0.4 * 255, 1);
  EXPECT_NEAR(double(p & 255), 0.4 * 255, 1);  // the third element of the list
  shader->setTimeScale(2);
  // The time adds up over frames: 10 from the first, then 10 * 2, makes 30. At a time scale of 0
  // it stays there.
  EXPECT_EQ(frame(shader)->getPixel32(3, 3) >> 16 & 255, 30u);
  shader->setTimeScale(0);
  EXPECT_EQ(frame(shader)->getPixel32(3, 3) >> 16 & 255, 30u);

  // A tween of a stored uniform runs on game steps; one of a name never set does nothing.
  shader->tweenProperty("amount", 1.5, 0.1);
  shader->tweenProperty("missing", 1, 0.1);
  // The tween lasts 0.1 seconds, or 100 ms. Five updates of 10 ms reach its middle, 1.0 on the way
  // from 0.5 to 1.5, and five more reach its end.
  for (int i = 0; i < 5; ++i) virelon::utils::motion::TweenManager::update(10);
  EXPECT_NEAR(shader->getProperty("amount"), 1.0, 1e-9);
  for (int i = 0; i < 5; ++i) virelon::utils::motion::TweenManager::update(10);
  EXPECT_NEAR(shader->getProperty("amount"), 1.5, 1e-9);
  EXPECT_EQ(shader->getProperty("missing"), -1);

  // A program without "uTime" works; the window size of a rebuild is truncated.
  auto swap = vg::InlineShader::create(
      "varying vec2 vTexCoord;\nuniform sampler2D uImage0;\n"
      "void main() { gl_FragColor = vec4(texture2D(uImage0, vTexCoord).gbr, 1.0); }\n");
  EXPECT_TRUE(matches(*frame(swap), [this](double u, double v) {
    Rgb c = texel(u, v);
    return Rgb{c.g, c.b, c.r};
  }));
  virelon::app::Universal::windowWidth = 50.7;
  virelon::app::Universal::windowHeight = 30.2;
  swap->model->rebuild();
  EXPECT_EQ(std::pair(swap->model->texture->width(), swap->model->texture->height()), std::pair(50, 30));
}

TEST_F(ShaderPasses, AProgramThatDoesNotCompileShowsTheFrameUnprocessed) {
  // Must exist before the shader is made, because the failure is traced while create() runs.
  core::TraceCapture traces;
  auto broken = vg::InlineShader::create("void main() { this is not a program }");
  ASSERT_EQ(traces.lines().size(), 1u);
  EXPECT_NE(traces.lines()[0].find("InlineShader"), std::string::npos);
  EXPECT_NE(traces.lines()[0].find("From source:\nvoid main()"), std::string::npos);
  broken->setProperty("amount", 1.0);
  // A program that failed to build has no uniforms, so the value just set is not kept.
  EXPECT_EQ(broken->getProperty("amount"), -1);
  EXPECT_TRUE(matches(*frame(broken), unchanged(), 0));
  // In a chain the next pass still gets the picture.
  auto inverted = broken->combine(vg::InvertShader::create());
  EXPECT_TRUE(matches(*frame(inverted),
                      [this](double u, double v) { return Rgb{1, 1, 1} - texel(u, v); }));
}

// A pass made straight from an asset path.
class FilePass : public vg::BasicShader {
 public:
  // The path is used as given, from the root of the asset library, whereas ExternalShader looks in
  // assets/data.
  static std::shared_ptr<FilePass> create(const std::string& path) {
    auto e = make<FilePass>();
    e->makePass(path, false, "");
    return e;
  }
};

TEST_F(ShaderPasses, ExternalProgramsComeFromTheDataFolder) {
  // The process id in the name keeps test programs running at the same time out of each other's
  // files.
  const auto root = std::filesystem::temp_directory_path() / ("virelon-shaders-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "assets/data");
  auto write = [&](const std::string& name, const std::string& text) {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a shader reads it.
    std::ofstream(root / "assets/data" / name) << text;
  };
  const std::string swap =
      "varying vec2 vTexCoord;\nuniform sampler2D uImage0;\n"
      "void main() { gl_FragColor = vec4(texture2D(uImage0, vTexCoord).bgr, 1.0); }\n";
  // The program sits in a CDATA block with white space around it, which the reader has to cope
  // with.
  write("swap.glslx", "<shader>\n  <fragment>\n   <![CDATA[" + swap + "]]>  \n</fragment>\n</shader>");
  write("s.glslx", "<x><vertex>attribute vec4 aVertex; attribute vec2 aTexCoord; varying vec2 vTexCoord;"
                   " void main() { vTexCoord = vec2(1.0) - aTexCoord; gl_Position = vec4(aVertex.xy, 0.0, 1.0); }"
                   "</vertex><fragment>" + swap + "</fragment></x>");
  std::ofstream(root / ".glslx") << swap;  // six characters: a plain program
  // The length of the path decides how a file is read, so this one, a single character longer than
  // the file above, must be XML. It shares its name with a file in assets/data but has no vertex
  // program, so mixing up the two folders would show as a turned picture.
  std::ofstream(root / "s.glslx") << "<x><fragment>" + swap + "</fragment></x>";  // seven: XML
  write("nofragment.glslx", "<shader><vertex>void main() {}</vertex></shader>");
  virelon::models::Media::assets = std::make_shared<platform::AssetLibrary>(root);
  auto bgr = [this](double u, double v) {
    Rgb c = texel(u, v);
    return Rgb{c.b, c.g, c.r};
  };
  EXPECT_TRUE(matches(*frame(vg::ExternalShader::create("swap.glslx")), bgr));
  EXPECT_TRUE(matches(*frame(FilePass::create(".glslx")), bgr));
  EXPECT_TRUE(matches(*frame(FilePass::create("s.glslx")), bgr));
  // Its own vertex program turns the picture half a turn.
  EXPECT_TRUE(matches(*frame(vg::ExternalShader::create("s.glslx")),
                      [&](double u, double v) { return bgr(1 - u, 1 - v); }));
  // Reaching the line after create() means that nothing was thrown, which is itself a failure. The
  // message must name the missing fragment part.
  try {
    vg::ExternalShader::create("nofragment.glslx");
    ADD_FAILURE() << "a file without a fragment program makes no pass";
  } catch (const core::ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("fragment"), std::string::npos);
  }
  std::filesystem::remove_all(root);
}

}  // namespace
