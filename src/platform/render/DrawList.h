#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/BlendMode.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/Filters.h"
#include "platform/display/Graphics.h"
#include "platform/display/Matrix.h"
#include "platform/display/Rectangle.h"

namespace platform {
class DisplayObject;
}

namespace platform::render {

// One step of drawing a flattened display list, in device pixels of the target.
// Pointers refer into the display list (images, graphics, filters, nodes): a draw list is
// consumed before the tree it was made from changes.
struct DrawItem {
  enum class Kind : uint8_t {
    Image,       // `source` of `image` mapped by `matrix` (a textured quad)
    Shape,       // one fill or stroke of a Graphics, its points mapped by `matrix`
    BeginGroup,  // later items draw into a new transparent layer covering `bounds`...
    EndGroup,    // ...which is filtered and composited with `color`, `blend` and `filters`
    Custom,      // a node that draws itself (`node`); renderers without support skip it
  };
  Kind kind = Kind::Image;
  BlendMode blend = BlendMode::Normal;
  bool smooth = false;
  Matrix matrix;
  ColorTransform color;
  // Colour-matrix filters applied to the item's own pixels before `color` (or, for EndGroup,
  // to the layer); null when there are none.
  const FilterList* filters = nullptr;
  // Nothing outside the clip is touched.
  IntRect clip;
  // Device-space area the item may touch, already inside `clip`.
  IntRect bounds;
  const BitmapData* image = nullptr;
  IntRect source;
  const GraphicsDraw* shape = nullptr;
  const DisplayObject* node = nullptr;
};

struct DrawList {
  std::vector<DrawItem> items;
  void clear() { items.clear(); }
};

// True when the list holds colour-matrix filters worth applying.
bool hasColorMatrix(const FilterList* filters);

}  // namespace platform::render
