#include "virelon/models/collision/Grid.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/ClassInfo.h"
#include "core/Numbers.h"
#include "core/Trace.h"

namespace virelon::models::collision {
namespace {

// A cell index from a pixel value: floored, then wrapped to 32 bits as toInt32 does (NaN gives
// 0). Values inside the range, all the usual ones, take the direct conversion.
int32_t cellOf(double v) {
  if (v > -2147483648.0 && v < 2147483647.0) {
    // Truncated, then one down for a negative fraction: the floor, without a library call.
    const int32_t t = static_cast<int32_t>(v);
    return double(t) > v ? t - 1 : t;
  }
  return core::toInt32(std::floor(v));
}

}  // namespace

const core::ClassInfo& Grid::staticClassInfo() {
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
  columns = width / tileWidth;
  rows = height / tileHeight;
  if (int64_t(columns) * rows > kMaxCells) throw std::runtime_error("Illegal Grid, sizes out of range.");
  _tile = {0, 0, double(tileWidth), double(tileHeight)};
  _x = x;
  _y = y;
  _width = width;
  _height = height;
  groupID = kTileGroup;
  setCheck(MaskClass::Mask, Check::CollideMask);
  setCheck(MaskClass::Hitbox, Check::CollideHitbox);
  setCheck(MaskClass::Pixelmask, Check::CollidePixelmask);
  data_.assign(size_t(columns) * size_t(rows), 0);
}

int32_t Grid::get_tileWidth() const { return core::toInt32(_tile.width); }
int32_t Grid::get_tileHeight() const { return core::toInt32(_tile.height); }

bool Grid::getTile(int32_t column, int32_t row) const {
  if (usePositions) {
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
  int64_t c0 = column, r0 = row, w = width, h = height;
  if (usePositions) {
    c0 = cellOf(column / _tile.width);
    r0 = cellOf(row / _tile.height);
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

bool Grid::scan(double x, double y, double w, double h, int32_t& column, int32_t& row) const {
  // The sizes are looked at once per scan, and the rows only when some column is inside.
  const double tw = _tile.width, th = _tile.height;
  const double iw = inverseOf(tw, knownTileWidth_, inverseTileWidth_);
  const double ih = inverseOf(th, knownTileHeight_, inverseTileHeight_);
  const auto along = [](double v, double size, double inverse) { return cellOf(inverse != 0 ? v * inverse : v / size); };
  const int32_t firstColumn = std::max(along(x, tw, iw), 0);
  const int32_t lastColumn = std::min(along(w + x - 1, tw, iw), columns - 1);
  if (firstColumn > lastColumn) return false;
  const int32_t firstRow = std::max(along(y, th, ih), 0);
  const int32_t lastRow = std::min(along(h + y - 1, th, ih), rows - 1);
  for (int32_t r = firstRow; r <= lastRow; ++r) {
    const uint8_t* line = data_.data() + size_t(r) * size_t(columns);
    for (int32_t c = firstColumn; c <= lastColumn; ++c) {
      if (line[c] != 0) {
        column = c;
        row = r;
        return true;
      }
    }
  }
  return false;
}

bool Grid::collideHitbox(Hitbox& other) {
  if (other.parent == nullptr) return false;
  int32_t c = 0, r = 0;
  if (!scan(other.sceneX(), other.sceneY(), other._width, other._height, c, r)) return false;
  lastBounds = {c * _tile.width, r * _tile.height, _tile.width, _tile.height};
  other.lastColID = groupID;
  return true;
}

bool Grid::collideMask(Mask& other) {
  if (parent == nullptr || other.parent == nullptr) return false;
  const MaskHost& b = *other.parent;
  int32_t c = 0, r = 0;
  return scan(b.maskColX() - parent->maskColX(), b.maskColY() - parent->maskColY(), b.maskWidth(), b.maskHeight(), c,
              r);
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
    const double ax = axis.x;
    point.x = axis.y;
    point.y = ax;
  }
}

}  // namespace virelon::models::collision
