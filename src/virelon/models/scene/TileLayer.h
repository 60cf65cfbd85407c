#pragma once
// The grid of tiles of one interactive layer and the display object that shows it. Each cell
// holds a tile of some tileset or nothing and, for autotiles, the index of the piece to show.
// Drawing keeps no display object per cell: each draw empties the layer's tile maps (one per
// display tile set in use) and places one display tile per occupied cell in and around the view.
// The display tiles are pooled, so a redraw in steady state allocates nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Tilemap.h"
#include "virelon/models/collision/Grid.h"

namespace virelon::models {

class Scene;
class Tile;
class Tileset;

class TileLayer : public platform::Sprite {
 public:
  // Columns before rows. A grid of more than collision::Grid::kMaxCells cells (a damaged scene size) is
  // made empty, 0 x 0, with a trace line.
  TileLayer(int32_t layerID, Scene* scene, int32_t numCols, int32_t numRows);
  ~TileLayer() override;

  // Puts a tile (or nothing) in a cell; positions outside the grid are ignored. The cell's piece
  // index becomes 0 and, unless updateAutotiles is false, the autotiles around it are recomputed
  // when the old or the new tile is an autotile.
  void setTileAt(int32_t row, int32_t col, Tile* tile, bool updateAutotiles = true);
  Tile* getTileAt(int32_t row, int32_t col) const;
  // The piece index of a cell (0 outside the grid) and its direct setter (the scene file's
  // stored values; no recomputation).
  int32_t autotileAt(int32_t row, int32_t col) const;
  void setAutotileAt(int32_t row, int32_t col, int32_t index);
  // What the scene's tile file gives a run of cells [first, end) in row order (row * numCols +
  // column, inside the layer): the same tile and stored piece index in each, a solid cell on the
  // grid where the tile collides; no autotile is worked out again. A null tile empties them.
  void fillRun(int64_t first, int64_t end, Tile* tile, int32_t autotile);
  void clear();
  // Shows the cells seen from (viewX, viewY), image pixels.
  void draw(int32_t viewX, int32_t viewY);
  platform::Tilemap& getTilemap(const std::shared_ptr<platform::Tileset>& tileset);
  void updateScale();
  // Makes the hidden terrain actor that carries the collision grid (simple physics: tiles are
  // solid through it).
  void mountGrid();
  void setPosition(double, double) {}
  void updateAutotile(int32_t row, int32_t col);
  void updateAutotilesNear(int32_t row, int32_t col);

  int32_t layerID;
  std::shared_ptr<collision::Grid> grid;
  Scene* scene;
  int32_t numRows;
  int32_t numCols;
  bool noTiles = true;

  // Display tiles placed by the last draw, over all tile maps.
  int placedTiles() const;

 private:
  struct MapEntry {
    const platform::Tileset* key;
    std::shared_ptr<platform::Tilemap> map;
    std::vector<platform::TilePtr> pool;
    size_t used = 0;
  };
  bool inside(int32_t row, int32_t col) const { return row >= 0 && col >= 0 && row < numRows && col < numCols; }
  size_t at(int32_t row, int32_t col) const { return size_t(row) * size_t(numCols) + size_t(col); }
  MapEntry& entryFor(const std::shared_ptr<platform::Tileset>& tileset);
  void place(MapEntry& entry, int id, double x, double y);
  void holdTileset(const Tile& tile);

  std::vector<Tile*> rows_;
  std::vector<int32_t> autotileData_;
  std::vector<MapEntry> tilemaps_;
  // The tilesets of the tiles placed, kept alive as long as the layer points at their tiles.
  std::vector<std::shared_ptr<Tileset>> heldTilesets_;
};

using TileLayerPtr = std::shared_ptr<TileLayer>;

}  // namespace virelon::models
