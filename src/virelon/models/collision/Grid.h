#pragma once
// The tile-grid mask: columns x rows cells of one tile size, each solid or empty. Every tile layer
// has one, filled while the layer is read; without the physics world it is the shape of the
// layer's hidden terrain actor, so actors collide with the tiles through it.
//
// Cells are found by flooring (a box left of or above the grid by less than a tile meets no
// cell of column or row 0), and a scan only visits the cells inside the grid, so a test costs at
// most the cells the box covers. Sizes come from outside data: zero, negative and oversized
// grids are refused.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "virelon/models/collision/Hitbox.h"

namespace virelon::models::collision {

class Grid final : public Hitbox {
  CORE_REFLECTED_CLASS()
 public:
  // No grid has more cells than this: no scene is that large, and the cell table must never
  // grow from a damaged file.
  static constexpr int64_t kMaxCells = int64_t(1) << 24;
  // width / tileWidth columns and height / tileHeight rows, partial ones dropped; all empty.
  // Throws std::runtime_error "Illegal Grid, sizes cannot be 0." when a size is 0 and
  // "Illegal Grid, sizes out of range." when one is negative or the grid has too many cells.
  Grid(int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight, int32_t x = 0, int32_t y = 0);

  // Cells by index, or by pixel position when usePositions is set; outside cells read empty and
  // are never written.
  bool getTile(int32_t column = 0, int32_t row = 0) const;
  void setTile(int32_t column = 0, int32_t row = 0, bool solid = true);
  void clearTile(int32_t column = 0, int32_t row = 0) { setTile(column, row, false); }
  // Whether a cell index lies in the grid (always indices).
  bool checkTile(int32_t column, int32_t row) const {
    return column >= 0 && column <= columns - 1 && row >= 0 && row <= rows - 1;
  }
  void setRect(int32_t column = 0, int32_t row = 0, int32_t width = 1, int32_t height = 1, bool solid = true);
  void clearRect(int32_t column = 0, int32_t row = 0, int32_t width = 1, int32_t height = 1) {
    setRect(column, row, width, height, false);
  }

  // A box against the cells, the box in scene pixels and the cells from the scene origin. A hit
  // records the cell in lastBounds and this grid's group in the box's lastColID.
  bool collideHitbox(Hitbox& other) override { return other.parent != nullptr && meetsBox(other); }
  // collideHitbox for a caller that knows both classes (the mover's test of an actor's boxes
  // against the tiles): the same test and marks, inline. The box must be attached.
  bool meetsBox(Hitbox& box) { return meetsBoxAt(box, box.parent->maskColX(), box.parent->maskColY()); }
  // meetsBox for a caller that knows where the box's parent stands: (hostX, hostY) is the
  // corner of the parent's collision box, as maskColX and maskColY give it. (Always inline, into
  // the mover's tests.)
  [[gnu::always_inline]] bool meetsBoxAt(Hitbox& box, double hostX, double hostY) {
    const Cell cell = scan(double(box._x) + hostX, double(box._y) + hostY, box._width, box._height);
    if (!cell.found()) return false;
    lastBounds = {cell.column * _tile.width, cell.row * _tile.height, _tile.width, _tile.height};
    box.lastColID = groupID;
    return true;
  }
  // The other parent's whole box against the cells, relative to this grid's parent; records
  // nothing.
  bool collideMask(Mask& other) override;
  // Per-pixel tests are not provided: traces why and reports no collision.
  bool collidePixelmask(Pixelmask& other) override;
  // point.x gets the smaller, point.y the larger component of axis.
  static void squareProjection(const platform::Point& axis, platform::Point& point);

  int32_t get_tileWidth() const;
  int32_t get_tileHeight() const;
  int32_t columnCount() const { return columns; }
  int32_t rowCount() const { return rows; }

  bool usePositions = false;
  int32_t columns;
  int32_t rows;

 private:
  // The tile size, set once (with its inverses) by the constructor.
  platform::Rectangle _tile;

  bool cell(int32_t column, int32_t row) const {
    return checkTile(column, row) && (line(row)[column >> 3] >> (column & 7) & 1) != 0;
  }
  void setCell(int32_t column, int32_t row, bool solid) {
    if (!checkTile(column, row)) return;
    uint8_t& byte = bits_[size_t(row) * rowBytes_ + size_t(column >> 3)];
    const uint8_t bit = uint8_t(1u << (column & 7));
    byte = solid ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
  }
  const uint8_t* line(int32_t row) const { return bits_.data() + size_t(row) * rowBytes_; }
  // The cells of a box, not yet clipped to the grid: its first column and row, then its last.
  struct Span {
    int32_t firstColumn, firstRow, lastColumn, lastRow;
  };
  // A cell of the grid, or none (a row below 0: a found cell is always inside the grid). Eight
  // bytes, so a scan returns it in one register.
  struct Cell {
    int32_t column, row;
    bool found() const { return row >= 0; }
  };
  static constexpr Cell kNoCell{0, -1};
  // The first solid cell, row by row, of the scene-pixel box (x, y, w, h); kNoCell when there is
  // none. The cells the box covers are found once (boxCellsAtOnce),
  // then clipped to the grid. A box up to 56 cells wide (every actor's) reads one word a row,
  // through the same mask for every row; a wider one reads each row up to 56 cells at a time
  // (scanWide). The usual box (power-of-two tiles, values in range, no wider than a word) calls
  // nothing: its rarer cases are tail calls, so the scan needs no saved registers of its own.
  Cell scan(double x, double y, double w, double h) const {
    Span span;
    if (!boxCellsAtOnce(x, y, w, h, span)) return scanOneByOne(x, y, w, h);
    return scanSpan(span);
  }
  // scan of the cells a box covers.
  Cell scanSpan(Span span) const {
    span.firstColumn = std::max(span.firstColumn, 0);
    span.lastColumn = std::min(span.lastColumn, columns - 1);
    span.firstRow = std::max(span.firstRow, 0);
    span.lastRow = std::min(span.lastRow, rows - 1);
    if (span.firstColumn > span.lastColumn || span.firstRow > span.lastRow) return kNoCell;
    if (span.lastColumn - span.firstColumn >= kWordCells) return scanWide(span);
    // The word of each row starts at the byte of the first column; the mask is shifted to that
    // column's bit instead of every word down to it (56 cells and 7 bits fit in one word).
    const int32_t byteColumn = span.firstColumn & ~7;
    const uint64_t wanted = lowBits(span.lastColumn - span.firstColumn + 1) << (span.firstColumn & 7);
    const uint8_t* cells = line(span.firstRow) + (span.firstColumn >> 3);
    for (int32_t r = span.firstRow; r <= span.lastRow; ++r, cells += rowBytes_) {
      if (const uint64_t solid = eightBytes(cells) & wanted; solid != 0) {
        return Cell{byteColumn + std::countr_zero(solid), r};
      }
    }
    return kNoCell;
  }
  // scan's walk for a box wider than one word, over the cells (clipped to the grid) it covers.
  Cell scanWide(Span span) const;
  // scan for a box whose cells are found one value at a time (see boxCellsAtOnce).
  Cell scanOneByOne(double x, double y, double w, double h) const;
  // The cells one read of eight bytes covers from any column (the first byte's bits below the
  // column are shifted out), and the mask of the first n of them.
  static constexpr int32_t kWordCells = 56;
  static uint64_t lowBits(int32_t n) { return (uint64_t(1) << n) - 1; }
  // Eight bytes of the cell table from p on, the first in the lowest bits.
  static uint64_t eightBytes(const uint8_t* p) {
    uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, p, sizeof v);
    } else {
      for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    }
    return v;
  }
  // The cells of the scene-pixel box (x, y, w, h)'s first and last pixels, not clipped to the
  // grid (those of x and y, and of x + w - 1 and y + h - 1). With power-of-two tiles (every
  // scene's) and every value in the range of a direct conversion, the four are worked out two at
  // a time, as the same products and floors one at a time give them: every move tests a box at
  // least once for each axis. False when they must be found one at a time (boxCellsOneByOne).
  bool boxCellsAtOnce(double x, double y, double w, double h, Span& span) const {
#if defined(__SSE2__)
    if (!powerOfTwoTiles_) return false;
    const __m128d inverse = _mm_set_pd(inverseTileHeight_, inverseTileWidth_);
    const __m128d start = _mm_set_pd(y, x);
    const __m128d first = _mm_mul_pd(start, inverse);
    const __m128d last = _mm_mul_pd(_mm_sub_pd(_mm_add_pd(_mm_set_pd(h, w), start), _mm_set1_pd(1)), inverse);
    if (!directlyConverted(first, last)) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&span), _mm_unpacklo_epi64(floors(first), floors(last)));
    return true;
#else
    (void)x, (void)y, (void)w, (void)h, (void)span;
    return false;
#endif
  }
  // boxCellsAtOnce one value at a time, for any tile size and value.
  Span boxCellsOneByOne(double x, double y, double w, double h) const;
#if defined(__SSE2__)
  // Whether all four values lie inside the range cellOf converts directly (a NaN does not).
  static bool directlyConverted(__m128d a, __m128d b) {
    const __m128d sign = _mm_set1_pd(-0.0), limit = _mm_set1_pd(2147483647.0);
    const __m128d inRange = _mm_and_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, a), limit),
                                       _mm_cmplt_pd(_mm_andnot_pd(sign, b), limit));
    return _mm_movemask_pd(inRange) == 3;
  }
  // cellOf of both values (directly converted), in the two low lanes: truncated, then one down
  // where the truncation rounded up (a negative fraction).
  static __m128i floors(__m128d v) {
    const __m128i truncated = _mm_cvttpd_epi32(v);
    const __m128i roundedUp = _mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(truncated), v));
    return _mm_add_epi32(truncated, _mm_shuffle_epi32(roundedUp, _MM_SHUFFLE(3, 3, 2, 0)));
  }
#endif
  // One axis of boxCellsOneByOne: the cells of a span's first and last pixels;
  // multiplies by the known inverse of the tile size when there is one.
  static void spanEnds(double start, double size, double inverse, double tile, int32_t& first, int32_t& last) {
    if (inverse != 0) {
      first = cellOf(start * inverse);
      last = cellOf((size + start - 1) * inverse);
    } else {
      first = cellOf(start / tile);
      last = cellOf((size + start - 1) / tile);
    }
  }
  // A cell index from a pixel value: floored, then wrapped to 32 bits as toInt32 does (NaN
  // gives 0). Values inside the range, all the usual ones, take the direct conversion:
  // truncated, then one down for a negative fraction.
  static int32_t cellOf(double v) {
    if (!(std::fabs(v) < 2147483647.0)) return wrappedFloor(v);
    const int32_t t = static_cast<int32_t>(v);
    return double(t) > v ? t - 1 : t;
  }
  // cellOf outside the range of a direct conversion.
  static int32_t wrappedFloor(double v);
  // The inverse of a tile size when the size is a power of two (a pixel value times it is the
  // same as the value over the size, and a multiplication is cheaper than a division), else 0.
  static double inverseOf(double size) {
    int e = 0;
    return size > 0 && std::isfinite(size) && std::frexp(size, &e) == 0.5 ? 1 / size : 0;
  }
  double inverseTileWidth_ = 0, inverseTileHeight_ = 0;
  bool powerOfTwoTiles_ = false;  // both inverses known

  // One bit a cell (bit c % 8 of byte c / 8 of its row), each row starting on a byte of its own,
  // and 7 spare bytes at the end, so eight bytes can be read from any byte of any row.
  size_t rowBytes_ = 0;
  std::vector<uint8_t> bits_;
};

using GridPtr = std::shared_ptr<Grid>;

}  // namespace virelon::models::collision
