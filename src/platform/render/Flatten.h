#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/render/DrawList.h"

namespace platform::render {

struct FlattenOptions {
  // Device space from the root's parent space (or, with ignoreRootTransform, from the root's
  // own space).
  Matrix matrix;
  ColorTransform color;
  BlendMode blend = BlendMode::Normal;
  // Device pixels that may be drawn.
  IntRect clip;
  // Draw the root as if it stood at the origin with no transform of its own: its matrix,
  // colour transform, blend mode and visibility are replaced by the options above.
  bool ignoreRootTransform = false;
};

// Appends the draw items of a display subtree, back to front. Invisible objects and objects
// with alpha 0 are skipped with their subtrees; items entirely outside the clip are dropped.
// A container becomes a group (an isolated layer) when it has colour-matrix filters or a
// blend mode other than normal; a leaf applies its blend mode and filters to its own pixels.
void flatten(const DisplayObject& root, const FlattenOptions& options, DrawList& out);

// Appends one image draw (BitmapData.draw of an image source).
void appendImage(DrawList& out, const BitmapData& image, const Matrix& matrix, const ColorTransform& color,
                 BlendMode blend, const IntRect& clip, bool smooth);

// Device bounds of a local rectangle: the pixels its transformed box touches, inside clip.
IntRect deviceBounds(const Matrix& m, const Rectangle& local, const IntRect& clip);

}  // namespace platform::render
