#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/Rasterizer.h"
#include "platform/render/Surface.h"

namespace platform {
class Stage;
}

namespace platform::render {

// Rasterises draw items on the CPU: textured quads with affine transforms (nearest or bilinear
// sampling, pixel centres decide coverage), anti-aliased fills and strokes with solid,
// gradient and bitmap paint, colour transforms, colour-matrix filters, blend modes and
// isolated groups. Integer compositing throughout; the same input gives the same pixels with
// every compiler and optimisation level. Reuses its scratch memory between calls.
class SoftwareRenderer {
 public:
  void render(const DrawList& list, Surface& target);
  // One frame of the stage: its colour (opaque) or transparent black, then its display list.
  void renderStage(const Stage& stage, Surface& target);

 private:
  struct Target {
    uint32_t* pixels;
    int stride;
    IntRect area;  // device pixels this target covers
    uint32_t* at(int x, int y) const {
      return pixels + size_t(y - area.y) * size_t(stride) + size_t(x - area.x);
    }
  };
  struct Layer {
    Surface surface;
    IntRect area;
  };

  void drawImage(const DrawItem& item, const Target& t);
  void drawShape(const DrawItem& item, const Target& t);
  void composite(const DrawItem& end, const Layer& layer, const Target& t);

  std::vector<uint32_t> buf_;
  std::vector<Layer> layers_;
  DrawList scratchList_;
  Rasterizer raster_;
};

}  // namespace platform::render
