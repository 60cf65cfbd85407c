/*
 * Keeps a tree of tiles and works out the matrix that places each one in its parent. A container
 * owns its tiles through shared pointers while each tile points back with a raw one, so the code
 * that changes the list updates both sides together. The map forwards its tile calls to a root
 * container and holds its own box size, never negative.
 */
#include "platform/display/Tilemap.h"

#include <algorithm>
#include <cmath>

#include "core/Numbers.h"

namespace platform {

Tileset::Tileset(std::shared_ptr<BitmapData> image, const std::vector<Rectangle>& rects)
    : image_(std::move(image)), rects_(rects) {}

int Tileset::addRect(const Rectangle& r) {
  rects_.push_back(r);
  return int(rects_.size()) - 1;
}

Tile::Tile(int pid, double px, double py, double sx, double sy, double rot, double ox, double oy)
    : id(pid), x(px), y(py), scaleX(sx), scaleY(sy), rotation(rot), originX(ox), originY(oy) {}

Matrix Tile::localMatrix() const {
  if (matrix) return *matrix;
  // The origin is moved to (0, 0) first so that scaling and turning leave it in place: with
  // originX 8, scaleX 2 and x 100, the left edge goes 0, -8, -16, 84 and the origin lands on 100.
  Matrix m(1, 0, 0, 1, -originX, -originY);
  if (scaleX != 1 || scaleY != 1) m.scale(scaleX, scaleY);
  if (rotation != 0) {
    // As Matrix::rotate, with the cosine and sine of the last rotation kept.
    if (rotation != turnedBy_) {
      const double radians = rotation * (M_PI / 180.0);
      cos_ = std::cos(radians);
      sin_ = std::sin(radians);
      turnedBy_ = rotation;
    }
    m.concat(Matrix(cos_, sin_, -sin_, cos_, 0, 0));
  }
  m.translate(x, y);
  return m;
}

TileContainer::~TileContainer() {
  // Tiles held elsewhere outlive the container and would keep a dangling parent.
  for (auto& t : tiles_) t->parent_ = nullptr;
}

TilePtr TileContainer::addTile(TilePtr t) {
  return addTileAt(std::move(t), numTiles());
}

TilePtr TileContainer::addTileAt(TilePtr t, int index) {
  if (!t) return nullptr;
  // Refuses this container itself or one of its ancestors, since a cycle would keep itself alive
  // and have no root.
  for (const Tile* p = this; p; p = p->parent_)
    if (p == t.get()) return nullptr;
  if (t->parent_) t->parent_->removeTile(t.get());
  // Clamped after the removal, which may have shortened this same list: moving A to 2 in A, B, C
  // gives B, C, A.
  index = std::clamp(index, 0, numTiles());
  tiles_.insert(tiles_.begin() + index, t);
  t->parent_ = this;
  return t;
}

TilePtr TileContainer::removeTile(const Tile* t) {
  // A tile not in the list gives index -1, which removeTileAt answers with null.
  return removeTileAt(getTileIndex(t));
}

TilePtr TileContainer::removeTileAt(int index) {
  if (index < 0 || index >= numTiles()) return nullptr;
  TilePtr t = tiles_[size_t(index)];
  tiles_.erase(tiles_.begin() + index);
  t->parent_ = nullptr;
  return t;
}

void TileContainer::removeTiles() {
  for (auto& t : tiles_) t->parent_ = nullptr;
  tiles_.clear();
}

TilePtr TileContainer::getTileAt(int index) const {
  if (index < 0 || index >= numTiles()) return nullptr;
  return tiles_[size_t(index)];
}

int TileContainer::getTileIndex(const Tile* t) const {
  for (size_t i = 0; i < tiles_.size(); ++i)
    if (tiles_[i].get() == t) return int(i);
  return -1;
}

Tilemap::Tilemap(int width, int height, std::shared_ptr<Tileset> tileset, bool smoothing)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      tileset_(std::move(tileset)),
      smoothing_(smoothing) {}

void Tilemap::setBoxSize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
}

void Tilemap::setWidth(double w) {
  width_ = std::max(core::toInt32(w), 0);
}
void Tilemap::setHeight(double h) {
  height_ = std::max(core::toInt32(h), 0);
}

}  // namespace platform
