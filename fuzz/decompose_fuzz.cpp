// Feeds arbitrary outlines to the convex decomposition. It must always end, never fail, and answer
// only strictly convex pieces of 3 to 8 vertices.
//
// Input: one byte choosing how the rest is read, then points:
//   0: pairs of signed bytes (small grids: many repeated, collinear and crossing points)
//   1: pairs of little-endian int16 values divided by 8
//   2: pairs of raw little-endian doubles (any bit pattern, NaN and infinities included)
// At most 256 points are read.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "virelon/utils/PolyDecomp.h"

using virelon::utils::Point;

namespace {

constexpr size_t kMaxPoints = 256;

std::vector<Point> readPoints(const uint8_t* data, size_t size) {
  std::vector<Point> points;
  if (size == 0) return points;
  const uint8_t mode = data[0] % 3;
  ++data;
  --size;
  const size_t width = mode == 0 ? 1 : mode == 1 ? 2 : 8;
  for (size_t at = 0; at + 2 * width <= size && points.size() < kMaxPoints; at += 2 * width) {
    double xy[2];
    for (int k = 0; k < 2; ++k) {
      const uint8_t* p = data + at + k * width;
      if (mode == 0) {
        xy[k] = static_cast<int8_t>(p[0]);
      } else if (mode == 1) {
        xy[k] = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))) / 8.0;
      } else {
        uint64_t bits = 0;
        for (int b = 7; b >= 0; --b) bits = (bits << 8) | p[b];
        std::memcpy(&xy[k], &bits, sizeof bits);
      }
    }
    points.emplace_back(xy[0], xy[1]);
  }
  return points;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<Point> outline = readPoints(data, size);
  for (const auto& piece : virelon::utils::decomposeConvex(outline)) {
    if (piece.size() < 3 || piece.size() > 8 || !virelon::utils::isStrictlyConvex(piece)) std::abort();
  }
  return 0;
}
