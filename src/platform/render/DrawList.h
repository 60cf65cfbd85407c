#pragma once

#include <cstdint>
#include <deque>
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
  static inline const ColorTransform kNoColorTransform{};

  Kind kind = Kind::Image;
  bool smooth = false;
  BlendMode blend = BlendMode::Normal;
  Matrix matrix;
  // The colour transform, kept by the item's list (DrawList::keepColor) once for a run of items
  // that share it: most of a frame's items do, and the item stays small. Never null.
  const ColorTransform* color = &kNoColorTransform;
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
  // The colour transforms the items point to. A deque: what it holds stays in place as it grows,
  // and so a list is not copied (its items would point into the other list).
  std::deque<ColorTransform> colors;

  DrawList() = default;
  DrawList(const DrawList&) = delete;
  DrawList& operator=(const DrawList&) = delete;

  // A place for `c` that lasts as long as the list's items: the last one kept when it holds the
  // same colour transform.
  const ColorTransform* keepColor(const ColorTransform& c) {
    if (colors.empty() || !(colors.back() == c)) colors.push_back(c);
    return &colors.back();
  }
  void clear() {
    items.clear();
    colors.clear();
  }
};

// True when the list holds colour-matrix filters worth applying.
bool hasColorMatrix(const FilterList* filters);

}  // namespace platform::render
