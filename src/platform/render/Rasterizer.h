#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"

namespace platform::render {

enum class FillRule { EvenOdd, NonZero };

// Scan converts closed polygons (device pixels) into anti-aliased coverage: eight sub-rows per
// pixel row, exact horizontal coverage within each sub-row. Integer accumulation after the
// edge crossings, so the result depends only on the input coordinates.
class Rasterizer {
 public:
  // Starts a new shape limited to clip.
  void reset(const IntRect& clip);
  // Adds a closed contour (the last point joins the first).
  void addContour(std::span<const Point> points);
  bool empty() const { return edges_.empty(); }
  // Gives back the room the largest shape so far left in the working lists (they grow again on
  // the next shape); the shape under way is dropped.
  void releaseStorage();

  // Calls emit(y, x0, coverage) for every row with coverage, where coverage[i] belongs to
  // pixel x0 + i (zeros may appear inside the span).
  void sweep(FillRule rule, const std::function<void(int y, int x0, std::span<const uint8_t>)>& emit);

 private:
  struct Edge {
    double x0, y0, x1, y1;  // y0 < y1
    double slope;           // dx / dy
    int dir;                // +1 downward in input order, -1 upward
  };
  struct Crossing {
    double x;
    int dir;
  };

  IntRect clip_;
  std::vector<Edge> edges_;
  std::vector<Edge*> active_;
  std::vector<Crossing> crossings_;
  std::vector<int32_t> cover_;
  std::vector<int32_t> run_;
  std::vector<uint8_t> row_;
};

}  // namespace platform::render
