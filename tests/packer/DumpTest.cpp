// mbs-dump shows every file the packer writes: each data file as JSON, the tile files with
// --scn. Checked on the bundled sample game and on the format's example game. The file tools
// (mbs-dump, store-json) name the file and the true reason of a file they cannot take.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "packer/Packer.h"

namespace {

namespace fs = std::filesystem;

// Runs the command through the shell and returns its exit status with all it wrote to standard
// output. Standard error is caught only if the command redirects it.
std::pair<int, std::string> run(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  std::array<char, 4096> buffer{};
  // Reads to the end before the pipe is closed; a tool still writing into a closed pipe would be
  // stopped by a signal, and its own status would be lost.
  for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;) out.append(buffer.data(), n);
  // release() gives up ownership, so the pipe is closed once, here, where the status can be kept.
  // The deleter is there for an exception on the way.
  const int status = ::pclose(pipe.release());
  return {WEXITSTATUS(status), out};
}

// Standard error is joined to the output so that a failed check can print the tool's own message.
std::pair<int, std::string> dump(const std::string& args) {
  return run(std::string(MBS_DUMP_PATH) + " " + args + " 2>&1");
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
    // rfind with position 0 can match only at the very start, so this is a "starts with" test.
    EXPECT_EQ(text.rfind(tiles ? "{\"layers\":[" : "{\"header\":{\"version\":1,", 0), 0u) << path << ": " << text;
    ++shown;
  }
  // Without this an empty data folder would pass, as the loop would check nothing.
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
  // The layer is described by name and id alone; the order, opacity and blend mode shown here are
  // filled in by the packer.
  EXPECT_NE(scene.find(R"("$type":"MbsInteractiveLayer","id":7,"name":"Main","order":0,"opacity":100,"blendmode":"normal")"),
            std::string::npos)
      << scene;
  // The region was given as a box and without an id; it comes out as a polygon region with id 0.
  EXPECT_NE(scene.find(R"("$type":"MbsRegion","color":0,"id":0,"name":"Goal","shape":{"$type":"MbsPolyRegion")"),
            std::string::npos)
      << scene;
  auto [gameStatus, gameText] = dump((game.out() / "assets/data/game.mbs").string());
  EXPECT_NE(gameText.find(R"({"$type":"MbsMapElement","key":"Lives","value":3})"), std::string::npos) << gameText;
  // Two empty cells in one run on layer 7.
  auto [scnStatus, tiles] = dump("--scn " + (game.out() / "assets/data/scene-4.scn").string());
  // The 32 x 16 scene is two cells wide and one high, which is the 2 that ends the run.
  EXPECT_EQ(tiles, "{\"layers\":[{\"id\":7,\"runs\":[[0,-1,-1,2]]}]}\n");
}

TEST(FileTools, AFileThatCannotBeTakenIsNamedWithTheTrueReason) {
  packer::PackedGame game({{"game.json", "{}"},
                           {"scenes/one.json", R"({"id": 4, "name": "One", "width": 32, "height": 16,
                                                   "layers": [{"name": "Main", "id": 7}]})"}});
  const fs::path data = game.out() / "assets/data";
  // The process id keeps test programs that run at the same time out of each other's folder.
  const fs::path work = fs::temp_directory_path() / ("vosk-file-tools-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work / "folder");
  {
    // A data file cut short: its header's string table lies past its end.
    std::ifstream whole(data / "scenes.mbs", std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(whole), {});
    // The unnamed stream is closed at the end of this statement, so the 40 bytes are on disk
    // before the tool reads them.
    std::ofstream(work / "cut.mbs", std::ios::binary) << bytes.substr(0, 40);
  }
  const std::string dumpTool = MBS_DUMP_PATH, store = STORE_JSON_PATH, w = work.string();
  const std::string scn = (data / "scene-4.scn").string(), gameData = (data / "game.mbs").string();
  struct Row {
    std::string command;
    std::string line;  // standard error, whole, or its start where it ends in a number of the file's
  };
  const Row rows[] = {
      {dumpTool + " " + w + "/folder", "mbs-dump: can't open " + w + "/folder: a folder, not a file\n"},
      {dumpTool + " " + w + "/nothing", "mbs-dump: can't open " + w + "/nothing: No such file or directory\n"},
      {dumpTool + " " + scn,
       "mbs-dump: " + scn + ": Can't read mbs. Wrong version. A scene's tile file? Read it with: mbs-dump --scn " + scn +
           "\n"},
      {dumpTool + " --scn " + gameData,
       "mbs-dump: " + gameData + ": not a scene tile file (its layer lengths do not add up to its size)\n"},
      {dumpTool + " " + w + "/cut.mbs",
       "mbs-dump: " + w + "/cut.mbs: Can't read mbs. The file is cut short: it holds 40 bytes, and its string table starts at "},
      {store + " " + w + "/folder", "store-json: can't open " + w + "/folder: a folder, not a file\n"},
      {store + " " + w + "/nothing.sol", "store-json: can't open " + w + "/nothing.sol: No such file or directory\n"},
      {"echo '{}' | " + store + " --write " + w + "/folder", "store-json: can't write " + w + "/folder: Is a directory\n"},
  };
  for (const Row& row : rows) {
    // The order of the redirections matters: standard error goes to the pipe first, and only then
    // is standard output dropped. The other way round both would be lost.
    auto [status, err] = run(row.command + " 2>&1 >/dev/null");
    EXPECT_EQ(status, 1) << row.command;
    // Only the start is compared, because the row for the cut file stops just before a number that
    // depends on the packed file.
    EXPECT_EQ(err.rfind(row.line, 0), 0u) << row.command << "\n" << err;
  }
  // The refused --write must not have left anything inside the folder it was pointed at.
  EXPECT_TRUE(fs::is_empty(work / "folder"));
  fs::remove_all(work);
}

}  // namespace
