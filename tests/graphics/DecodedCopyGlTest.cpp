// Sprite frames decoded from the packed game give up their CPU copy once the GL renderer's
// texture holds their pixels, and are decoded again from the same file whenever something reads
// them or their texture has to be made again; nothing a script can observe changes. Frames a
// script wrote, and images no file stands behind, keep their pixels.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "actor/ActorWorld.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Png.h"
#include "platform/display/Stage.h"
#include "platform/render/PixelMath.h"
#include "platform/render/SoftwareRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlTextures.h"
#include "sdl/GlTestApp.h"
#include "virelon/graphics/ImageData.h"
#include "virelon/models/actor/Animation.h"
#include "virelon/models/actor/Sprite.h"

namespace {

using namespace actortest;
using platform::BitmapData;
using platform::render::gl::GlRenderer;

// Pixels of the GL picture further from the software renderer's picture of the stage than the
// renderer tests allow (drawing it in software reads every image).
int differencesFromSoftware(platform::Stage& stage, const BitmapData& shot) {
  platform::render::SoftwareRenderer cpu;
  platform::render::Surface surface;
  cpu.renderStage(stage, surface);
  const auto expected = surface.toBitmapData();
  if (expected->width() != shot.width() || expected->height() != shot.height()) return -1;
  int over = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const uint32_t e = platform::px::premultiply(expected->getPixel32(x, y));
      const uint32_t a = platform::px::premultiply(shot.getPixel32(x, y));
      for (int s = 0; s < 32; s += 8)
        if (std::abs(int((e >> s) & 0xFF) - int((a >> s) & 0xFF)) > platform::testing::kGlTolerance) {
          ++over;
          break;
        }
    }
  return over;
}

std::vector<uint8_t> allPixels(const BitmapData& image) { return image.getPixels(image.rect()); }

// The packed actor game on the headless engine, and a GL renderer of the test's own (so that no
// page pinned by another test keeps textures across a storage release) drawing a stage of images
// side by side.
class DecodedCopies : public ActorWorld {
 protected:
  void SetUp() override {
    ActorWorld::SetUp();
    app_ = platform::testing::glTestApp(&whyNoGl_);
    if (!app_) return;
    std::string error;
    gl_ = GlRenderer::create(reinterpret_cast<platform::render::gl::GlApi::Loader>(SDL_GL_GetProcAddress), &error);
    ASSERT_NE(gl_, nullptr) << error;
    start(kSimpleConfig);
    auto sprite = std::dynamic_pointer_cast<virelon::models::Sprite>(virelon::Data::get().resources.get(kSprite));
    ASSERT_NE(sprite, nullptr);
    idle_ = sprite->animations.at(0).get();
    walk_ = sprite->animations.at(1).get();
    ASSERT_TRUE(idle_->graphicsLoaded);
    ASSERT_TRUE(walk_->graphicsLoaded);
  }
  void TearDown() override {
    target_.reset();
    gl_.reset();
    if (app_) app_->glRenderer()->restoreState();
    ActorWorld::TearDown();
  }

  // One frame of the images, 16 pixels apart, on the GPU; its picture.
  std::shared_ptr<BitmapData> draw(const std::vector<std::shared_ptr<BitmapData>>& images) {
    stage_ = std::make_unique<platform::Stage>(16 * int(images.size()), 16);
    stage_->setColor(0x102030);
    for (size_t i = 0; i < images.size(); ++i) {
      auto bitmap = std::make_shared<platform::Bitmap>(images[i]);
      bitmap->setX(16.0 * double(i));
      stage_->addChild(bitmap);
    }
    return render();
  }

  // One frame of stage_ on the GPU, into a target of its size; its picture.
  std::shared_ptr<BitmapData> render() {
    if (!target_ || target_->width() != stage_->stageWidth())
      target_ = gl_->createTarget(stage_->stageWidth(), stage_->stageHeight());
    gl_->setRenderTarget(target_.get());
    gl_->renderStage(*stage_);
    auto shot = gl_->screenshot();
    gl_->setRenderTarget(nullptr);
    gl_->endFrame();
    return shot;
  }

  std::string whyNoGl_;
  platform::sdl::SdlApplication* app_ = nullptr;
  std::unique_ptr<GlRenderer> gl_;
  std::shared_ptr<platform::render::gl::GlRenderTarget> target_;
  std::unique_ptr<platform::Stage> stage_;
  virelon::models::Animation* idle_ = nullptr;
  virelon::models::Animation* walk_ = nullptr;
};

// The still frame is its whole file; the two walk frames are cut from one strip.
TEST_F(DecodedCopies, ADroppedFrameReadsExactlyAndIsDecodedAgainWhenItsTextureIsRemade) {
  if (!app_) GTEST_SKIP() << "no GL context on this machine: " << whyNoGl_;
  const std::vector<std::shared_ptr<BitmapData>> frames = {idle_->frames[0], walk_->frames[0], walk_->frames[1]};
  std::vector<std::vector<uint8_t>> decoded;
  for (const auto& f : frames) decoded.push_back(allPixels(*f));
  const uint64_t remade = BitmapData::remadeCount();

  draw(frames);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_FALSE(frames[i]->pixelsHeld()) << "frame " << i << ": its texture holds it";
    EXPECT_TRUE(frames[i]->readable()) << i;
    EXPECT_EQ(frames[i]->width(), 16) << i;
    EXPECT_EQ(frames[i]->height(), 16) << i;
  }
  EXPECT_TRUE(idle_->checkImageReadable());
  EXPECT_EQ(BitmapData::remadeCount(), remade) << "drawn from the textures, nothing decoded";

  // A read gets the decoded pixels exactly, from the strip decoded again, and keeps them.
  EXPECT_EQ(allPixels(*frames[2]), decoded[2]);
  EXPECT_EQ(frames[2]->getPixel32(3, 3), 0xFF4040E0u);
  EXPECT_TRUE(frames[2]->pixelsHeld());
  EXPECT_FALSE(frames[1]->pixelsHeld()) << "its sibling is not read";
  EXPECT_EQ(BitmapData::remadeCount(), remade + 1);
  draw(frames);
  EXPECT_TRUE(frames[2]->pixelsHeld()) << "its texture is unchanged: kept until that is made again";

  // The storage release takes every texture; the next frame makes them again from the files,
  // and the copies go again once uploaded.
  gl_->releaseSceneStorage();
  EXPECT_EQ(gl_->atlasPages(), 0u);
  const auto shot = draw(frames);
  EXPECT_EQ(BitmapData::remadeCount(), remade + 3) << "the two frames without pixels are decoded again";
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_FALSE(frames[i]->pixelsHeld()) << i;
  EXPECT_EQ(differencesFromSoftware(*stage_, *shot), 0);
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(allPixels(*frames[i]), decoded[i]) << i;
}

TEST_F(DecodedCopies, AFrameAScriptWroteAndAnImageWithoutAFileKeepTheirPixels) {
  if (!app_) GTEST_SKIP() << "no GL context on this machine: " << whyNoGl_;
  const std::shared_ptr<BitmapData> written = walk_->frames[0];
  virelon::graphics::ImageData::imageSetPixel(written, 2, 2, 0x123456);
  const auto made = BitmapData::create(16, 16, true, 0xFF808080u);
  const std::vector<std::shared_ptr<BitmapData>> images = {written, made, walk_->frames[1]};
  const uint64_t remade = BitmapData::remadeCount();

  draw(images);
  EXPECT_TRUE(written->pixelsHeld()) << "a written frame cannot be decoded again";
  EXPECT_TRUE(made->pixelsHeld());
  EXPECT_FALSE(images[2]->pixelsHeld()) << "its unwritten sibling goes";
  gl_->releaseSceneStorage();
  const auto shot = draw(images);
  EXPECT_TRUE(written->pixelsHeld());
  EXPECT_EQ(BitmapData::remadeCount(), remade + 1) << "only the unwritten sibling is decoded again";
  EXPECT_EQ(differencesFromSoftware(*stage_, *shot), 0);
  EXPECT_EQ(written->getPixel32(2, 2), 0xFF123456u);
  EXPECT_EQ(written->getPixel32(3, 3), 0xFF40E040u);
  EXPECT_EQ(shot->getPixel32(2, 2), 0xFF123456u);
}

// An image too large for an atlas page has a texture of its own. A storage release keeps that
// texture while its image has no CPU copy (making it again would only decode the file again),
// until it rests long enough for the cache's trim; then the next draw decodes the file again.
TEST_F(DecodedCopies, AnImageOfItsOwnTextureKeepsItAcrossAStorageReleaseUntilItRests) {
  if (!app_) GTEST_SKIP() << "no GL context on this machine: " << whyNoGl_;
  using Cache = platform::render::gl::TextureCache;
  constexpr int kWide = Cache::kAtlasImageSide + 88;
  const std::string png = packer::pngOf(*picture(kWide, 16, [](int x, int y) {
    return 0xFF000000u | uint32_t(x % 256) << 16 | uint32_t(y * 15) << 8 | 0x60u;
  }));
  const std::vector<uint8_t> file(png.begin(), png.end());
  const std::shared_ptr<BitmapData> wide = platform::decodePng(file);
  ASSERT_NE(wide, nullptr);
  wide->setSource([file] { return platform::decodePng(file); });
  const auto decoded = allPixels(*wide);
  const uint64_t remade = BitmapData::remadeCount();

  stage_ = std::make_unique<platform::Stage>(kWide, 16);
  stage_->addChild(std::make_shared<platform::Bitmap>(wide));
  const auto first = render();
  EXPECT_FALSE(wide->pixelsHeld());
  const uint64_t uploads = gl_->textureUploads();
  gl_->releaseSceneStorage();
  EXPECT_EQ(allPixels(*render()), allPixels(*first));
  EXPECT_EQ(gl_->textureUploads(), uploads) << "the texture stayed";
  EXPECT_EQ(BitmapData::remadeCount(), remade);

  for (uint64_t i = 0; i < Cache::kIdleFrames + Cache::kTrimFrames; ++i) gl_->endFrame();
  const auto again = render();
  EXPECT_EQ(gl_->textureUploads(), uploads + 1) << "trimmed once it rested";
  EXPECT_EQ(BitmapData::remadeCount(), remade + 1);
  EXPECT_FALSE(wide->pixelsHeld());
  EXPECT_EQ(differencesFromSoftware(*stage_, *again), 0);
  EXPECT_EQ(allPixels(*wide), decoded);
}

}  // namespace
