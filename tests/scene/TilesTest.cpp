// Tilesets, tiles, the tile layer's drawing and autotiling.
#include <algorithm>

#include "SceneData.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/models/scene/Tileset.h"

namespace {

using namespace scenetest;
using virelon::Engine;
using virelon::models::AutotileFormat;
using virelon::models::Corners;
using virelon::models::CornersPtr;
using virelon::models::Tile;
using virelon::models::TileLayer;
using virelon::models::Tileset;

class Tiles : public AssetFolder {
 protected:
  void SetUp() override {
    AssetFolder::SetUp();
    virelon::models::GameModel::install(std::make_unique<virelon::models::GameModel>(false));
  }
  std::shared_ptr<Tileset> tileset(int tw, int across, int count) {
    auto ts = std::make_shared<Tileset>(7, -1, "T", across, 1, tw, tw, false);
    for (int id = 0; id < count; ++id) ts->tiles.push_back(still(*ts, id));
    return ts;
  }
  static std::unique_ptr<Tile> still(Tileset& ts, int id, std::vector<int32_t> durations = {100}) {
    return std::make_unique<Tile>(id, -1, "", id, std::make_shared<std::vector<int32_t>>(std::move(durations)), nullptr,
                                  nullptr, &ts);
  }
};

TEST_F(Tiles, PaddedCopyRepeatsEachCellsEdgeAndDropsPartialCells) {
  auto ts = tileset(16, 2, 2);
  // Two 16 x 16 cells (red, then green) and 8 more columns that make no whole cell.
  auto sheet = picture(40, 16, [](int x, int) { return x < 16 ? 0xFFFF0000u : x < 32 ? 0xFF00FF00u : 0xFF0000FFu; });
  auto padded = ts->convertPixels(*sheet);
  EXPECT_EQ(padded->width(), 44);
  EXPECT_EQ(padded->height(), 18);
  EXPECT_EQ(padded->getPixel(19, 1), 0x00FF00u);  // cell 1 starts at (19, 1)
  EXPECT_EQ(padded->getPixel(18, 5), 0x00FF00u);  // its left border repeats its own column
  EXPECT_EQ(padded->getPixel(17, 5), 0xFF0000u);  // cell 0's right border repeats cell 0
  EXPECT_EQ(padded->getPixel32(40, 5), 0u);       // the partial cell is not copied
  // Borders keep alpha 0, corners and whatever is past the last whole cell stay clear, and the
  // interiors are the sheet's.
  for (int y = 0; y < 18; ++y) {
    for (int x = 0; x < 44; ++x) {
      const int cell = x / 18, cx = x % 18;
      const bool inside = cell < 2 && cx >= 1 && cx <= 16 && y >= 1 && y <= 16;
      const bool border = cell < 2 && (cx >= 1 && cx <= 16) != (y >= 1 && y <= 16);
      const uint32_t colour = cell == 0 ? 0xFF0000u : 0x00FF00u;
      const uint32_t want = inside ? 0xFF000000u | colour : border ? colour : 0u;
      ASSERT_EQ(padded->getPixel32(x, y), want) << x << ", " << y;
    }
  }
  const auto r = ts->getImageSourceForTile(1, 16, 16);
  EXPECT_EQ(r, platform::Rectangle(19, 1, 16, 16));
  Engine::SCALE = 2;
  auto wide = tileset(16, 3, 6);
  wide->tiles[5]->frameIndex = 5;  // row 1, column 2
  EXPECT_EQ(wide->getImageSourceForTile(5, 16, 16), platform::Rectangle(69, 35, 32, 32));
  EXPECT_EQ(wide->getImageSourceForTile(99, 16, 16), platform::Rectangle(0, 0, 32, 32));
}

// The padded copy as defined, pixel by pixel: for cells of cw x ch, whole cells only.
void expectPadded(const platform::BitmapData& padded, const platform::BitmapData& sheet, int cw, int ch) {
  const int across = sheet.width() / cw, down = sheet.height() / ch;
  ASSERT_EQ(padded.width(), sheet.width() + 2 * across);
  ASSERT_EQ(padded.height(), sheet.height() + 2 * down);
  int wrong = 0;
  for (int y = 0; y < padded.height(); ++y) {
    for (int x = 0; x < padded.width(); ++x) {
      const int c = x / (cw + 2), cx = x % (cw + 2) - 1, r = y / (ch + 2), cy = y % (ch + 2) - 1;
      const bool inX = cx >= 0 && cx < cw, inY = cy >= 0 && cy < ch;
      uint32_t want = 0;
      if (c < across && r < down && (inX || inY)) {
        const uint32_t from = sheet.getPixel32(c * cw + std::clamp(cx, 0, cw - 1), r * ch + std::clamp(cy, 0, ch - 1));
        want = inX && inY ? from : from & 0xFFFFFFu;
      }
      if (padded.getPixel32(x, y) != want && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << ", " << y;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A sheet loaded from its file is padded as it is decoded, with no copy of the sheet made: three
// rows of three 5 x 4 cells plus a partial column and row, every pixel its own colour, some
// translucent. The sheet itself is decoded again from the file only when read.
TEST_F(Tiles, ALoadedSheetIsPaddedAsDecodedAndItsOwnImageOnlyWhenRead) {
  const auto colour = [](int x, int y) { return uint32_t((x * 7 + y * 3) % 5 == 0 ? 0x40 : 0xFF) << 24 | uint32_t(x << 8 | y); };
  const auto sheet = picture(17, 14, colour);
  writePng("assets/graphics/1x/tileset-7.png", *sheet);
  auto ts = std::make_shared<Tileset>(7, -1, "T", 3, 3, 5, 4, false);
  for (int id = 0; id < 9; ++id) ts->tiles.push_back(still(*ts, id));
  const uint64_t remade = platform::BitmapData::remadeCount();
  ts->loadGraphics();
  ASSERT_TRUE(ts->flTileset && ts->flTileset->bitmapData());
  expectPadded(*ts->flTileset->bitmapData(), *sheet, 5, 4);
  EXPECT_EQ(platform::BitmapData::remadeCount(), remade);
  ASSERT_TRUE(ts->pixels);
  EXPECT_FALSE(ts->pixels->pixelsHeld());
  EXPECT_EQ(std::pair(ts->pixels->width(), ts->pixels->height()), std::pair(17, 14));
  EXPECT_EQ(ts->pixels->getPixel32(16, 13), colour(16, 13));
  EXPECT_EQ(platform::BitmapData::remadeCount(), remade + 1);
  // The same layout made from an image, opaque or not.
  expectPadded(*ts->convertPixels(*sheet), *sheet, 5, 4);
  auto opaque = platform::BitmapData::create(17, 14, false, 0);
  opaque->copyPixels(*sheet, sheet->rect(), {});
  expectPadded(*ts->convertPixels(*opaque), *opaque, 5, 4);
}

// Each tile's cell in the padded sheet, by tile id: ids without a tile, and every id while the
// graphics are not loaded, draw from cell 0. The cells go with an unload and come back the same.
TEST_F(Tiles, SheetCellsFollowTheTileIdsAndGoWithTheGraphics) {
  writePng("assets/graphics/1x/tileset-7.png", *picture(48, 16, [](int, int) { return 0xFF204060u; }));
  auto ts = tileset(16, 3, 0);
  for (int id : {0, 2}) {
    if (ts->tiles.size() <= size_t(id)) ts->tiles.resize(size_t(id) + 1);
    ts->tiles[size_t(id)] = still(*ts, id);
  }
  ts->loadGraphics();
  ASSERT_TRUE(ts->flTileset);
  const auto cells = [&] {
    return std::vector<int32_t>{ts->sheetCell(0), ts->sheetCell(1), ts->sheetCell(2), ts->sheetCell(3),
                                ts->sheetCell(-1)};
  };
  const std::vector<int32_t> loaded = cells();
  EXPECT_EQ(loaded, (std::vector<int32_t>{0, 0, 1, 0, 0}));
  ASSERT_NE(ts->flTileset->getRect(1), nullptr);
  EXPECT_EQ(*ts->flTileset->getRect(1), ts->getImageSourceForTile(2, 16, 16));
  ts->unloadGraphics();
  EXPECT_TRUE(ts->sheetCells.empty());
  EXPECT_EQ(ts->sheetCells.capacity(), 0u);
  ts->loadGraphics();
  EXPECT_EQ(cells(), loaded);
}

// Loaded from its files, the sheet, its padded copy and an animated tile's strip can each give
// their CPU pixels up (a texture holds what is drawn) and read the same once made again from the
// files; a padded copy of a sheet that came from no file keeps its pixels.
TEST_F(Tiles, LoadedSheetsAndStripsGiveUpTheirPixelsAndReadTheSameAgain) {
  writePng("assets/graphics/1x/tileset-7.png",
           *picture(32, 16, [](int x, int y) { return x < 16 ? 0xFFFF0000u | uint32_t(y) : 0xFF00FF00u | uint32_t(x); }));
  writePng("assets/graphics/1x/tileset-7-1.png", *picture(32, 16, [](int x, int) { return 0xFF000080u | uint32_t(x); }));
  auto ts = tileset(16, 2, 1);
  ts->tiles.push_back(still(*ts, 1, {100, 100}));
  ts->loadGraphics();
  ASSERT_TRUE(ts->flTileset && ts->flTileset->bitmapData());
  const std::shared_ptr<platform::BitmapData> padded = ts->flTileset->bitmapData();
  const std::shared_ptr<platform::BitmapData> strip = ts->tiles[1]->pixels;
  ASSERT_TRUE(strip);
  const auto paddedBefore = padded->clone(), stripBefore = strip->clone();

  EXPECT_TRUE(ts->giveUpDecodedSheet());
  EXPECT_FALSE(padded->pixelsHeld());
  EXPECT_FALSE(strip->pixelsHeld());
  EXPECT_FALSE(ts->giveUpDecodedSheet()) << "nothing left to give up";
  for (const auto& [image, before] : {std::pair{padded, paddedBefore}, std::pair{strip, stripBefore}}) {
    ASSERT_EQ(image->width(), before->width());
    int differing = 0;
    for (int y = 0; y < image->height(); ++y)
      for (int x = 0; x < image->width(); ++x) differing += image->getPixel32(x, y) != before->getPixel32(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(image->pixelsHeld());
  }

  auto made = tileset(16, 2, 2);
  made->pixels = picture(32, 16, [](int, int) { return 0xFF102030u; });
  made->setupFLTileset();
  EXPECT_FALSE(made->giveUpDecodedSheet());
  EXPECT_TRUE(made->flTileset->bitmapData()->pixelsHeld());
}

TEST_F(Tiles, FrameClockHoldsTheFirstFrameOneStepLongerAndStopsWhilePaused) {
  auto ts = tileset(16, 1, 0);
  auto t = still(*ts, 0, {100, 200});
  std::vector<int> changes;
  for (int step = 1; step <= 41; ++step) {
    const int32_t before = t->currFrame;
    t->update(10);
    if (t->currFrame != before) changes.push_back(step);
  }
  EXPECT_EQ(changes, (std::vector<int>{11, 31, 41}));  // 11 steps of frame 0, 20 of frame 1, 10 of frame 0
  Engine::paused = true;
  const int32_t time = t->currTime;
  t->update(10);
  EXPECT_EQ(t->currTime, time);
  Engine::paused = false;
  t->update(1000);  // one frame at most, the rest kept
  EXPECT_EQ(t->currFrame, 0);
  EXPECT_EQ(t->currTime, 10 + 1000 - 200);
}

TEST_F(Tiles, DrawPlacesOnlyTheCellsAroundTheView) {
  auto ts = tileset(32, 1, 1);
  ts->flTileset = std::make_shared<platform::Tileset>(platform::BitmapData::create(34, 34));
  ts->sheetCells = {ts->flTileset->addRect(platform::Rectangle(1, 1, 32, 32))};
  virelon::models::Scene scene(1, "S");
  scene.tileWidth = scene.tileHeight = 32;
  Engine::sceneWidth = 3200;
  Engine::sceneHeight = 640;
  TileLayer layer(0, &scene, 100, 20);
  layer.draw(0, 0);
  EXPECT_EQ(layer.placedTiles(), 0);  // a layer that never got a tile draws nothing
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 100; ++c) layer.setTileAt(r, c, ts->tile(0));
  struct Row {
    int x, y, tiles;
  };
  for (const Row& row : {Row{0, 0, 22 * 12}, Row{100, 40, 22 * 12}, Row{3136, 0, 2 * 12}, Row{-40, -40, 21 * 11}}) {
    layer.draw(row.x, row.y);
    EXPECT_EQ(layer.placedTiles(), row.tiles) << row.x << ", " << row.y;
  }
  layer.draw(100, 40);
  const auto& placed = layer.getTilemap(ts->flTileset).tiles().tiles();
  EXPECT_EQ(placed.front()->x, 3 * 32);
  EXPECT_EQ(placed.front()->y, 32);
  // A tile's frame change is taken in by the next drawing that shows the tile, and only by one.
  auto far = still(*ts, 1);
  layer.setTileAt(19, 99, far.get());
  ts->tile(0)->updateSource = far->updateSource = true;
  layer.draw(0, 0);
  EXPECT_FALSE(ts->tile(0)->updateSource);
  EXPECT_TRUE(far->updateSource);
  layer.draw(3136, 640 - 32 * 11);
  EXPECT_FALSE(far->updateSource);
  EXPECT_EQ(layer.getTileAt(5, 200), nullptr);
  layer.setTileAt(5, 200, ts->tile(0));  // outside: nothing changes, nothing breaks
}

TEST_F(Tiles, ALayerMadeAfterOthersWentStartsEmptyAtAnySize) {
  // Layers let go leave their cell storage for the next ones: none of their tiles or pieces shows.
  auto ts = tileset(32, 1, 2);
  virelon::models::Scene scene(1, "S");
  for (const auto& [cols, rows] : {std::pair{6, 4}, std::pair{12, 9}}) {
    auto full = std::make_unique<TileLayer>(0, &scene, cols, rows);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        full->setTileAt(r, c, ts->tile(c % 2));
        full->setAutotileAt(r, c, 7);
      }
  }
  for (const auto& [cols, rows] : {std::pair{3, 2}, std::pair{12, 9}, std::pair{20, 10}}) {
    TileLayer layer(0, &scene, cols, rows);
    EXPECT_TRUE(layer.noTiles);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        EXPECT_EQ(layer.getTileAt(r, c), nullptr) << cols << " x " << rows << " at " << r << ", " << c;
        EXPECT_EQ(layer.autotileAt(r, c), 0) << cols << " x " << rows << " at " << r << ", " << c;
      }
    layer.setTileAt(rows - 1, cols - 1, ts->tile(1));
  }
}

TEST_F(Tiles, AutotileFlagsComeFromNeighboursThatDiffer) {
  // One corner set per flags value, so a cell's piece index is its flags value.
  std::vector<CornersPtr> corners;
  for (int v = 0; v < 256; ++v) corners.push_back(std::make_shared<Corners>(platform::Point(), platform::Point(),
                                                                            platform::Point(), platform::Point()));
  auto format = std::make_shared<AutotileFormat>("f", 1, 1, 1, corners);
  EXPECT_EQ(format->autotileArrayLength, 256);
  auto ts = tileset(32, 1, 0);
  auto durations = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{100});
  Tile a(0, -1, "", 0, durations, format, nullptr, ts.get());
  Tile b(1, -1, "", 0, durations, format, nullptr, ts.get());
  virelon::models::Scene scene(1, "S");
  TileLayer layer(0, &scene, 5, 5);
  layer.setTileAt(2, 2, &a);
  EXPECT_EQ(layer.autotileAt(2, 2), 255);  // alone
  layer.setTileAt(0, 0, &a);
  EXPECT_EQ(layer.autotileAt(0, 0), 4 + 64 + 128);  // the edge counts as the same tile
  layer.clear();
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) layer.setTileAt(r, c, &a);
  EXPECT_EQ(layer.autotileAt(2, 2), 0);
  EXPECT_EQ(layer.autotileAt(1, 2), 1 + 2 + 32);
  layer.setTileAt(2, 4, &b);  // a different autotile: a side flag for both
  EXPECT_EQ(layer.autotileAt(2, 3) & 64, 64);
  EXPECT_EQ(layer.autotileAt(2, 4) & 16, 16);
  layer.setTileAt(2, 2, &a, false);
  EXPECT_EQ(layer.autotileAt(2, 2), 0);
}

TEST_F(Tiles, FormatsNumberCornerSetsByIdentityAndNullSetsDrawNothing) {
  auto shared = std::make_shared<Corners>(platform::Point(0, 0), platform::Point(1, 0), platform::Point(0, 1),
                                          platform::Point(1, 1));
  auto equal = std::make_shared<Corners>(*shared);
  std::vector<CornersPtr> list(256, shared);
  list[7] = equal;
  list[9] = nullptr;
  AutotileFormat f("f", 1, 1, 1, list);
  EXPECT_EQ(f.autotileArrayLength, 3);
  EXPECT_EQ(f.animIndex[7], 1);
  EXPECT_EQ(f.animIndex[9], 2);
  EXPECT_EQ(shared->toString(), "TL: " + platform::Point(0, 0).toString() + ", TR: " + platform::Point(1, 0).toString() +
                                    ", BL: " + platform::Point(0, 1).toString() + ", BR: " + platform::Point(1, 1).toString());
  // A short list (fewer than 256 sets) counts the rest as null, and composing skips them.
  AutotileFormat shortList("s", 2, 2, 1, {shared});
  EXPECT_EQ(shortList.autotileArrayLength, 2);
  auto ts = tileset(16, 1, 0);
  Tile t(0, -1, "", 0, std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{100, 100}), nullptr, nullptr,
         ts.get());
  // Two frames, a block 2 tiles across: frame 1's quarters come from x offset 64.
  auto templ = picture(128, 32, [](int x, int) { return x < 64 ? 0xFF111111u : 0xFF222222u; });
  auto strips = t.createAutotileAnimations(*templ, shortList);
  ASSERT_EQ(strips.size(), 2u);
  EXPECT_EQ(strips[0]->width(), 64);
  EXPECT_EQ(strips[0]->getPixel(48, 20), 0x222222u);
  EXPECT_EQ(strips[0]->getPixel(10, 10), 0x111111u);
  EXPECT_EQ(strips[1]->getPixel32(10, 10), 0u);
}

}  // namespace
