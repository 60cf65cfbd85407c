#pragma once
// The collision mask of a tile layer: one solid flag per cell of a grid laid over the scene. Only
// what the scene model needs is here (size, cells, setting a cell); the mask-based collision that
// tests actors against it works on the same object.
#include <cstdint>
#include <vector>

namespace virelon::models {

class Grid {
 public:
  // width / tileWidth columns and height / tileHeight rows (each truncated toward zero), all
  // clear. Throws "Illegal Grid, sizes cannot be 0." when any size is 0, and refuses negative
  // sizes and grids of more than kMaxCells cells the same way: no scene is that large, and the
  // cell table must never grow from a damaged file.
  static constexpr int64_t kMaxCells = int64_t(1) << 24;
  Grid(int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight, int32_t x = 0, int32_t y = 0);

  // Cells outside the grid are ignored (and read as clear).
  void setTile(int32_t column, int32_t row, bool solid);
  bool getTile(int32_t column, int32_t row) const;

  int32_t columns() const { return columns_; }
  int32_t rows() const { return rows_; }
  int32_t width, height;  // pixels
  int32_t tileWidth, tileHeight;
  int32_t x, y;

 private:
  int32_t columns_, rows_;
  std::vector<uint8_t> cells_;
};

}  // namespace virelon::models
