#pragma once
// The texture facilities the engine uses: the texture size limit learnt once at start, and the
// upload of an image to the GPU with its CPU pixels dropped (how `disposeImages` saves memory).
// The window's renderer installs the two hooks; without them (headless runs) nothing is uploaded
// and every image keeps its pixels, so it still draws.
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {
class BitmapData;
}

namespace virelon::graphics {

class GLUtil {
 public:
  GLUtil() = delete;

  static constexpr int32_t MAX_TEXTURE_CAP = 4096;

  // Reads the limit once per run and traces it; later calls do nothing.
  static void initialize();
  // Makes sure the image has its texture; with dispose its CPU pixels are dropped afterwards.
  static void uploadTexture(platform::BitmapData& image, bool dispose);
  static void disposeSoftwareBuffer(platform::BitmapData& image);
  static void resetForTests();

  // Half the GPU's limit, at most MAX_TEXTURE_CAP; none before initialize.
  static inline std::optional<int32_t> textureMaxSize;
  // Hooks of the renderer in use: its texture size limit, and an upload that answers whether the
  // image now has a texture.
  static inline std::function<std::optional<int32_t>()> queryMaxTextureSize;
  static inline std::function<bool(platform::BitmapData&)> upload;

 private:
  static inline bool initialized_ = false;
};

}  // namespace virelon::graphics
