// A whole scene loaded from its data file and tile file through the game data registry: its
// layers, tiles (an animated tile, an autotile), an image background and a scrolling one, its
// plain background, placed actors, behaviours, joints and atlases; drawn to a golden picture.
#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "platform/GoldenImage.h"
#include "SceneData.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/background/BackgroundLayer.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/models/scene/Tileset.h"

namespace {

using namespace scenetest;
using virelon::Engine;
using namespace virelon::models;

// The right half adds 1 to the index and the lower half adds 2, so (9, 3) takes colour 1 and (8,
// 8) colour 3. Four different colours make a misplaced autotile quarter visible.
uint32_t quadrant(int x, int y) {
  static const uint32_t colours[4] = {0xFFE04040, 0xFF40E040, 0xFF4040E0, 0xFFE0E040};
  return colours[(x >= 8 ? 1 : 0) + (y >= 8 ? 2 : 0)];
}

// Writes a small but complete game before each test: the resources, their images, one scene record
// and its tile file. Ids tie the pieces together, so changing one here means changing it wherever
// it is used, including the expected values in the tests.
class SceneLoad : public AssetFolder {
 protected:
  void SetUp() override {
    AssetFolder::SetUp();
    Engine::screenWidth = 128;
    Engine::screenHeight = 64;
    writeData(
        [](auto& w, MbsGame& g) {
          MbsAtlas& atlas = g.createAtlases(2).getNextObject();
          atlas.setId(1);
          atlas.setAllScenes(true);
          auto& members = atlas.createMembers(3);
          // These are the tileset and the two backgrounds made below, which name atlas 1 in turn.
          for (int32_t id : {7, 20, 21}) members.writeInt(id);
          g.getAtlases().getNextObject();
          MbsAtlas& extra = g.getAtlases().getNextObject();
          (void)extra;
          MbsAutotileFormat& f = g.createAutotileFormats(1).getNextObject();
          f.setId(5);
          f.setAcross(1);
          f.setDown(1);
          auto& corners = f.createCorners(2);
          MbsCorners& flat = corners.getNextObject();
          (void)flat;  // every quarter from the top-left one
          // Each quarter of this piece comes from its own place in the tile, so the autotile image
          // appears unchanged. The piece before it leaves the offsets unset and repeats the
          // top-left quarter four times.
          MbsCorners& whole = corners.getNextObject();
          whole.getTopRight().setX(1);
          whole.getBottomLeft().setY(1);
          whole.getBottomRight().setX(1);
          whole.getBottomRight().setY(1);
          auto& flags = f.createFlags(256);
          // Value 255 selects the second piece, and the other 255 values select the first.
          for (int v = 0; v < 256; ++v) flags.writeInt(v == 255 ? 1 : 0);
          (void)w;
        },
        [](auto& w) {
          auto ts = make<MbsTileset>(w);
          ts->setId(7);
          ts->setAtlasID(1);
          ts->setName("Tiles");
          ts->setAcross(3);
          ts->setDown(1);
          ts->setTileWidth(16);
          ts->setTileHeight(16);
          auto& tiles = ts->createTiles(3);
          // The three tiles cover three cases: tile 0 is solid (collision 0, where -1 means none),
          // tile 1 has two durations and is therefore animated, and tile 2 uses autotile format 5.
          for (int32_t id = 0; id < 3; ++id) {
            MbsTile& t = tiles.getNextObject();
            t.setId(id);
            t.setFrames(id);
            t.setCollision(id == 0 ? 0 : -1);
            t.setAutotile(id == 2 ? 5 : -1);
            auto& d = t.createDurations(id == 1 ? 2 : 1);
            d.writeInt(100);
            if (id == 1) d.writeInt(105);
          }
          auto plain = make<MbsBackground>(w);
          plain->setId(20);
          plain->setAtlasID(1);
          plain->setNumFrames(1);
          plain->createDurations(1).writeInt(0);
          auto scrolling = make<MbsBackground>(w);
          scrolling->setId(21);
          scrolling->setAtlasID(1);
          scrolling->setRepeats(true);
          scrolling->setXVelocity(10);
          // Gives snippet id 40 of the scene a behaviour to refer to.
          auto block = make<MbsCustomBlock>(w);
          block->setId(40);
          auto thing = make<MbsActorType>(w);
          thing->setId(30);
          thing->setAtlasID(-1);
          thing->setName("Thing");
          thing->setSprite(-1);
          // Placed actors of this type take group 6 from here, whatever group their own record
          // stores.
          thing->setGroupID(6);
          return std::vector<Obj>{Obj(ts), Obj(plain), Obj(scrolling), Obj(block), Obj(thing)};
        },
        {{1, "Level 1"}});
    // The first 16 columns carry the pattern of tile 0. The cells of tiles 1 and 2 are plain black
    // here, and their images follow in files of their own.
    writePng("assets/graphics/1x/tileset-7.png", *picture(48, 16, [](int x, int y) {
      return x < 16 ? ((x + y) % 4 < 2 ? 0xFF806020u : 0xFF604010u) : 0xFF000000u;
    }));
    // Two frames of 16 pixels side by side, one for each duration of tile 1, in clearly different
    // colours so that the picture tells which one is showing.
    writePng("assets/graphics/1x/tileset-7-1.png", *picture(32, 16, [](int x, int) {
      return x < 16 ? 0xFF20C0C0u : 0xFFC020C0u;
    }));
    writePng("assets/graphics/1x/tileset-7-2.png", *picture(16, 16, quadrant));
    // The factors keep each channel within its byte: 127 * 2 = 254 and 31 * 8 = 248, so red and
    // green do not spill into their neighbours.
    writePng("assets/graphics/1x/background-20-0.png", *picture(128, 32, [](int x, int y) {
      return 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 8) << 8 | 0x30u;
    }));
    // Squares of 4 pixels, half-transparent white or clear, so the layers behind stay visible and
    // the blending shows in the picture.
    writePng("assets/graphics/1x/background-21-0.png", *picture(16, 16, [](int x, int y) {
      return (x / 4 + y / 4) % 2 ? 0x80FFFFFFu : 0x00000000u;
    }));
    write("assets/data/scene-1.mbs", image([](auto& w) {
            auto s = make<MbsScene>(w);
            s->setWidth(128);
            s->setHeight(64);
            s->setTileWidth(16);
            s->setTileHeight(16);
            // The number of layer sections in the tile file. It is 1 because layer 3 alone has
            // tiles there; layer 4 has no section.
            s->setDepth(1);
            s->setEventSnippetID(12);
            MbsSnippet& sn = s->createSnippets(2).getNextObject();
            sn.setEnabled(true);
            sn.setId(40);
            MbsSnippet& same = s->getSnippets().getNextObject();
            same.setId(12);  // replaced by the event script's own entry
            same.setEnabled(true);
            s->getSnippets().getNextObject();
            auto far = make<MbsImageBackground>(w);
            far->setId(10);
            far->setOrder(2);
            far->setResourceID(21);
            far->setOpacity(100);
            far->setBlendmode("normal");
            auto colour = make<MbsColorBackground>(w);
            // The colour background stands in the layer list but becomes the scene's
            // colorBackground, so five entries yield four layers.
            colour->setColor(0x203040);
            auto plain = make<MbsImageBackground>(w);
            plain->setId(11);
            plain->setOrder(3);
            plain->setResourceID(20);
            plain->setOpacity(100);
            // An unknown blend mode name must not stop the layer from loading.
            plain->setBlendmode("no such mode");
            auto tiles = make<MbsInteractiveLayer>(w);
            tiles->setId(3);
            tiles->setName("Tiles");
            tiles->setOrder(1);
            tiles->setOpacity(100);
            tiles->setScrollFactorX(1);
            tiles->setScrollFactorY(1);
            auto empty = make<MbsInteractiveLayer>(w);
            empty->setId(4);
            empty->setOrder(0);
            // Stored as a percentage: 40 becomes an alpha of 0.4.
            empty->setOpacity(40);
            auto& layers = s->createLayers(5);
            for (Obj o : {Obj(far), Obj(colour), Obj(plain), Obj(tiles), Obj(empty)}) layers.writeObject(o);
            auto stick = make<MbsStickJoint>(w);
            stick->setId(5);
            stick->setDamping(0.5);
            stick->setFrequency(4);
            stick->setActor1(1);
            stick->setActor2(2);
            auto& joints = s->createJoints(2);
            joints.writeObject(Obj(stick));
            // A bare joint record is of no supported kind: it is traced and left out, so one joint
            // remains.
            joints.writeObject(Obj(make<MbsJoint>(w)));
            // Placed actors, out of id order: element 5 twice (the later one holds), one of a
            // type the game lacks (left out), a tileset placed as an actor (kept without a
            // type) and one with a scale of 0 (both scales become 1).
            struct Placed {
              int32_t aid, type, x;
              double scaleX, scaleY;
            };
            const Placed placed[] = {{5, 30, 10, 2, 3}, {2, 30, 20, 1, 1}, {5, 30, 30, 1, 1},
                                     {9, 99, 40, 1, 1}, {3, 7, 50, 1, 1},  {7, 30, 60, 0, 4}};
            auto& instances = s->createActorInstances(int32_t(std::size(placed)));
            for (const Placed& p : placed) {
              MbsActorInstance& a = instances.getNextObject();
              // The aid is the actor's own element id within the scene, while setId stores the
              // resource id of its type; the two are easily mixed up.
              a.setAid(p.aid);
              a.setId(p.type);
              a.setX(p.x);
              a.setScaleX(float(p.scaleX));
              a.setScaleY(float(p.scaleY));
              a.setZ(3);
              // Used as a fallback: actor 3 has no type and keeps group 1, while those of type 30
              // get the type's group 6.
              a.setGroupID(1);
            }
            auto& atlases = s->createAtlasMembers(2);
            atlases.writeInt(1);
            atlases.writeInt(9);
            return mbs::MbsDynamic{Obj(s)};
          }));
    // Layer 3: a row of the solid tile, two animated tiles and a lone autotile (piece 1).
    std::vector<uint8_t> scn;
    // Numbers in the tile file have the highest byte first, so 48 is written as 00 00 00 30.
    auto i32 = [&](int32_t v) {
      for (int s = 24; s >= 0; s -= 8) scn.push_back(uint8_t(uint32_t(v) >> s));
    };
    auto run = [&](int16_t a, int16_t t, int16_t id, int16_t n) {
      for (int16_t v : {a, t, id, n}) {
        scn.push_back(uint8_t(uint16_t(v) >> 8));
        scn.push_back(uint8_t(v));
      }
    };
    // The section length counts the layer id and the reserved number, 8 bytes, plus five runs of
    // four 16-bit values: 8 + 8 * 5 = 48. It has to change along with the number of runs below.
    i32(8 + 8 * 5);
    i32(3);
    i32(0);
    // The grid is 128 / 16 = 8 columns by 4 rows, filled row by row. The first run takes all of
    // row 0, and the next four fill row 1: columns 0-1 animated, 2-4 empty (tileset -1 still
    // advances the position), 5 the autotile, 6-7 solid. Rows 2 and 3 get no run and stay empty.
    run(0, 7, 0, 8);
    run(0, 7, 1, 2);
    run(0, -1, 0, 3);
    run(-2, 7, 2, 1);
    run(0, 7, 0, 2);
    write("assets/data/scene-1.scn", scn);
  }
};

TEST_F(SceneLoad, ASceneLoadsItsLayersTilesAndBackgroundsAndDraws) {
  core::TraceCapture traces;
  GameModel& model = GameModel::get();
  model.loadScenes();
  auto scene = model.scene(1);
  ASSERT_NE(scene, nullptr);
  scene->load();
  // Must be set before the backgrounds load, because their automatic parallax is worked out from
  // the screen and scene sizes.
  Engine::sceneWidth = scene->sceneWidth;
  Engine::sceneHeight = scene->sceneHeight;

  std::vector<int32_t> placed;
  for (const auto& placement : *scene->behaviorValues) placed.push_back(placement.behaviorID);
  // Snippet 12 is in the scene's list and is also its event script, yet it appears once, after the
  // others.
  EXPECT_EQ(placed, (std::vector<int32_t>{40, 12}));
  EXPECT_TRUE(scene->behaviorValues->back().values.empty());  // the event script takes no values
  ASSERT_EQ(scene->joints->size(), 1u);
  auto* stick = dynamic_cast<DistanceJointDef*>(scene->joints->at(5).get());
  ASSERT_NE(stick, nullptr);
  EXPECT_DOUBLE_EQ(stick->dampingRatio, 0.5);
  EXPECT_EQ(stick->actor2, 2);
  EXPECT_FALSE(stick->localAnchorA.has_value());
  EXPECT_TRUE(traced(traces, "Error: unsuppported joint type: MbsJoint"));
  EXPECT_EQ(scene->atlases, std::vector<int32_t>{9});  // atlas 1 is wanted in every scene
  std::vector<int32_t> placedIDs, placedX;
  for (const auto& [id, instance] : *scene->actors) {
    EXPECT_EQ(id, instance.elementID);
    placedIDs.push_back(id);
    placedX.push_back(instance.x);
  }
  // The map runs in ascending id order although the file places 5, 2, 5, 9, 3, 7. Actor 5 has x =
  // 30 from its second record, not 10 from its first.
  EXPECT_EQ(placedIDs, (std::vector<int32_t>{2, 3, 5, 7}));
  EXPECT_EQ(placedX, (std::vector<int32_t>{20, 50, 30, 60}));
  // find() answers null for a missing id, whereas at() throws, as the check on id 4 further down
  // shows.
  EXPECT_EQ(scene->actors->find(9), nullptr);
  EXPECT_EQ(scene->actors->at(2).groupID, 6);  // the type's group, not the stored one
  EXPECT_EQ(scene->actors->at(2).actorType->name, "Thing");
  EXPECT_EQ(scene->actors->at(3).actorType, nullptr);
  EXPECT_EQ(scene->actors->at(3).groupID, 1);
  EXPECT_TRUE(traced(traces, "Error: resource 7 placed in a scene is not an actor type"));
  // The stored pair was (0, 4): a single zero resets both scales, so the valid 4 is dropped as
  // well.
  EXPECT_DOUBLE_EQ(scene->actors->at(7).scaleX, 1);
  EXPECT_DOUBLE_EQ(scene->actors->at(7).scaleY, 1);
  EXPECT_DOUBLE_EQ(scene->actors->at(5).scaleX, 1);
  EXPECT_THROW(scene->actors->at(4), std::out_of_range);
  ASSERT_NE(dynamic_cast<ColorBackground*>(scene->colorBackground.get()), nullptr);
  ASSERT_EQ(scene->layers->size(), 4u);
  auto empty = std::dynamic_pointer_cast<Layer>(scene->layers->at(4));
  EXPECT_DOUBLE_EQ(empty->alpha(), 0.4);
  EXPECT_EQ(empty->tiles->numCols, 8);  // not in the tile file: an empty grid of the scene
  auto tiles = std::dynamic_pointer_cast<Layer>(scene->layers->at(3))->tiles;
  EXPECT_EQ(tiles->name(), "Tiles");
  // The collision grid takes the column first, so this is column 7 of row 0, while autotileAt
  // takes the row first: (1, 5) is row 1, column 5.
  EXPECT_TRUE(tiles->grid->getTile(7, 0));
  // Two cells show tile 1, but the list holds the tile once; a second entry would advance its
  // animation twice per step.
  EXPECT_EQ(scene->animatedTiles->size(), 1u);
  EXPECT_EQ(tiles->autotileAt(1, 5), 1);

  // Drawn as the engine would: stored order 0 is the front-most layer, so layers go into the
  // tree from the highest order to 0; backgrounds loaded, tiles drawn, twelve steps.
  auto root = std::make_shared<platform::Sprite>();
  auto colour = std::make_shared<platform::Shape>();
  scene->colorBackground->draw(colour->graphics(), 0, 0, 128, 64);
  root->addChild(colour);
  std::vector<RegularLayerPtr> ordered;
  for (const auto& [id, layer] : *scene->layers) ordered.push_back(layer);
  // Descending order gives 3, 2, 1, 0. Children added later are drawn on top, so order 0 ends up
  // in front, and the colour shape added earlier lies behind them all.
  std::stable_sort(ordered.begin(), ordered.end(), [](auto& a, auto& b) { return a->order > b->order; });
  for (const auto& layer : ordered) {
    if (auto bg = std::dynamic_pointer_cast<BackgroundLayer>(layer)) bg->load();
    root->addChild(layer);
  }
  // Twelve steps of 10 make 120, past the first duration of 100 and short of 205, so tile 1 shows
  // its second frame in the golden picture.
  for (int step = 0; step < 12; ++step) {
    for (Tile* t : *scene->animatedTiles) t->update(10);
    for (const auto& layer : ordered) layer->updatePosition(0, 0, 10);
  }
  // Drawn after the steps, so the cells take the frame the animation has reached by now.
  tiles->draw(0, 0);
  auto picture = platform::BitmapData::create(128, 64, true, 0);
  picture->draw(*root);
  EXPECT_TRUE(platform::testing::matchesGolden(*picture, "scene_layers_tiles_backgrounds"));

  // Unloading empties the optional members, which therefore must not be dereferenced until the
  // next load(), but the scene's size stays.
  scene->unload();
  EXPECT_FALSE(scene->layers.has_value());
  EXPECT_FALSE(scene->animatedTiles.has_value());
  EXPECT_FALSE(scene->actors.has_value());
  EXPECT_EQ(scene->sceneWidth, 128);
  scene->load();  // a second visit reads the files anew
  EXPECT_EQ(scene->layers->size(), 4u);
  EXPECT_EQ(scene->actors->size(), 4u);
  // The duplicate of element 5 is settled the same way on a second load, with nothing left over
  // from the first.
  EXPECT_EQ(scene->actors->at(5).x, 30);
}

TEST_F(SceneLoad, MissingOrDamagedSceneFilesFailWithoutHarm) {
  GameModel::get().loadScenes();
  auto scene = GameModel::get().scene(1);
  std::filesystem::remove(root / "assets/data/scene-1.scn");
  scene->load();  // no tile file: empty grids
  EXPECT_EQ(std::dynamic_pointer_cast<Layer>(scene->layers->at(3))->tiles->getTileAt(0, 0), nullptr);
  // Takes a copy of the bytes, so cutting it in half alters nothing until it is written back over
  // the file.
  auto bytes = *virelon::models::Media::assets->getBytes("assets/data/scene-1.mbs");
  bytes.resize(bytes.size() / 2);
  write("assets/data/scene-1.mbs", bytes);
  // Unlike a missing tile file, a cut or absent scene record makes load() throw. The test does not
  // fix the exception's type.
  EXPECT_ANY_THROW(scene->load());
  std::filesystem::remove(root / "assets/data/scene-1.mbs");
  EXPECT_ANY_THROW(scene->load());
}

}  // namespace
