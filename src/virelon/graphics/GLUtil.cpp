#include "virelon/graphics/GLUtil.h"

#include <algorithm>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "platform/display/BitmapData.h"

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
  if (!upload || !upload(image)) return;
  if (dispose) disposeSoftwareBuffer(image);
}

void GLUtil::disposeSoftwareBuffer(platform::BitmapData& image) { image.dropPixels(); }

void GLUtil::resetForTests() {
  initialized_ = false;
  textureMaxSize.reset();
  queryMaxTextureSize = nullptr;
  upload = nullptr;
}

}  // namespace virelon::graphics
