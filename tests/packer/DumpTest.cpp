// mbs-dump shows every file the packer writes: each data file as JSON, the tile files with
// --scn. Checked on the bundled sample game and on the format's example game.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "packer/Packer.h"

namespace {

namespace fs = std::filesystem;

std::pair<int, std::string> dump(const std::string& args) {
  const std::string command = std::string(MBS_DUMP_PATH) + " " + args + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  std::array<char, 4096> buffer{};
  for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;) out.append(buffer.data(), n);
  const int status = ::pclose(pipe.release());
  return {WEXITSTATUS(status), out};
}

class Dump : public ::testing::TestWithParam<const char*> {};

TEST_P(Dump, EveryPackedDataAndTileFileIsShown) {
  const fs::path& out = packer::sharedPackedGame(packer::readDescription(GetParam()));
  size_t shown = 0;
  for (const auto& entry : fs::directory_iterator(out / "assets/data")) {
    const std::string path = entry.path().string();
    const bool tiles = entry.path().extension() == ".scn";
    auto [status, text] = dump((tiles ? "--scn " : "") + path);
    EXPECT_EQ(status, 0) << path << ": " << text;
    EXPECT_EQ(text.rfind(tiles ? "{\"layers\":[" : "{\"header\":{\"version\":1,", 0), 0u) << path << ": " << text;
    ++shown;
  }
  EXPECT_GE(shown, 6u);
}

INSTANTIATE_TEST_SUITE_P(Games, Dump, ::testing::Values(VIRELON_EXAMPLE_GAME, VIRELON_SAMPLE_GAME));

TEST(DumpExample, ShowsTheRecordsAsDescribed) {
  packer::PackedGame game({{"game.json", R"({"attributes": {"Lives": 3}})"},
                           {"scenes/one.json", R"({"id": 4, "name": "One", "width": 32, "height": 16,
                                                   "layers": [{"name": "Main", "id": 7}],
                                                   "regions": [{"name": "Goal", "x": 1, "y": 2, "box": [3, 4]}]})"}});
  auto [status, scene] = dump((game.out() / "assets/data/scene-4.mbs").string());
  ASSERT_EQ(status, 0) << scene;
  EXPECT_NE(scene.find(R"("$type":"MbsInteractiveLayer","id":7,"name":"Main","order":0,"opacity":100,"blendmode":"normal")"),
            std::string::npos)
      << scene;
  EXPECT_NE(scene.find(R"("$type":"MbsRegion","color":0,"id":0,"name":"Goal","shape":{"$type":"MbsPolyRegion")"),
            std::string::npos)
      << scene;
  auto [gameStatus, gameText] = dump((game.out() / "assets/data/game.mbs").string());
  EXPECT_NE(gameText.find(R"({"$type":"MbsMapElement","key":"Lives","value":3})"), std::string::npos) << gameText;
  // Two empty cells in one run on layer 7.
  auto [scnStatus, tiles] = dump("--scn " + (game.out() / "assets/data/scene-4.scn").string());
  EXPECT_EQ(tiles, "{\"layers\":[{\"id\":7,\"runs\":[[0,-1,-1,2]]}]}\n");
}

}  // namespace
