// The example game of the format document, packed and read back through the engine's own
// readers: the data registry, the game model, the scene with its tile file, and the stored
// records where the engine keeps no model of its own yet (sprite animations).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PackedFixture.h"
#include "core/Json.h"
#include "mbs/io/MbsReader.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/io/mbs/Typedefs.h"
#include "platform/display/Png.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/background/BackgroundLayer.h"
#include "virelon/models/background/Backgrounds.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/models/scene/Tileset.h"

namespace {

using namespace virelon;
using namespace virelon::models;
namespace fs = std::filesystem;

// SetUp runs before each test and TearDown resets the engine's statics after it, so a test loads
// what it needs itself and cannot lean on what another has read. The pack folder is shared, so the
// tests here only read from it.
class RoundTrip : public packertest::PackedAssets {
 protected:
  void SetUp() override { install(VIRELON_EXAMPLE_GAME); }
};

TEST_F(RoundTrip, GameModelHoldsGroupsPairsShapesAtlasAndTypedAttributes) {
  GameModel& model = GameModel::get();
  bool kill = false;
  for (const GroupDef& g : model.groups) kill = kill || (g.ID == 4 && g.name == "Kill");
  EXPECT_TRUE(kill);
  // Stops the test before the indexing below could run past the end of a shorter list.
  ASSERT_GE(model.collisionGroups.size(), 2u);
  EXPECT_EQ(model.collisionGroups[0].group1, 0);
  EXPECT_EQ(model.collisionGroups[0].group2, 1);
  EXPECT_EQ(model.collisionGroups[1].group2, 4);
  EXPECT_EQ(model.shapes.count(0), 1u);
  const Atlas* atlas = model.atlas(0);
  ASSERT_NE(atlas, nullptr);
  EXPECT_TRUE(atlas->allScenes);
  // One list mixes resource kinds: 1 is the tileset, 487 and 531 actor types, 489 and 612 sounds,
  // 630 the font. The comparison also fixes the order.
  EXPECT_EQ(atlas->members, (std::vector<int32_t>{1, 2, 3, 487, 489, 531, 612, 630}));
  // Integers stay integers and floats floats; lists and nested maps keep their order.
  EXPECT_EQ(core::toJson(core::Value(model.gameAttributes)),
            R"({"Death Counter":0,"Best Time":12.5,"Mute Music":false,"Player Name":"Hero",)"
            R"("Levels Completed List":[0,1.5,"two"],"Records":{"1":[12.5,3],"2":{"deep":true}},"Nothing Yet":null})");
  // Checks the stored type itself, so the result does not depend on how the JSON text prints a
  // number.
  EXPECT_TRUE(model.gameAttributes->get("Death Counter").isInt());
  EXPECT_TRUE(model.gameAttributes->get("Best Time").isFloat());
}

TEST_F(RoundTrip, ResourcesReadBackByIdAndName) {
  Data& data = Data::get();
  // The cast gives null both for a missing id and for a resource of another type, so the assertion
  // after it covers both cases.
  auto tileset = std::dynamic_pointer_cast<Tileset>(data.resources.get(1));
  ASSERT_TRUE(tileset);
  EXPECT_EQ(tileset->name, "Ground");
  EXPECT_EQ(tileset->framesAcross, 2);
  EXPECT_EQ(tileset->framesDown, 1);
  EXPECT_EQ(tileset->tileWidth, 16);
  // Tile ids go beyond the sheet's 2 by 1 frames: tile 2 exists as well, and carries two
  // durations.
  ASSERT_NE(tileset->tile(2), nullptr);
  EXPECT_EQ(tileset->tile(0)->collisionID, 0);
  EXPECT_EQ(tileset->tile(1)->metadata, "spikes");
  EXPECT_EQ(tileset->tile(1)->frameIndex, 1);
  EXPECT_EQ(*tileset->tile(2)->durations, (std::vector<int32_t>{200, 300}));

  auto hero = std::dynamic_pointer_cast<ActorType>(data.resources.get(487));
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->spriteID, 2);
  EXPECT_EQ(hero->groupID, 0);
  EXPECT_TRUE(hero->bodyDef->fixedRotation);
  EXPECT_EQ(hero->bodyDef->type, b2_dynamicBody);
  EXPECT_DOUBLE_EQ(hero->bodyDef->friction, 0.25);
  // Its behaviour with every attribute (the given one and the definition's defaults), then its script.
  const io::BehaviorInstanceData* camera = io::findPlacement(hero->behaviorValues, 175);
  // A null result means the behaviour is not placed on the actor type, so this must hold before
  // camera->values is read.
  ASSERT_NE(camera, nullptr);
  // The keys are attribute ids: 1 is the attribute named Speed in the definition checked at the
  // end of this test, and the 489 under key 3 is also the id of the sound blip.
  EXPECT_EQ(core::toJson(core::Value(io::valuesMap(camera->values))), R"({"0":8,"1":1.5,"2":true,"3":489,"4":["0,0","8,8"]})");
  EXPECT_NE(io::findPlacement(hero->behaviorValues, 900), nullptr);
  auto spikes = std::dynamic_pointer_cast<ActorType>(data.resources.get(531));
  ASSERT_TRUE(spikes);
  EXPECT_EQ(spikes->bodyDef->type, b2_staticBody);
  EXPECT_EQ(spikes->physicsMode, 1);
  EXPECT_FALSE(spikes->pausable);

  auto hills = std::dynamic_pointer_cast<ImageBackground>(data.resourceMap.get("Hills"));
  ASSERT_TRUE(hills);
  EXPECT_EQ(hills->ID, 3);
  EXPECT_DOUBLE_EQ(hills->parallaxX, 0.5);
  EXPECT_DOUBLE_EQ(hills->parallaxY, 0.25);
  EXPECT_TRUE(hills->repeats);

  auto blip = std::dynamic_pointer_cast<Sound>(data.resources.get(489));
  auto tune = std::dynamic_pointer_cast<Sound>(data.resources.get(612));
  ASSERT_TRUE(blip && tune);
  EXPECT_FALSE(blip->streaming);
  EXPECT_DOUBLE_EQ(blip->volume, 80);
  EXPECT_TRUE(tune->streaming);
  EXPECT_TRUE(tune->looping);
  // The sound that does not stream lies under sfx, the streaming one under music.
  EXPECT_TRUE(fs::exists(out() / "assets/sfx/sound-489.ogg"));
  EXPECT_TRUE(fs::exists(out() / "assets/music/sound-612.ogg"));

  auto font = std::dynamic_pointer_cast<Font>(data.resources.get(630));
  ASSERT_TRUE(font);
  // The glyph data behind font->font is examined after this call, so keep the load ahead of the
  // checks.
  font->loadGraphics();
  ASSERT_TRUE(font->font);
  EXPECT_EQ(font->font->glyphCount(), 4u);
  EXPECT_EQ(font->getHeight(), 6);  // the glyph cells; the line height is the descriptor's own
  // This is the value at scale 1, which the fixture sets; the 2x descriptor holds 14, twice as
  // much.
  EXPECT_EQ(font->font->lineSpacing, 7);
  EXPECT_TRUE(font->isBitmapFont());
  // The font marked default is also the engine's default font, one picture beside the scales.
  Font builtIn(-1, 0, "", true);
  builtIn.loadGraphics();
  ASSERT_TRUE(builtIn.font);
  EXPECT_EQ(builtIn.font->glyphCount(), 4u);
  // Compares pointers, so it asks for the very same object and not for a font with equal glyphs.
  EXPECT_EQ(Font::defaultFont, builtIn.font);
  EXPECT_TRUE(fs::exists(out() / "assets/graphics/default-font.png"));
  auto def = data.behaviors.get(175);
  ASSERT_TRUE(def);
  EXPECT_EQ(def->classname(), "scripts.Design_175_175_CameraFollow");
  const io::AttributeDefinition* speed = def->attribute(1);
  ASSERT_NE(speed, nullptr);
  // The field name carries a leading underscore that the full name lacks.
  EXPECT_EQ(speed->fieldName(), "_Speed");
  EXPECT_EQ(speed->fullName(), "Speed");
  EXPECT_TRUE(speed->value.isFloat());
  EXPECT_EQ(data.behaviors.get(901)->type(), "scene");
}

TEST_F(RoundTrip, SpriteRecordHoldsFramesOriginShapesAndImagesPerScale) {
  // Goes to the stored records directly, below the resource models, because the animations are
  // checked as they were written.
  auto bytes = Media::assets->getBytes("assets/data/resources.mbs");
  ASSERT_TRUE(bytes);
  ::mbs::MbsReader reader(io::mbs::Typedefs::get(), false, true);
  // The buffer is moved into the reader, so bytes must not be used after this line. The root is
  // asked for once the data has been read.
  reader.readData(std::move(*bytes));
  auto list = ::mbs::dynamicAs<::mbs::MbsDynamicList>(reader.getRoot());
  ASSERT_TRUE(list);
  std::shared_ptr<io::mbs::MbsSprite> sprite;
  // The list holds records of several types and readObject takes no index, so each call moves on
  // to the next one. The loop ends at the first record that casts to a sprite, or with a null
  // sprite when none does.
  for (int32_t i = 0; i < list->length() && !sprite; ++i) {
    sprite = ::mbs::dynamicAs<io::mbs::MbsSprite>(list->readObject());
  }
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->getDefaultAnimation(), 1);
  EXPECT_EQ(sprite->getWidth(), 16);
  auto& anims = sprite->getAnimations();
  ASSERT_EQ(anims.length(), 2);
  // getNextObject takes no index either, so the order of the calls picks the element: the first
  // animation here, the second further down. The checks on idle are finished before the next
  // animation is fetched.
  io::mbs::MbsAnimation& idle = anims.getNextObject();
  EXPECT_EQ(idle.getName(), "Idle");
  EXPECT_EQ(idle.getNumFrames(), 2);
  // The width covers the whole strip: 2 frames of 16 pixels make 32.
  EXPECT_EQ(idle.getWidth(), 32);
  EXPECT_EQ(idle.getOriginX(), 8);
  EXPECT_TRUE(idle.getLoop());
  auto box = ::mbs::dynamicAs<io::mbs::MbsPolygon>(idle.getShapes().getNextObject().getShape());
  ASSERT_TRUE(box);
  auto& corner = box->getPoints();
  ASSERT_EQ(corner.length(), 4);
  // Steps over the first corner, so the x of 12 below belongs to the second.
  corner.getNextObject();
  EXPECT_DOUBLE_EQ(corner.getNextObject().getX(), 12);
  io::mbs::MbsAnimation& run = anims.getNextObject();
  EXPECT_EQ(run.getId(), 1);
  EXPECT_TRUE(run.getSync());
  EXPECT_EQ(run.getOriginY(), 15);
  io::mbs::MbsAnimShape& ring = run.getShapes().getNextObject();
  EXPECT_TRUE(ring.getSensor());
  auto circle = ::mbs::dynamicAs<io::mbs::MbsCircle>(ring.getShape());
  ASSERT_TRUE(circle);
  EXPECT_DOUBLE_EQ(circle->getRadius(), 6);
  // With a radius of 6 and a corner at x 2, the circle's centre lies at x 8.
  EXPECT_DOUBLE_EQ(circle->getPosition().getX(), 2);  // the bounding square's corner

  // 1x is the drawing itself; 2x doubles every pixel.
  auto one = platform::loadPngFile((out() / "assets/graphics/1x/sprite-2-1.png").string());
  auto two = platform::loadPngFile((out() / "assets/graphics/2x/sprite-2-1.png").string());
  ASSERT_TRUE(one && two);
  // Together with the height, this bounds the loop below. 96 by 32 at 2x stands for a drawing of
  // 48 by 16, three cells of the sprite's width.
  ASSERT_EQ(two->width(), 96);
  ASSERT_EQ(two->height(), 32);
  // Integer division maps each 2 by 2 block to one source pixel: (0,0), (1,0), (0,1) and (1,1) are
  // all compared with (0,0). The assertion ends the test at the first difference instead of
  // reporting thousands of them.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 96; ++x) ASSERT_EQ(two->getPixel32(x, y), one->getPixel32(x / 2, y / 2)) << x << "," << y;
}

TEST_F(RoundTrip, SceneReadsLayersTilesActorsRegionsJointsAndBehaviours) {
  // Two steps: loadScenes fills the table of scenes, then scene.load() is called before the size,
  // layers and actors are examined.
  GameModel::get().loadScenes();
  ASSERT_TRUE(GameModel::get().scenes);
  ASSERT_EQ(GameModel::get().scenes->count(1), 1u);
  Scene& scene = *GameModel::get().scenes->at(1);
  EXPECT_EQ(scene.name, "First");
  scene.load();
  // 64 by 48 pixels are 4 columns and 3 rows of 16-pixel tiles, the grid that rows spells out
  // below.
  EXPECT_EQ(scene.sceneWidth, 64);
  EXPECT_EQ(scene.sceneHeight, 48);
  EXPECT_DOUBLE_EQ(scene.gravityY, 9.5);
  ASSERT_EQ(scene.layers->size(), 3u);
  auto front = std::dynamic_pointer_cast<Layer>(scene.layers->at(0));
  auto main = std::dynamic_pointer_cast<Layer>(scene.layers->at(1));
  auto hills = std::dynamic_pointer_cast<BackgroundLayer>(scene.layers->at(2));
  ASSERT_TRUE(front && main && hills);
  EXPECT_EQ(front->order, 0);
  EXPECT_EQ(hills->order, 2);
  EXPECT_EQ(main->layerName, "Main");
  ASSERT_TRUE(main->tiles);
  // One character per cell: a dot is an empty cell, # is tile 0, ^ is tile 1 (the spikes) and ~ is
  // tile 2, which stands once. A character outside this set would be taken for tile 2 by the
  // conditional below.
  const char* rows[] = {"....", "..^.", "#~##"};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      const Tile* t = main->tiles->getTileAt(r, c);
      const char want = rows[r][c];
      if (want == '.') {
        EXPECT_EQ(t, nullptr) << r << "," << c;
      } else {
        ASSERT_NE(t, nullptr) << r << "," << c;
        EXPECT_EQ(t->tileID, want == '#' ? 0 : want == '^' ? 1 : 2) << r << "," << c;
      }
    }
  }
  // Main has a tile in this same cell, so a null here shows that the layers keep their tiles
  // apart.
  EXPECT_EQ(front->tiles->getTileAt(2, 0), nullptr);
  ASSERT_TRUE(scene.animatedTiles);
  EXPECT_EQ(scene.animatedTiles->size(), 1u);
  ASSERT_TRUE(scene.colorBackground);

  ASSERT_EQ(scene.actors->size(), 2u);
  // The key is the instance id, not a position: with two actors, 2 would be past the end of a
  // plain list.
  const ActorInstance& hero = scene.actors->at(2);
  EXPECT_EQ(hero.actorID, 487);
  EXPECT_EQ(hero.layerID, 1);
  EXPECT_TRUE(hero.isCustomized);
  ASSERT_TRUE(hero.behaviorValues);
  // The instance's own value wins over its type's: attribute 1 is 3.0 here, and 1.5 on actor type
  // 487.
  EXPECT_EQ(io::findValue(io::findPlacement(*hero.behaviorValues, 175)->values, 1)->asFloat(), 3.0);
  const ActorInstance& spikes = scene.actors->at(0);  // the lowest id no instance names
  EXPECT_EQ(spikes.actorID, 531);
  // Group 4 is the one the game model names Kill.
  EXPECT_EQ(spikes.groupID, 4);

  ASSERT_EQ(scene.regions->size(), 2u);
  EXPECT_EQ(scene.regions->at(0).name, "Pit");
  EXPECT_EQ(scene.regions->at(1).name, "Ring");
  EXPECT_FALSE(scene.regions->at(0).shapes.empty());
  ASSERT_EQ(scene.terrainRegions->size(), 1u);
  EXPECT_EQ(scene.wireframes->size(), 1u);
  ASSERT_EQ(scene.joints->size(), 1u);
  // Joints refer to actors by instance id, so 2 is the hero above.
  EXPECT_EQ(scene.joints->at(0)->actor1, 2);
  ASSERT_TRUE(scene.behaviorValues);
  EXPECT_EQ(io::findPlacement(*scene.behaviorValues, 175), nullptr);  // attached disabled
  EXPECT_NE(io::findPlacement(*scene.behaviorValues, 901), nullptr);
}

TEST_F(RoundTrip, ConfigurationPreloadListManifestAndFontDescriptor) {
  std::ifstream config(out() / "config/game-config.json");
  const auto json = packer::Json::parse(config);
  EXPECT_EQ(json["stageWidth"], 64);
  EXPECT_EQ(json["initSceneID"], 1);
  EXPECT_EQ(json["scales"], packer::Json::parse(R"(["1x","2x"])"));
  // This needs a JSON type that keeps insertion order. One that sorted its keys would put
  // initSceneID before landscape.
  EXPECT_EQ(json.begin().key(), "landscape");  // every key, in the file's own order
  EXPECT_EQ(json.size(), 25u);

  const std::string preload = *Media::assets->getText("config/preloadPaths.txt");
  // The path holds the literal word IMG_BASE where the packed folders have 1x or 2x. The closing
  // line break makes the match reach the end of the entry.
  EXPECT_NE(preload.find("assets/graphics/IMG_BASE/tileset-1.png\n"), std::string::npos);

  std::ifstream manifestFile(out() / "manifest/default.json");
  const auto manifest = packer::Json::parse(manifestFile);
  size_t images = 0;
  for (const auto& a : manifest["assets"]) {
    EXPECT_TRUE(fs::exists(out() / a["path"].get<std::string>())) << a["path"];
    // The comparison yields 0 or 1, so this counts the image entries.
    images += a["type"] == "image";
  }
  EXPECT_EQ(images, 13u);  // six images at two scales, and the default font

  const std::string fnt = *Media::assets->getText("assets/graphics/2x/font-630.fnt");
  // Character 66 is B. Its cell of 8 by 12 is 4 by 6 doubled, which agrees with the height of 6
  // read at scale 1.
  EXPECT_NE(fnt.find(R"(<char id="66" x="8" y="0" width="8" height="12" xoffset="0" yoffset="0" xadvance="8")"),
            std::string::npos);
  EXPECT_NE(fnt.find(R"(lineHeight="14")"), std::string::npos);
}

// The format document shows the example's scene as it is, so the scene a reader copies from it
// is the one these tests pack.
TEST(FormatDocument, ShowsTheExampleSceneAsItsFileHoldsIt) {
  // The document is looked up beside the example folder through parent_path, so this path must not
  // end in a slash: that would yield the folder itself.
  const fs::path example = VIRELON_EXAMPLE_GAME;
  // Reads in binary so that line endings are compared byte for byte. It uses EXPECT because ASSERT
  // cannot return from a lambda that yields a string; a file that cannot be opened gives an empty
  // one.
  const auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string document = read(example.parent_path() / "content-format.md");
  // The line breaks on both sides make this match the whole heading line, not a mention of it in
  // the text.
  const size_t section = document.find("\n## A complete example\n");
  ASSERT_NE(section, std::string::npos) << "the document has no example section";
  const std::string open = "```json\n";
  // Searching from the heading skips the JSON blocks of earlier sections.
  const size_t start = document.find(open, section);
  ASSERT_NE(start, std::string::npos) << "the example section shows no JSON";
  const size_t end = document.find("\n```", start + open.size());
  ASSERT_NE(end, std::string::npos);
  // The added 1 keeps the line break before the closing fence. With start 100, an opening fence of
  // 8 characters and end 150, it takes 43 characters from 108, the last being the break at 150.
  // The scene file must therefore end in a line break too.
  const std::string shown = document.substr(start + open.size(), end - start - open.size() + 1);
  EXPECT_EQ(shown, read(example / "scenes/first.json"));
}

}  // namespace
