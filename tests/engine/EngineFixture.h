#pragma once
// A game folder in a temporary directory (configuration and data files with valid headers), the
// headless host, and the start-up run up to a constructed engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Trace.h"
#include "mbs-samples/Samples.h"
#include "mbs-samples/SchemaSamples.h"
#include "platform/display/Stage.h"
#include "virelon/Config.h"
#include "virelon/engine/Engine.h"
#include "virelon/input/Input.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/app/HeadlessHost.h"
#include "virelon/app/ProgramFolder.h"
#include "virelon/app/Universal.h"
#include "virelon/io/mbs/Typedefs.h"
#include "virelon/models/Media.h"
#include "virelon/models/scene/Scene.h"

namespace enginetest {

inline const char* kConfig = R"({
  "scaleMode": "NO_SCALING", "stageWidth": 480, "stageHeight": 270, "initSceneID": 0,
  "physicsMode": "NORMAL_PHYSICS", "gameScale": 1, "scales": ["1x"],
  "keys": {"Left": ["LEFT", "A"], "Space": ["SPACE"], "Esc": ["ESCAPE"]}})";

inline std::vector<uint8_t> validImage() {
  return mbs::tools::makeExampleImage(virelon::io::mbs::Typedefs::get(), false);
}

// A game folder: config/game-config.json and the game's data files in assets/data (the schema's
// sample images; scene 0 is the sample scene).
class GameFolder {
 public:
  GameFolder() {
    root_ = std::filesystem::temp_directory_path() /
            ("vosk-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::create_directories(root_ / "config");
    std::filesystem::create_directories(root_ / "assets/data");
    writeText("config/game-config.json", kConfig);
    for (const auto& [name, bytes] : mbs::tools::makeSchemaImages()) {
      writeBytes("assets/data/" + (name == "scene-1.mbs" ? std::string("scene-0.mbs") : name), bytes);
    }
  }
  ~GameFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::filesystem::path& root() const { return root_; }
  void writeText(const std::string& path, const std::string& text) const {
    std::ofstream(root_ / path, std::ios::binary | std::ios::trunc) << text;
  }
  void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(root_ / path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void remove(const std::string& path) const { std::filesystem::remove(root_ / path); }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path root_;
};

// The program started on the headless host as far as a constructed engine.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { virelon::app::setProgramFolder(folder.root()); }
  void TearDown() override {
    virelon::app::ApplicationMain::resetForTests();
    virelon::Config::resetStatics();
    virelon::Input::joysticks = nullptr;
    virelon::Input::store = nullptr;
    virelon::app::setProgramFolder({});
    core::setTraceEnabled(true);
  }

  // Reads the configuration and creates window, Universal and engine.
  void start(const std::string& config = kConfig) {
    if (refuseStartOverRunningGame()) return;
    host = std::make_unique<virelon::app::HeadlessHost>(folder.root());
    virelon::app::Universal::host = host.get();
    virelon::Config::loadFromString(config);
    virelon::Input::loadInputConfig();
    virelon::app::ApplicationMain::installConfigHooks();
    virelon::models::Media::assets = host->assetsPtr();
    virelon::Input::joysticks = host->joysticks();
    virelon::app::ApplicationMain::create(core::Value());
  }

  // A start while a game runs in this test would put a new host under the running game: the old
  // host's stage is freed while the engine, the root clip and the next engine's handlers still
  // use it (the next engine never sees a frame, and the freed stage is touched again). The test
  // fails instead and nothing is started; a test that starts again ends the game with TearDown()
  // first. True when the start is refused.
  bool refuseStartOverRunningGame() {
    if (virelon::app::Universal::host == nullptr) return false;
    ADD_FAILURE() << "a game is already running in this test: end it with TearDown() before starting another";
    return true;
  }

  virelon::Engine& engine() { return *virelon::Engine::engine; }
  platform::HeadlessPlatform& platform() { return host->platform(); }
  // Advances the clock and delivers one frame (none once the game has ended). A frame that
  // leaves the process fails the test: the exit status would otherwise read as a success.
  void frame(int64_t ms) {
    static const int guard = std::atexit([] {
      if (!insideFrame()) return;
      std::fputs("the program was ended from inside a frame\n", stderr);
      std::_Exit(1);
    });
    (void)guard;
    insideFrame() = true;
    platform().frame(ms);
    insideFrame() = false;
  }
  static bool& insideFrame() {
    static bool inside = false;
    return inside;
  }

  GameFolder folder;
  std::unique_ptr<virelon::app::HeadlessHost> host;
};

// A listener counting its calls and keeping its arguments (without the list).
struct Probe {
  int calls = 0;
  std::vector<std::vector<core::Value>> args;
  core::Value fn = core::Value::function([this](std::span<const core::Value> a) {
    ++calls;
    args.emplace_back(a.begin(), a.end() - 1);
    return core::Value();
  });
};

}  // namespace enginetest
