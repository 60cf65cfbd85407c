#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/display/Graphics.h"
#include "platform/display/Matrix.h"
#include "platform/display/Rectangle.h"

namespace platform::render {

// A polyline in device pixels; closed ones join their last point to the first.
struct Polyline {
  std::vector<Point> points;
  bool closed = false;
};

// Maps a path through m and flattens its curves finely enough for device pixels (within about
// a fifth of a pixel). Every Move starts a new polyline; Close marks it closed.
std::vector<Polyline> flattenPath(const GraphicsPath& path, const Matrix& m);

// Polygons whose union (non-zero rule) is the stroke of the polylines at the given width:
// one quadrilateral per segment, discs at round joins and caps, squares for square caps.
// Every polygon winds the same way, so overlaps never cancel.
std::vector<std::vector<Point>> strokePolygons(const std::vector<Polyline>& lines, double width,
                                               CapsStyle caps, JointStyle joints);

// True, with its device rectangle in `out`, when the path is one rectangle that m keeps
// axis-aligned (its corners anywhere, whole pixels or not).
bool axisRect(const GraphicsPath& path, const Matrix& m, Rectangle& out);

// The device pixels wholly inside a device rectangle (empty when none is).
IntRect wholePixelsInside(const Rectangle& r);

// What is left of `outer` around `inner` (inside it): the rows above and below, then the
// columns left and right between them. Empty pieces have no area.
std::array<IntRect, 4> framing(const IntRect& outer, const IntRect& inner);

// True, with the rectangle in `out`, when the path is one rectangle whose corners m maps onto
// whole device pixels (a fill of it covers its pixels fully and nothing else).
bool alignedRect(const GraphicsPath& path, const Matrix& m, IntRect& out);

// A repeating image fill moved by whole pixels only (no scale, turn or flip): device pixel
// (x, y) shows texel ((x - ox) mod width, (y - oy) mod height). False for any other placement.
bool wholePixelRepeat(const FillStyle& fill, const Matrix& m, int64_t& ox, int64_t& oy);

// Cuts r into the pieces that show one unbroken part of a width x height image repeated with
// its origin at (ox, oy): each device piece and the texel it starts at.
void forEachRepeat(const IntRect& r, int64_t ox, int64_t oy, int width, int height,
                   const std::function<void(const IntRect& piece, int u, int v)>& fn);

}  // namespace platform::render
