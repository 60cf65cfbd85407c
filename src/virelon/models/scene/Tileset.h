#pragma once
// Tilesets and their tiles. A tileset is one sheet image cut into equal cells plus the tile kinds
// the game data defines on it; loading builds a padded copy of the sheet in which every cell has
// a one-pixel border repeating its edge, and registers one rectangle per tile in a display tile
// set that tile layers draw from. A tile knows its cell, its collision shape, its metadata and,
// when animated, its frame durations and frame strip; an autotile owns one piece per corner set
// of its format, each with a strip composed from the tile's template image.
//
// Sizes named tileWidth/tileHeight are logical pixels; images and source rectangles are image
// pixels (logical pixels times EngineState::SCALE).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Object.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Rectangle.h"
#include "platform/display/Tilemap.h"
#include "virelon/models/Resource.h"
#include "virelon/models/scene/AutotileFormat.h"

namespace virelon::models {

class Tileset;

using Durations = std::shared_ptr<const std::vector<int32_t>>;

// A tile of a tileset; scripts hold it as a value ("virelon.models.scene.Tile": its id, collision
// id and metadata read by name). Owned by its tileset, shared with whoever holds it.
class Tile : public core::Object {
  CORE_REFLECTED_CLASS()

 public:
  // Loads the tile's graphics at once when its tileset's atlas is active. An autotile makes one
  // piece per animation index of its format.
  Tile(int32_t tileID, int32_t collisionID, std::string metadata, int32_t frameIndex, Durations durations,
       AutotileFormatPtr autotileFormat, std::shared_ptr<const std::unordered_map<int32_t, int32_t>> mergeSet,
       Tileset* parent);

  // Advances the frame clock by `elapsed` ms: at most one frame per call, the excess kept. Not
  // for a still tile (one duration), not while the game is paused.
  void update(double elapsed);
  void loadGraphics();
  void unloadGraphics();
  void loadAnimationPixels(std::shared_ptr<platform::BitmapData> image);
  // The current frame's cell in the strip, for a cell of width x height logical pixels.
  platform::Rectangle getSource(int32_t width, int32_t height) const;
  // One frame strip per animation index of the format (empty without an image).
  std::vector<std::shared_ptr<platform::BitmapData>> createAutotileAnimations(const platform::BitmapData& image,
                                                                              const AutotileFormat& format);
  size_t frameCount() const { return durations->size(); }

  int32_t tileID;
  int32_t collisionID;
  std::string metadata;
  int32_t frameIndex;
  Tileset* parent;  // the owning tileset, which outlives its tiles
  AutotileFormatPtr autotileFormat;
  std::vector<std::shared_ptr<Tile>> autotiles;  // empty for a tile that is no autotile
  std::shared_ptr<const std::unordered_map<int32_t, int32_t>> autotileMergeSet;
  std::shared_ptr<platform::BitmapData> pixels;
  Durations durations;
  int32_t currFrame = 0;
  int32_t currTime = 0;
  bool updateSource = false;
  std::shared_ptr<platform::Tileset> data;

  bool isAutotile() const { return autotileFormat != nullptr; }
};

class Tileset : public Resource {
 public:
  Tileset(int32_t ID, int32_t atlasID, std::string name, int32_t framesAcross, int32_t framesDown, int32_t tileWidth,
          int32_t tileHeight, bool readableImages);

  void loadGraphics() override;
  void unloadGraphics() override;
  // Lets the sheet decoded from the tileset's file, the padded copy made from it and the tiles'
  // frame strips decoded from theirs give up their CPU copies (each is made again the same way
  // when read; a texture holds what is drawn). Answers whether any did.
  bool giveUpDecodedSheet();
  // The sheet's file at the current asset scale.
  std::string sheetPath() const;
  // -1 reloads everything and marks every tile for a new source; a tile id reloads that tile.
  // Either way every tile layer redraws at the next frame.
  void reloadGraphics(int32_t subID) override;
  void setupFLTileset();
  // The padded copy of a sheet: every whole cell moved into a cell one pixel larger on each side.
  std::shared_ptr<platform::BitmapData> convertPixels(const platform::BitmapData& source) const;
  // The tile's cell interior in the padded copy, for a cell of width x height logical pixels; a
  // cell-sized rectangle at (0, 0) for an id that names no tile.
  platform::Rectangle getImageSourceForTile(int32_t tileID, int32_t width, int32_t height) const;
  // The tile with this id, or null.
  Tile* tile(int32_t id) const {
    return id >= 0 && size_t(id) < tiles.size() ? tiles[size_t(id)].get() : nullptr;
  }

  int32_t framesAcross;
  int32_t framesDown;
  int32_t tileWidth;
  int32_t tileHeight;
  // Indexed by tile id; ids the data does not use hold null.
  std::vector<std::shared_ptr<Tile>> tiles;
  bool readableImages;
  std::shared_ptr<platform::BitmapData> pixels;
  bool graphicsLoaded = false;
  std::shared_ptr<platform::Tileset> flTileset;
  // The rectangle of each tile's cell in flTileset, by tile id (-1: no tile of that id); empty
  // while the graphics are not loaded.
  std::vector<int32_t> sheetCells;
  // The rectangle of a tile's cell in flTileset; 0 for an id that has none.
  int32_t sheetCell(int32_t tileID) const {
    return tileID >= 0 && size_t(tileID) < sheetCells.size() ? std::max(sheetCells[size_t(tileID)], 0) : 0;
  }

 private:
  // The padded copy decoded straight from the sheet's file, `pixels` then an image of the sheet
  // that is decoded only when read; null when the file is missing or does not decode that way.
  std::shared_ptr<platform::BitmapData> loadPaddedSheet();
  // How the padded copy is made again from the sheet's file at the current scale.
  platform::BitmapData::Source paddedSource() const;
  // `flTileset` over this padded copy and `sheetCells` anew, one rectangle per tile in id order.
  void useSheet(std::shared_ptr<platform::BitmapData> padded);
};

using TilesetPtr = std::shared_ptr<Tileset>;

// "assets/graphics/<scale folder>/<name>" for the current asset scale.
std::string graphicsPath(const std::string& name);

}  // namespace virelon::models
