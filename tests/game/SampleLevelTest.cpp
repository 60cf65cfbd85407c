// The bundled sample game, packed and read back through the engine: its first level is the
// start scene at the stage size with the layers, types and instances the game's scripts rely
// on, its sounds are the Ogg files the scripts play, and the level draws as its golden picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <vector>
#include <sstream>

#include "core/Json.h"
#include "packer/PackedFixture.h"
#include "platform/GoldenImage.h"
#include "platform/audio/OggVorbis.h"
#include "platform/display/DisplayObjectContainer.h"
#include "virelon/Data.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/background/BackgroundLayer.h"
#include "virelon/models/scene/Layers.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/models/scene/Tileset.h"

namespace {

using namespace virelon;
using namespace virelon::models;
namespace fs = std::filesystem;

class SampleLevel : public packertest::PackedAssets {
 protected:
  void SetUp() override {
    install(VIRELON_SAMPLE_GAME);
    Engine::screenWidth = 320;
    Engine::screenHeight = 180;
    GameModel::get().loadScenes();
    scene = GameModel::get().scene(14);
    ASSERT_NE(scene, nullptr);
    scene->load();
    Engine::sceneWidth = scene->sceneWidth;
    Engine::sceneHeight = scene->sceneHeight;
  }

  std::shared_ptr<ActorType> type(int32_t id) {
    return std::dynamic_pointer_cast<ActorType>(Data::get().resources.get(id));
  }

  // The interactive layer of the given order.
  std::shared_ptr<Layer> layerOfOrder(int32_t order) {
    for (const auto& [id, layer] : *scene->layers) {
      if (auto tiles = std::dynamic_pointer_cast<Layer>(layer); tiles && tiles->order == order) return tiles;
    }
    return nullptr;
  }

  ScenePtr scene;
};

TEST_F(SampleLevel, TheGameStartsInTheBootSceneAndTheFirstLevelFitsTheStage) {
  std::ifstream file(out() / "config/game-config.json");
  std::stringstream text;
  text << file.rdbuf();
  const core::Value parsed = core::parseJson(text.str());
  const core::Map& config = *parsed.getIfMap();
  EXPECT_EQ(config.get("initSceneID").asInt(), 51);
  EXPECT_EQ(config.get("stageWidth").asInt(), 320);
  EXPECT_EQ(config.get("stageHeight").asInt(), 180);
  EXPECT_DOUBLE_EQ(config.get("gameScale").asFloat(), 3.55);

  EXPECT_EQ(scene->name, "Level 01");
  EXPECT_EQ(scene->sceneWidth, 320);
  EXPECT_EQ(scene->sceneHeight, 180);
  // The scripts create actors on orders 0 (front), 1 and 2 (back): all three are tile layers.
  for (int32_t order : {0, 1, 2}) EXPECT_NE(layerOfOrder(order), nullptr) << "order " << order;
  bool background = false;
  for (const auto& [id, layer] : *scene->layers)
    background = background || (std::dynamic_pointer_cast<BackgroundLayer>(layer) && layer->order > 2);
  EXPECT_TRUE(background) << "the parallax background lies behind the three layers";
  EXPECT_FALSE(scene->animatedTiles->empty());
}

TEST_F(SampleLevel, ActorTypesCarryTheGroupsAndGravityTheScriptsExpect) {
  struct Expect {
    int32_t id;
    int32_t group;
    bool ignoreGravity;
  };
  // 487 falls by its controller's own gravity; the body 495 is pushed up and falls by the
  // world's; effects and covers hang where they are made, and the static goal never falls.
  // Water and its edge are sensors of group 9 that the character swims through; the timer's
  // plates hang on the screen.
  const Expect table[] = {{487, 0, true},  {495, 2, false}, {490, 2, true},  {619, 2, true},
                          {510, 3, true},  {1226, 2, true}, {1228, 2, true}, {1230, 2, true},
                          {921, 9, true},  {923, 9, true},  {631, 2, true},  {633, 2, true}};
  for (const Expect& e : table) {
    auto t = type(e.id);
    ASSERT_NE(t, nullptr) << e.id;
    EXPECT_EQ(t->groupID, e.group) << e.id;
    EXPECT_EQ(t->ignoreGravity, e.ignoreGravity) << e.id;
  }
  // Dust and sparkles have no script of their own: a behaviour removes them.
  for (int32_t id : {490, 619}) {
    const auto& behaviors = type(id)->behaviorValues;
    const bool removes = io::findPlacement(behaviors, 233) != nullptr || io::findPlacement(behaviors, 270) != nullptr;
    EXPECT_TRUE(removes) << id;
  }
}

TEST_F(SampleLevel, InstancesStandWhereTheLevelNeedsThem) {
  auto middle = layerOfOrder(1);
  ASSERT_NE(middle, nullptr);
  auto& tiles = *middle->tiles;
  const int32_t tw = scene->tileWidth, th = scene->tileHeight;
  int players = 0, goals = 0, hazards = 0;
  for (const auto& [id, inst] : *scene->actors) {
    ASSERT_NE(inst.actorType, nullptr) << "instance " << id;
    const int32_t col = (inst.x + 16) / tw;  // 32-pixel frames: their middle column
    if (inst.actorType->ID == 487) {
      ++players;
      // the feet (frame row 29) rest on a solid cell and the body is in open air
      EXPECT_TRUE(tiles.grid->getTile(col, (inst.y + 29) / th));
      EXPECT_FALSE(tiles.grid->getTile(col, (inst.y + 20) / th));
    } else if (inst.actorType->ID == 510) {
      ++goals;
    } else if (inst.actorType->groupID == 4) {
      ++hazards;
      // every kill block covers a spikes tile of the level
      const Tile* tile = tiles.getTileAt(inst.y / th, inst.x / tw);
      ASSERT_NE(tile, nullptr) << "hazard at " << inst.x << "," << inst.y;
      EXPECT_EQ(tile->metadata, "spikes");
    }
  }
  EXPECT_EQ(players, 1);
  EXPECT_EQ(goals, 1);
  EXPECT_GE(hazards, 1);
}

// The value a scene gives an attribute (by its field name) of one of its behaviours.
core::Value sceneValue(const Scene& scene, int32_t behaviorID, const std::string& field) {
  const io::BehaviorInstanceData* placed = io::findPlacement(*scene.behaviorValues, behaviorID);
  if (placed == nullptr) return core::Value();
  for (const io::AttributeDefinition& attribute : Data::get().behaviors.get(behaviorID)->attributes) {
    if (attribute.fieldName() != field) continue;
    const core::Value* value = io::findValue(placed->values, attribute.ID);
    return value != nullptr ? *value : core::Value();
  }
  return core::Value();
}

TEST_F(SampleLevel, TheFirstTemplesThirtyLevelsCarryTheLevelBehavioursAndLeadOnInTurn) {
  struct Expect {
    int32_t scene;
    double number;
    int32_t next;
    bool last;
  };
  // Scenes 14 to 17 and 19 to 44 (18 is no level) are Level 01 to Level 30; the last leads to
  // the temple's ending.
  std::vector<int32_t> ids{14, 15, 16, 17};
  for (int32_t id = 19; id <= 44; ++id) ids.push_back(id);
  std::vector<Expect> levels;
  for (size_t k = 0; k < ids.size(); ++k) {
    levels.push_back({ids[k], double(k + 1), k + 1 < ids.size() ? ids[k + 1] : 54, k + 1 == ids.size()});
  }
  for (const Expect& e : levels) {
    SCOPED_TRACE("scene " + std::to_string(e.scene));
    ScenePtr level = GameModel::get().scene(e.scene);
    ASSERT_NE(level, nullptr);
    const std::string number = std::to_string(int(e.number));
    EXPECT_EQ(level->name, "Level " + std::string(number.size() < 2 ? "0" : "") + number);
    level->load();
    ASSERT_TRUE(level->behaviorValues);
    EXPECT_EQ(sceneValue(*level, 235, "_LevelNumber").asFloat(), e.number);
    EXPECT_EQ(sceneValue(*level, 235, "_NextScene").asInt(), e.next);
    EXPECT_NE(GameModel::get().scene(e.next), nullptr);
    EXPECT_EQ(sceneValue(*level, 235, "_LastLevel").asBool(), e.last);
    EXPECT_EQ(sceneValue(*level, 235, "_DungeonNumber").asFloat(), 1);
    EXPECT_EQ(sceneValue(*level, 249, "_SaveGameAttribute").asString(), "Time Trial Time");
    EXPECT_EQ(sceneValue(*level, 249, "FonttoUse").asInt(), 630);
    EXPECT_EQ(sceneValue(*level, 249, "_BackgroundType").asInt(), 631);
    int32_t tileLayers = 0;
    for (const auto& [id, layer] : *level->layers) tileLayers += std::dynamic_pointer_cast<Layer>(layer) ? 1 : 0;
    EXPECT_EQ(tileLayers, 3);
  }
}

// Every level (every scene with the level's scene behaviour) carries the on-screen pads: the
// pause pad, and the walking set (left pad, up pad) or, where the level has water, the swimming
// set (swim left pad, down pad); the right pads are made by the left ones. No other scene has any.
TEST_F(SampleLevel, EveryLevelAndOnlyTheLevelsCarryTheOnScreenPadsOfItsKind) {
  constexpr int32_t kWater = 921;
  const std::vector<int32_t> pads{542, 544, 546, 548, 550, 552, 554};
  using Counts = std::map<int32_t, int>;
  const Counts walking{{542, 1}, {546, 1}, {548, 1}}, swimming{{552, 1}, {554, 1}, {548, 1}}, none;
  int levels = 0;
  for (const auto& [id, level] : *GameModel::get().scenes) {
    SCOPED_TRACE("scene " + std::to_string(id));
    level->load();
    Counts placed;
    bool water = false;
    for (const auto& [instanceID, inst] : *level->actors) {
      ASSERT_NE(inst.actorType, nullptr);
      const int32_t type = inst.actorType->ID;
      water = water || type == kWater;
      if (std::find(pads.begin(), pads.end(), type) != pads.end()) {
        ++placed[type];
        EXPECT_EQ(inst.layerID, 0) << "pad " << type << " is not on the front layer";
      }
    }
    ASSERT_TRUE(level->behaviorValues);
    const bool isLevel = io::findPlacement(*level->behaviorValues, 235) != nullptr;
    levels += isLevel ? 1 : 0;
    EXPECT_EQ(placed, isLevel ? (water ? swimming : walking) : none);
  }
  EXPECT_EQ(levels, 150);
}

TEST_F(SampleLevel, SoundsAreShortMonoOggAndTheMusicLoops) {
  struct Expect {
    const char* path;
    double minMs, maxMs;
  };
  const Expect table[] = {{"assets/sfx/sound-489.ogg", 50, 1500},   {"assets/sfx/sound-533.ogg", 50, 1500},
                          {"assets/sfx/sound-562.ogg", 50, 2000},   {"assets/sfx/sound-584.ogg", 50, 1000},
                          {"assets/sfx/sound-605.ogg", 50, 1000},   {"assets/music/sound-614.ogg", 8000, 16500},
                          {"assets/sfx/sound-774.ogg", 50, 1000},   {"assets/sfx/sound-1387.ogg", 20, 500},
                          {"assets/music/sound-612.ogg", 8000, 16500}, {"assets/music/sound-613.ogg", 8000, 16500}};
  for (const Expect& e : table) {
    std::string error;
    auto decoder = platform::ogg::Decoder::openFile((out() / e.path).string(), &error);
    ASSERT_NE(decoder, nullptr) << e.path << ": " << error;
    EXPECT_EQ(decoder->format().channels, 1) << e.path;
    const double ms = platform::ogg::framesToMs(decoder->format().frames, decoder->format().rate);
    EXPECT_GE(ms, e.minMs) << e.path;
    EXPECT_LE(ms, e.maxMs) << e.path;
  }
}

TEST_F(SampleLevel, TheLevelDrawsAsItsGoldenPicture) {
  // Drawn as the engine draws a scene without actors: its atlases loaded (its background is an
  // atlas of its own), colour, then layers by order from the back.
  for (const int32_t atlas : scene->atlases) Data::get().loadAtlas(atlas);
  auto root = std::make_shared<platform::Sprite>();
  auto colour = std::make_shared<platform::Shape>();
  scene->colorBackground->draw(colour->graphics(), 0, 0, 320, 180);
  root->addChild(colour);
  std::vector<RegularLayerPtr> ordered;
  for (const auto& [id, layer] : *scene->layers) ordered.push_back(layer);
  std::stable_sort(ordered.begin(), ordered.end(), [](auto& a, auto& b) { return a->order > b->order; });
  for (const auto& layer : ordered) {
    if (auto bg = std::dynamic_pointer_cast<BackgroundLayer>(layer)) bg->load();
    root->addChild(layer);
  }
  for (const auto& layer : ordered) layer->updatePosition(0, 0, 10);
  for (const auto& layer : ordered)
    if (auto tiles = std::dynamic_pointer_cast<Layer>(layer)) tiles->tiles->draw(0, 0);
  auto picture = platform::BitmapData::create(320, 180, true, 0);
  picture->draw(*root);
  EXPECT_TRUE(platform::testing::matchesGolden(*picture, "game_sample_level_01"));
}

}  // namespace
