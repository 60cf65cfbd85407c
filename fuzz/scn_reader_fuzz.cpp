// The scene tile file reader on arbitrary bytes. The first three bytes choose the scene: its
// columns, its rows (16-pixel tiles) and its number of layer sections; the rest is the file.
// The game data holds tileset 7 with a still tile, a solid animated tile and an autotile, so
// that runs find real tiles; ids past them, unknown tilesets and broken lengths must all read
// safely. Reading must end with layers or with an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "core/Trace.h"
#include "mbswriter/MbsWriter.h"
#include "virelon/Data.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/io/mbs/Typedefs.h"
#include "virelon/models/Media.h"
#include "virelon/models/scene/Scene.h"

namespace {

using namespace virelon::io::mbs;
using Obj = std::shared_ptr<mbs::MbsObject>;

std::vector<uint8_t> image(const std::function<mbs::MbsDynamic(mbs::tools::MbsWriter&)>& build) {
  mbs::tools::MbsWriter w(Typedefs::get());
  w.intern("");
  w.header().setRoot(build(w));
  return w.finish();
}

void write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void makeGameData() {
  const auto root = std::filesystem::temp_directory_path() / ("vosk-scn-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "assets/data");
  write(root / "assets/data/game.mbs", image([](auto& w) {
          auto game = std::make_shared<MbsGame>(w);
          game->allocateNew();
          MbsAutotileFormat& f = game->createAutotileFormats(1).getNextObject();
          f.setId(1);
          f.setAcross(1);
          f.setDown(1);
          f.createCorners(2);
          auto& flags = f.createFlags(256);
          for (int v = 0; v < 256; ++v) flags.writeInt(v & 1);
          return mbs::MbsDynamic{Obj(game)};
        }));
  write(root / "assets/data/resources.mbs", image([](auto& w) {
          auto ts = std::make_shared<MbsTileset>(w);
          ts->allocateNew();
          ts->setId(7);
          ts->setAtlasID(-1);
          ts->setTileWidth(16);
          ts->setTileHeight(16);
          auto& tiles = ts->createTiles(3);
          for (int32_t id = 0; id < 3; ++id) {
            MbsTile& t = tiles.getNextObject();
            t.setId(id);
            t.setCollision(id == 1 ? 0 : -1);
            t.setAutotile(id == 2 ? 1 : -1);
            auto& d = t.createDurations(id == 1 ? 2 : 1);
            d.writeInt(100);
            if (id == 1) d.writeInt(50);
          }
          auto list = std::make_shared<mbs::MbsDynamicList>(w);
          list->allocateNew(1);
          list->writeObject(Obj(ts));
          return mbs::MbsDynamic{Obj(list)};
        }));
  for (const char* name : {"scenes.mbs", "behaviors.mbs"}) {
    write(root / "assets/data" / name, image([](auto& w) {
            auto list = std::make_shared<mbs::MbsListOf<MbsSceneHeader>>(w);
            list->allocateNew(0);
            return mbs::MbsDynamic{Obj(list)};
          }));
  }
  virelon::models::Media::assets = std::make_shared<platform::AssetLibrary>(root);
  virelon::Data::get();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  core::setTraceEnabled(false);
  makeGameData();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  virelon::models::Scene scene(1, "fuzz");
  scene.tileWidth = scene.tileHeight = 16;
  scene.sceneWidth = 16 * (1 + data[0] % 32);
  scene.sceneHeight = 16 * (1 + data[1] % 32);
  scene.animatedTiles.emplace();
  const int32_t depth = data[2] % 9;
  const std::vector<uint8_t> file(data + 3, data + size);
  try {
    auto layers = scene.readRawLayers(&file, depth);
    // Every layer must draw whatever its cells and stored piece indices hold.
    for (auto& [id, layer] : layers) layer->draw(0, 0);
  } catch (const std::exception&) {
    // A file shorter than it says, or a grid the sizes refuse: the scene load's error.
  }
  return 0;
}
