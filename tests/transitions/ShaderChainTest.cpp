// Installing and removing chains of post-processing effects in a running engine (headless, so
// the passes have no GPU objects): install order, which effect feeds which, the traces, and the
// first pass capturing the frame.
#include "actor/ActorWorld.h"
#include "core/Trace.h"
#include "virelon/graphics/shaders/Effects.h"

namespace {

using namespace actortest;
namespace vg = virelon::graphics;

class ShaderChains : public ActorWorld {
 protected:
  void SetUp() override {
    ActorWorld::SetUp();
    supported_ = Engine::shadersSupported;
    Engine::shadersSupported = true;
  }
  void TearDown() override {
    if (Engine::engine) engine().clearShaders();
    Engine::shadersSupported = supported_;
    ActorWorld::TearDown();
  }
  std::vector<const platform::DisplayObject*> layer() {
    std::vector<const platform::DisplayObject*> children;
    for (int i = 0; i < engine().shaderLayer->numChildren(); ++i)
      children.push_back(engine().shaderLayer->getChildAt(i).get());
    return children;
  }
  bool supported_ = false;
};

TEST_F(ShaderChains, CombinedEffectsInstallFirstToLastAndDisableRemovesAll) {
  start(kSimpleConfig);
  auto& e = engine();
  auto a = vg::InvertShader::create();
  auto b = vg::SepiaShader::create();
  auto c = vg::GrayscaleShader::create();
  core::TraceCapture traces;
  // a.combine(b).combine(c).enable(): a reads the frame, b reads a, c draws to the screen.
  a->combine(b)->combine(c)->enable();
  EXPECT_TRUE(traces.lines().empty());
  EXPECT_EQ(layer(), (std::vector<const platform::DisplayObject*>{a->model.get(), b->model.get(), c->model.get()}));
  ASSERT_TRUE(e.shaders);
  EXPECT_EQ(e.shaders->size(), 3u);
  EXPECT_EQ(a->multipassTarget.lock(), b);
  EXPECT_EQ(c->multipassParent, b);
  EXPECT_EQ(a->multipassParent, nullptr);

  // Enabling the first effect alone installs its pass only; the chain is cleared with a word.
  a->enable();
  ASSERT_EQ(traces.lines().size(), 1u);
  EXPECT_NE(traces.lines()[0].find("Enabling a shader over an existing shader. Clearing existing shader first."),
            std::string::npos);
  EXPECT_EQ(layer(), (std::vector<const platform::DisplayObject*>{a->model.get()}));

  // disable on any effect, installed or not, removes the whole chain; the next install is quiet.
  vg::TintShader::create(0xFF0000)->disable();
  EXPECT_TRUE(layer().empty());
  ASSERT_TRUE(e.shaders);
  EXPECT_TRUE(e.shaders->empty());
  traces.clear();
  c->enable();
  EXPECT_TRUE(traces.lines().empty());
  EXPECT_EQ(layer().size(), 3u);
}

TEST_F(ShaderChains, AnInstalledChainOutlivesItsHandlesAndRingsAreRefused) {
  start(kSimpleConfig);
  std::weak_ptr<vg::BasicShader> first;
  {
    auto a = vg::BlurShader::create();
    first = a;
    a->combine(vg::SharpenShader::create())->enable();
  }
  EXPECT_FALSE(first.expired());  // held by the installed chain
  engine().clearShaders();
  EXPECT_TRUE(first.expired());

  auto x = vg::HueShader::create(90);
  auto y = vg::CSBShader::create();
  x->combine(y);
  y->combine(x);  // would close a ring: x is already before y
  EXPECT_EQ(x->multipassParent, nullptr);
  EXPECT_EQ(y->multipassTarget.lock(), nullptr);
  EXPECT_EQ(y->chainPasses().size(), 2u);
}

TEST_F(ShaderChains, WithoutSupportNothingIsInstalled) {
  start(kSimpleConfig);
  Engine::shadersSupported = false;
  core::TraceCapture traces;
  vg::GrainShader::create()->enable();
  ASSERT_EQ(traces.lines().size(), 1u);
  EXPECT_NE(traces.lines()[0].find("Shaders are not supported on this platform."), std::string::npos);
  EXPECT_TRUE(layer().empty());
}

}  // namespace
