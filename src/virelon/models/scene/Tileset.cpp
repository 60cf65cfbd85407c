#include "virelon/models/scene/Tileset.h"

#include <algorithm>
#include <cmath>

#include "core/ClassInfo.h"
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

std::shared_ptr<platform::BitmapData> loadImage(const std::string& path) {
  return Media::readImage(path);
}

// The padded copy of a sheet of cw x ch pixel cells (see Tileset::convertPixels).
std::shared_ptr<platform::BitmapData> padCells(const platform::BitmapData& source, int32_t cw, int32_t ch) {
  const int32_t across = cw > 0 ? source.width() / cw : 0;
  const int32_t down = ch > 0 ? source.height() / ch : 0;
  auto result = platform::BitmapData::createForOverwrite(source.width() + 2 * across, source.height() + 2 * down, true);
  const size_t stride = size_t(result->width());
  if (stride == 0) return result;
  uint32_t* out = result->mutablePixels();
  // Every pixel is written once, row by row: each cell's interior as in the sheet, its border
  // the colour of the cell's edge beside it with alpha 0, the corners and whatever lies past the
  // last whole cell (a partial cell) clear.
  const uint32_t* in = source.readable() && across > 0 && down > 0 ? source.pixels() : nullptr;
  const size_t inStride = size_t(source.width());
  const uint32_t opaque = source.transparent() ? 0u : 0xFF000000u;
  const size_t cells = in ? size_t(across) : 0, w = size_t(std::max(cw, 0)), block = w + 2;
  // A row of cells: the border ring's row (rgb of the sheet row `from`, alpha 0) or an interior row.
  auto borderRow = [&](uint32_t* row, const uint32_t* from) {
    for (size_t c = 0; c < cells; ++c) {
      uint32_t* d = row + c * block;
      const uint32_t* s = from + c * w;
      d[0] = 0;
      for (size_t x = 0; x < w; ++x) d[1 + x] = s[x] & 0xFFFFFFu;
      d[w + 1] = 0;
    }
    std::fill(row + cells * block, row + stride, 0u);
  };
  auto interiorRow = [&](uint32_t* row, const uint32_t* from) {
    for (size_t c = 0; c < cells; ++c) {
      uint32_t* d = row + c * block;
      const uint32_t* s = from + c * w;
      d[0] = s[0] & 0xFFFFFFu;
      for (size_t x = 0; x < w; ++x) d[1 + x] = s[x] | opaque;
      d[w + 1] = s[w - 1] & 0xFFFFFFu;
    }
    std::fill(row + cells * block, row + stride, 0u);
  };
  size_t y = 0;
  if (in) {
    for (int32_t r = 0; r < down; ++r) {
      const uint32_t* first = in + size_t(r) * size_t(ch) * inStride;
      borderRow(out + y++ * stride, first);
      for (int32_t j = 0; j < ch; ++j) interiorRow(out + y++ * stride, first + size_t(j) * inStride);
      borderRow(out + y++ * stride, first + size_t(ch - 1) * inStride);
    }
  }
  std::fill(out + y * stride, out + size_t(result->height()) * stride, 0u);
  return result;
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
  std::shared_ptr<platform::BitmapData> image;
  if (durations->size() > 1 || autotileFormat) {
    image = loadImage(graphicsPath("tileset-" + core::formatInt(parent->ID) + "-" + core::formatInt(tileID) + ".png"));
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
  if (graphicsLoaded) return;
  pixels = loadImage(sheetPath());
  for (auto& t : tiles) {
    if (t) t->loadGraphics();
  }
  setupFLTileset();
  if (Config::disposeImages && !readableImages && pixels) pixels->dispose();
  graphicsLoaded = true;
}

void Tileset::setupFLTileset() {
  sheetMap.clear();
  if (!pixels) return;
  std::shared_ptr<platform::BitmapData> padded = convertPixels(*pixels);
  // A copy of the sheet as decoded from its file can be made again the same way, so a texture
  // holding it lets its CPU pixels go like those of any image decoded from a file.
  if (pixels->remakeable() && Media::assets) {
    padded->setSource([library = Media::assets, path = sheetPath(),
                       cw = core::toInt32(EngineState::SCALE * tileWidth),
                       ch = core::toInt32(EngineState::SCALE * tileHeight)]() -> std::shared_ptr<platform::BitmapData> {
      const std::shared_ptr<platform::BitmapData> sheet = library->getBitmapData(path, false);
      return sheet ? padCells(*sheet, cw, ch) : nullptr;
    });
  }
  flTileset = std::make_shared<platform::Tileset>(std::move(padded));
  for (auto& t : tiles) {
    if (!t) continue;
    sheetMap[t->tileID] = flTileset->addRect(getImageSourceForTile(t->tileID, tileWidth, tileHeight));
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
