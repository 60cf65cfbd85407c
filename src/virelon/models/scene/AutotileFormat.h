#pragma once
// Autotile formats: for each of the 256 combinations of neighbour flags, the four quarter-tile
// pieces of a tile's template image that make its picture. Combinations that share one corner
// set (by identity) share one animation index; an autotiled tile owns one piece per index.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Point.h"

namespace virelon::models {

// The neighbour flags. A set flag means that neighbour holds a different tile.
struct Autotile {
  static constexpr int32_t NO_AUTOTILE_DATA = 0;
  static constexpr int32_t CORNER_TL = 1;
  static constexpr int32_t CORNER_TR = 2;
  static constexpr int32_t CORNER_BR = 4;
  static constexpr int32_t CORNER_BL = 8;
  static constexpr int32_t SIDE_L = 16;
  static constexpr int32_t SIDE_T = 32;
  static constexpr int32_t SIDE_R = 64;
  static constexpr int32_t SIDE_B = 128;
};

// Where the four quarters of one picture come from, in half tiles within one frame block of the
// template image.
struct Corners {
  Corners(platform::Point topLeft, platform::Point topRight, platform::Point bottomLeft, platform::Point bottomRight)
      : tl(topLeft), tr(topRight), bl(bottomLeft), br(bottomRight) {}
  platform::Point tl, tr, bl, br;
  std::string toString() const;
};

using CornersPtr = std::shared_ptr<const Corners>;

class AutotileFormat {
 public:
  static constexpr int kFlagValues = 256;

  // `corners` is indexed by flags value. A list shorter than 256 counts the missing entries as
  // null; a null entry is one more corner set (a piece with no picture).
  AutotileFormat(std::string name, int32_t id, int32_t tilesAcross, int32_t tilesDown,
                 const std::vector<CornersPtr>& corners);

  int32_t autotileArrayLength = 0;
  int32_t defaultAnimationIndex = 0;
  std::string name;
  int32_t id;
  int32_t tilesAcross;
  int32_t tilesDown;
  std::array<int32_t, kFlagValues> animIndex{};
  // Animation index to corner set; an entry may be null (see the constructor).
  std::vector<CornersPtr> animCorners;
};

using AutotileFormatPtr = std::shared_ptr<const AutotileFormat>;

}  // namespace virelon::models
