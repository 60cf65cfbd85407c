#include "virelon/models/collision/Grid.h"

#include <stdexcept>

namespace virelon::models {

Grid::Grid(int32_t w, int32_t h, int32_t tw, int32_t th, int32_t ox, int32_t oy)
    : width(w), height(h), tileWidth(tw), tileHeight(th), x(ox), y(oy) {
  if (w == 0 || h == 0 || tw == 0 || th == 0) throw std::runtime_error("Illegal Grid, sizes cannot be 0.");
  columns_ = w / tw;
  rows_ = h / th;
  if (w < 0 || h < 0 || tw < 0 || th < 0 || int64_t(columns_) * rows_ > kMaxCells) {
    throw std::runtime_error("Illegal Grid, sizes out of range.");
  }
  cells_.assign(size_t(columns_) * size_t(rows_), 0);
}

void Grid::setTile(int32_t column, int32_t row, bool solid) {
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
  cells_[size_t(row) * size_t(columns_) + size_t(column)] = solid ? 1 : 0;
}

bool Grid::getTile(int32_t column, int32_t row) const {
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return false;
  return cells_[size_t(row) * size_t(columns_) + size_t(column)] != 0;
}

}  // namespace virelon::models
