// The scene tile file: the layout, the cell walk, and bad files (truncated, ids past the
// tileset, piece indices past an autotile's pieces, counts that cover nothing).
#include <stdexcept>

#include "SceneData.h"
#include "core/Trace.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/models/scene/Tileset.h"

namespace {

using namespace scenetest;
using virelon::models::Scene;
using virelon::models::Tile;

// Tileset 7: tile 0 still, tile 1 solid, tile 2 animated (100, 200 ms).
std::vector<Obj> tileset7(mbs::tools::MbsWriter& w) {
  auto t = make<MbsTileset>(w);
  t->setId(7);
  t->setAtlasID(-1);
  t->setAcross(3);
  t->setDown(1);
  t->setTileWidth(32);
  t->setTileHeight(32);
  auto& tiles = t->createTiles(3);
  for (int32_t id = 0; id < 3; ++id) {
    MbsTile& tile = tiles.getNextObject();
    tile.setId(id);
    tile.setFrames(id);
    tile.setAutotile(-1);
    tile.setCollision(id == 1 ? 0 : -1);
    auto& d = tile.createDurations(id == 2 ? 2 : 1);
    d.writeInt(100);
    if (id == 2) d.writeInt(200);
  }
  return {Obj(t)};
}

struct Be {
  std::vector<uint8_t> bytes;
  Be& i32(int32_t v) {
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(uint8_t(uint32_t(v) >> s));
    return *this;
  }
  Be& run(int16_t autotile, int16_t tileset, int16_t tile, int16_t count) {
    for (int16_t v : {autotile, tileset, tile, count}) {
      bytes.push_back(uint8_t(uint16_t(v) >> 8));
      bytes.push_back(uint8_t(v));
    }
    return *this;
  }
};

class TileFile : public AssetFolder {
 protected:
  void SetUp() override {
    AssetFolder::SetUp();
    writeData([](auto&, auto&) {}, tileset7);
    scene = std::make_unique<Scene>(1, "Level");
    scene->sceneWidth = 96;
    scene->sceneHeight = 64;
    scene->tileWidth = scene->tileHeight = 32;
    scene->animatedTiles.emplace();
  }
  Tile* tile(int id) { return std::dynamic_pointer_cast<virelon::models::Tileset>(virelon::Data::get().resources.get(7))->tile(id); }
  std::unique_ptr<Scene> scene;
};

TEST_F(TileFile, RunsFillRowByRowAndCellsPastTheLastRowAreIgnored) {
  // 24-byte section: layer 3, reserved 0, runs (0, 7, 2, 5) and (-3, -1, 0, 4).
  Be f;
  f.i32(24).i32(3).i32(0).run(0, 7, 2, 5).run(-3, -1, 0, 4);
  auto layers = scene->readRawLayers(&f.bytes, 1);
  ASSERT_EQ(layers.size(), 1u);
  auto& layer = *layers.at(3);
  EXPECT_EQ(layer.numCols, 3);
  EXPECT_EQ(layer.numRows, 2);
  for (auto [r, c] : {std::pair{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}) EXPECT_EQ(layer.getTileAt(r, c), tile(2));
  EXPECT_EQ(layer.getTileAt(1, 2), nullptr);
  EXPECT_EQ(*scene->animatedTiles, std::vector<Tile*>{tile(2)});
}

TEST_F(TileFile, AutotileValuesSolidCellsAndCounts) {
  Be f;
  // Decoding: -1 -> 0, -2 -> 1, 5 -> 5; count 0 and -2 cover nothing; tile 1 is solid.
  f.i32(8 + 8 * 5).i32(4).i32(0).run(-1, 7, 0, 1).run(-2, 7, 0, 1).run(5, 7, 1, 1).run(0, 7, 0, 0).run(0, 7, 0, -2);
  auto layers = scene->readRawLayers(&f.bytes, 1);
  auto& layer = *layers.at(4);
  EXPECT_EQ(layer.autotileAt(0, 0), 0);
  EXPECT_EQ(layer.autotileAt(0, 1), 1);
  EXPECT_EQ(layer.autotileAt(0, 2), 5);
  EXPECT_EQ(layer.getTileAt(1, 0), nullptr);  // the empty runs did not move the position
  EXPECT_FALSE(layer.grid->getTile(0, 0));
  EXPECT_TRUE(layer.grid->getTile(2, 0));
}

TEST_F(TileFile, BadIdsLeaveCellsEmptyAndDuplicateLayersKeepTheLast) {
  core::TraceCapture traces;
  // Tile id far past the tileset, an unknown tileset, a valid tile id under tileset -1; then a
  // second section for the same layer.
  Be g;
  g.i32(8 + 8 * 3).i32(8 + 8).i32(3).i32(0).run(0, 7, 32000, 1).run(0, 99, 0, 1).run(0, -1, 0, 1);
  g.i32(3).i32(0).run(0, 7, 0, 1);
  auto layers = scene->readRawLayers(&g.bytes, 2);
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers.at(3)->getTileAt(0, 0), tile(0));  // the second section replaced the first
  EXPECT_EQ(layers.at(3)->getTileAt(0, 1), nullptr);
  EXPECT_TRUE(traced(traces, "Error: resource with id 99 doesn't exist."));
}

TEST_F(TileFile, ShortFilesFailAtTheirEnd) {
  Be table;
  table.i32(24);  // one section announced, none there
  EXPECT_THROW(scene->readRawLayers(&table.bytes, 1), std::runtime_error);
  Be cut;
  cut.i32(24).i32(3).i32(0).run(0, 7, 2, 5);
  cut.bytes.resize(cut.bytes.size() + 3);  // half a run
  EXPECT_THROW(scene->readRawLayers(&cut.bytes, 1), std::runtime_error);
  // A huge depth fails at the end of the length table, without reserving room for it.
  EXPECT_THROW(scene->readRawLayers(&table.bytes, 0x7fffffff), std::runtime_error);
  EXPECT_TRUE(scene->readRawLayers(nullptr, 3).empty());
  EXPECT_TRUE(scene->readRawLayers(&table.bytes, 0).empty());
}

TEST_F(TileFile, ZeroTileSizeFailsWithTheGridMessage) {
  scene->tileWidth = 0;
  Be f;
  f.i32(8).i32(3).i32(0);
  try {
    scene->readRawLayers(&f.bytes, 1);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Illegal Grid, sizes cannot be 0.");
  }
}

TEST_F(TileFile, ManyLargeSectionsAreRefused) {
  // Sections of a 16384 x 16384 grid each: the loader refuses before building them all.
  scene->sceneWidth = scene->sceneHeight = 16384 * 32;
  Be f;
  for (int i = 0; i < 4; ++i) f.i32(8);
  for (int i = 0; i < 4; ++i) f.i32(i).i32(0);
  EXPECT_THROW(scene->readRawLayers(&f.bytes, 4), std::runtime_error);
}

}  // namespace
