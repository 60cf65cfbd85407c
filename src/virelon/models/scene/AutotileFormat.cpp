/*
 * Numbers the distinct corner sets densely, so that flags lead through animIndex to an index and
 * through animCorners to the pieces.
 */
#include "virelon/models/scene/AutotileFormat.h"

#include <unordered_map>

namespace virelon::models {

std::string Corners::toString() const {
  return "TL: " + tl.toString() + ", TR: " + tr.toString() + ", BL: " + bl.toString() + ", BR: " + br.toString();
}

AutotileFormat::AutotileFormat(std::string formatName, int32_t formatId, int32_t across, int32_t down,
                               const std::vector<CornersPtr>& corners)
    : name(std::move(formatName)), id(formatId), tilesAcross(across), tilesDown(down) {
  // Indices are numbered in the order each distinct corner set (by identity) first occurs.
  std::unordered_map<const Corners*, int32_t> seen;
  for (int v = 0; v < kFlagValues; ++v) {
    const Corners* set = size_t(v) < corners.size() ? corners[size_t(v)].get() : nullptr;
    // Sets A, B, A get 0, 1, 0: emplace keeps the entry of a known key and returns it.
    auto [it, added] = seen.emplace(set, autotileArrayLength);
    if (added) {
      ++autotileArrayLength;
      animCorners.push_back(size_t(v) < corners.size() ? corners[size_t(v)] : nullptr);
    }
    animIndex[size_t(v)] = it->second;
  }
  // 255 has all eight flags set: every neighbour differs.
  defaultAnimationIndex = animIndex[255];
}

}  // namespace virelon::models
