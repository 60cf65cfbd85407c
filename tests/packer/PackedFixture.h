#pragma once
// A test whose game data is a packed description: the description (inline files or a folder)
// is packed into a temporary folder that becomes the program's assets, and the engine's
// statics are reset afterwards. Other test areas include it as "packer/PackedFixture.h".
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "packer/Packer.h"
#include "scene/LoadedGameStatics.h"
#include "platform/audio/NullAudio.h"
#include "virelon/Data.h"
#include "virelon/engine/Engine.h"
#include "virelon/models/Font.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/Media.h"
#include "virelon/models/Sound.h"
#include "virelon/models/scene/TileLayer.h"

namespace packertest {

class PackedAssets : public ::testing::Test {
 protected:
  // Packs the description folder and installs the result.
  void install(const std::filesystem::path& source) {
    static int counter = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("vosk-packed-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    out_ = root_ / "out";
    packer::pack(source, out_);
    use(out_);
  }
  // Packs a description written in the test and installs the result.
  void install(const packer::DescriptionFiles& files) {
    game_ = std::make_unique<packer::PackedGame>(files);
    use(game_->out());
  }
  const std::filesystem::path& out() const { return game_ ? game_->out() : out_; }

  void TearDown() override {
    scenetest::resetLoadedGameStatics();
    game_.reset();
    if (!root_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(root_, ignored);
    }
  }

  std::shared_ptr<platform::NullAudio> audio;

 private:
  void use(const std::filesystem::path& folder) {
    virelon::models::Media::assets = std::make_shared<platform::AssetLibrary>(folder);
    audio = std::make_shared<platform::NullAudio>();
    virelon::models::Media::audio = audio;
    virelon::Engine::IMG_BASE = "1x";
    virelon::Engine::SCALE = 1;
    virelon::Engine::screenWidth = 640;
    virelon::Engine::screenHeight = 320;
    virelon::Engine::NO_PHYSICS = false;
  }

  std::unique_ptr<packer::PackedGame> game_;
  std::filesystem::path root_, out_;
};

}  // namespace packertest
