#pragma once
// A test whose game data is a packed description: the description (inline files or a folder)
// is packed (once for every test of the program that packs it, see packer::sharedPackedGame)
// and becomes the program's assets, and the engine's statics are reset afterwards. Other test areas include it as "packer/PackedFixture.h".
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
  // Packs the description folder (once for the test program) and installs the result.
  void install(const std::filesystem::path& source) { install(packer::readDescription(source)); }
  // Packs a description written in the test (once for the test program) and installs the result.
  void install(const packer::DescriptionFiles& files) {
    out_ = packer::sharedPackedGame(files);
    use(out_);
  }
  // The installed pack: shared by the program's tests, so read-only.
  const std::filesystem::path& out() const { return out_; }
  // Copies the installed pack into a folder of this test's own and installs the copy, for a
  // test that changes or removes files; the copy's folder.
  const std::filesystem::path& ownCopy() {
    static int counter = 0;
    own_ = std::filesystem::temp_directory_path() /
           ("vosk-packed-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(own_);
    std::filesystem::copy(out_, own_, std::filesystem::copy_options::recursive);
    out_ = own_;
    use(out_);
    return out_;
  }

  void TearDown() override {
    scenetest::resetLoadedGameStatics();
    if (!own_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(own_, ignored);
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

  std::filesystem::path out_, own_;
};

}  // namespace packertest
