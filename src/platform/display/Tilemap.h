#pragma once

#include <memory>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Matrix.h"
#include "platform/display/Rectangle.h"

namespace platform {

// An image cut into numbered rectangles (ids 0, 1, 2 ... in the order they are added).
class Tileset {
 public:
  explicit Tileset(std::shared_ptr<BitmapData> image, const std::vector<Rectangle>& rects = {});

  // Copies the rectangle and returns its id.
  int addRect(const Rectangle& r);
  bool hasRect(int id) const { return id >= 0 && id < int(rects_.size()); }
  // The rectangle of an id; none for an id that names no rectangle.
  const Rectangle* getRect(int id) const { return hasRect(id) ? &rects_[size_t(id)] : nullptr; }
  int numRects() const { return int(rects_.size()); }
  const std::shared_ptr<BitmapData>& bitmapData() const { return image_; }
  void setBitmapData(std::shared_ptr<BitmapData> b) { image_ = std::move(b); }

 private:
  std::shared_ptr<BitmapData> image_;
  std::vector<Rectangle> rects_;
};

class TileContainer;

// One placed rectangle of a tile set, positioned in its map (or tile container). Scale 1,
// rotation 0 and origin (0, 0) unless set; the origin is the point of the rectangle that sits
// at (x, y) and around which the tile rotates and scales.
class Tile {
 public:
  explicit Tile(int id = 0, double x = 0, double y = 0, double scaleX = 1, double scaleY = 1,
                double rotation = 0, double originX = 0, double originY = 0);
  virtual ~Tile() = default;

  int id = 0;
  double x = 0, y = 0;
  double scaleX = 1, scaleY = 1;
  double rotation = 0;  // degrees
  double originX = 0, originY = 0;
  double alpha = 1;
  bool visible = true;
  // Draws from this tile set instead of the map's when set.
  std::shared_ptr<Tileset> tileset;
  ColorTransform colorTransform;
  // Replaces the transform built from the fields above when set.
  std::optional<Matrix> matrix;

  // Map (or parent container) space from tile space.
  Matrix localMatrix() const;
  TileContainer* parent() const { return parent_; }
  virtual bool isContainer() const { return false; }

 private:
  friend class TileContainer;
  TileContainer* parent_ = nullptr;
  // The cosine and sine of the rotation last built into a matrix: a tile turned the same way
  // frame after frame (a layer's rotated props, a crowd) does not work them out every frame.
  mutable double turnedBy_ = 0, cos_ = 1, sin_ = 0;
};

using TilePtr = std::shared_ptr<Tile>;

// A group of tiles that move together; it draws nothing itself.
class TileContainer : public Tile {
 public:
  using Tile::Tile;
  ~TileContainer() override;
  bool isContainer() const override { return true; }

  TilePtr addTile(TilePtr t);
  TilePtr addTileAt(TilePtr t, int index);
  TilePtr removeTile(const Tile* t);
  TilePtr removeTileAt(int index);
  void removeTiles();
  TilePtr getTileAt(int index) const;
  int getTileIndex(const Tile* t) const;
  int numTiles() const { return int(tiles_.size()); }
  const std::vector<TilePtr>& tiles() const { return tiles_; }

 private:
  std::vector<TilePtr> tiles_;
};

// A display object drawing many tiles of one tile set inside a width x height box (content
// outside the box is clipped). Tiles whose id names no rectangle draw nothing.
// Smoothing is on unless set otherwise.
class Tilemap : public DisplayObject {
 public:
  static constexpr bool kDefaultSmoothing = true;

  Tilemap(int width, int height, std::shared_ptr<Tileset> tileset = nullptr,
          bool smoothing = kDefaultSmoothing);

  DisplayKind displayKind() const override { return DisplayKind::Tilemap; }

  TilePtr addTile(TilePtr t) { return root_.addTile(std::move(t)); }
  TilePtr addTileAt(TilePtr t, int index) { return root_.addTileAt(std::move(t), index); }
  TilePtr removeTile(const Tile* t) { return root_.removeTile(t); }
  TilePtr removeTileAt(int index) { return root_.removeTileAt(index); }
  void removeTiles() { root_.removeTiles(); }
  TilePtr getTileAt(int index) const { return root_.getTileAt(index); }
  int getTileIndex(const Tile* t) const { return root_.getTileIndex(t); }
  int numTiles() const { return root_.numTiles(); }
  const TileContainer& tiles() const { return root_; }

  const std::shared_ptr<Tileset>& tileset() const { return tileset_; }
  void setTileset(std::shared_ptr<Tileset> t) { tileset_ = std::move(t); }
  bool smoothing() const { return smoothing_; }
  void setSmoothing(bool s) { smoothing_ = s; }
  // When false, tile alphas (and colour transforms) are ignored.
  bool tileAlphaEnabled = true;
  bool tileColorTransformEnabled = true;

  // The box, in whole pixels. Setting width or height changes the box (fractions truncated,
  // negative counts as 0), not the scale.
  int boxWidth() const { return width_; }
  int boxHeight() const { return height_; }
  void setBoxSize(int width, int height);
  void setWidth(double w) override;
  void setHeight(double h) override;

  Rectangle contentBounds() const override { return {0, 0, double(width_), double(height_)}; }

 private:
  int width_, height_;
  std::shared_ptr<Tileset> tileset_;
  bool smoothing_;
  TileContainer root_;
};

using TilemapPtr = std::shared_ptr<Tilemap>;
using TilesetPtr = std::shared_ptr<Tileset>;

}  // namespace platform
