#pragma once
// The model of one scene: created with its id and name when the game starts, filled by load each
// time the scene is entered (from "assets/data/scene-<id>.mbs" and the tile file
// "assets/data/scene-<id>.scn") and emptied by unload when it is left.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Object.h"
#include "virelon/models/Resource.h"
#include "virelon/models/scene/Layers.h"
#include "virelon/models/scene/SceneElements.h"
#include "virelon/models/scene/TileLayer.h"
#include "virelon/utils/SortedIdTable.h"

namespace mbs {
class MbsDynamicList;
class MbsIntList;
}  // namespace mbs

namespace virelon::io::mbs {
class MbsActorInstance;
class MbsRegion;
class MbsTerrainRegion;
class MbsWireframe;
}  // namespace virelon::io::mbs

namespace virelon::models {

class Tile;
class Tileset;

// Reads the big-endian values of a tile file, failing at its end.
class TileFileReader {
 public:
  explicit TileFileReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  int32_t readInt();
  int16_t readShort();
  // Four int16 in a row (a run of cells), with one check of the bytes left. Inline: it is read
  // once per run of a tile file, tens of thousands of times per scene.
  void readShorts4(int16_t out[4]) {
    if (bytes_.size() - at_ < 8 || at_ > bytes_.size()) endOfFile();
    const uint8_t* p = bytes_.data() + at_;
    const auto at = [p](int i) { return int16_t(uint16_t(uint16_t(p[2 * i]) << 8 | p[2 * i + 1])); };
    out[0] = at(0);
    out[1] = at(1);
    out[2] = at(2);
    out[3] = at(3);
    at_ += 8;
  }
  size_t position() const { return at_; }

 private:
  [[noreturn]] static void endOfFile();
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

class Scene : public core::Object {
 public:
  // The most cells all tile layers of one tile file may hold together: far above any level, it
  // keeps a damaged file from making the loader build layers without end.
  static constexpr int64_t kMaxTileFileCells = int64_t(1) << 24;

  Scene(int32_t ID, std::string name);

  // Reads the scene's two files through the asset library. A missing or unreadable data file,
  // and a tile file shorter than it says, fail with a core::FileError naming the file; a missing
  // tile file gives empty tile layers.
  void load();
  // Where the scene's packed files are among the assets: `extension` ".mbs" for its data, ".scn"
  // for its tiles.
  std::string assetPath(const char* extension) const;
  // The same from the files' bytes (no tile file: null).
  void load(std::vector<uint8_t> sceneFile, const std::vector<uint8_t>* tileFile);
  void unload();
  int32_t getID() const { return ID; }
  bool isLoaded() const { return layers.has_value(); }

  // The tile layers of a tile file by layer id.
  std::map<int32_t, TileLayerPtr> readRawLayers(const std::vector<uint8_t>* bytes, int32_t count);
  TileLayerPtr readRawLayer(TileFileReader& bytes, int32_t length);
  std::optional<ActorInstance> readActorInstance(io::mbs::MbsActorInstance& record);
  std::shared_ptr<JointDef> readJoint(::mbs::MbsObject* record);
  RegionDef readRegion(io::mbs::MbsRegion& record);
  TerrainDef readTerrainRegion(io::mbs::MbsTerrainRegion& record);
  std::vector<Wireframe> readWireframes(::mbs::MbsListOf<io::mbs::MbsWireframe>& list);
  std::map<int32_t, RegularLayerPtr> readAllLayers(::mbs::MbsDynamicList& list, std::map<int32_t, TileLayerPtr>& raw);
  std::shared_ptr<Background> readColorBackground(::mbs::MbsObject* record);
  std::vector<int32_t> readAtlases(::mbs::MbsIntList& list);

  int32_t ID;
  std::string name;
  int32_t sceneWidth = 0, sceneHeight = 0;
  int32_t tileWidth = 0, tileHeight = 0;
  double gravityX = 0, gravityY = 0;
  int32_t eventID = 0;
  std::shared_ptr<Background> colorBackground;
  std::optional<std::map<int32_t, RegularLayerPtr>> layers;
  // By element id, walked in ascending id order.
  std::optional<utils::SortedIdTable<ActorInstance>> actors;
  std::optional<BehaviorValues> behaviorValues;
  // The atlases the scene wants, read with it (empty again once it is unloaded).
  std::vector<int32_t> atlases;
  bool retainsAtlases = false;
  std::optional<std::vector<Wireframe>> wireframes;
  std::optional<std::map<int32_t, std::shared_ptr<JointDef>>> joints;
  std::optional<std::map<int32_t, RegionDef>> regions;
  std::optional<std::map<int32_t, TerrainDef>> terrainRegions;
  // The distinct tiles with two or more frames the tile file places.
  std::optional<std::vector<Tile*>> animatedTiles;
  std::vector<ShapePtr> shapeList;
  int32_t currW = 0, currH = 0;

 private:
  void addPolygon(const std::vector<platform::Point>& piece, bool terrain);
  void decomposeInto(const std::vector<io::ShapePoint>& points, bool terrain);
  std::shared_ptr<Tileset> tilesetFor(int32_t id);
  // The tilesets the tile file's tiles belong to, kept with the scene's tile list.
  std::vector<std::shared_ptr<Tileset>> tilesets_;
  int64_t tileFileCells_ = 0;
};

using ScenePtr = std::shared_ptr<Scene>;

}  // namespace virelon::models
