#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/BitmapData.h"

namespace platform::render {

// A render target: premultiplied 0xAARRGGBB pixels, rows top to bottom, no padding.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  Surface() = default;
  Surface(int w, int h, uint32_t premultipliedFill = 0)
      : width(w > 0 ? w : 0),
        height(h > 0 ? h : 0),
        pixels(size_t(width) * size_t(height), premultipliedFill) {}

  uint32_t* row(int y) { return pixels.data() + size_t(y) * size_t(width); }
  const uint32_t* row(int y) const { return pixels.data() + size_t(y) * size_t(width); }

  // The image's pixels, premultiplied.
  static Surface fromBitmapData(const BitmapData& image);
  // The surface as a new transparent image (unpremultiplied).
  std::shared_ptr<BitmapData> toBitmapData() const;
};

}  // namespace platform::render
