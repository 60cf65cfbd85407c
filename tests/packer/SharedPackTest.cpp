// Packs shared between test processes: one pack per description and packer, kept under the cache
// folder the environment names, a description that cannot be packed leaves nothing there, and
// making a pack takes away the ones rebuilt or long-idle programs left.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <unistd.h>

#include "packer/Packer.h"

namespace {

namespace fs = std::filesystem;

class SharedPack : public ::testing::Test {
 protected:
  // Each test has a cache of its own, and the running program is the packer unless it names one.
  void SetUp() override {
    cache_ = fs::temp_directory_path() / ("vosk-shared-pack-test-" + std::to_string(::getpid()));
    fs::remove_all(cache_);
    ::setenv("VIRELON_PACK_CACHE", cache_.c_str(), 1);
    ::unsetenv("VIRELON_PACKER");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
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

 private:
  static std::optional<std::string> now(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }
  const std::array<std::pair<const char*, std::optional<std::string>>, 2> saved_{
      {{"VIRELON_PACK_CACHE", now("VIRELON_PACK_CACHE")}, {"VIRELON_PACKER", now("VIRELON_PACKER")}}};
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

// Programs that name one packer file share its packs, and a rebuilt packer (the file's size or
// time changed) makes its own.
TEST_F(SharedPack, ANamedPackerStampsThePackInsteadOfTheRunningProgram) {
  const fs::path& mine = packer::sharedPackedGame(game(3));
  const fs::path packerFile = cache_ / "packer-program";
  std::ofstream(packerFile) << "build 1";
  ::setenv("VIRELON_PACKER", packerFile.c_str(), 1);
  const fs::path& named = packer::sharedPackedGame(game(3));
  EXPECT_NE(named, mine);
  EXPECT_EQ(packer::sharedPackedGame(game(3)), named);

  std::ofstream(packerFile, std::ios::trunc) << "build 2, longer";
  const fs::path& rebuilt = packer::sharedPackedGame(game(3));
  EXPECT_NE(rebuilt, named);
  EXPECT_NE(rebuilt, mine);

  // A name that leads nowhere leaves the running program as the packer.
  ::setenv("VIRELON_PACKER", (cache_ / "no-such-packer").c_str(), 1);
  EXPECT_EQ(packer::sharedPackedGame(game(3)), mine);
}

// A pack taken away after it was handed out, as a whole (a test's own cache removed at its end)
// or in part, is made again at the same place rather than handed out as it is.
TEST_F(SharedPack, APackTakenAwayAfterItWasHandedOutIsMadeAgain) {
  const std::pair<const char*, std::function<void(const fs::path&)>> damages[] = {
      {"the cache removed", [this](const fs::path&) { fs::remove_all(cache_); }},
      {"a data file removed", [](const fs::path& pack) { fs::remove(pack / "assets/data/game.mbs"); }},
      {"the manifest removed", [](const fs::path& pack) { fs::remove(pack / "manifest/default.json"); }},
  };
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    const fs::path& pack = packer::sharedPackedGame(game(3));
    ASSERT_TRUE(fs::exists(pack / "assets/data/game.mbs"));
    damage(pack);
    const fs::path& again = packer::sharedPackedGame(game(3));
    EXPECT_EQ(again, pack);
    for (const char* file : {"assets/data/game.mbs", "config/game-config.json", "manifest/default.json"}) {
      EXPECT_TRUE(fs::is_regular_file(again / file)) << file;
    }
  }
}

TEST_F(SharedPack, ADescriptionThatCannotBePackedThrowsAndLeavesNothing) {
  EXPECT_THROW(packer::sharedPackedGame({{"game.json", "{ not json"}}), packer::PackError);
  EXPECT_EQ(entries(), 0u);
}

TEST_F(SharedPack, MakingAPackTakesAwayThePacksOfRebuiltAndLongIdlePrograms) {
  using namespace std::chrono_literals;
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const auto now = fs::file_time_type::clock::now();
  fs::create_directories(cache_);
  // A pack folder (with a file, as a finished pack has), its lock, and its note of who used it
  // and when; no note for the older layout.
  const auto lay = [&](const std::string& key, const char* owner, const char* stamp, fs::file_time_type::duration idle) {
    fs::create_directories(cache_ / key);
    std::ofstream(cache_ / key / "manifest") << "x";
    std::ofstream(cache_ / (key + ".lock"));
    fs::last_write_time(cache_ / key, now - idle);
    if (owner == nullptr) return;
    std::ofstream(cache_ / (key + ".owner")) << owner << '\n' << stamp << '\n';
    fs::last_write_time(cache_ / (key + ".owner"), now - idle);
  };
  lay("00000000000000a1", self.c_str(), "1 1", 20min);     // this program, an earlier build: gone
  lay("00000000000000a2", self.c_str(), "1 1", 1min);      // an earlier build still running: kept
  lay("00000000000000b1", "/elsewhere/tests", "1 1", 96h);  // another program, idle four days: gone
  lay("00000000000000b2", "/elsewhere/tests", "1 1", 24h);  // another program, idle a day: kept
  lay("00000000000000c1", nullptr, nullptr, 2h);            // no note, two hours old: gone
  lay("00000000000000c2", nullptr, nullptr, 1min);          // no note, just made elsewhere: kept
  fs::create_directories(cache_ / "00000000000000d1.work-1-0");
  fs::last_write_time(cache_ / "00000000000000d1.work-1-0", now - 2h);
  fs::create_directories(cache_ / "00000000000000d2.work-1-0");  // another process packing now

  const fs::path& made = packer::sharedPackedGame(game(5));

  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(cache_)) left.insert(entry.path().filename().string());
  const std::string key = made.filename().string();
  const std::set<std::string> expected{"00000000000000a2",       "00000000000000a2.lock", "00000000000000a2.owner",
                                       "00000000000000b2",       "00000000000000b2.lock", "00000000000000b2.owner",
                                       "00000000000000c2",       "00000000000000c2.lock", "00000000000000d2.work-1-0",
                                       key,                      key + ".lock",           key + ".owner"};
  EXPECT_EQ(left, expected);
}

}  // namespace
