#pragma once
// The texture facilities the engine uses: the texture size limit learnt once at start, the
// upload of an image to the GPU with its CPU pixels dropped (how `disposeImages` saves memory),
// and empty images that live only on the GPU. The window's renderer installs the hooks; without
// them (headless runs) nothing is uploaded and every image keeps its pixels, so it still draws.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class BitmapData;
namespace render::gl {
class GlRenderer;
}
}  // namespace platform

namespace virelon::graphics {

class GLUtil {
 public:
  GLUtil() = delete;

  static constexpr int32_t MAX_TEXTURE_CAP = 4096;

  // Reads the limit once per run and traces it; later calls do nothing.
  static void initialize();
  // Makes sure the image has its texture; with dispose its CPU pixels are dropped afterwards
  // (only once the texture holds them).
  static void uploadTexture(platform::BitmapData& image, bool dispose);
  static void disposeSoftwareBuffer(platform::BitmapData& image);
  // A transparent size x size image without CPU pixels (its texture, when there is a renderer,
  // holds them).
  static std::shared_ptr<platform::BitmapData> createNewTexture(int32_t size);
  // Empties the image's texture (and its CPU pixels where it has them): every pixel transparent.
  static void clearTexture(platform::BitmapData& image);
  // Gives back the renderer's GPU storage sized for earlier scenes (GlRenderer::
  // releaseSceneStorage); nothing without a GL renderer.
  static void releaseSceneStorage() {
    if (releaseStorage) releaseStorage();
  }
  // Whether a GPU renderer is in use: images it draws live in its textures, so a decoded copy
  // that can be decoded again need not stay in memory until it is drawn or read.
  static bool texturesHoldImages() { return upload != nullptr; }
  // Installs the hooks for a GL renderer (null removes them).
  static void useRenderer(platform::render::gl::GlRenderer* renderer);
  static void resetForTests();

  // Half the GPU's limit, at most MAX_TEXTURE_CAP; none before initialize.
  static inline std::optional<int32_t> textureMaxSize;
  // Hooks of the renderer in use: its texture size limit, and an upload that answers whether the
  // image now has a texture (with dispose, the renderer drops the CPU pixels once uploaded).
  static inline std::function<std::optional<int32_t>()> queryMaxTextureSize;
  static inline std::function<bool(platform::BitmapData&, bool dispose)> upload;
  // Empties the image's texture.
  static inline std::function<void(const platform::BitmapData&)> clear;
  static inline std::function<void()> releaseStorage;

 private:
  static inline bool initialized_ = false;
};

}  // namespace virelon::graphics
