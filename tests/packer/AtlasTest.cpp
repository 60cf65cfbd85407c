// Atlases as the packer writes them: a resource that names an atlas as its own is one of its
// members and out of the atlas of "all", and a scene loads the atlas of each image background
// its layers show unless every scene has it.
#include <gtest/gtest.h>

#include "PackedFixture.h"
#include "platform/display/BitmapData.h"
#include "virelon/models/Resource.h"
#include "virelon/models/scene/Scene.h"

namespace {

using virelon::Data;
using virelon::models::GameModel;
using virelon::models::Scene;

// Three atlases and three scenes, one for each rule. Atlas 0 takes "all" and belongs to every
// scene, atlas 1 lists nothing and is filled by the Hall background naming it, and atlas 2 lists
// tileset 30. The Night background names no atlas.
packer::DescriptionFiles atlasGame() {
  const std::string picture = packer::pngOf(*platform::BitmapData::create(32, 16, true, 0xFF224466));
  return {
      {"game.json", R"({"config": {"initSceneID": 5}, "atlases": [
          {"id": 0, "name": "Default", "allScenes": true, "members": "all"},
          {"id": 1, "name": "Hall"},
          {"id": 2, "name": "Extras", "members": [30]}]})"},
      {"tilesets/ground.json", R"({"id": 30, "name": "Ground", "image": "ground.png", "tileWidth": 16,
          "tileHeight": 16, "tiles": [{"id": 0}]})"},
      {"tilesets/ground.png", packer::pngOf(*platform::BitmapData::create(16, 16, true, 0xFF336699))},
      {"backgrounds/hall.json", R"({"id": 20, "name": "Hall", "atlas": 1, "image": "hall.png"})"},
      {"backgrounds/hall.png", picture},
      {"backgrounds/night.json", R"({"id": 21, "name": "Night", "image": "night.png"})"},
      {"backgrounds/night.png", picture},
      {"scenes/shown.json", R"([
          {"id": 5, "name": "In The Hall", "atlases": [2], "layers": [
             {"name": "Back", "kind": "background", "background": "Hall"},
             {"name": "Main", "rows": [".."]}]},
          {"id": 6, "name": "At Night", "layers": [
             {"name": "Back", "kind": "background", "background": "Night"},
             {"name": "Again", "kind": "background", "background": "Night"},
             {"name": "Main", "rows": [".."]}]},
          {"id": 7, "name": "Both", "atlases": [1], "layers": [
             {"name": "Back", "kind": "background", "background": "Hall"},
             {"name": "Main", "rows": [".."]}]}])"},
  };
}

class Atlases : public packertest::PackedAssets {};

TEST_F(Atlases, AResourceNamingItsAtlasLeavesTheDefaultAndScenesLoadTheirBackgroundsAtlases) {
  install(atlasGame());
  GameModel& model = GameModel::get();
  // These stop the test on a missing atlas, since the pointers are followed right below.
  ASSERT_NE(model.atlas(0), nullptr);
  ASSERT_NE(model.atlas(1), nullptr);
  ASSERT_NE(model.atlas(2), nullptr);
  // Background 20 is gone because it names atlas 1 itself. Tileset 30 stays although atlas 2 lists
  // it: being listed elsewhere does not take a resource out of "all".
  EXPECT_EQ(model.atlas(0)->members, (std::vector<int32_t>{21, 30}));
  EXPECT_EQ(model.atlas(1)->members, (std::vector<int32_t>{20}));
  EXPECT_EQ(model.atlas(2)->members, (std::vector<int32_t>{30}));
  EXPECT_FALSE(model.atlas(1)->active);
  EXPECT_EQ(Data::get().resources.get(20)->atlasID, 1);
  EXPECT_EQ(Data::get().resources.get(21)->atlasID, 0);

  model.loadScenes();
  ASSERT_TRUE(model.scenes);
  // The scene must be loaded before its list is read: scene 5 is described with atlas 2 alone, and
  // the 1 is expected only through its Hall background. The list is returned as a copy.
  const auto atlasesOf = [&](int32_t id) {
    Scene& s = *model.scenes->at(id);
    s.load();
    return s.atlases;
  };
  EXPECT_EQ(atlasesOf(5), (std::vector<int32_t>{2, 1})) << "its own list, then its background's";
  // Scene 6 shows Night on two layers, but Night lies in atlas 0, which is marked for all scenes.
  EXPECT_EQ(atlasesOf(6), (std::vector<int32_t>{})) << "a background every scene has adds nothing";
  // Scene 7 names atlas 1 itself and also shows Hall, which would bring in the same atlas again.
  EXPECT_EQ(atlasesOf(7), (std::vector<int32_t>{1})) << "an atlas is listed once";
}

}  // namespace
