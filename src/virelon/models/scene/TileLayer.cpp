/*
 * Keeps a tile layer's cells in two parallel row-major arrays, one of tile pointers and one of
 * autotile piece indices, and shows the part in view. Cells are written in runs while a scene
 * loads and singly afterwards; single changes can also recompute the pieces around them. Each draw
 * empties the layer's tilemaps and refills them from the arrays, with one tilemap for each
 * platform tileset in use. The collision grid has to be attached before runs are filled, since
 * solid cells are marked in it during the fill.
 */
#include "virelon/models/scene/TileLayer.h"

#include <algorithm>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "virelon/Config.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/models/scene/Tileset.h"

namespace virelon::models {

namespace {

struct NeighbourFlag {
  int32_t flag, dx, dy;
};
// Rows grow downwards, so dy -1 is the cell above. The flags of the differing neighbours are
// combined into one index in updateAutotile.
constexpr NeighbourFlag kNeighbours[] = {
    {Autotile::CORNER_TL, -1, -1}, {Autotile::CORNER_TR, 1, -1}, {Autotile::CORNER_BL, -1, 1},
    {Autotile::CORNER_BR, 1, 1},   {Autotile::SIDE_T, 0, -1},    {Autotile::SIDE_B, 0, 1},
    {Autotile::SIDE_L, -1, 0},     {Autotile::SIDE_R, 1, 0},
};

// The cell storage of tile layers let go, emptied, kept for the next layers made. Every scene
// visit, a restart too, builds its layers anew, and filling room that is already there costs
// less than fresh memory handed out and touched page by page on each load. At most
// kSpareCellStores are kept, the largest; a layer takes the smallest that holds its cells. Never
// destroyed: layers may still go while the program exits.
struct CellStore {
  std::vector<Tile*> tiles;
  std::vector<int32_t> pieces;
};
constexpr size_t kSpareCellStores = 8;

std::vector<CellStore>& spareCellStores() {
  static auto* spares = [] {
    auto* list = new std::vector<CellStore>();
    // A store is added before the smallest is dropped, so the list can briefly hold 9. With that
    // room reserved, the push in the destructor never has to reallocate.
    list->reserve(kSpareCellStores + 1);
    return list;
  }();
  return *spares;
}

}  // namespace

TileLayer::TileLayer(int32_t id, Scene* owner, int32_t cols, int32_t rows)
    : layerID(id), scene(owner), numRows(rows), numCols(cols) {
  // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the check.
  if (cols < 0 || rows < 0 || int64_t(cols) * rows > collision::Grid::kMaxCells) {
    core::trace("TileLayer - a grid of " + core::formatInt(cols) + " x " + core::formatInt(rows) +
                " cells is out of range; the layer stays empty");
    numRows = numCols = 0;
  }
  const size_t cells = size_t(numRows) * size_t(numCols);
  std::vector<CellStore>& spares = spareCellStores();
  auto fit = spares.end();
  for (auto s = spares.begin(); s != spares.end(); ++s) {
    if (s->tiles.capacity() >= cells && s->pieces.capacity() >= cells &&
        (fit == spares.end() || s->tiles.capacity() < fit->tiles.capacity()))
      fit = s;
  }
  // Moving the vectors hands over their capacity, so the assigns in clear fill existing room. When
  // no spare fits, clear allocates instead.
  if (fit != spares.end()) {
    rows_ = std::move(fit->tiles);
    autotileData_ = std::move(fit->pieces);
    spares.erase(fit);
  }
  clear();
}

TileLayer::~TileLayer() {
  if (rows_.capacity() == 0) return;
  // Clearing drops the tile pointers but keeps the capacity, which is what makes the store worth
  // keeping.
  rows_.clear();
  autotileData_.clear();
  std::vector<CellStore>& spares = spareCellStores();
  spares.push_back(CellStore{std::move(rows_), std::move(autotileData_)});
  if (spares.size() > kSpareCellStores) {
    spares.erase(std::min_element(spares.begin(), spares.end(), [](const CellStore& a, const CellStore& b) {
      return a.tiles.capacity() < b.tiles.capacity();
    }));
  }
}

// The tilemaps are emptied here because draw returns at once while noTiles is set, which would
// leave the old picture standing. Their entries and pooled tiles stay for reuse.
void TileLayer::clear() {
  for (MapEntry& e : tilemaps_) {
    e.map->removeTiles();
    e.used = 0;
  }
  noTiles = true;
  rows_.assign(size_t(numRows) * size_t(numCols), nullptr);
  autotileData_.assign(rows_.size(), 0);
}

// The cells hold raw tile pointers, so the layer shares ownership of the tileset they come from,
// once per tileset. A parent that no shared_ptr owns cannot be held and is passed over.
void TileLayer::holdTileset(const Tile& tile) {
  if (tile.parent == nullptr) return;
  for (const auto& held : heldTilesets_) {
    if (held.get() == tile.parent) return;
  }
  if (auto owner = std::dynamic_pointer_cast<Tileset>(tile.parent->weak_from_this().lock())) {
    heldTilesets_.push_back(std::move(owner));
  }
}

void TileLayer::setTileAt(int32_t row, int32_t col, Tile* tile, bool updateAutotiles) {
  if (!inside(row, col)) return;
  if (tile != nullptr) {
    noTiles = false;
    holdTileset(*tile);
  }
  Tile* old = rows_[at(row, col)];
  // The old tile counts too: removing an autotile changes the edges of its neighbours even when
  // the new cell is empty. The refresh waits until the new tile is stored, because it compares the
  // cells as they then stand.
  const bool refresh = updateAutotiles && ((old != nullptr && old->isAutotile()) || (tile != nullptr && tile->isAutotile()));
  rows_[at(row, col)] = tile;
  autotileData_[at(row, col)] = 0;
  if (refresh) updateAutotilesNear(row, col);
}

Tile* TileLayer::getTileAt(int32_t row, int32_t col) const { return inside(row, col) ? rows_[at(row, col)] : nullptr; }

int32_t TileLayer::autotileAt(int32_t row, int32_t col) const { return inside(row, col) ? autotileData_[at(row, col)] : 0; }

void TileLayer::setAutotileAt(int32_t row, int32_t col, int32_t index) {
  if (inside(row, col)) autotileData_[at(row, col)] = index;
}

// Fills the half-open range [first, end) of row-major cell positions, clamped to the layer. A null
// tile empties the cells and sets their piece to 0.
void TileLayer::fillRun(int64_t first, int64_t end, Tile* tile, int32_t autotile) {
  first = std::max<int64_t>(first, 0);
  end = std::min<int64_t>(end, int64_t(numRows) * numCols);
  if (first >= end) return;
  if (tile != nullptr) {
    noTiles = false;
    // Runs mostly come from the tileset held last.
    if (heldTilesets_.empty() || heldTilesets_.back().get() != tile->parent) holdTileset(*tile);
  }
  const int32_t piece = tile != nullptr ? autotile : 0;
  if (end - first == 1) {
    rows_[size_t(first)] = tile;
    autotileData_[size_t(first)] = piece;
  } else {
    std::fill(rows_.begin() + first, rows_.begin() + end, tile);
    std::fill(autotileData_.begin() + first, autotileData_.begin() + end, piece);
  }
  if (tile == nullptr || tile->collisionID < 0 || !grid) return;
  // Runs may cross row ends: with 10 columns, cells 8 to 12 mark columns 8 and 9 of row 0, then 0
  // to 2 of row 1. The division is safe, as a non-empty range means numCols is above 0.
  int32_t row = int32_t(first / numCols), col = int32_t(first % numCols);
  for (int64_t p = first; p < end; ++p) {
    grid->setTile(col, row, true);
    if (++col == numCols) {
      col = 0;
      ++row;
    }
  }
}

// Neighbours are compared by pointer, so any other tile, or an empty cell, sets its flag. A tile
// differing only from the cell above gives SIDE_T alone; one alone amid empty cells gives all
// eight flags.
void TileLayer::updateAutotile(int32_t row, int32_t col) {
  if (!inside(row, col)) return;
  const Tile* t = rows_[at(row, col)];
  if (t == nullptr || !t->isAutotile()) return;
  int32_t flags = 0;
  for (const NeighbourFlag& n : kNeighbours) {
    const int32_t r = row + n.dy, c = col + n.dx;
    // The layer's edge counts as the same tile.
    if (inside(r, c) && rows_[at(r, c)] != t) flags |= n.flag;
  }
  autotileData_[at(row, col)] = t->autotileFormat->animIndex[size_t(flags)];
}

void TileLayer::updateAutotilesNear(int32_t row, int32_t col) {
  for (int32_t r = row - 1; r <= row + 1; ++r) {
    for (int32_t c = col - 1; c <= col + 1; ++c) updateAutotile(r, c);
  }
}

TileLayer::MapEntry& TileLayer::entryFor(const std::shared_ptr<platform::Tileset>& tileset) {
  for (MapEntry& e : tilemaps_) {
    if (e.key == tileset.get()) return e;
  }
  // The map covers the whole scene in scaled pixels, not just the screen.
  auto map = std::make_shared<platform::Tilemap>(core::toInt32(EngineState::SCALE * EngineState::sceneWidth),
                                                 core::toInt32(EngineState::SCALE * EngineState::sceneHeight), tileset,
                                                 Config::antialias);
  addChild(map);
  tilemaps_.push_back(MapEntry{tileset.get(), std::move(map), {}, 0});
  return tilemaps_.back();
}

platform::Tilemap& TileLayer::getTilemap(const std::shared_ptr<platform::Tileset>& tileset) {
  return *entryFor(tileset).map;
}

// The pool grows to the most tiles one draw has needed and is then reused. Resetting used must go
// together with removeTiles, or a tile still in the map would be moved to another cell.
void TileLayer::place(MapEntry& entry, int id, double x, double y) {
  if (entry.used == entry.pool.size()) entry.pool.push_back(std::make_shared<platform::Tile>());
  const platform::TilePtr& tile = entry.pool[entry.used++];
  tile->id = id;
  tile->x = x;
  tile->y = y;
  entry.map->addTile(tile);
}

void TileLayer::draw(int32_t viewX, int32_t viewY) {
  if (noTiles) return;
  for (MapEntry& e : tilemaps_) {
    e.map->removeTiles();
    e.used = 0;
  }
  const int32_t tw = scene->tileWidth, th = scene->tileHeight;
  if (tw <= 0 || th <= 0) return;
  // The view is in scaled pixels. With SCALE 2, 32-pixel tiles, viewX 128 and a 640-pixel screen,
  // columns 2 to 23 are drawn: 20 fill the screen and two cover cells partly in view. The end is
  // counted from the unclamped start, so a negative view draws fewer cells.
  const int64_t startCol = core::toInt32(viewX / EngineState::SCALE / tw);
  const int64_t startRow = core::toInt32(viewY / EngineState::SCALE / th);
  const int64_t endCol = std::min<int64_t>(startCol + core::toInt32(double(EngineState::screenWidth) / tw) + 2, numCols);
  const int64_t endRow = std::min<int64_t>(startRow + core::toInt32(double(EngineState::screenHeight) / th) + 2, numRows);
  for (int64_t row = std::max<int64_t>(startRow, 0); row < endRow; ++row) {
    for (int64_t col = std::max<int64_t>(startCol, 0); col < endCol; ++col) {
      Tile* t = rows_[at(int32_t(row), int32_t(col))];
      if (t == nullptr) continue;
      // The drawing shows the tile's present frame: its change (updateSource) is taken in.
      t->updateSource = false;
      const Tile* shown = t;
      // The frame shown: the tile's own clock. Autotile pieces follow the owning tile's clock,
      // which is the one the engine advances.
      int32_t frame = t->currFrame;
      if (!t->autotiles.empty()) {
        int32_t index = autotileData_[at(int32_t(row), int32_t(col))];
        if (index < 0 || size_t(index) >= t->autotiles.size()) index = 0;  // a stored index past the pieces
        shown = t->autotiles[size_t(index)].get();
      }
      // Positions are relative to the scene's origin, not to the view.
      const double x = EngineState::SCALE * double(col * tw), y = EngineState::SCALE * double(row * th);
      // A tile without image data of its own is drawn from its tileset's shared sheet by cell;
      // otherwise the frame number picks the image.
      if (!shown->data) {
        // A tileset whose sheet could not be read has nothing to draw the cell from.
        if (!t->parent->flTileset) continue;
        place(entryFor(t->parent->flTileset), t->parent->sheetCell(shown->tileID), x, y);
      } else {
        // An autotile piece may have fewer frames than the owning tile's clock runs through.
        if (!shown->data->hasRect(frame)) frame = 0;
        place(entryFor(shown->data), frame, x, y);
      }
    }
  }
}

int TileLayer::placedTiles() const {
  int n = 0;
  for (const MapEntry& e : tilemaps_) n += e.map->numTiles();
  return n;
}

// Only the map sizes change; tiles already placed keep their old positions until the next draw.
void TileLayer::updateScale() {
  for (MapEntry& e : tilemaps_) {
    e.map->setWidth(EngineState::sceneWidth * EngineState::SCALE);
    e.map->setHeight(EngineState::sceneHeight * EngineState::SCALE);
  }
}

void TileLayer::mountGrid() {
  if (grid) Actor::makeTerrainActor(SceneWorld::current, grid);
}

}  // namespace virelon::models
