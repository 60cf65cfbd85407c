// Scenes stamped from a layout: each stamp is the layout with its own top-level keys and the
// values it sets at JSON pointers; the stamped scenes read back like written ones, and a stamp
// that names a place the layout lacks is refused with the stamp's place in the message.
#include <gtest/gtest.h>

#include <sstream>
#include <unistd.h>

#include "PackedFixture.h"
#include "platform/display/BitmapData.h"
#include "virelon/models/scene/Scene.h"

namespace {

using virelon::models::GameModel;
using virelon::models::Scene;

// `stamps` is the JSON text of the whole list, brackets included, and is spliced in unescaped. The
// layout gives the behavior Number 0 and Next 5, while the behavior's own default for Next is
// null, so a 5 read back shows that the layout's value came through.
packer::DescriptionFiles stampedGame(const std::string& stamps) {
  return {
      {"game.json", R"({"config": {"initSceneID": 5}})"},
      {"tilesets/ground.json",
       R"({"name": "Ground", "image": "ground.png", "tileWidth": 16, "tileHeight": 16, "tiles": [{"id": 0}]})"},
      {"tilesets/ground.png", packer::pngOf(*platform::BitmapData::create(16, 16, true, 0xFF336699))},
      {"behaviors/level.json", R"({"id": 10, "name": "Level", "class": "scripts.Level", "type": "scene",
         "attributes": [{"name": "_Number", "fullname": "Number", "type": "number", "default": 0},
                        {"name": "_Next", "fullname": "Next", "type": "scene", "default": null}]})"},
      {"scenes/levels.json", R"({"layout": {"legend": {"#": {"tileset": "Ground", "tile": 0}},
          "layers": [{"name": "Main", "rows": ["..", "##"]}],
          "behaviors": [{"behavior": "Level", "attributes": {"Number": 0, "Next": 5}}]},
        "stamps": )" + stamps + "}"},
  };
}

class Stamps : public packertest::PackedAssets {};

TEST_F(Stamps, EachStampIsTheLayoutWithItsOwnKeysAndSetValues) {
  // The second stamp swaps the whole `layers` list through a top-level key and sets only Number.
  // The third replaces the attributes object with one that holds Number alone, so its Next of 6
  // survives only if that entry is applied after the replacement.
  install(stampedGame(R"([
      {"id": 5, "name": "Level 01", "set": {"/behaviors/0/attributes/Number": 1, "/behaviors/0/attributes/Next": 6}},
      {"id": 6, "name": "Level 02", "layers": [{"name": "Main", "rows": ["##", "##"]}],
       "set": {"/behaviors/0/attributes/Number": 2}},
      {"id": 7, "name": "Draft", "set": {"/name": "Level 03", "/behaviors/0/attributes": {"Number": 7},
                                          "/behaviors/0/attributes/Next": 6}}])"));
  GameModel::get().loadScenes();
  ASSERT_TRUE(GameModel::get().scenes);
  ASSERT_EQ(GameModel::get().scenes->size(), 3u);
  Scene& first = *GameModel::get().scenes->at(5);
  Scene& second = *GameModel::get().scenes->at(6);
  Scene& third = *GameModel::get().scenes->at(7);
  EXPECT_EQ(first.name, "Level 01");
  EXPECT_EQ(second.name, "Level 02");
  EXPECT_EQ(third.name, "Level 03") << "a name set at a pointer is the scene's";
  first.load();
  second.load();
  third.load();
  // 10 is the id of the Level behavior, and the keys "0" and "1" are the places of Number and Next
  // in its attribute list. Next is a scene, read here as the number of its id.
  const auto values = [](Scene& s) { return virelon::io::valuesMap(virelon::io::findPlacement(*s.behaviorValues, 10)->values); };
  EXPECT_EQ(values(first)->get("0").asFloat(), 1);
  EXPECT_EQ(values(first)->get("1").asFloat(), 6);
  EXPECT_EQ(values(second)->get("0").asFloat(), 2);
  EXPECT_EQ(values(second)->get("1").asFloat(), 5) << "a value the stamp leaves alone is the layout's";
  // An entry may write into the object an earlier entry of the same stamp put in place.
  EXPECT_EQ(values(third)->get("0").asFloat(), 7);
  EXPECT_EQ(values(third)->get("1").asFloat(), 6);
}

// The place in each message is itself a JSON pointer, so a slash inside a `set` key appears as ~1:
// the key "/regions/0" becomes ~1regions~10, which reads as ~1, regions, ~1, 0.
TEST_F(Stamps, APlaceTheLayoutLacksIsRefusedNamingTheStamp) {
  struct Case {
    const char* stamps;
    const char* message;
  };
  // When a step on the way is absent, the message names the parent of the final key, as with
  // /behaviors/3/attributes. The layout has two rows, 0 and 1, so setting element 2 is refused
  // rather than appended. The entry with empty `layers` shows that a stamp's own keys are in place
  // before its `set` pointers are resolved.
  const Case cases[] = {
      {R"([{"id": 5, "name": "A", "set": {"/behaviors/3/attributes/Number": 1}}])",
       "scenes/levels.json: /stamps/0/set/~1behaviors~13~1attributes~1Number: the layout has no /behaviors/3/attributes"},
      {R"([{"id": 5, "name": "A", "set": {"/layers/0/rows/2": ".."}}])",
       "scenes/levels.json: /stamps/0/set/~1layers~10~1rows~12: the layout's list /layers/0/rows has no element 2"},
      {R"([{"id": 5, "name": "A", "set": {"/regions/0": 1}}])",
       "scenes/levels.json: /stamps/0/set/~1regions~10: the layout has no /regions"},
      {R"([{"id": 5, "name": "A", "set": {"": 1}}])",
       "scenes/levels.json: /stamps/0/set/: a stamp cannot replace the whole layout"},
      {R"([{"id": 5, "name": "A", "set": {"/behaviors/0/attributes": 3, "/behaviors/0/attributes/Next": 6}}])",
       "scenes/levels.json: /stamps/0/set/~1behaviors~10~1attributes~1Next: the layout's /behaviors/0/attributes "
       "holds no keys or elements"},
      {R"([{"id": 5, "name": "A", "layers": [], "set": {"/layers/0/name": "B"}}])",
       "scenes/levels.json: /stamps/0/set/~1layers~10~1name: the layout has no /layers/0"},
      {R"([{"id": 5, "name": "A"}, {"id": 6, "set": {}}])", "scenes/levels.json: /stamps/1: missing key \"name\""},
  };
  for (const Case& c : cases) {
    const std::string dir = (std::filesystem::temp_directory_path() / ("vosk-stamps-" + std::to_string(::getpid()))).string();
    packer::writeDescription(dir + "/src", stampedGame(c.stamps));
    // Both strings need names because `argv` keeps pointers into them until `packMain` returns.
    const std::string src = dir + "/src", out = dir + "/out";
    const char* argv[] = {"vosk-pack", src.c_str(), out.c_str()};
    std::ostringstream err;
    // These checks don't stop the test on failure, so the folder is still removed and the
    // remaining cases still run.
    EXPECT_EQ(packer::packMain(3, argv, err), 1) << c.stamps;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
