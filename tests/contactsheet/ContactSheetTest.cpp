// The contact sheet tool on a small game of plain coloured scenes: it keeps the scenes that carry
// the level behaviour, whatever their names (and names one without a level number), each shot is
// that scene's own first frame, the shots fall into temples of 30 in level order, and the sheet
// puts each frame in its cell with its number under it.
#include <gtest/gtest.h>

#include <sstream>

#include "ContactSheet.h"
#include "packer/Packer.h"

namespace {

using contactsheet::LevelShot;

// A scene of one colour; `level` > 0 places the level behaviour with that level number, 0 places
// it without one, -1 not at all.
std::string scene(int id, const std::string& name, const std::string& colour, int level) {
  const std::string behaviour =
      level < 0 ? ""
      : level == 0 ? R"(, "behaviors": [ { "behavior": "Scene Behavior" } ])"
                   : R"(, "behaviors": [ { "behavior": "Scene Behavior", "attributes": { "Level Number": )" +
                         std::to_string(level) + " } } ]";
  return R"({ "id": )" + std::to_string(id) + R"(, "name": ")" + name + R"(", "width": 320, "height": 180,
    "tileWidth": 20, "tileHeight": 20, "background": ")" + colour + R"(", "layers": [ { "name": "Front" } ])" +
         behaviour + " }";
}

packer::DescriptionFiles colouredLevels() {
  return {
      {"game.json", R"({ "config": { "stageWidth": 320, "stageHeight": 180, "initSceneID": 1, "scales": ["1x"] } })"},
      {"behaviors/level.json", R"({ "id": 1, "name": "Scene Behavior", "class": "scripts.NoLevelScript", "type": "scene",
        "attributes": [ { "name": "_LevelNumber", "fullname": "Level Number", "type": "number", "default": 0 } ] })"},
      {"scenes/start.json", scene(1, "Start", "#000000", -1)},
      {"scenes/second.json", scene(2, "Level 02", "#ff0000", 2)},
      {"scenes/first.json", scene(3, "First Steps", "#00ff00", 1)},
      {"scenes/temple2.json", scene(4, "Level 031", "#0000ff", 31)},
      {"scenes/other.json", scene(5, "Bonus", "#ffffff", 0)},
      {"scenes/named.json", scene(6, "Level 09", "#ffff00", -1)},
  };
}

uint32_t centre(const platform::BitmapData& img) { return img.getPixel32(img.width() / 2, img.height() / 2) | 0xFF000000u; }

TEST(ContactSheet, EveryLevelSceneIsShotAndLaidOutByTempleInLevelOrder) {
  std::stringstream log;
  const std::vector<LevelShot> shots = contactsheet::shootLevels(packer::sharedPackedGame(colouredLevels()), log);
  EXPECT_EQ(log.str(), "scene 5 (Bonus) has no level number; left out\n");
  ASSERT_EQ(shots.size(), 3u) << "\"Start\" and \"Level 09\" carry no level behaviour, \"Bonus\" no number";
  struct Expect {
    int32_t number, scene;
    uint32_t colour;
  };
  const Expect expected[] = {{2, 2, 0xFFFF0000u}, {1, 3, 0xFF00FF00u}, {31, 4, 0xFF0000FFu}};  // scene id order
  for (size_t i = 0; i < shots.size(); ++i) {
    EXPECT_EQ(shots[i].number, expected[i].number) << i;
    EXPECT_EQ(shots[i].sceneID, expected[i].scene) << i;
    ASSERT_NE(shots[i].frame, nullptr) << i;
    EXPECT_EQ(centre(*shots[i].frame), expected[i].colour) << "the frame is the scene's own, drawn after it came up";
  }

  const auto temples = contactsheet::byTemple(shots);
  ASSERT_EQ(temples.size(), 2u);
  ASSERT_EQ(temples.at(1).size(), 2u);
  EXPECT_EQ(temples.at(1)[0]->number, 1);
  EXPECT_EQ(temples.at(1)[1]->number, 2);
  ASSERT_EQ(temples.at(2).size(), 1u);
  EXPECT_EQ(temples.at(2)[0]->number, 31);

  const contactsheet::Layout layout{40, 20, 6, 4, 14};
  const auto sheet = contactsheet::sheetOf(temples.at(1), layout);
  // two cells in one row: as many columns as there are levels, no more
  ASSERT_EQ(sheet->width(), 4 + 2 * 44);
  ASSERT_EQ(sheet->height(), 4 + 20 + 14 + 4);
  const uint32_t ground = sheet->getPixel32(0, 0);
  EXPECT_EQ(sheet->getPixel32(4 + 20, 4 + 10), 0xFF00FF00u) << "level 1 first";
  EXPECT_EQ(sheet->getPixel32(48 + 20, 4 + 10), 0xFFFF0000u) << "then level 2";
  EXPECT_EQ(sheet->getPixel32(44, 14), ground) << "a gap between the cells";
  // the number under each cell: label pixels in its strip, nothing beside it
  auto labelPixels = [&](int x0, int x1) {
    int n = 0;
    for (int y = 4 + 20; y < 4 + 20 + 14; ++y)
      for (int x = x0; x < x1; ++x) n += sheet->getPixel32(x, y) != ground;
    return n;
  };
  EXPECT_GT(labelPixels(4 + 14, 4 + 26), 0);
  EXPECT_EQ(labelPixels(4, 4 + 12), 0);
  EXPECT_GT(labelPixels(48 + 14, 48 + 26), 0);
}

TEST(ContactSheet, ALevelWhoseDataFileIsMissingIsNamedAndLeftOut) {
  const std::filesystem::path game = ::testing::TempDir() + "/contact-sheet-missing-scene";
  std::filesystem::remove_all(game);
  std::filesystem::copy(packer::sharedPackedGame(colouredLevels()), game, std::filesystem::copy_options::recursive);
  std::filesystem::remove(game / "assets/data/scene-2.mbs");
  std::stringstream log;
  const std::vector<LevelShot> shots = contactsheet::shootLevels(game, log);
  EXPECT_NE(log.str().find("scene 2 (Level 02) could not be read: "), std::string::npos) << log.str();
  EXPECT_NE(log.str().find("scene-2.mbs"), std::string::npos) << "the reason names the file: " << log.str();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].sceneID, 3);
  EXPECT_EQ(shots[1].sceneID, 4);
  std::filesystem::remove_all(game);
}

TEST(ContactSheet, TheProgramRefusesWrongUsageAndAFolderThatIsNoGame) {
  std::stringstream out, err;
  const char* none[] = {"vosk-contact-sheet"};
  EXPECT_EQ(contactsheet::contactSheetMain(1, none, out, err), 2);
  EXPECT_NE(err.str().find("usage:"), std::string::npos);
  err.str("");
  const std::string empty = ::testing::TempDir() + "/contact-sheet-not-a-game";
  std::filesystem::create_directories(empty);
  const char* notGame[] = {"vosk-contact-sheet", empty.c_str(), empty.c_str()};
  EXPECT_EQ(contactsheet::contactSheetMain(3, notGame, out, err), 1);
  EXPECT_NE(err.str().find("not a packed game"), std::string::npos) << err.str();
  err.str("");
  const std::string missing = empty + "/nothing";
  const char* noFolder[] = {"vosk-contact-sheet", missing.c_str(), empty.c_str()};
  EXPECT_EQ(contactsheet::contactSheetMain(3, noFolder, out, err), 1);
  EXPECT_EQ(err.str(), "vosk-contact-sheet: " + missing + ": no such folder (a packed game's folder, as vosk-pack writes it)\n");
}

}  // namespace
