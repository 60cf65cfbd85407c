#include "virelon/GameParts.h"

#include "core/Numbers.h"
#include "mbs/io/MbsReader.h"
#include "platform/headless/AssetLibrary.h"
#include "virelon/io/mbs/Typedefs.h"

namespace virelon {

Transition::Transition(double durationSeconds)
    : duration(durationSeconds), active_(durationSeconds == 0), complete_(durationSeconds == 0) {}

namespace {

// Opens one data file with the schema's typedef set: throws the reader's message for a wrong
// version, schema tag or damaged content.
void readDataFile(platform::AssetLibrary& assets, const std::string& path) {
  std::optional<std::vector<uint8_t>> bytes = assets.getBytes(path);
  ::mbs::MbsReader reader(io::mbs::Typedefs::get(), false, false);
  reader.readData(bytes ? std::move(*bytes) : std::vector<uint8_t>{});
}

class DataFilesStandIn : public GameData {
 public:
  explicit DataFilesStandIn(std::shared_ptr<platform::AssetLibrary> assets) : assets_(std::move(assets)) {}

  void load() override {
    if (loaded_) return;
    if (!assets_ || !assets_->exists("assets/data/game.mbs")) {
      throw std::runtime_error("Data - Could not load game. Check your logs for a possible cause.");
    }
    for (const char* file : {"assets/data/game.mbs", "assets/data/scenes.mbs", "assets/data/resources.mbs",
                             "assets/data/behaviors.mbs"}) {
      readDataFile(*assets_, file);
    }
    loaded_ = true;
  }
  void resetStatics() override { loaded_ = false; }

 private:
  std::shared_ptr<platform::AssetLibrary> assets_;
  bool loaded_ = false;
};

class SceneFilesStandIn : public SceneLoader {
 public:
  explicit SceneFilesStandIn(std::shared_ptr<platform::AssetLibrary> assets) : assets_(std::move(assets)) {}

  std::unique_ptr<SceneContent> loadScene(Engine&, int32_t sceneID) override {
    const std::string path = "assets/data/scene-" + core::formatInt(sceneID) + ".mbs";
    if (!assets_ || !assets_->exists(path)) return nullptr;
    try {
      readDataFile(*assets_, path);
    } catch (const std::exception&) {
      return nullptr;
    }
    return std::make_unique<SceneContent>();
  }

 private:
  std::shared_ptr<platform::AssetLibrary> assets_;
};

}  // namespace

GameParts standInParts(std::shared_ptr<platform::AssetLibrary> assets) {
  GameParts parts;
  parts.data = std::make_shared<DataFilesStandIn>(assets);
  parts.scenes = std::make_shared<SceneFilesStandIn>(assets);
  parts.makeSoundChannel = [](int32_t) { return core::Value(); };
  parts.resetStatics = [] {};
  return parts;
}

}  // namespace virelon
