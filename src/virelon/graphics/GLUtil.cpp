#include "virelon/graphics/GLUtil.h"

#include <algorithm>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "platform/display/BitmapData.h"
#include "platform/render/gl/GlRenderer.h"

namespace virelon::graphics {

void GLUtil::initialize() {
  if (initialized_) return;
  initialized_ = true;
  const std::optional<int32_t> size = queryMaxTextureSize ? queryMaxTextureSize() : std::nullopt;
  core::trace("GL value of MAX_TEXTURE_SIZE: " + (size ? core::formatInt(*size) : std::string("null")));
  textureMaxSize = std::min(core::toInt32(size.value_or(0) * 0.5), MAX_TEXTURE_CAP);
}

void GLUtil::uploadTexture(platform::BitmapData& image, bool dispose) {
  // Without a texture the CPU pixels are the only copy: they stay.
  if (upload) upload(image, dispose);
}

void GLUtil::disposeSoftwareBuffer(platform::BitmapData& image) { image.dropPixels(); }

std::shared_ptr<platform::BitmapData> GLUtil::createNewTexture(int32_t size) {
  auto image = platform::BitmapData::create(size, size, true, 0);
  uploadTexture(*image, true);
  // GPU-only whether or not a texture was made: without one it is an empty picture either way.
  if (image->readable()) disposeSoftwareBuffer(*image);
  return image;
}

void GLUtil::clearTexture(platform::BitmapData& image) {
  // Readable pixels are cleared and the texture follows them at the next draw; a GPU-only image
  // has only its texture to clear.
  if (image.readable()) {
    image.fillRect(image.rect(), 0);
  } else if (clear) {
    clear(image);
  }
}

void GLUtil::useRenderer(platform::render::gl::GlRenderer* renderer) {
  if (renderer == nullptr) {
    queryMaxTextureSize = nullptr;
    upload = nullptr;
    clear = nullptr;
    releaseStorage = nullptr;
    return;
  }
  queryMaxTextureSize = [renderer]() -> std::optional<int32_t> {
    if (renderer->maxTextureSize() <= 0) return std::nullopt;
    return renderer->maxTextureSize();
  };
  upload = [renderer](platform::BitmapData& image, bool dispose) {
    if (!dispose) return renderer->uploadTexture(image);
    renderer->uploadAndDropPixels(image);  // drops the pixels only once the texture holds them
    return !image.readable();
  };
  clear = [renderer](const platform::BitmapData& image) { renderer->clearTexture(image); };
  releaseStorage = [renderer] { renderer->releaseSceneStorage(); };
}

void GLUtil::resetForTests() {
  initialized_ = false;
  textureMaxSize.reset();
  queryMaxTextureSize = nullptr;
  upload = nullptr;
  clear = nullptr;
  releaseStorage = nullptr;
}

}  // namespace virelon::graphics
