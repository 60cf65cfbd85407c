// The scene tile file: for every interactive layer, which tile of which tileset lies in each
// cell, with the cell's autotile piece index. Big-endian; no magic number, version or padding:
//   N x int32   byte length of each layer section (N is the scene record's depth)
//   section:    int32 layer id, int32 reserved, then (length - 8) / 8 runs of four int16:
//               autotile value (v < 0 stands for -(v + 1)), tileset id (-1: none), tile id
//               (negative: empty), count of consecutive cells, row by row from (0, 0).
// A section is read strictly forward: exactly 8 + 8 x runs bytes, whatever its length says.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "virelon/Data.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/models/scene/Tileset.h"

namespace virelon::models {

namespace {
constexpr const char* kEndOfFile = "End of file was encountered.";
}

int32_t TileFileReader::readInt() {
  if (bytes_.size() - at_ < 4 || at_ > bytes_.size()) throw std::runtime_error(kEndOfFile);
  const uint32_t v = uint32_t(bytes_[at_]) << 24 | uint32_t(bytes_[at_ + 1]) << 16 | uint32_t(bytes_[at_ + 2]) << 8 |
                     uint32_t(bytes_[at_ + 3]);
  at_ += 4;
  return int32_t(v);
}

int16_t TileFileReader::readShort() {
  if (bytes_.size() - at_ < 2 || at_ > bytes_.size()) throw std::runtime_error(kEndOfFile);
  const uint16_t v = uint16_t(uint16_t(bytes_[at_]) << 8 | bytes_[at_ + 1]);
  at_ += 2;
  return int16_t(v);
}

void TileFileReader::endOfFile() { throw std::runtime_error(kEndOfFile); }

std::map<int32_t, TileLayerPtr> Scene::readRawLayers(const std::vector<uint8_t>* bytes, int32_t count) {
  std::map<int32_t, TileLayerPtr> result;
  if (bytes == nullptr) return result;
  TileFileReader reader(*bytes);
  tileFileCells_ = 0;
  // The table is read as it is walked: a count the file cannot hold fails at the file's end
  // instead of reserving room for it.
  std::vector<int32_t> lengths;
  for (int32_t i = 0; i < count; ++i) lengths.push_back(reader.readInt());
  for (const int32_t length : lengths) {
    TileLayerPtr layer = readRawLayer(reader, length);
    result[layer->layerID] = std::move(layer);
  }
  return result;
}

std::shared_ptr<Tileset> Scene::tilesetFor(int32_t id) {
  auto tileset = std::dynamic_pointer_cast<Tileset>(Data::get().resources.get(id));
  if (tileset && std::find(tilesets_.begin(), tilesets_.end(), tileset) == tilesets_.end()) tilesets_.push_back(tileset);
  return tileset;
}

TileLayerPtr Scene::readRawLayer(TileFileReader& bytes, int32_t length) {
  const int32_t numCols = tileWidth != 0 ? core::toInt32(std::floor(double(sceneWidth) / tileWidth)) : 0;
  const int32_t numRows = tileHeight != 0 ? core::toInt32(std::floor(double(sceneHeight) / tileHeight)) : 0;
  const int32_t layerID = bytes.readInt();
  bytes.readInt();  // reserved
  auto layer = std::make_shared<TileLayer>(layerID, this, numCols, numRows);
  tileFileCells_ += int64_t(layer->numCols) * layer->numRows;
  if (tileFileCells_ > kMaxTileFileCells) throw std::runtime_error("Scene tile file: more layer cells than any scene holds");
  const int32_t runs = core::toInt32((double(length) - 8) * 0.125);
  layer->grid = std::make_shared<collision::Grid>(sceneWidth, sceneHeight, tileWidth, tileHeight);
  const int64_t cells = int64_t(layer->numCols) * layer->numRows;
  int64_t position = 0;  // row * numCols + column
  // Runs mostly name the tileset of the last run with tiles (empty runs between them name
  // none): it is looked up once per change.
  int32_t lastTilesetID = -1;
  std::shared_ptr<Tileset> lastTileset;
  for (int32_t r = 0; r < runs; ++r) {
    int16_t run[4];
    bytes.readShorts4(run);
    const int32_t stored = run[0], tilesetID = run[1], tileID = run[2], count = run[3];
    if (count <= 0) continue;
    if (tilesetID != -1 && tilesetID != lastTilesetID) {
      lastTileset = tilesetFor(tilesetID);
      lastTilesetID = tilesetID;
    }
    const Tileset* tileset = tilesetID != -1 ? lastTileset.get() : nullptr;
    const int32_t autotile = stored >= 0 ? stored : -(stored + 1);
    Tile* tile = tileset && tileID >= 0 ? tileset->tile(tileID) : nullptr;
    // Cells past the last row are ignored; the position still moves over them.
    const int64_t end = std::min<int64_t>(position + count, cells);
    layer->fillRun(position, end, tile, autotile);
    position += count;
    if (tile != nullptr && end > position - count && tile->durations->size() >= 2) {
      if (!animatedTiles) animatedTiles.emplace();
      auto& animated = *animatedTiles;
      if (std::find(animated.begin(), animated.end(), tile) == animated.end()) animated.push_back(tile);
    }
  }
  return layer;
}

}  // namespace virelon::models
