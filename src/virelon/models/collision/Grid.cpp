/*
 * Builds the tile grid, edits its cells and takes the scans that the inline path in the header
 * hands on. The constructor fixes the tile size, the bytes per row and the bit table; later edits
 * only change bits in it. A box test turns pixels into a span of cells, clips the span to the grid
 * and looks for the first set bit row by row. scanOneByOne rejoins that path at scanSpan, while
 * scanWide finishes it for spans of more than 56 columns.
 */
#include "virelon/models/collision/Grid.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/ClassInfo.h"
#include "core/Numbers.h"
#include "core/Trace.h"

namespace virelon::models::collision {

const core::ClassInfo& Grid::staticClassInfo() {
  // The four size properties have empty setters, so a write by name changes nothing: columns and
  // rows must keep matching the table allocated for them.
  static const core::ClassInfo info =
      core::ClassBuilder<Grid>("virelon.models.collision.Grid", &Hitbox::staticClassInfo())
          .field("usePositions", &Grid::usePositions)
          .property("columns", [](const Grid& g) { return g.columns; }, [](Grid&, int32_t) {})
          .property("rows", [](const Grid& g) { return g.rows; }, [](Grid&, int32_t) {})
          .property("tileWidth", &Grid::get_tileWidth, [](Grid&, int32_t) {})
          .property("tileHeight", &Grid::get_tileHeight, [](Grid&, int32_t) {})
          .build();
  return info;
}

Grid::Grid(int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight, int32_t x, int32_t y)
    : Hitbox(MaskClass::Grid) {
  if (width == 0 || height == 0 || tileWidth == 0 || tileHeight == 0) {
    throw std::runtime_error("Illegal Grid, sizes cannot be 0.");
  }
  if (width < 0 || height < 0 || tileWidth < 0 || tileHeight < 0) {
    throw std::runtime_error("Illegal Grid, sizes out of range.");
  }
  // Integer division drops partial tiles: 100 x 50 pixels with 16-pixel tiles give 6 columns and 3
  // rows, while _width and _height stay 100 and 50.
  columns = width / tileWidth;
  rows = height / tileHeight;
  // Multiplied in 64 bits because two large counts would overflow 32, and checked before the table
  // is allocated.
  if (int64_t(columns) * rows > kMaxCells) throw std::runtime_error("Illegal Grid, sizes out of range.");
  _tile = {0, 0, double(tileWidth), double(tileHeight)};
  inverseTileWidth_ = inverseOf(_tile.width);
  inverseTileHeight_ = inverseOf(_tile.height);
  powerOfTwoTiles_ = inverseTileWidth_ != 0 && inverseTileHeight_ != 0;
  _x = x;
  _y = y;
  _width = width;
  _height = height;
  groupID = kTileGroup;
  setCheck(MaskClass::Mask, Check::CollideMask);
  setCheck(MaskClass::Hitbox, Check::CollideHitbox);
  setCheck(MaskClass::Pixelmask, Check::CollidePixelmask);
  rowBytes_ = (size_t(columns) + 7) / 8;
  bits_.assign(rowBytes_ * size_t(rows) + 7, 0);
}

int32_t Grid::wrappedFloor(double v) { return core::toInt32(std::floor(v)); }

// The last cell is that of pixel x + w - 1: with 16-pixel tiles, x = 30 and w = 4 give columns 1
// to 2, and w = 2 gives column 1 alone.
Grid::Span Grid::boxCellsOneByOne(double x, double y, double w, double h) const {
  Span span{};
  spanEnds(x, w, inverseTileWidth_, _tile.width, span.firstColumn, span.lastColumn);
  spanEnds(y, h, inverseTileHeight_, _tile.height, span.firstRow, span.lastRow);
  return span;
}

Grid::Cell Grid::scanOneByOne(double x, double y, double w, double h) const {
  return scanSpan(boxCellsOneByOne(x, y, w, h));
}

Grid::Cell Grid::scanWide(Span span) const {
  for (int32_t r = span.firstRow; r <= span.lastRow; ++r) {
    const uint8_t* cells = line(r);
    for (int32_t c = span.firstColumn; c <= span.lastColumn;) {
      const int32_t n = std::min(span.lastColumn - c + 1, kWordCells);
      // The shift brings column c to bit 0, and the mask drops later columns and bits of the next
      // row. For columns 5 to 100 the first read covers 5 to 60 and the second 61 to 100.
      if (const uint64_t solid = (eightBytes(cells + (c >> 3)) >> (c & 7)) & lowBits(n); solid != 0) {
        return Cell{c + std::countr_zero(solid), r};
      }
      c += n;
    }
  }
  return kNoCell;
}

int32_t Grid::get_tileWidth() const { return core::toInt32(_tile.width); }
int32_t Grid::get_tileHeight() const { return core::toInt32(_tile.height); }

bool Grid::getTile(int32_t column, int32_t row) const {
  if (usePositions) {
    // Divided as a double and then floored, so pixel -1 gives column -1, which is outside the
    // grid, and not column 0.
    column = cellOf(column / _tile.width);
    row = cellOf(row / _tile.height);
  }
  return cell(column, row);
}

void Grid::setTile(int32_t column, int32_t row, bool isSolid) {
  if (usePositions) {
    column = cellOf(column / _tile.width);
    row = cellOf(row / _tile.height);
  }
  setCell(column, row, isSolid);
}

void Grid::setRect(int32_t column, int32_t row, int32_t width, int32_t height, bool isSolid) {
  // Held in 64 bits so that c0 + w - 1 cannot overflow when the caller passes a huge position or
  // size.
  int64_t c0 = column, r0 = row, w = width, h = height;
  if (usePositions) {
    c0 = cellOf(column / _tile.width);
    r0 = cellOf(row / _tile.height);
    // The size is converted apart from the position: with 16-pixel tiles, x = 10 and width 16
    // select one column, column 0.
    w = core::toInt32(width / _tile.width);
    h = core::toInt32(height / _tile.height);
  }
  if (w <= 0 || h <= 0) return;
  // Only the part inside the grid is visited: outside cells are ignored anyway.
  const int64_t rFirst = std::max<int64_t>(r0, 0), rLast = std::min<int64_t>(r0 + h - 1, rows - 1);
  const int64_t cFirst = std::max<int64_t>(c0, 0), cLast = std::min<int64_t>(c0 + w - 1, columns - 1);
  for (int64_t r = rFirst; r <= rLast; ++r) {
    for (int64_t c = cFirst; c <= cLast; ++c) setCell(int32_t(c), int32_t(r), isSolid);
  }
}

bool Grid::collideMask(Mask& other) {
  if (parent == nullptr || other.parent == nullptr) return false;
  const MaskHost& b = *other.parent;
  return scan(b.maskColX() - parent->maskColX(), b.maskColY() - parent->maskColY(), b.maskWidth(), b.maskHeight())
      .found();
}

bool Grid::collidePixelmask(Pixelmask&) {
  core::trace("Pixelmasks will not work in targets other than flash due to hittest not being implemented in openfl.");
  return false;
}

void Grid::squareProjection(const platform::Point& axis, platform::Point& point) {
  if (axis.y > axis.x) {
    point.x = axis.x;
    point.y = axis.y;
  } else {
    // Kept aside because point may be the same object as axis, and the next write would then
    // destroy axis.x.
    const double ax = axis.x;
    point.x = axis.y;
    point.y = ax;
  }
}

}  // namespace virelon::models::collision
