// The game data registry: lazily built resources by id and by name, the error traces, actor
// types built once per id, and atlases loaded and unloaded as whole groups.
#include "SceneData.h"
#include "core/Lasting.h"
#include "packer/PackedFixture.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/scene/Tileset.h"

namespace {

using namespace scenetest;
using virelon::Data;
using virelon::models::Tileset;

// A hero (sprite 3, actor type 4 with its own script 7) and a tileset in two atlases.
class Registry : public packertest::PackedAssets {
 protected:
  void SetUp() override {
    const std::string png = packer::pngOf(*platform::BitmapData::create(16, 16));
    install(packer::DescriptionFiles{
        {"game.json", R"({"atlases": [{"id": 1, "members": [7]}, {"id": 2, "members": [7]}]})"},
        {"sprites/hero.json", R"({"id": 3, "name": "Hero", "animations": [{"name": "Idle", "image": "hero.png"}]})"},
        {"sprites/hero.png", png},
        {"actors/hero.json", R"({"id": 4, "name": "Hero", "sprite": 3, "body": "kinematic", "events": 7})"},
        {"behaviors/hero.json", R"({"id": 7, "name": "Hero Events", "class": "scripts.ActorEvents_4"})"},
        {"tilesets/t.json", R"({"id": 7, "name": "T", "image": "t.png", "tileWidth": 16, "tileHeight": 16,
                               "tiles": [{"id": 0}]})"},
        {"tilesets/t.png", png},
    });
  }
};

// Records no description can hold: a custom block in the resource list and a tile of an absurd id.
class RegistryOddRecords : public AssetFolder {
 protected:
  void SetUp() override {
    AssetFolder::SetUp();
    writeData([](auto&, MbsGame&) {},
              [](auto& w) {
                auto ts = make<MbsTileset>(w);
                ts->setId(7);
                ts->setAtlasID(1);
                ts->setTileWidth(16);
                ts->setTileHeight(16);
                ts->setAcross(1);
                auto& tiles = ts->createTiles(2);
                MbsTile& first = tiles.getNextObject();
                first.setId(0);
                first.setAutotile(-1);
                first.createDurations(1).writeInt(15);
                MbsTile& far = tiles.getNextObject();
                far.setId(2000000000);
                auto block = make<MbsCustomBlock>(w);
                block->setId(40);
                block->setName("Block");
                return std::vector<Obj>{Obj(ts), Obj(block)};
              });
  }
};

// Two tilesets of one name, ids 7 and 8.
class RegistrySharedName : public AssetFolder {
 protected:
  void SetUp() override {
    AssetFolder::SetUp();
    writeData([](auto&, MbsGame&) {},
              [](auto& w) {
                std::vector<Obj> sets;
                for (const int32_t id : {7, 8}) {
                  auto ts = make<MbsTileset>(w);
                  ts->setId(id);
                  ts->setName("Ground");
                  ts->setAtlasID(1);
                  ts->setTileWidth(16);
                  ts->setTileHeight(16);
                  sets.push_back(Obj(ts));
                }
                return sets;
              });
  }
};

TEST_F(Registry, AMissingGameFileStopsWithTheRegistrysMessage) {
  std::filesystem::remove(ownCopy() / "assets/data/game.mbs");
  try {
    Data::get();
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Data - Could not load game. Check your logs for a possible cause.");
  }
  EXPECT_EQ(Data::instance(), nullptr);
}

TEST_F(Registry, LookupsByIdAndNameBuildOnceAndTraceWhatIsMissing) {
  core::TraceCapture traces;
  Data& data = Data::get();
  EXPECT_EQ(data.resources.get(99), nullptr);
  EXPECT_EQ(data.resources.get(99), nullptr);
  EXPECT_EQ(std::count_if(traces.lines().begin(), traces.lines().end(),
                          [](const std::string& l) {
                            return l.find("Error: resource with id 99 doesn't exist.") != std::string::npos;
                          }),
            1);  // traced once, however often it is asked for
  auto byName = data.resourceMap.get("Hero");
  ASSERT_NE(std::dynamic_pointer_cast<virelon::models::ActorType>(byName), nullptr);
  EXPECT_EQ(data.resources.get(4), byName);
  ASSERT_NE(std::dynamic_pointer_cast<virelon::models::Sprite>(data.resourceMap.get("Sprite_Hero")), nullptr);
  traces.clear();
  EXPECT_EQ(data.resourceMap.get("Nobody"), nullptr);
  EXPECT_EQ(data.resourceMap.get("Nobody"), nullptr);
  EXPECT_EQ(std::count_if(traces.lines().begin(), traces.lines().end(),
                          [](const std::string& l) {
                            return l.find("Resource with name Nobody doesn't exist.") != std::string::npos;
                          }),
            1);

  auto type = std::dynamic_pointer_cast<virelon::models::ActorType>(byName);
  EXPECT_TRUE(type->ignoreGravity);  // kinematic
  EXPECT_EQ(type->bodyDef->type, b2_kinematicBody);
  EXPECT_NE(virelon::io::findPlacement(type->behaviorValues, 7), nullptr);
}

// What the registry builds stays for the run: it is made in the lasting region, inner blocks too.
TEST_F(Registry, ResourcesAndDefinitionsAreBuiltInTheLastingRegion) {
  if (!core::lasting::available()) GTEST_SKIP() << "no region in this build";
  Data& data = Data::get();
  auto type = std::dynamic_pointer_cast<virelon::models::ActorType>(data.resources.get(4));
  ASSERT_NE(type, nullptr);
  EXPECT_TRUE(core::lasting::owns(type.get()));
  EXPECT_TRUE(core::lasting::owns(&*type->behaviorValues.begin()));
  auto definition = data.behaviors.get(7);
  ASSERT_NE(definition, nullptr);
  EXPECT_TRUE(core::lasting::owns(definition.get()));
  EXPECT_FALSE(core::lasting::owns(std::make_unique<int>(0).get())) << "outside a build: the heap's";

  // A member of an active atlas loads its graphics while it is built; they go with the scene.
  data.loadAtlas(1);
  auto tileset = std::dynamic_pointer_cast<Tileset>(data.resources.get(7));
  ASSERT_TRUE(tileset && tileset->graphicsLoaded && tileset->flTileset);
  EXPECT_TRUE(core::lasting::owns(tileset.get()));
  EXPECT_FALSE(core::lasting::owns(tileset->flTileset.get()));
}

// A name shared by two resources leads to the one built last; before either is built, to the
// later one in the list (which asking by name then builds).
TEST_F(RegistrySharedName, ANameLeadsToTheResourceOfThatNameBuiltLast) {
  Data& data = Data::get();
  EXPECT_EQ(data.resourceMap.get("Ground"), data.resources.get(8));
  const auto first = data.resources.get(7);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(data.resourceMap.get("Ground"), first);
}

// Actor types with the same body settings share one definition, read once; any setting apart, a
// type has a definition of its own.
class RegistryBodies : public packertest::PackedAssets {
 protected:
  void SetUp() override {
    const std::string png = packer::pngOf(*platform::BitmapData::create(16, 16));
    install(packer::DescriptionFiles{
        {"game.json", "{}"},
        {"sprites/box.json", R"({"id": 3, "name": "Box", "animations": [{"name": "Idle", "image": "box.png"}]})"},
        {"sprites/box.png", png},
        {"actors/crate.json", R"({"id": 4, "name": "Crate", "sprite": 3, "friction": 0.5})"},
        {"actors/barrel.json", R"({"id": 5, "name": "Barrel", "sprite": 3, "friction": 0.5})"},
        {"actors/ice.json", R"({"id": 6, "name": "Ice", "sprite": 3, "friction": 0.25})"},
        {"actors/ghost.json", R"({"id": 7, "name": "Ghost", "sprite": 3, "friction": 0.5, "body": "kinematic"})"},
    });
  }
};

TEST_F(RegistryBodies, TypesWithTheSameBodySettingsShareOneDefinition) {
  const auto body = [](int32_t id) {
    auto type = std::dynamic_pointer_cast<virelon::models::ActorType>(Data::get().resources.get(id));
    return type ? type->bodyDef : nullptr;
  };
  const auto crate = body(4);
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(body(5), crate);
  EXPECT_DOUBLE_EQ(crate->friction, 0.5);
  for (const int32_t apart : {6, 7}) {
    ASSERT_NE(body(apart), nullptr);
    EXPECT_NE(body(apart), crate) << apart;
  }
  EXPECT_DOUBLE_EQ(body(6)->friction, 0.25);
  EXPECT_EQ(body(7)->type, b2_kinematicBody);
}

TEST_F(Registry, ActorTypesAreOneObjectPerId) {
  Data& data = Data::get();
  auto early = data.resources.get(4);
  auto all = data.getAllActorTypes();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], early);
  EXPECT_EQ(data.getAllActorTypes()[0], early);
}

TEST_F(RegistryOddRecords, ACustomBlockIsNoResourceAndAbsurdTileIdsAreRefused) {
  core::TraceCapture traces;
  EXPECT_EQ(Data::get().resources.get(40), nullptr);  // a custom block is no resource, and says nothing
  EXPECT_TRUE(traces.lines().empty());
  auto ts = std::dynamic_pointer_cast<Tileset>(Data::get().resources.get(7));
  ASSERT_NE(ts, nullptr);
  EXPECT_EQ(ts->tiles.size(), 1u);  // not two billion entries
  EXPECT_EQ((*ts->tile(0)->durations)[0], 10);
  EXPECT_TRUE(traced(traces, "tile id 2000000000"));
  EXPECT_EQ(virelon::io::frameDuration(1234), 1230);
  EXPECT_EQ(virelon::io::frameDuration(9), 0);
}

TEST_F(Registry, AtlasesLoadOnceAndASharedMemberKeepsItsGraphics) {
  core::TraceCapture traces;
  Data& data = Data::get();
  auto ts = std::dynamic_pointer_cast<Tileset>(data.resources.get(7));
  EXPECT_FALSE(ts->graphicsLoaded);
  data.loadAtlas(1);
  data.loadAtlas(1);
  EXPECT_TRUE(ts->graphicsLoaded);
  EXPECT_EQ(std::count_if(traces.lines().begin(), traces.lines().end(),
                          [](const std::string& l) { return l.find("Load Atlas: 1") != std::string::npos; }),
            2);
  data.loadAtlas(2);
  data.unloadAtlas(2);
  EXPECT_TRUE(ts->graphicsLoaded);  // atlas 1 still wants it
  data.unloadAtlas(1);
  EXPECT_FALSE(ts->graphicsLoaded);
  data.unloadAtlas(3);  // unknown: only traced
  EXPECT_TRUE(traced(traces, "Unload Atlas: 3"));
}

}  // namespace
