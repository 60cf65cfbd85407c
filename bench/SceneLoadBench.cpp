// Scene loading against a floor of raw work: the same files read whole and the same PNGs
// decoded with libpng into a plain buffer, nothing built from them. Timed alternately, load by
// load; prints the median time of each side and the median ratio of the pairs, per scene:
//  - a 200 x 100-tile scene (32-pixel tiles from one sheet) with 2000 actor instances;
//  - a small scene whose one layer is a repeating 64 x 48 background.
// "Loading" is what entering the scene costs the engine: its resources' graphics, the scene's
// data and tile files, and its background layers made ready to draw.
//
// The goal: every scene's ratio within 1.5 (the verdict line; exit 1 above it).
//
// Usage: bench_scene_load [rounds] [loads-per-round] (rounds x loads pairs in all)
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Verdict.h"
#include "mbswriter/MbsWriter.h"
#include "platform/audio/NullAudio.h"
#include "platform/display/Png.h"
#include "platform/headless/AssetLibrary.h"
#include "virelon/Data.h"
#include "virelon/engine/Engine.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/io/mbs/Typedefs.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/Media.h"
#include "virelon/models/background/BackgroundLayer.h"
#include "virelon/models/scene/Scene.h"

namespace {

using namespace virelon::io::mbs;
using Obj = std::shared_ptr<mbs::MbsObject>;
namespace fs = std::filesystem;

template <class T>
std::shared_ptr<T> make(mbs::tools::MbsWriter& w) {
  // allocateNew() runs before the record is handed back, so callers can go straight to the
  // setters. Lists are built by hand instead, because their allocateNew takes an entry count.
  auto r = std::make_shared<T>(w);
  r->allocateNew();
  return r;
}

// Each file gets a writer of its own. The builder creates its records in that writer and returns
// the one that becomes the root; finish() comes last, since its bytes are the whole file.
std::vector<uint8_t> image(const std::function<mbs::MbsDynamic(mbs::tools::MbsWriter&)>& build) {
  mbs::tools::MbsWriter w(Typedefs::get());
  w.intern("");
  w.header().setRoot(build(w));
  return w.finish();
}

// For a root that mixes record types, as the resources file does with a tileset, an actor type and
// a background. The size is fixed before the first write, one slot per record.
mbs::MbsDynamic dynamicList(mbs::tools::MbsWriter& w, const std::vector<Obj>& records) {
  auto list = std::make_shared<mbs::MbsDynamicList>(w);
  list->allocateNew(int32_t(records.size()));
  for (const Obj& o : records) list->writeObject(o);
  return mbs::MbsDynamic{Obj(list)};
}

// A linear congruential step modulo 2^32, where unsigned wraparound is intended. The low 8 bits
// repeat with short periods and are dropped, which leaves 24 bits, 0 to 16777215. The same seed
// gives the same files on every run.
uint32_t nextRandom(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}

// 7 and 21 also stand as literals in the PNG names written below and in the rows of main, so a
// changed id has to be changed there too.
constexpr int32_t kTileset = 7, kActorType = 30, kBackground = 21;
constexpr int kColumns = 200, kRows = 100, kTile = 32, kActors = 2000;

// Owns a temporary game folder: the constructor writes all the files and the destructor deletes
// them, so the object has to outlive every load that reads from root().
class Game {
 public:
  Game() {
    // The process id keeps two runs at the same time out of each other's folder.
    root_ = fs::temp_directory_path() / ("vosk-bench-scenes-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "assets/data");
    fs::create_directories(root_ / "assets/graphics/1x");
    write("assets/data/game.mbs", image([](auto& w) { return mbs::MbsDynamic{Obj(make<MbsGame>(w))}; }));
    write("assets/data/resources.mbs", image([](auto& w) {
            auto ts = make<MbsTileset>(w);
            ts->setId(kTileset);
            ts->setAtlasID(-1);
            ts->setName("Tiles");
            ts->setAcross(8);
            ts->setDown(8);
            ts->setTileWidth(kTile);
            ts->setTileHeight(kTile);
            // 64 is the 8 x 8 set above, and tile ids run 0 to 63, the range writeTileScene draws
            // from.
            auto& tiles = ts->createTiles(64);
            for (int32_t id = 0; id < 64; ++id) {
              MbsTile& t = tiles.getNextObject();
              t.setId(id);
              t.setFrames(id);
              // Ids 0, 4, 8 up to 60 get 0, which is 16 tiles; the other 48 get -1.
              t.setCollision(id % 4 == 0 ? 0 : -1);
              t.setAutotile(-1);
              t.createDurations(1).writeInt(0);
            }
            auto actor = make<MbsActorType>(w);
            actor->setId(kActorType);
            actor->setAtlasID(-1);
            actor->setName("Thing");
            actor->setSprite(-1);
            actor->setBodyType(2);
            auto bg = make<MbsBackground>(w);
            bg->setId(kBackground);
            bg->setAtlasID(-1);
            bg->setNumFrames(1);
            bg->setRepeats(true);
            bg->createDurations(1).writeInt(0);
            return dynamicList(w, {Obj(ts), Obj(actor), Obj(bg)});
          }));
    write("assets/data/scenes.mbs", image([](auto& w) {
            auto headers = std::make_shared<mbs::MbsListOf<MbsSceneHeader>>(w);
            headers->allocateNew(2);
            for (int32_t id : {1, 2}) {
              // Ids 1 and 2 match the scene-1 and scene-2 files and the scene numbers in main's
              // rows.
              MbsSceneHeader& h = headers->getNextObject();
              h.setId(id);
              h.setName("Scene " + std::to_string(id));
            }
            return mbs::MbsDynamic{Obj(headers)};
          }));
    write("assets/data/behaviors.mbs", image([](auto& w) {
            auto list = std::make_shared<mbs::MbsListOf<MbsSnippetDef>>(w);
            list->allocateNew(0);
            return mbs::MbsDynamic{Obj(list)};
          }));
    // One seed runs through the sheet's pixels, then the actor positions, then the cells. Adding
    // or removing a draw, or reordering these steps, changes everything generated after it. Noise
    // pixels also barely compress, so the sheet's PNG stays large.
    uint32_t seed = 7;
    auto sheet = platform::BitmapData::create(8 * kTile, 8 * kTile, true, 0);
    for (int y = 0; y < sheet->height(); ++y)
      for (int x = 0; x < sheet->width(); ++x) sheet->setPixel32(x, y, 0xFF000000u | (nextRandom(seed) & 0xFFFFFF));
    write("assets/graphics/1x/tileset-7.png", platform::encodePng(*sheet));
    auto bg = platform::BitmapData::create(64, 48, true, 0);
    // Squares of 8 pixels: (0, 0) gives 0 and takes the colour with top byte 0x80, (8, 0) gives 1
    // and takes the one with 0xFF.
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) bg->setPixel32(x, y, (x / 8 + y / 8) % 2 ? 0xFF406080u : 0x80C0A060u);
    write("assets/graphics/1x/background-21-0.png", platform::encodePng(*bg));
    writeTileScene(seed);
    writeBackgroundScene();
  }
  ~Game() {
    std::error_code ignored;
    // The error_code overload reports a failed removal instead of throwing out of a destructor.
    fs::remove_all(root_, ignored);
  }
  const fs::path& root() const { return root_; }

 private:
  // The stream creates files but no directories, so the constructor makes both folders before the
  // first call.
  void write(const std::string& path, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(root_ / path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  void writeTileScene(uint32_t& seed) const {
    write("assets/data/scene-1.mbs", image([&](auto& w) {
            auto s = make<MbsScene>(w);
            s->setId(1);
            s->setWidth(kColumns * kTile);
            s->setHeight(kRows * kTile);
            s->setTileWidth(kTile);
            s->setTileHeight(kTile);
            s->setDepth(1);
            s->setEventSnippetID(-1);
            auto& instances = s->createActorInstances(kActors);
            for (int i = 0; i < kActors; ++i) {
              MbsActorInstance& a = instances.getNextObject();
              a.setAid(i);
              a.setId(kActorType);
              // The scene is 6400 x 3200 pixels, so x falls in 0 to 6399 and y in 0 to 3199.
              a.setX(int32_t(nextRandom(seed) % (kColumns * kTile)));
              a.setY(int32_t(nextRandom(seed) % (kRows * kTile)));
              a.setScaleX(1);
              a.setScaleY(1);
              // The same 3 is the id of the layer below and the second number in the tile file;
              // keep the three equal.
              a.setZ(3);
              a.setGroupID(-1);
            }
            auto tiles = make<MbsInteractiveLayer>(w);
            tiles->setId(3);
            tiles->setName("Tiles");
            tiles->setOrder(0);
            tiles->setOpacity(100);
            tiles->setScrollFactorX(1);
            tiles->setScrollFactorY(1);
            s->createLayers(1).writeObject(Obj(tiles));
            return mbs::MbsDynamic{Obj(s)};
          }));
    // One run per cell: every cell its own tile, a quarter of them empty.
    std::vector<uint8_t> scn;
    // High byte first, whatever the machine's own byte order: 7 becomes 00 00 00 07.
    auto i32 = [&](int32_t v) {
      for (int s = 24; s >= 0; s -= 8) scn.push_back(uint8_t(uint32_t(v) >> s));
    };
    // Also high byte first; -1 becomes FF FF.
    auto i16 = [&](int v) {
      scn.push_back(uint8_t(uint16_t(v) >> 8));
      scn.push_back(uint8_t(v));
    };
    const int cells = kColumns * kRows;
    // Counts the bytes after this number: two 4-byte values, then four 2-byte values per cell. For
    // 20000 cells that is 160008, in a file of 160012 bytes.
    i32(8 + 8 * cells);
    i32(3);
    i32(0);
    for (int c = 0; c < cells; ++c) {
      // One draw decides two things from separate bits: the lowest two choose empty or filled, the
      // next six the tile. 21 gives tileset 7 with tile 5; 20 gives -1, and its tile 5 is still
      // written so that each cell keeps its 8 bytes.
      uint32_t r = nextRandom(seed);
      i16(0);
      i16(r % 4 == 0 ? -1 : kTileset);
      i16(int(r / 4 % 64));
      i16(1);
    }
    write("assets/data/scene-1.scn", scn);
  }

  // Draws nothing from the seed, and writes no .scn file. The scene is 1136 x 640, the screen size
  // main sets.
  void writeBackgroundScene() const {
    write("assets/data/scene-2.mbs", image([](auto& w) {
            auto s = make<MbsScene>(w);
            s->setId(2);
            s->setWidth(1136);
            s->setHeight(640);
            s->setTileWidth(kTile);
            s->setTileHeight(kTile);
            s->setDepth(0);
            s->setEventSnippetID(-1);
            auto bg = make<MbsImageBackground>(w);
            bg->setId(10);
            bg->setOrder(0);
            bg->setResourceID(kBackground);
            bg->setOpacity(100);
            bg->setBlendmode("normal");
            s->createLayers(1).writeObject(Obj(bg));
            return mbs::MbsDynamic{Obj(s)};
          }));
  }

  fs::path root_;
};

// The floor's own reading and decoding.
std::vector<uint8_t> readFile(const fs::path& p) {
  // Opening at the end makes tellg() the file's size, so one allocation and one read are enough.
  std::ifstream in(p, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> bytes(size_t(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

// Returns 0 when libpng rejects the data. Otherwise the result includes a decoded byte, so the
// decoding has a use that the caller adds up.
size_t decodeWithLibpng(const std::vector<uint8_t>& bytes) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return 0;
  // Has to be set between the two libpng calls: PNG_IMAGE_SIZE depends on it and on the dimensions
  // read by the first. At 4 bytes a pixel the 256 x 256 sheet needs 262144 bytes.
  img.format = PNG_FORMAT_BGRA;
  // Plain new[] leaves the bytes unset, so the floor is not charged for clearing a buffer that is
  // about to be overwritten.
  std::unique_ptr<uint8_t[]> out(new uint8_t[PNG_IMAGE_SIZE(img)]);
  if (!png_image_finish_read(&img, nullptr, out.get(), 0, nullptr)) return 0;
  return size_t(out[0]) + PNG_IMAGE_SIZE(img);
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; an even count gives
// the upper of the two middle values.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double millisOf(const std::function<void()>& f, int times) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / times;
}

}  // namespace

int main(int argc, char** argv) {
  // A count below 1, or text that atoi reads as 0, becomes 1, so median() always has a value. The
  // defaults give 9 x 5 = 45 pairs.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const int times = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  Game game;
  using virelon::Engine;
  namespace models = virelon::models;
  models::Media::assets = std::make_shared<platform::AssetLibrary>(game.root());
  models::Media::audio = std::make_shared<platform::NullAudio>();
  Engine::IMG_BASE = "1x";
  Engine::SCALE = 1;
  Engine::screenWidth = 1136;
  Engine::screenHeight = 640;
  models::GameModel& model = models::GameModel::get();
  model.loadScenes();

  // files are read whole, images are read and decoded. Together they must name what loading the
  // scene and its resources reads, or the ratio compares different work.
  struct Row {
    const char* name;
    int32_t scene;
    std::vector<int32_t> resources;
    std::vector<std::string> files, images;
  };
  const std::vector<Row> rows = {
      {"200 x 100 tiles, 2000 actor instances", 1, {kTileset},
       {"assets/data/scene-1.mbs", "assets/data/scene-1.scn"}, {"assets/graphics/1x/tileset-7.png"}},
      {"small scene, repeating 64 x 48 background", 2, {kBackground},
       {"assets/data/scene-2.mbs"}, {"assets/graphics/1x/background-21-0.png"}},
  };
  std::printf("%-44s %10s %10s %7s\n", "scene", "ours ms", "floor ms", "ratio");
  constexpr double kGoal = 1.5;
  std::vector<bench::Figure> figures;
  // Collects a result from both sides and is tested at the end, so the timed work is not without
  // effect.
  size_t sink = 0;
  for (const Row& row : rows) {
    auto scene = model.scene(row.scene);
    if (!scene) {
      std::fprintf(stderr, "scene %d missing\n", row.scene);
      return 1;
    }
    auto ours = [&] {
      for (int32_t id : row.resources) {
        auto r = virelon::Data::get().resources.get(id);
        // Unloading first makes every pass load the graphics afresh instead of finding them from
        // the pass before.
        r->unloadGraphics();
        r->loadGraphics();
      }
      scene->load();
      // These statics are shared by all rows, so they are set to this scene's size before its
      // background layers load.
      Engine::sceneWidth = scene->sceneWidth;
      Engine::sceneHeight = scene->sceneHeight;
      // The cast gives null for layers of other kinds, which are skipped.
      for (const auto& [id, layer] : *scene->layers)
        if (auto bg = std::dynamic_pointer_cast<models::BackgroundLayer>(layer)) bg->load();
      sink += scene->actors->size();
      scene->unload();
    };
    auto floor = [&] {
      for (const std::string& f : row.files) sink += readFile(game.root() / f).size();
      for (const std::string& f : row.images) sink += decodeWithLibpng(readFile(game.root() / f));
    };
    // One untimed pass each, so first-use costs and cold file caches stay out of the figures.
    ours();
    floor();
    std::vector<double> o, f, ratios;
    for (int r = 0; r < rounds * times; ++r) {
      double a, b;
      // The side that goes first alternates, so neither always gains from running second.
      if (r % 2) {
        b = millisOf(floor, 1);
        a = millisOf(ours, 1);
      } else {
        a = millisOf(ours, 1);
        b = millisOf(floor, 1);
      }
      o.push_back(a);
      f.push_back(b);
      // Dividing within a pair lets a slow spell that hits both halves cancel out. The median of
      // these can differ from the ratio of the printed medians: pairs 2/1, 3/3 and 10/4 give 2,
      // while the medians are 3 and 3.
      ratios.push_back(a / b);
    }
    std::printf("%-44s %10.3f %10.3f %7.2f\n", row.name, median(o), median(f), median(ratios));
    std::fflush(stdout);
    figures.push_back({row.name, median(ratios), kGoal});
  }
  // Drops the shared asset and audio objects before game is destroyed at the end of main and its
  // folder goes.
  models::Media::assets = nullptr;
  models::Media::audio = nullptr;
  if (sink == 0) return bench::verdict(figures, "nothing was loaded");
  return bench::verdict(figures);
}
