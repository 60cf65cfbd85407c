// Bad descriptions: each gets one message naming the file, the place and the fault, vosk-pack
// ends with status 1, and the output folder is left exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "packer/Packer.h"
#include "platform/display/BitmapData.h"

namespace {

namespace fs = std::filesystem;

// The expected messages depend on the width and height of these images, not on their pixels.
std::string png(int w, int h) { return packer::pngOf(*platform::BitmapData::create(w, h, true, 0xFF336699)); }

// Just enough of an Ogg Vorbis stream for the packer's check: a page holding the identification header.
std::string oggHeader() { return std::string("OggS") + std::string(24, '\0') + "\x01vorbis" + std::string(40, '\0'); }

// The description the tests here start from. A test breaks one thing in a copy of it, so the rest
// has to stay valid, or another fault could be reported first. The files refer to each other by
// name: the scene to the Ground tileset, the Hero actor type and the Move behaviour, and Hero to
// its sprite. Renaming one means changing the expected messages as well.
packer::DescriptionFiles validGame() {
  return {
      {"game.json", R"({"config": {"initSceneID": 1, "scales": ["1x", "4x"]}})"},
      {"tilesets/ground.json",
       R"({"name": "Ground", "image": "ground.png", "tileWidth": 16, "tileHeight": 16, "tiles": [{"id": 0}]})"},
      {"tilesets/ground.png", png(32, 16)},
      {"sprites/hero.json",
       R"({"name": "Hero", "animations": [{"name": "Idle", "image": "hero.png", "across": 2}]})"},
      {"sprites/hero.png", png(32, 16)},
      {"actors/hero.json", R"({"id": 487, "name": "Hero", "sprite": "Hero"})"},
      {"behaviors/move.json", R"({"id": 10, "name": "Move", "class": "scripts.Design_10_10_Move",
                                 "attributes": [{"name": "_Speed", "fullname": "Speed", "type": "number", "default": 1}]})"},
      {"sounds/dash.json", R"({"id": 489, "name": "Dash", "file": "dash.ogg"})"},
      {"sounds/dash.ogg", oggHeader()},
      {"scenes/one.json", R"({"id": 1, "name": "One", "legend": {"#": {"tileset": "Ground", "tile": 0}},
                              "layers": [{"name": "Main", "rows": ["..", "##"]}],
                              "actors": [{"type": "Hero", "x": 0, "y": 0,
                                          "behaviors": [{"behavior": "Move", "attributes": {"Speed": 2}}]}]})"},
  };
}

// Gives each test a folder of its own with the description in "src" and the output in "out". The
// output starts with a file from an "old game", which shows afterwards whether the packer replaced
// the folder or left it alone.
class Malformed : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run side by side from sharing a folder.
    root = fs::temp_directory_path() / ("vosk-malformed-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "out");
    // A successful pack must remove this file, and a failed one must leave it with the same text.
    std::ofstream(root / "out/keep.txt") << "the old game";
  }
  void TearDown() override { fs::remove_all(root); }

  // vosk-pack on the description: its status and message.
  std::pair<int, std::string> run(const packer::DescriptionFiles& files) {
    // The description is written anew so that no file of an earlier call remains. The output is
    // not reset: what one call does to it is still there for the next.
    fs::remove_all(root / "src");
    packer::writeDescription(root / "src", files);
    const std::string src = (root / "src").string(), out = (root / "out").string();
    // The array points into `src` and `out`, so both strings must live until packMain returns.
    const char* argv[] = {"vosk-pack", src.c_str(), out.c_str()};
    std::ostringstream err;
    // The packer runs inside the test program, so its exit status is simply the return value and
    // its messages go to `err`.
    const int status = packer::packMain(3, argv, err);
    return {status, err.str()};
  }

  fs::path root;
};

TEST_F(Malformed, TheValidBaseGamePacksAndReplacesTheOldFolder) {
  auto [status, message] = run(validGame());
  ASSERT_EQ(status, 0) << message;
  // The output folder is replaced as a whole, not written into, so the old file is gone.
  EXPECT_FALSE(fs::exists(root / "out/keep.txt"));
  EXPECT_TRUE(fs::exists(root / "out/assets/data/scene-1.scn"));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(root)) ++entries;
  EXPECT_EQ(entries, 2u);  // src and out: no temporary folder left behind
}

struct Case {
  const char* what;
  // May also name a file the valid game lacks: actors/ghost.json adds a second actor type, which
  // is how the duplicates are made.
  const char* file;
  std::string text;  // replaces the file (empty: removes it)
  // The start of the expected message, without the "vosk-pack: " in front. It may stop early where
  // the rest varies, as "game.json: missing from " does before the folder.
  const char* message;
};

// Two kinds of case need care when they are changed. For a duplicate, hero.json is blamed although
// ghost.json is the file added, so the names decide which one the message opens with. For nesting
// there are two limits: 100 lists get through the JSON reader, which stops at 256, and are refused
// afterwards as an attribute value, while 100000 already fail in the reader.
TEST_F(Malformed, EachFaultIsNamedWithItsFileAndPlaceAndLeavesTheOutputAlone) {
  // Left open on purpose: each row that uses it adds the remaining keys and the closing brace.
  const std::string scene = R"({"id": 1, "name": "One", "legend": {"#": {"tileset": "Ground", "tile": 0}}, )";
  // Numbers in the messages follow from the input. A height of 48 at 16 pixels a tile asks for 3
  // rows where 2 are given. Three durations call for 3 frames of 16x16, but the strip is 32x16. A
  // scene of 1000000 pixels is 62500 tiles across. Two cells of 1073741824 pixels make 2147483648,
  // one more than a signed 32-bit number holds.
  const Case cases[] = {
      {"unknown actor type", "scenes/one.json",
       scene + R"("layers": [{"name": "Main", "rows": ["..", "##"]}], "actors": [{"type": "Ghost", "x": 0, "y": 0}]})",
       R"(scenes/one.json: /actors/0/type: no actor type named "Ghost")"},
      {"tile row of the wrong width", "scenes/one.json", scene + R"("layers": [{"name": "Main", "rows": ["..", "###"]}]})",
       "scenes/one.json: /layers/0/rows/1: row of 3 cells, the scene is 2 tiles wide"},
      {"too few tile rows", "scenes/one.json", scene + R"("width": 32, "height": 48, "layers": [{"name": "Main", "rows": ["..", "##"]}]})",
       "scenes/one.json: /layers/0/rows: 2 rows, the scene is 3 tiles high"},
      {"character in no legend", "scenes/one.json", scene + R"("layers": [{"name": "Main", "rows": ["..", "#x"]}]})",
       "scenes/one.json: /layers/0/rows/1: column 1: 'x' is in no legend"},
      {"legend names a missing tile", "scenes/one.json",
       R"({"id": 1, "name": "One", "width": 32, "height": 32, "legend": {"#": {"tileset": "Ground", "tile": 5}}})",
       "scenes/one.json: /legend/#/tile: tileset 1 has no tile 5"},
      {"frame grid larger than its image", "sprites/hero.json",
       R"({"name": "Hero", "animations": [{"name": "Idle", "image": "hero.png", "across": 64}]})",
       "sprites/hero.json: /animations/0/image: a frame grid of 64x1 does not fit the 32x16 image"},
      {"duplicate id", "actors/ghost.json", R"({"id": 487, "name": "Ghost", "sprite": "Hero"})",
       "actors/hero.json: /id: duplicate id 487 (also actors/ghost.json)"},
      {"duplicate name", "actors/ghost.json", R"({"name": "Hero", "sprite": "Hero"})",
       R"(actors/hero.json: /name: duplicate actor type name "Hero")"},
      {"missing PNG", "tilesets/ground.png", "", R"(tilesets/ground.json: /image: missing file "ground.png")"},
      {"not a PNG", "tilesets/ground.png", "GIF89a", R"(tilesets/ground.json: /image: "ground.png" is not a readable PNG image)"},
      {"path out of the folder", "tilesets/ground.json",
       R"({"name": "Ground", "image": "../../x.png", "tileWidth": 16, "tileHeight": 16})",
       R"(tilesets/ground.json: /image: the path "../../x.png" leaves the description folder)"},
      {"behaviour attribute of the wrong type", "scenes/one.json",
       scene + R"("width": 32, "height": 32, "layers": [{"name": "Main"}], "actors": [{"type": "Hero", "x": 0, "y": 0, "behaviors": [{"behavior": "Move", "attributes": {"Speed": "fast"}}]}]})",
       R"(scenes/one.json: /actors/0/behaviors/0/attributes/Speed: attribute "Speed" of type "number" takes a number)"},
      {"behaviour attribute it does not have", "actors/hero.json",
       R"({"id": 487, "name": "Hero", "sprite": "Hero", "behaviors": [{"behavior": 10, "attributes": {"Size": 1}}]})",
       R"(actors/hero.json: /behaviors/0/attributes/Size: behaviour "Move" has no attribute "Size")"},
      {"unknown attribute type", "behaviors/move.json",
       R"({"id": 10, "name": "Move", "class": "c", "attributes": [{"name": "a", "type": "vector", "default": 1}]})",
       R"(behaviors/move.json: /attributes/0/type: unknown attribute type "vector")"},
      {"malformed JSON", "actors/hero.json", "{\n  \"id\": 487,\n  \"name\": \"Hero\"\n  \"sprite\": 1}",
       "actors/hero.json: line 4: malformed JSON"},
      {"unknown key", "actors/hero.json", R"({"id": 487, "name": "Hero", "sprite": "Hero", "colour": 3})",
       R"(actors/hero.json: /colour: unknown key "colour")"},
      {"value of the wrong kind", "actors/hero.json", R"({"id": 487, "name": "Hero", "sprite": "Hero", "mass": "heavy"})",
       "actors/hero.json: /mass: expected a number, found a text"},
      {"not an Ogg Vorbis file", "sounds/dash.ogg", "RIFF....WAVEfmt ", R"(sounds/dash.json: /file: "dash.ogg" is not an Ogg Vorbis file)"},
      {"no game file", "game.json", "", "game.json: missing from "},
      {"unknown asset scale", "game.json", R"({"config": {"scales": ["1x", "5x"]}})",
       R"(game.json: /config/scales/1: unknown asset scale "5x")"},
      {"unknown configuration key", "game.json", R"({"config": {"stageWide": 3}})",
       R"(game.json: /config/stageWide: unknown configuration key "stageWide")"},
      {"start scene that does not exist", "game.json", R"({"config": {"initSceneID": 7}})",
       "game.json: /config/initSceneID: no scene with id 7"},
      {"negative stage width", "game.json", R"({"config": {"initSceneID": 1, "stageWidth": -64}})",
       "game.json: /config/stageWidth: expected an integer from 1 to 8192, not -64"},
      {"stage width past 32 bits", "game.json", R"({"config": {"initSceneID": 1, "stageWidth": 1e20}})",
       "game.json: /config/stageWidth: expected an integer from 1 to 8192, not 1e+20"},
      {"fractional stage height", "game.json", R"({"config": {"initSceneID": 1, "stageHeight": 0.5}})",
       "game.json: /config/stageHeight: expected an integer from 1 to 8192, not 0.5"},
      {"boolean stage height", "game.json", R"({"config": {"initSceneID": 1, "stageHeight": true}})",
       "game.json: /config/stageHeight: expected a value like 180"},
      {"unknown scale mode", "game.json", R"({"config": {"initSceneID": 1, "scaleMode": "BOGUS"}})",
       "game.json: /config/scaleMode: expected one of NO_SCALING, FULLSCREEN, STRETCH_TO_FIT, SCALE_TO_FIT_LETTERBOX, "
       R"(SCALE_TO_FIT_FILL or SCALE_TO_FIT_FULLSCREEN, not "BOGUS")"},
      {"unknown physics mode", "game.json", R"({"config": {"initSceneID": 1, "physicsMode": ""}})",
       R"(game.json: /config/physicsMode: expected one of NORMAL_PHYSICS, SIMPLE_PHYSICS or MINIMAL_PHYSICS, not "")"},
      {"control bound to an unknown key", "game.json", R"({"config": {"initSceneID": 1, "keys": {"Left": ["LEFT", "NOSUCHKEY"]}}})",
       R"(game.json: /config/keys/Left/1: expected a key name such as "LEFT", "A" or "SPACE", not "NOSUCHKEY")"},
      {"control bound to a number", "game.json", R"({"config": {"initSceneID": 1, "keys": {"Right": [5]}}})",
       R"(game.json: /config/keys/Right/0: expected a key name such as "LEFT", "A" or "SPACE", not 5)"},
      {"control whose keys are no list", "game.json", R"({"config": {"initSceneID": 1, "keys": {"Left": "LEFT"}}})",
       R"(game.json: /config/keys/Left: expected a list of key names, not "LEFT")"},
      {"port past 65535", "game.json", R"({"config": {"initSceneID": 1, "toolsetInterfacePort": 70000}})",
       "game.json: /config/toolsetInterfacePort: expected an integer from 0 to 65535, not 70000"},
      {"NUL byte in a path", "tilesets/ground.json",
       R"({"name": "Ground", "image": "gro\u0000und.png", "tileWidth": 16, "tileHeight": 16})",
       R"(tilesets/ground.json: /image: missing file "gro\u0000und.png")"},
      {"window too large to draw", "game.json", R"({"config": {"initSceneID": 1, "gameScale": 1000000}})",
       "game.json: /config/gameScale: expected a number making a window from 1 to 8192 pixels wide and high "
       "of the 320 x 180 stage, not 1000000"},
      {"window of no size", "game.json", R"({"config": {"initSceneID": 1, "gameScale": 0}})",
       "game.json: /config/gameScale: expected a number making a window from 1 to 8192 pixels wide and high "
       "of the 320 x 180 stage, not 0"},
      {"strip of the wrong size", "tilesets/ground.json",
       R"({"name": "Ground", "image": "ground.png", "tileWidth": 16, "tileHeight": 16, "tiles": [{"id": 0, "strip": "ground.png", "durations": [1, 2, 3]}]})",
       "tilesets/ground.json: /tiles/0/strip: the strip is 32x16, not 3 frames of 16x16"},
      {"lists nested too deep", "game.json", R"({"attributes": {"x": )" + std::string(100, '[') + std::string(100, ']') + "}}",
       "game.json: /attributes/x/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0: lists and objects nested too deep"},
      {"scene larger than the engine reads", "scenes/one.json",
       R"({"id": 1, "name": "One", "width": 1000000, "height": 1000000, "layers": [{"name": "Main"}]})",
       "scenes/one.json: /: the scene holds more tile cells than the engine reads (62500x62500 on 1 layers)"},
      {"text nested deeper than the reader takes", "game.json",
       R"({"attributes": {"x": )" + std::string(100000, '[') + std::string(100000, ']') + "}}",
       "game.json: line 1: malformed JSON: nested more than 256 deep"},
      {"text after a NUL byte", "actors/hero.json",
       std::string("{\"id\": 487, \"name\": \"Hero\", \"sprite\": \"Hero\"}\n") + '\0' + " not json at all",
       "actors/hero.json: line 2: malformed JSON: a NUL byte"},
      {"number beyond a double", "actors/hero.json", "{\"id\": 487, \"name\": \"Hero\",\n \"mass\": 1e999}",
       "actors/hero.json: line 2: malformed JSON: number overflow parsing '1e999'"},
      {"scene size from rows past 32 bits", "scenes/one.json",
       R"({"id": 1, "name": "One", "tileWidth": 1073741824, "layers": [{"name": "Main", "rows": ["..", ".."]}]})",
       "scenes/one.json: /layers/0/rows: the rows make the scene 2147483648 pixels wide, more than the scene size can hold"},
      {"region wider than 32 bits", "scenes/one.json",
       scene + R"("width": 32, "height": 32, "regions": [{"x": 0, "y": 0, "box": [1e10, 4]}]})",
       "scenes/one.json: /regions/0/box: a region is at most 2147483647 pixels across"},
      {"negative duration for every frame", "sprites/hero.json",
       R"({"name": "Hero", "animations": [{"name": "Idle", "image": "hero.png", "across": 2, "durations": -5}]})",
       "sprites/hero.json: /animations/0/durations: a duration is 0 or more milliseconds"},
      {"image too large once enlarged", "tilesets/ground.json",
       R"({"name": "Ground", "image": "big.png", "tileWidth": 16, "tileHeight": 16, "tiles": [{"id": 0}]})",
       "tilesets/ground.json: /image: at asset scale 4x the image would be 8256x8256, more pixels than an image may hold"},
      {"joint to a missing actor", "scenes/one.json",
       scene + R"("width": 32, "height": 32, "joints": [{"kind": "stick", "actor1": 0, "actor2": 9}]})",
       "scenes/one.json: /joints/0/actor1: no actor instance with id 0 in this scene"},
  };
  // Small enough to decode, too large at the 4x scale (2^26 pixels is the most an image holds).
  const std::string bigImage = png(2064, 2064);
  for (const Case& c : cases) {
    // Names the case in every failure below, since all cases run through the same checks.
    SCOPED_TRACE(c.what);
    packer::DescriptionFiles files = validGame();
    // Added in every case, though only one names it. Enlarged four times, 2064 becomes 8256, and
    // 8256 x 8256 is 68161536 pixels, above the limit of 67108864.
    files["tilesets/big.png"] = bigImage;
    // Empty text stands for "remove the file", so this table cannot express a file that is present
    // but empty.
    if (c.text.empty()) {
      files.erase(c.file);
    } else {
      files[c.file] = c.text;
    }
    auto [status, message] = run(files);
    EXPECT_EQ(status, 1);
    // Compared as a prefix, because some rows leave out the end of the message.
    EXPECT_EQ(message.rfind(std::string("vosk-pack: ") + c.message, 0), 0u) << message;
    // One line break means one message: the packer stops at the first fault, and nothing from the
    // description, such as the NUL in a path, may break the line.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    // The old output stands, and nothing is left beside it.
    std::ifstream kept(root / "out/keep.txt");
    std::string text;
    std::getline(kept, text);
    // Checked after each case and not once at the end, as all cases share this output folder and a
    // failure should point to the one that changed it.
    EXPECT_EQ(text, "the old game");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(root)) ++entries;
    EXPECT_EQ(entries, 2u);
  }
}

// Tiles are never solid: a scene that places an explorer (an actor of the Players group) and no
// terrain packs, but is named, since the explorer would fall through it.
TEST_F(Malformed, ASceneWithAnExplorerAndNoTerrainIsWarnedOf) {
  // The closing brace is missing so that a row can add floors before it ends the scene.
  const std::string scene = R"({"id": 1, "name": "One", "legend": {"#": {"tileset": "Ground", "tile": 0}},
                                 "layers": [{"name": "Main", "rows": ["..", "##"]}],
                                 "actors": [{"type": "Hero", "x": 0, "y": 0}])";
  // The warning is compared whole, so the scene's id and name and the actor type in it must match
  // the descriptions used below.
  const std::string warning =
      "vosk-pack: warning: scenes/one.json: scene 1 \"One\" places an explorer (actor type \"Hero\", group Players) "
      "but has no terrain, so nothing in it is solid and the explorer falls through its tiles; floors come from "
      "\"terrain\" outlines (or \"terrainRegions\")\n";
  // The flag tells whether the warning is due. The two scenes without it have the same floor, 32
  // wide and 16 high at y 16, once as an outline and once as a region, and either is enough.
  const std::pair<std::string, bool> rows[] = {
      {scene + "}", true},
      {scene + R"(, "terrain": [{"x": 0, "y": 16, "points": [[0, 0], [32, 0], [32, 16], [0, 16]]}]})", false},
      {scene + R"(, "terrainRegions": [{"x": 0, "y": 16, "box": [32, 16]}]})", false},
  };
  for (const auto& [text, warned] : rows) {
    SCOPED_TRACE(text);
    packer::DescriptionFiles files = validGame();
    files["scenes/one.json"] = text;
    // The group is what makes Hero an explorer; the valid game's Hero has none, which the last
    // check relies on.
    files["actors/hero.json"] = R"({"id": 487, "name": "Hero", "sprite": "Hero", "group": "Players"})";
    auto [status, message] = run(files);
    // A warning does not fail the pack: the status stays 0 in all three rows.
    EXPECT_EQ(status, 0) << message;
    // With a floor the packer must print nothing at all, not merely leave this warning out.
    EXPECT_EQ(message, warned ? warning : "");
  }
  // An actor of another group is no explorer.
  auto [status, message] = run(validGame());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(message, "");
}

TEST_F(Malformed, ADescriptionThatCannotBeFollowedIsNamed) {
  // A link to itself, among the descriptions, as an image and as the description folder.
  packer::DescriptionFiles files = validGame();
  // Written by hand and not through run(), which would delete the folder and the link in it before
  // packing.
  fs::remove_all(root / "src");
  packer::writeDescription(root / "src", files);
  // A relative target is resolved from the link's own folder, so this link leads to itself.
  fs::create_symlink("loop.json", root / "src/actors/loop.json");
  const std::string src = (root / "src").string(), out = (root / "out").string();
  const char* argv[] = {"vosk-pack", src.c_str(), out.c_str()};
  std::ostringstream err;
  EXPECT_EQ(packer::packMain(3, argv, err), 1);
  EXPECT_EQ(err.str(), "vosk-pack: actors/loop.json: cannot be read: Too many levels of symbolic links\n");

  fs::remove(root / "src/actors/loop.json");
  // The real image has to go first, since a link cannot be created under a name that is taken.
  fs::remove(root / "src/tilesets/ground.png");
  fs::create_symlink("ground.png", root / "src/tilesets/ground.png");
  std::ostringstream err2;
  EXPECT_EQ(packer::packMain(3, argv, err2), 1);
  // Only the start is fixed here; the reason that follows the colon is left open.
  EXPECT_EQ(err2.str().rfind("vosk-pack: tilesets/ground.json: /image: the path \"ground.png\" cannot be followed: ", 0), 0u)
      << err2.str();

  // The description folder itself a link to itself.
  const std::string loop = (root / "loop").string();
  // Lies beside "src" and "out", and is passed to the packer in place of the description folder.
  fs::create_symlink("loop", loop);
  const char* loopArgv[] = {"vosk-pack", loop.c_str(), out.c_str()};
  std::ostringstream err3;
  EXPECT_EQ(packer::packMain(3, loopArgv, err3), 1);
  EXPECT_EQ(err3.str(), "vosk-pack: " + loop + ": cannot be followed: Too many levels of symbolic links\n");
  fs::remove(loop);
  std::ifstream kept(root / "out/keep.txt");
  std::string text;
  std::getline(kept, text);
  // Three failed runs have used this output folder by now, and its old file must have outlived
  // them all.
  EXPECT_EQ(text, "the old game");
}

TEST_F(Malformed, AnEntryThatIsNotWhatItsPlaceHoldsIsNamed) {
  // A named pipe and a folder, each named like a description, among the descriptions and as the
  // game file; a file, a pipe, a link in a loop and one that leads nowhere named like a kind
  // folder; and folders inside a kind folder that hold descriptions, which would be passed over:
  // none is opened (a pipe would block the packer) or passed over, each is named.
  struct Case {
    const char* path;  // replaces the files of the description at that path or under it
    std::function<void(const fs::path&)> make;
    const char* message;
  };
  // An ASSERT in a lambda leaves only the lambda, not the test; the comparison of the message
  // further down would then fail as well.
  const auto pipe = [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); };
  const auto folder = [](const fs::path& p) { fs::create_directories(p); };
  const auto file = [](const fs::path& p) { std::ofstream(p) << "{}"; };
  // Linking to its own bare file name makes the link lead to itself, whatever folder it is in.
  const auto loop = [](const fs::path& p) { fs::create_symlink(p.filename(), p); };
  const auto nowhere = [](const fs::path& p) { fs::create_symlink("nowhere", p); };
  // Returns a maker that turns the path into a small folder holding the given description and an
  // image. The pointer is captured by value because the inner function runs long after this call
  // has returned.
  const auto holding = [](const char* description) {
    return [description](const fs::path& p) { packer::writeDescription(p, {{description, "{}"}, {"a.png", png(1, 1)}}); };
  };
  // The two folder rows differ in depth: one.json lies directly in "levels", while hero.json lies
  // one folder further down in "art", so the search has to go below the first level. The message
  // gives the path from the kind folder.
  const Case cases[] = {
      {"actors/pipe.json", pipe, "actors/pipe.json: cannot be read: a named pipe, not a file"},
      {"scenes/old.json", folder, "scenes/old.json: cannot be read: a folder, not a file"},
      {"game.json", pipe, "game.json: cannot be read: a named pipe, not a file"},
      {"sounds", file, "sounds: cannot be read: a file, not a folder"},
      {"sounds", pipe, "sounds: cannot be read: a named pipe, not a folder"},
      {"scenes", loop, "scenes: cannot be read: Too many levels of symbolic links"},
      {"sprites", nowhere, "sprites: cannot be read: a link that leads nowhere"},
      {"scenes/levels", holding("one.json"),
       "scenes/levels: a folder inside a kind folder holds descriptions (levels/one.json), which are read only "
       "from the kind folder itself"},
      {"sprites/art", holding("old/hero.json"),
       "sprites/art: a folder inside a kind folder holds descriptions (art/old/hero.json), which are read only "
       "from the kind folder itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    packer::DescriptionFiles files = validGame();
    // The slash limits the match to what lies inside the folder; without it "sounds" would also
    // take files whose path merely starts with those letters.
    const std::string under = std::string(c.path) + "/";
    // Clears the place for the odd entry. For "sounds" this drops both dash.json and dash.ogg, so
    // that a file, pipe or link can take the folder's name.
    std::erase_if(files, [&](const auto& f) { return f.first == c.path || f.first.rfind(under, 0) == 0; });
    fs::remove_all(root / "src");
    packer::writeDescription(root / "src", files);
    // Made after the valid files are written, as writing a description could not create these
    // entries.
    c.make(root / "src" / c.path);
    const std::string src = (root / "src").string(), out = (root / "out").string();
    const char* argv[] = {"vosk-pack", src.c_str(), out.c_str()};
    std::ostringstream err;
    EXPECT_EQ(packer::packMain(3, argv, err), 1);
    // The whole text is compared, so a second message after the right one fails too.
    EXPECT_EQ(err.str(), std::string("vosk-pack: ") + c.message + "\n");
  }
  std::ifstream kept(root / "out/keep.txt");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "the old game");
}

// A folder inside a kind folder that holds no descriptions is a place for what descriptions name.
TEST_F(Malformed, AFolderInsideAKindFolderHoldsWhatDescriptionsName) {
  packer::DescriptionFiles files = validGame();
  // With the old image gone, the pack can succeed only by finding the one in the subfolder.
  files.erase("sprites/hero.png");
  files["sprites/hero/idle.png"] = png(32, 16);
  files["sprites/hero/notes.txt"] = "drawn at 1x";
  // The image path is taken from the folder of the JSON file, so "hero/idle.png" means
  // sprites/hero/idle.png.
  files["sprites/hero.json"] = R"({"name": "Hero", "animations": [{"name": "Idle", "image": "hero/idle.png", "across": 2}]})";
  files["sounds/effects/dash.ogg"] = oggHeader();
  files["sounds/dash.json"] = R"({"id": 489, "name": "Dash", "file": "effects/dash.ogg"})";
  // Folders within folders are fine as well, as long as no description lies in them.
  files["scenes/empty/nothing/.keep"] = "";
  auto [status, message] = run(files);
  EXPECT_EQ(status, 0) << message;
  // The packed name comes from the sound's id, 489, and not from the subfolder or file name it was
  // read from.
  EXPECT_TRUE(fs::exists(root / "out/assets/sfx/sound-489.ogg"));
}

// Every description file, game.json too, is bounded; one above the bound is named before it is
// read (packer_memory holds the heap to that), one at the bound is read.
TEST_F(Malformed, ADescriptionAboveTheBoundIsNamedWithItsSize) {
  struct Case {
    const char* file;
    std::uintmax_t size;  // a sparse file of zeros, or the valid text padded with spaces at the bound
    std::string message;  // empty: the description packs
  };
  // 16 MiB is 16 x 1048576 = 16777216 bytes, so one byte over the bound gives the 16777217 in the
  // message.
  const std::uintmax_t bound = packer::kMaxDescriptionBytes;
  // One file far above the bound, one a single byte above it and one exactly at it: together they
  // fix the limit as inclusive.
  const Case cases[] = {
      {"scenes/one.json", std::uintmax_t(1) << 30,
       "scenes/one.json: 1073741824 bytes, more than the 16 MiB a description file may hold"},
      {"game.json", bound + 1, "game.json: 16777217 bytes, more than the 16 MiB a description file may hold"},
      {"scenes/one.json", bound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    packer::DescriptionFiles files = validGame();
    // Spaces after the JSON text do not change its meaning, so the file reaches the bound and
    // still packs.
    if (c.size <= bound) files[c.file].resize(size_t(c.size), ' ');
    fs::remove_all(root / "src");
    packer::writeDescription(root / "src", files);
    // Grown on disk after writing, so the test need not hold a gigabyte in memory. The added zeros
    // would be malformed JSON; getting the size message instead shows that the size is checked
    // first.
    if (c.size > bound) fs::resize_file(root / "src" / c.file, c.size);
    const std::string src = (root / "src").string(), out = (root / "out").string();
    const char* argv[] = {"vosk-pack", src.c_str(), out.c_str()};
    std::ostringstream err;
    const int status = packer::packMain(3, argv, err);
    if (c.message.empty()) {
      EXPECT_EQ(status, 0) << err.str();
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(err.str(), "vosk-pack: " + c.message + "\n");
    }
  }
}

// Every file and kind folder the packer reads is looked up with its links followed: one that ends
// outside the description folder is refused (a kind folder before anything in it is listed),
// whatever reads it, while a link inside the folder is followed.
TEST_F(Malformed, AFileReachedThroughALinkOutOfTheFolderIsRefused) {
  // A complete valid game beside "src", so each target taken from it is readable and of the right
  // kind. The refusal can then only come from where it lies. TearDown removes it along with the
  // root.
  const fs::path outside = root / "outside";
  packer::writeDescription(outside, validGame());
  // 128 x 64 is the 32 x 16 sprite image at four times its size. No description names this file:
  // the packer looks for it by itself next to hero.png, and that lookup must refuse the link too.
  std::ofstream(outside / "hero@4x.png") << png(128, 64);
  struct Case {
    const char* link;
    fs::path target;
    std::string message;  // empty: the description packs
  };
  // The last row is the counterpart: its relative target starts from "tilesets" and stays inside
  // the description. The hero image is 32 x 16 like the ground image it replaces, so the tileset
  // still fits and the game packs.
  const Case cases[] = {
      {"game.json", outside / "game.json", "game.json: leaves the description folder"},
      {"actors/hero.json", outside / "actors/hero.json", "actors/hero.json: leaves the description folder"},
      {"actors/null.json", "/dev/null", "actors/null.json: leaves the description folder"},
      {"scenes", outside / "scenes", "scenes: leaves the description folder"},
      {"tilesets/ground.png", outside / "tilesets/ground.png",
       R"(tilesets/ground.json: /image: the path "ground.png" leaves the description folder)"},
      {"sounds/dash.ogg", outside / "sounds/dash.ogg",
       R"(sounds/dash.json: /file: the path "dash.ogg" leaves the description folder)"},
      {"sprites/hero@4x.png", outside / "hero@4x.png",
       R"(sprites/hero.json: /animations/0/image: the path "hero@4x.png" leaves the description folder)"},
      {"tilesets/ground.png", "../sprites/hero.png", ""},
  };
  // The paths are the same for every case, so the arguments are built once; only what lies in
  // "src" changes.
  const std::string src = (root / "src").string(), out = (root / "out").string();
  const char* argv[] = {"vosk-pack", src.c_str(), out.c_str()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    fs::remove_all(root / "src");
    packer::writeDescription(root / "src", validGame());
    // remove_all takes a file, a whole folder such as "scenes", or a name that does not exist yet,
    // as with actors/null.json, without failing.
    fs::remove_all(root / "src" / c.link);
    fs::create_symlink(c.target, root / "src" / c.link);
    std::ostringstream err;
    const int status = packer::packMain(3, argv, err);
    if (c.message.empty()) {
      EXPECT_EQ(status, 0) << err.str();
    } else {
      EXPECT_EQ(status, 1);
      // Exact, so the message names the path as the description gives it and does not add where
      // the link leads.
      EXPECT_EQ(err.str(), "vosk-pack: " + c.message + "\n");
    }
  }
}

TEST_F(Malformed, UsageIsStatusTwo) {
  // one argument, and an option where a folder belongs (the packer has no options)
  const char* one[] = {"vosk-pack", "only-one"};
  const char* option[] = {"vosk-pack", "--fast", "out"};
  // Pairs each argument list with its count, since packMain is told the length and does not look
  // for an end mark.
  for (const auto& [argc, argv] : {std::pair{2, one}, std::pair{3, option}}) {
    std::ostringstream err;
    // Status 2 tells a wrong call from a bad description, which gives 1.
    EXPECT_EQ(packer::packMain(argc, argv, err), 2) << argv[1];
    EXPECT_EQ(err.str(), packer::kPackUsage) << argv[1];
    // The comparison above would hold for any text in the constant, so its first line is checked
    // on its own.
    EXPECT_TRUE(err.str().starts_with("usage: vosk-pack SRC OUT\n"));
  }
}

}  // namespace
