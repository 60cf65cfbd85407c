#pragma once

#include <vector>

#include "platform/display/Graphics.h"
#include "platform/display/Matrix.h"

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

}  // namespace platform::render
