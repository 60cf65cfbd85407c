/*
 * Builds binary data files and PNGs in memory, stores them in a temporary folder and points the
 * engine's media services at that folder, so tests load them through the normal asset path. A
 * callback fills records through a writer, image() turns them into bytes, and AssetFolder writes
 * those under its root. The root is chosen in SetUp, so a derived fixture must call the base SetUp
 * before it writes anything. The engine keeps its state in statics, which TearDown clears before
 * the folder is deleted.
 */
#pragma once
// Fixtures for the scene model: a temporary asset folder holding data files made with the MBS
// writer and small PNGs, installed as the program's assets, and the statics reset afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/Trace.h"
#include "mbswriter/MbsWriter.h"
#include "platform/audio/NullAudio.h"
#include "platform/display/Png.h"
#include "scene/LoadedGameStatics.h"
#include "virelon/Data.h"
#include "virelon/engine/Engine.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/io/mbs/Typedefs.h"
#include "virelon/models/Font.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/Media.h"
#include "virelon/models/Sound.h"
#include "virelon/models/scene/TileLayer.h"

namespace scenetest {

using namespace virelon::io::mbs;
using Obj = std::shared_ptr<mbs::MbsObject>;

// The record gets its space in w right here, so callers can set fields at once and then link it as
// the root or a list entry of the same writer.
template <class T>
std::shared_ptr<T> make(mbs::tools::MbsWriter& w) {
  auto r = std::make_shared<T>(w);
  r->allocateNew();
  return r;
}

// Looks for the text anywhere in a traced line, so a test may give just a part of the message.
inline bool traced(const core::TraceCapture& traces, std::string_view text) {
  for (const std::string& line : traces.lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// A new writer serves each file, so records made inside build belong to that file alone and must
// not be kept for another one.
inline std::vector<uint8_t> image(const std::function<mbs::MbsDynamic(mbs::tools::MbsWriter&)>& build) {
  mbs::tools::MbsWriter w(Typedefs::get());
  w.intern("");  // fields left unset name the empty text
  w.header().setRoot(build(w));
  return w.finish();
}

// A list of records as a dynamic list (the resource file's and a scene's layer lists).
inline mbs::MbsDynamic dynamicList(mbs::tools::MbsWriter& w, const std::vector<Obj>& records) {
  auto list = std::make_shared<mbs::MbsDynamicList>(w);
  // The length is fixed before the entries are written, so it has to match the number of
  // writeObject calls that follow.
  list->allocateNew(int32_t(records.size()));
  for (const Obj& o : records) list->writeObject(o);
  return mbs::MbsDynamic{Obj(list)};
}

// A valid file whose root is a list of length 0, which is not the same as an empty or absent file.
inline std::vector<uint8_t> emptyList() {
  return image([](auto& w) {
    auto list = std::make_shared<mbs::MbsListOf<MbsSnippetDef>>(w);
    list->allocateNew(0);
    return mbs::MbsDynamic{Obj(list)};
  });
}

// A solid image, or one whose pixel (x, y) is colour(x, y).
inline std::shared_ptr<platform::BitmapData> picture(int w, int h, const std::function<uint32_t(int, int)>& colour) {
  // The bitmap has an alpha channel, so colour must return the top byte too: 0x00102030 would be
  // fully transparent.
  auto b = platform::BitmapData::create(w, h, true, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->setPixel32(x, y, colour(x, y));
  return b;
}

class AssetFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart, and the counter separates the
    // tests within one process: the third test of process 4711 uses "vosk-scene-4711-2".
    static int counter = 0;
    root = std::filesystem::temp_directory_path() /
           ("vosk-scene-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(root / "assets/data");
    std::filesystem::create_directories(root / "assets/graphics/1x");
    virelon::models::Media::assets = std::make_shared<platform::AssetLibrary>(root);
    audio = std::make_shared<platform::NullAudio>();
    virelon::models::Media::audio = audio;
    // This has to match the "1x" folder under assets/graphics, where the tests put their images.
    virelon::Engine::IMG_BASE = "1x";
    virelon::Engine::SCALE = 1;
    virelon::Engine::screenWidth = 640;
    virelon::Engine::screenHeight = 320;
    virelon::Engine::NO_PHYSICS = false;
  }
  void TearDown() override {
    scenetest::resetLoadedGameStatics();
    // With an error code remove_all reports failure without throwing, so a folder that cannot be
    // deleted does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  // Creates missing parent folders and replaces an existing file, so a test can swap a good file
  // for a damaged one halfway through.
  void write(const std::string& path, const std::vector<uint8_t>& bytes) const {
    std::filesystem::create_directories((root / path).parent_path());
    std::ofstream out(root / path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void writeText(const std::string& path, const std::string& text) const {
    write(path, std::vector<uint8_t>(text.begin(), text.end()));
  }
  void writePng(const std::string& path, const platform::BitmapData& b) const { write(path, platform::encodePng(b)); }

  // The four data files; the game record and the resource list come from the callers.
  void writeData(const std::function<void(mbs::tools::MbsWriter&, MbsGame&)>& game,
                 const std::function<std::vector<Obj>(mbs::tools::MbsWriter&)>& resources,
                 const std::vector<std::pair<int32_t, std::string>>& scenes = {}) const {
    // The callbacks run before write() returns, so capturing the parameters by reference is sound.
    write("assets/data/game.mbs", image([&](auto& w) {
            auto g = make<MbsGame>(w);
            game(w, *g);
            return mbs::MbsDynamic{Obj(g)};
          }));
    write("assets/data/resources.mbs", image([&](auto& w) { return dynamicList(w, resources(w)); }));
    write("assets/data/scenes.mbs", image([&](auto& w) {
            auto headers = std::make_shared<mbs::MbsListOf<MbsSceneHeader>>(w);
            headers->allocateNew(int32_t(scenes.size()));
            for (const auto& [id, name] : scenes) {
              MbsSceneHeader& h = headers->getNextObject();
              h.setId(id);
              h.setName(name);
            }
            return mbs::MbsDynamic{Obj(headers)};
          }));
    write("assets/data/behaviors.mbs", emptyList());
  }

  std::filesystem::path root;
  // Shared with Media::audio, so a test can examine the audio service that the engine is using.
  std::shared_ptr<platform::NullAudio> audio;
};

}  // namespace scenetest
