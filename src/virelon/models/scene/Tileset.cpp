#include "virelon/models/scene/Tileset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/ClassInfo.h"
#include "core/Lasting.h"
#include "core/Numbers.h"
#include "virelon/Config.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/Media.h"

namespace virelon::models {

const core::ClassInfo& Tile::staticClassInfo() {
  static const core::ClassInfo info = core::ClassBuilder<Tile>("virelon.models.scene.Tile")
                                          .field("tileID", &Tile::tileID)
                                          .field("collisionID", &Tile::collisionID)
                                          .field("metadata", &Tile::metadata)
                                          .field("currFrame", &Tile::currFrame)
                                          .build();
  return info;
}

std::string graphicsPath(const std::string& name) { return "assets/graphics/" + EngineState::IMG_BASE + "/" + name; }

std::string Tileset::sheetPath() const { return graphicsPath("tileset-" + core::formatInt(ID) + ".png"); }

bool Tileset::giveUpDecodedSheet() {
  bool any = pixels && pixels->dropDecodedCopy();
  if (flTileset && flTileset->bitmapData()) any |= flTileset->bitmapData()->dropDecodedCopy();
  for (const auto& t : tiles) {
    if (t && t->pixels) any |= t->pixels->dropDecodedCopy();
  }
  return any;
}

namespace {

std::shared_ptr<platform::BitmapData> loadImage(const std::string& path, std::string_view use) {
  return Media::readImage(path, use);
}

// The padded layout of a sheet of cw x ch pixel cells (see Tileset::convertPixels), made in
// place: `image` is the padded copy's size and its rows 0 .. sheetHeight - 1 hold the sheet's
// rows in their first sheetWidth pixels. Every padded row is written once, from the last to the
// first: each cell's interior as in the sheet (alpha made opaque for an opaque sheet), its
// border the colour of the cell's edge beside it with alpha 0, the corners and whatever lies
// past the last whole cell (a partial cell) clear. A pixel only ever moves down or right, to a
// row no earlier than its own, so the sheet row a padded row is made from has not yet been
// overwritten when it is read.
void spreadCells(platform::BitmapData& image, int32_t sheetWidth, int32_t sheetHeight, int32_t cw, int32_t ch,
                 bool opaqueSheet) {
  const int32_t across = cw > 0 ? sheetWidth / cw : 0;
  const int32_t down = ch > 0 ? sheetHeight / ch : 0;
  const size_t stride = size_t(image.width());
  if (stride == 0) return;
  uint32_t* out = image.mutablePixels();
  const uint32_t opaque = opaqueSheet ? 0xFF000000u : 0u;
  const size_t cells = across > 0 && down > 0 ? size_t(across) : 0, w = size_t(std::max(cw, 0)), block = w + 2;
  // A border ring's row: the rgb of sheet row `from`, alpha 0. Walked from the right, as the
  // first padded row is made from the sheet row stored in the same place.
  auto borderRow = [&](size_t row, size_t from) {
    uint32_t* d = out + row * stride;
    const uint32_t* s = out + from * stride;
    std::fill(d + cells * block, d + stride, 0u);
    for (size_t c = cells; c-- > 0;) {
      d[c * block + w + 1] = 0;
      for (size_t x = w; x-- > 0;) d[c * block + 1 + x] = s[c * w + x] & 0xFFFFFFu;
      d[c * block] = 0;
    }
  };
  // An interior row, made from a sheet row stored in an earlier row.
  auto interiorRow = [&](size_t row, size_t from) {
    uint32_t* d = out + row * stride;
    const uint32_t* s = out + from * stride;
    for (size_t c = 0; c < cells; ++c) {
      uint32_t* cell = d + c * block;
      const uint32_t* in = s + c * w;
      cell[0] = in[0] & 0xFFFFFFu;
      if (opaque) {
        for (size_t x = 0; x < w; ++x) cell[1 + x] = in[x] | opaque;
      } else {
        std::memcpy(cell + 1, in, w * sizeof(uint32_t));
      }
      cell[w + 1] = in[w - 1] & 0xFFFFFFu;
    }
    std::fill(d + cells * block, d + stride, 0u);
  };
  const size_t bands = cells > 0 ? size_t(down) : 0, band = size_t(ch) + 2;
  std::fill(out + bands * band * stride, out + size_t(image.height()) * stride, 0u);
  for (size_t r = bands; r-- > 0;) {
    const size_t top = r * band, first = r * size_t(ch);
    borderRow(top + band - 1, first + size_t(ch) - 1);
    for (size_t j = size_t(ch); j-- > 0;) interiorRow(top + 1 + j, first + j);
    borderRow(top, first);
  }
}

// The padded copy's size for a sheet of width x height pixels.
std::pair<int, int> paddedSize(int width, int height, int32_t cw, int32_t ch) {
  const int32_t across = cw > 0 ? width / cw : 0;
  const int32_t down = ch > 0 ? height / ch : 0;
  return {width + 2 * across, height + 2 * down};
}

// The padded copy of a sheet of cw x ch pixel cells.
std::shared_ptr<platform::BitmapData> padCells(const platform::BitmapData& source, int32_t cw, int32_t ch) {
  const auto [width, height] = paddedSize(source.width(), source.height(), cw, ch);
  auto result = platform::BitmapData::createForOverwrite(width, height, true);
  if (result->width() == 0) return result;
  if (!source.readable()) {
    uint32_t* out = result->mutablePixels();
    std::fill(out, out + size_t(width) * size_t(height), 0u);
    return result;
  }
  uint32_t* out = result->mutablePixels();
  const uint32_t* in = source.pixels();
  for (int32_t y = 0; y < source.height(); ++y)
    std::memcpy(out + size_t(y) * size_t(width), in + size_t(y) * size_t(source.width()),
                size_t(source.width()) * sizeof(uint32_t));
  spreadCells(*result, source.width(), source.height(), cw, ch, !source.transparent());
  return result;
}

// The padded copy decoded from a sheet's file into its own storage, with no image of the sheet
// on the way; the sheet's size is written to `sheet`. None when the file is absent or does not
// decode, or the copy would be too large to make.
std::shared_ptr<platform::BitmapData> decodePadded(const platform::AssetLibrary& library, const std::string& path,
                                                   int32_t cw, int32_t ch, std::pair<int, int>& sheet) {
  auto image = library.getBitmapDataFramed(path, [&](int width, int height) {
    sheet = {width, height};
    return paddedSize(width, height, cw, ch);
  });
  if (image) spreadCells(*image, sheet.first, sheet.second, cw, ch, false);
  return image;
}

}  // namespace

// ---- Tile ----------------------------------------------------------------------------------------

Tile::Tile(int32_t id, int32_t collision, std::string meta, int32_t frame, Durations frameDurations,
           AutotileFormatPtr format, std::shared_ptr<const std::unordered_map<int32_t, int32_t>> mergeSet,
           Tileset* owner)
    : tileID(id),
      collisionID(collision),
      metadata(std::move(meta)),
      frameIndex(frame),
      parent(owner),
      durations(frameDurations ? std::move(frameDurations) : std::make_shared<const std::vector<int32_t>>()) {
  const Atlas* atlas = GameModel::get().atlas(parent->atlasID);
  if (format) {
    autotileFormat = std::move(format);
    autotileMergeSet = std::move(mergeSet);
    autotiles.reserve(size_t(autotileFormat->autotileArrayLength));
    for (int32_t i = 0; i < autotileFormat->autotileArrayLength; ++i) {
      autotiles.push_back(std::make_shared<Tile>(tileID, collisionID, metadata, frameIndex, durations, nullptr, nullptr,
                                                 parent));
    }
  }
  if (atlas != nullptr && atlas->active) loadGraphics();
  currFrame = 0;
  currTime = 0;
  updateSource = false;
}

void Tile::update(double elapsed) {
  if (durations->size() == 1 || EngineState::paused) return;
  currTime += core::toInt32(std::floor(elapsed));
  const int32_t d = currFrame >= 0 && size_t(currFrame) < durations->size() ? (*durations)[size_t(currFrame)] : 0;
  if (currTime > d) {
    currTime -= d;
    updateSource = true;
    currFrame = size_t(currFrame) + 1 < durations->size() ? currFrame + 1 : 0;
  }
}

void Tile::loadGraphics() {
  // Graphics come and go with scenes, also when a resource's build loads them.
  const core::lasting::Pause heap;
  std::shared_ptr<platform::BitmapData> image;
  if (durations->size() > 1 || autotileFormat) {
    image = loadImage(graphicsPath("tileset-" + core::formatInt(parent->ID) + "-" + core::formatInt(tileID) + ".png"),
                      Media::resourceUse("tileset", parent->ID, parent->name) + ", tile " + core::formatInt(tileID));
  }
  if (autotileFormat) {
    if (!image) return;  // no template: the pieces draw from the sheet
    auto strips = createAutotileAnimations(*image, *autotileFormat);
    for (size_t i = 0; i < strips.size() && i < autotiles.size(); ++i) autotiles[i]->loadAnimationPixels(strips[i]);
    return;
  }
  loadAnimationPixels(std::move(image));
}

void Tile::unloadGraphics() {
  pixels = nullptr;
  data = nullptr;
  for (auto& piece : autotiles) piece->unloadGraphics();
}

void Tile::loadAnimationPixels(std::shared_ptr<platform::BitmapData> image) {
  if (!image) return;
  pixels = image;
  data = std::make_shared<platform::Tileset>(std::move(image));
  const size_t frames = durations->size();
  for (size_t i = 0; i < frames; ++i) {
    currFrame = int32_t(i);
    data->addRect(getSource(parent->tileWidth, parent->tileHeight));
  }
}

platform::Rectangle Tile::getSource(int32_t width, int32_t height) const {
  return platform::Rectangle(EngineState::SCALE * (double(currFrame) * width), 0, EngineState::SCALE * width,
                             EngineState::SCALE * height);
}

std::vector<std::shared_ptr<platform::BitmapData>> Tile::createAutotileAnimations(const platform::BitmapData& image,
                                                                                  const AutotileFormat& format) {
  std::vector<std::shared_ptr<platform::BitmapData>> strips;
  // A template without frames still holds one block; a format without a block size has none.
  const int32_t frames = std::max<int32_t>(1, int32_t(durations->size()));
  if (format.tilesAcross <= 0 || format.tilesDown <= 0) return strips;
  const int32_t tw = image.width() / frames / format.tilesAcross;
  const int32_t th = image.height() / format.tilesDown;
  const int32_t hw = core::toInt32(tw * 0.5), hh = core::toInt32(th * 0.5);
  platform::Rectangle quarter(0, 0, hw, hh);
  auto sourceRect = [&](const platform::Point& p, double xOffset) -> const platform::Rectangle& {
    quarter.x = quarter.width * p.x + xOffset;
    quarter.y = quarter.height * p.y;
    return quarter;
  };
  strips.reserve(format.animCorners.size());
  for (const CornersPtr& c : format.animCorners) {
    if (!c) {
      // A flags value the format has no corner set for: a piece with nothing to show.
      strips.push_back(platform::BitmapData::create(tw * frames, th, true, 0));
      continue;
    }
    auto strip = platform::BitmapData::create(tw * frames, th);
    for (int32_t i = 0; i < frames; ++i) {
      const double fx = double(tw) * i;
      const double off = double(format.tilesAcross) * i * tw;
      strip->copyPixels(image, sourceRect(c->tl, off), platform::Point(fx, 0));
      strip->copyPixels(image, sourceRect(c->tr, off), platform::Point(fx + hw, 0));
      strip->copyPixels(image, sourceRect(c->br, off), platform::Point(fx + hw, hh));
      strip->copyPixels(image, sourceRect(c->bl, off), platform::Point(fx, hh));
    }
    strips.push_back(std::move(strip));
  }
  return strips;
}

// ---- Tileset -------------------------------------------------------------------------------------

Tileset::Tileset(int32_t id, int32_t atlas, std::string tilesetName, int32_t across, int32_t down, int32_t tw,
                 int32_t th, bool readable)
    : Resource(id, std::move(tilesetName), atlas),
      framesAcross(across),
      framesDown(down),
      tileWidth(tw),
      tileHeight(th),
      readableImages(readable) {}

void Tileset::loadGraphics() {
  // Graphics come and go with scenes, also when a resource's build loads them.
  const core::lasting::Pause heap;
  if (graphicsLoaded) return;
  std::shared_ptr<platform::BitmapData> padded = loadPaddedSheet();
  if (!padded) pixels = loadImage(sheetPath(), Media::resourceUse("tileset", ID, name));
  for (auto& t : tiles) {
    if (t) t->loadGraphics();
  }
  if (padded) {
    useSheet(std::move(padded));
  } else {
    setupFLTileset();
  }
  if (Config::disposeImages && !readableImages && pixels) pixels->dispose();
  graphicsLoaded = true;
}

platform::BitmapData::Source Tileset::paddedSource() const {
  return [library = Media::assets, path = sheetPath(), cw = core::toInt32(EngineState::SCALE * tileWidth),
          ch = core::toInt32(EngineState::SCALE * tileHeight)]() -> std::shared_ptr<platform::BitmapData> {
    std::pair<int, int> sheet;
    return decodePadded(*library, path, cw, ch, sheet);
  };
}

std::shared_ptr<platform::BitmapData> Tileset::loadPaddedSheet() {
  const std::shared_ptr<platform::AssetLibrary> library = Media::assets;
  if (!library) return nullptr;
  const std::string path = sheetPath();
  std::pair<int, int> sheet;
  std::shared_ptr<platform::BitmapData> padded =
      decodePadded(*library, path, core::toInt32(EngineState::SCALE * tileWidth),
                   core::toInt32(EngineState::SCALE * tileHeight), sheet);
  if (!padded) return nullptr;
  // The sheet itself is drawn from nowhere; it is decoded again from its file only if read.
  pixels = platform::BitmapData::createDeferred(sheet.first, sheet.second,
                                                [library, path] { return library->getBitmapData(path, false); });
  padded->setSource(paddedSource());
  return padded;
}

void Tileset::setupFLTileset() {
  sheetCells.clear();
  if (!pixels) return;
  std::shared_ptr<platform::BitmapData> padded = convertPixels(*pixels);
  // A copy of the sheet as decoded from its file can be made again the same way, so a texture
  // holding it lets its CPU pixels go like those of any image decoded from a file.
  if (pixels->remakeable() && Media::assets) padded->setSource(paddedSource());
  useSheet(std::move(padded));
}

void Tileset::useSheet(std::shared_ptr<platform::BitmapData> padded) {
  flTileset = std::make_shared<platform::Tileset>(std::move(padded));
  // One block for the whole tileset, not a node per tile.
  sheetCells.assign(tiles.size(), -1);
  for (size_t id = 0; id < tiles.size(); ++id) {
    if (tiles[id]) sheetCells[id] = flTileset->addRect(getImageSourceForTile(int32_t(id), tileWidth, tileHeight));
  }
}

std::shared_ptr<platform::BitmapData> Tileset::convertPixels(const platform::BitmapData& source) const {
  return padCells(source, core::toInt32(EngineState::SCALE * tileWidth), core::toInt32(EngineState::SCALE * tileHeight));
}

platform::Rectangle Tileset::getImageSourceForTile(int32_t id, int32_t width, int32_t height) const {
  double x = 0, y = 0;
  if (const Tile* t = tile(id)) {
    // A sheet without a row width (never in game data) counts as one cell per row.
    const int32_t across = framesAcross > 0 ? framesAcross : 1;
    const int64_t f = t->frameIndex;
    const double row = std::floor(double(f) / across);
    const int64_t col = f % across;
    x = width * double(col) * EngineState::SCALE + 2 * double(col) + 1;
    y = height * row * EngineState::SCALE + 2 * row + 1;
  }
  return platform::Rectangle(x, y, width * EngineState::SCALE, height * EngineState::SCALE);
}

void Tileset::unloadGraphics() {
  if (!graphicsLoaded) return;
  if (pixels && pixels->readable()) pixels->dispose();
  pixels = nullptr;
  flTileset = nullptr;
  // The sheet's cells go with the sheet (a load makes them anew): the tileset is kept for the
  // run, and their block, made while some scene was loaded, would keep a page of it resident.
  sheetCells = std::vector<int32_t>();
  for (auto& t : tiles) {
    if (t) t->unloadGraphics();
  }
  graphicsLoaded = false;
}

void Tileset::reloadGraphics(int32_t subID) {
  if (subID == -1) {
    unloadGraphics();
    loadGraphics();
    for (auto& t : tiles) {
      if (t) t->updateSource = true;
    }
  } else if (Tile* t = tile(subID)) {
    t->unloadGraphics();
    t->loadGraphics();
  }
  if (SceneWorld::current != nullptr) SceneWorld::current->tileUpdated = true;
}

}  // namespace virelon::models
