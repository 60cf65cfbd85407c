// Packs shared between test processes: one pack per description, kept under the cache folder
// the environment names, and a description that cannot be packed leaves nothing there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "packer/Packer.h"

namespace {

namespace fs = std::filesystem;

class SharedPack : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* before = std::getenv("VIRELON_PACK_CACHE");
    if (before != nullptr) saved_ = before;
    cache_ = fs::temp_directory_path() / ("vosk-shared-pack-test-" + std::to_string(::getpid()));
    fs::remove_all(cache_);
    ::setenv("VIRELON_PACK_CACHE", cache_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_.empty()) {
      ::unsetenv("VIRELON_PACK_CACHE");
    } else {
      ::setenv("VIRELON_PACK_CACHE", saved_.c_str(), 1);
    }
    std::error_code ignored;
    fs::remove_all(cache_, ignored);
  }
  static packer::DescriptionFiles game(int lives) {
    return {{"game.json", R"({"attributes": {"Lives": )" + std::to_string(lives) + "}}"}};
  }
  // The folders under the cache, finished packs and leftovers alike (the locks are files).
  size_t entries() const {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(cache_)) n += entry.is_directory() ? 1 : 0;
    return n;
  }

  fs::path cache_;
  std::string saved_;
};

TEST_F(SharedPack, OneDescriptionIsPackedOnceAndAnotherApart) {
  const fs::path& first = packer::sharedPackedGame(game(3));
  EXPECT_EQ(first.parent_path(), cache_);
  EXPECT_TRUE(fs::exists(first / "assets/data/game.mbs"));
  const auto written = fs::last_write_time(first / "assets/data/game.mbs");

  EXPECT_EQ(&packer::sharedPackedGame(game(3)), &first);
  EXPECT_EQ(fs::last_write_time(first / "assets/data/game.mbs"), written);

  const fs::path& other = packer::sharedPackedGame(game(4));
  EXPECT_NE(other, first);
  EXPECT_EQ(entries(), 2u);
}

TEST_F(SharedPack, ADescriptionThatCannotBePackedThrowsAndLeavesNothing) {
  EXPECT_THROW(packer::sharedPackedGame({{"game.json", "{ not json"}}), packer::PackError);
  EXPECT_EQ(entries(), 0u);
}

}  // namespace
