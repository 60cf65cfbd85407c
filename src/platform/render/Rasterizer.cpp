/*
 * Converts closed contours into rows of 8-bit coverage. Call reset first, because addContour
 * discards edges by the clip it sets, then add contours and call sweep. The sweep walks the rows
 * downwards with a list of active edges, sampling each row at several heights and summing the
 * covered widths. That list points into edges_, so the emit callback must not add contours or
 * reset. Buffers keep their capacity between shapes until releaseStorage.
 */
#include "platform/render/Rasterizer.h"

#include <algorithm>
#include <cmath>

namespace platform::render {

namespace {
// Tied to the shift by 3 in sweep: change both together.
constexpr int kSubRows = 8;
// Horizontal positions in 1/256 pixel.
constexpr double kFix = 256.0;
}  // namespace

void Rasterizer::reset(const IntRect& clip) {
  clip_ = clip;
  edges_.clear();
}

void Rasterizer::releaseStorage() {
  // Swapping with an empty temporary gives the memory back, which clear() would not.
  std::vector<Edge>().swap(edges_);
  std::vector<Edge*>().swap(active_);
  std::vector<Crossing>().swap(crossings_);
  std::vector<int32_t>().swap(cover_);
  std::vector<int32_t>().swap(run_);
  std::vector<uint8_t>().swap(row_);
}

void Rasterizer::addContour(std::span<const Point> pts) {
  size_t n = pts.size();
  if (n < 2 || clip_.isEmpty()) return;
  for (size_t i = 0; i < n; ++i) {
    const Point& a = pts[i];
    const Point& b = pts[(i + 1) % n];
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
    // A horizontal edge crosses no sample line, and its slope would divide by zero.
    if (a.y == b.y) continue;
    Edge e;
    if (a.y < b.y) {
      // Edges are stored top to bottom; the last field keeps the original direction for the
      // winding count.
      e = {a.x, a.y, b.x, b.y, 0, 1};
    } else {
      e = {b.x, b.y, a.x, a.y, 0, -1};
    }
    // Entirely above or below the clip: it can never cross a sampled row.
    if (e.y1 <= clip_.y || e.y0 >= clip_.bottom()) continue;
    // Edges left or right of the clip are kept, since they still count towards the winding inside
    // it.
    e.slope = (e.x1 - e.x0) / (e.y1 - e.y0);
    edges_.push_back(e);
  }
}

void Rasterizer::sweep(FillRule rule, const std::function<void(int, int, std::span<const uint8_t>)>& emit) {
  if (edges_.empty() || clip_.isEmpty()) return;
  std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  double top = edges_.front().y0, bottom = top;
  for (const Edge& e : edges_) bottom = std::max(bottom, e.y1);
  int y0 = std::max(clip_.y, int(std::floor(top)));
  int y1 = std::min(clip_.bottom(), int(std::ceil(bottom)));
  if (y1 <= y0) return;

  const int cx0 = clip_.x, cw = clip_.width;
  // A span reaching the right clip edge writes at index cw, so the arrays extend past the last
  // pixel.
  cover_.assign(size_t(cw) + 2, 0);
  run_.assign(size_t(cw) + 2, 0);
  row_.resize(size_t(cw) + 1);
  active_.clear();
  size_t next = 0;
  const int32_t fixMin = 0, fixMax = cw * 256;

  for (int y = y0; y < y1; ++y) {
    // Edges that start before this row ends join; those that ended leave.
    while (next < edges_.size() && edges_[next].y0 < y + 1) active_.push_back(&edges_[next++]);
    active_.erase(std::remove_if(active_.begin(), active_.end(), [&](const Edge* e) { return e->y1 <= y; }),
                  active_.end());
    if (active_.empty()) {
      if (next >= edges_.size()) break;
      continue;
    }
    int minX = cw, maxX = -1;
    for (int k = 0; k < kSubRows; ++k) {
      double sy = y + (k + 0.5) / kSubRows;
      crossings_.clear();
      // The lower end is excluded, so where one edge ends and the next begins a sample line counts
      // only one of them.
      for (const Edge* e : active_)
        if (e->y0 <= sy && sy < e->y1) crossings_.push_back({e->x0 + (sy - e->y0) * e->slope, e->dir});
      if (crossings_.size() < 2) continue;
      std::sort(crossings_.begin(), crossings_.end(),
                [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
      int winding = 0;
      for (size_t i = 0; i + 1 < crossings_.size(); ++i) {
        winding += crossings_[i].dir;
        // Each dir is 1 or -1, so the sum is odd exactly when the number of crossings is.
        bool inside = rule == FillRule::EvenOdd ? (winding & 1) != 0 : winding != 0;
        if (!inside) continue;
        double xa = (crossings_[i].x - cx0) * kFix, xb = (crossings_[i + 1].x - cx0) * kFix;
        int32_t fa = int32_t(std::clamp(std::floor(xa + 0.5), double(fixMin), double(fixMax)));
        int32_t fb = int32_t(std::clamp(std::floor(xb + 0.5), double(fixMin), double(fixMax)));
        if (fb <= fa) continue;
        int ia = fa >> 8, ib = fb >> 8;
        if (ia == ib) {
          cover_[size_t(ia)] += fb - fa;
        } else {
          // Partial end pixels go to cover_, while whole pixels are marked only where their run
          // starts and stops. From 0.5 to 3.25, pixel 0 gets 128, the run covers pixels 1 and 2,
          // and pixel 3 gets 64.
          cover_[size_t(ia)] += 256 - (fa & 255);
          run_[size_t(ia) + 1] += 256;
          run_[size_t(ib)] -= 256;
          cover_[size_t(ib)] += fb & 255;
        }
        minX = std::min(minX, ia);
        maxX = std::max(maxX, std::min(ib, cw - 1));
      }
    }
    if (maxX < minX) continue;
    int32_t acc = 0;
    for (int x = minX; x <= maxX; ++x) {
      acc += run_[size_t(x)];
      // Full coverage is 2048 >> 3 = 256, hence the cap at 255; half coverage gives 128.
      int32_t c = (cover_[size_t(x)] + acc) >> 3;  // 8 sub-rows of 256
      row_[size_t(x - minX)] = uint8_t(c > 255 ? 255 : c);
    }
    // Reset what this row used, including the run terminator one past the span.
    std::fill(cover_.begin() + minX, cover_.begin() + maxX + 2, 0);
    std::fill(run_.begin() + minX, run_.begin() + maxX + 2, 0);
    // One span per row, gaps inside it included as zeros. It views row_, which the next row
    // overwrites, so the callback must use or copy it at once.
    emit(y, cx0 + minX, std::span<const uint8_t>(row_.data(), size_t(maxX - minX + 1)));
  }
}

}  // namespace platform::render
