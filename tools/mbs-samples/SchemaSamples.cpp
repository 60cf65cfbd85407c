/*
 * Builds five images from the game's record classes, each through a callback that fills records in
 * a fresh writer and returns the root value. The image helper sets that root and finishes the
 * writer, so a callback must have written everything by the time it returns. Lists are created
 * with a fixed length and then filled slot by slot through getNextObject, writeInt or writeObject.
 * The helpers square and snippet fill shapes and snippets that several images need.
 */
#include "mbs-samples/SchemaSamples.h"

#include <functional>
#include <memory>

#include "mbswriter/MbsWriter.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/io/mbs/Typedefs.h"

namespace mbs::tools {
namespace {

using namespace virelon::io::mbs;
using Obj = std::shared_ptr<MbsObject>;

// The record is tied to the writer it is made with and gets its space in that writer's image at
// once, so it belongs in that image alone.
template <class T>
std::shared_ptr<T> make(MbsWriter& w) {
  auto r = std::make_shared<T>(w);
  r->allocateNew();
  return r;
}

// Every image has its own writer, so addresses and string indexes from one mean nothing in
// another. The root is set before finish, because the writer refuses writes afterwards.
std::vector<uint8_t> image(const std::function<MbsDynamic(MbsWriter&)>& build) {
  MbsWriter w(Typedefs::get());
  w.header().setRoot(build(w));
  return w.finish();
}

// Takes the next four slots of the list, so the caller must have created it with room for four.
// The corners run around the outline: for side 32 they are (0,0), (32,0), (32,32) and (0,32).
void square(MbsListOf<MbsPoint>& points, double side) {
  const double xy[4][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  for (const auto& p : xy) {
    MbsPoint& point = points.getNextObject();
    point.setX(p[0]);
    point.setY(p[1]);
  }
}

// Uses up one slot of the given list and attaches a property list with a single number attribute,
// so the nested list inside a snippet is never empty.
void snippet(MbsListOf<MbsSnippet>& snippets, int32_t id) {
  MbsSnippet& s = snippets.getNextObject();
  s.setEnabled(true);
  s.setId(id);
  MbsAttribute& a = s.createProperties(1).getNextObject();
  a.setId(1);
  a.setType("number");
  a.setValue(1.5);
}

}  // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> makeSchemaImages() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> images;

  images.emplace_back("game.mbs", image([](MbsWriter& w) {
    auto game = make<MbsGame>(w);
    MbsCollisionShape& shape = game->createShapes(1).getNextObject();
    shape.setId(0);
    square(shape.createPoints(4), 32);
    MbsAtlas& atlas = game->createAtlases(1).getNextObject();
    atlas.setAllScenes(true);
    atlas.createMembers(1).writeInt(5);
    MbsAutotileFormat& format = game->createAutotileFormats(1).getNextObject();
    format.setAcross(4);
    format.setDown(4);
    // The corner record holds its bottom right point as a nested record, which is reached and
    // changed in place.
    format.createCorners(1).getNextObject().getBottomRight().setX(1);
    format.createFlags(1).writeInt(0);
    game->createGroups(1).getNextObject().setName("Enemies");
    game->createCgroups(1).getNextObject().setGroup2(3);
    auto& attributes = game->createGameAttributes(2);
    MbsMapElement& deaths = attributes.getNextObject();
    deaths.setKey("Death Counter");
    deaths.setValue(int32_t{0});
    MbsMapElement& times = attributes.getNextObject();
    times.setKey("Best Times Temple 01 Incan");
    // A map value can itself be a map: this entry holds a list with the key 1, whose value is in
    // turn a dynamic list of 12.5 and 3. That puts three levels of lists below the game record.
    auto nested = std::make_shared<MbsListOf<MbsMapElement>>(w);
    nested->allocateNew(1);
    MbsMapElement& level = nested->getNextObject();
    level.setKey("1");
    auto list = std::make_shared<MbsDynamicList>(w);
    list->allocateNew(2);
    list->writeObject(12.5);
    list->writeObject(int32_t{3});
    level.setValue(Obj(list));
    times.setValue(Obj(nested));
    return MbsDynamic{Obj(game)};
  }));

  images.emplace_back("scenes.mbs", image([](MbsWriter& w) {
    auto headers = std::make_shared<MbsListOf<MbsSceneHeader>>(w);
    // Scene 0 starts the game (the placeholder data lays the sample scene under both ids).
    headers->allocateNew(2);
    MbsSceneHeader& title = headers->getNextObject();
    title.setId(0);
    title.setName("Title");
    MbsSceneHeader& h = headers->getNextObject();
    h.setId(1);
    h.setName("Level 1");
    return MbsDynamic{Obj(headers)};
  }));

  images.emplace_back("resources.mbs", image([](MbsWriter& w) {
    auto music = make<MbsMusic>(w);
    music->setName("Theme");
    auto font = make<MbsFont>(w);
    auto background = make<MbsBackground>(w);
    background->setNumFrames(1);
    background->createDurations(1).writeInt(100);
    auto block = make<MbsCustomBlock>(w);
    block->createBlanks(1).getNextObject().setName("x");
    auto tileset = make<MbsTileset>(w);
    MbsTile& tile = tileset->createTiles(1).getNextObject();
    tile.createDurations(1).writeInt(50);
    tile.createAutotileMerge(1).writeInt(2);
    auto type = make<MbsActorType>(w);
    type->setEventSnippetID(-1);
    // The id 233 is also the id of the definition in behaviors.mbs and of the snippet on the actor
    // in scene-1.mbs.
    snippet(type->createSnippets(1), 233);
    auto sprite = make<MbsSprite>(w);
    MbsAnimation& animation = sprite->createAnimations(1).getNextObject();
    animation.setAcross(1);
    animation.setDown(1);
    animation.createDurations(1).writeInt(100);
    // One slot for each of the four shape classes used below. Each shape is a record of its own,
    // and the slot refers to it through a dynamic value that carries its type.
    auto& shapes = animation.createShapes(4);
    auto circle = make<MbsCircle>(w);
    circle->setRadius(8);
    shapes.getNextObject().setShape(Obj(circle));
    auto polygon = make<MbsPolygon>(w);
    square(polygon->createPoints(4), 16);
    shapes.getNextObject().setShape(Obj(polygon));
    auto region = make<MbsPolyRegion>(w);
    square(region->createPoints(4), 8);
    shapes.getNextObject().setShape(Obj(region));
    auto wire = make<MbsWireframe>(w);
    square(wire->createPoints(4), 8);
    shapes.getNextObject().setShape(Obj(wire));
    auto root = std::make_shared<MbsDynamicList>(w);
    root->allocateNew(7);
    // Converting each pointer to Obj gives the braces one element type. The list has seven
    // entries, the length allocated above, and a kind added here needs that number raised too.
    for (Obj o : {Obj(music), Obj(font), Obj(background), Obj(block), Obj(tileset), Obj(type), Obj(sprite)}) {
      root->writeObject(o);
    }
    return MbsDynamic{Obj(root)};
  }));

  images.emplace_back("behaviors.mbs", image([](MbsWriter& w) {
    auto defs = std::make_shared<MbsListOf<MbsSnippetDef>>(w);
    defs->allocateNew(1);
    MbsSnippetDef& def = defs->getNextObject();
    def.setId(233);
    def.setClassname("scripts.Design_233_233_DieAfterTime");
    def.setType("actor");
    auto& attributes = def.createAttributes(2);
    MbsAttributeDef& time = attributes.getNextObject();
    time.setType("number");
    time.setDefaultValue(2.0);
    MbsAttributeDef& map = attributes.getNextObject();
    map.setId(1);
    map.setType("map");
    // The default value of a map attribute is a list of key and value records, the same form the
    // game attributes use for nested maps.
    auto entries = std::make_shared<MbsListOf<MbsMapElement>>(w);
    entries->allocateNew(1);
    entries->getNextObject().setKey("k");
    map.setDefaultValue(Obj(entries));
    def.createBlocks(1).getNextObject().setType("action");
    def.createEvents(1).getNextObject().setName("init");
    return MbsDynamic{Obj(defs)};
  }));

  images.emplace_back("scene-1.mbs", image([](MbsWriter& w) {
    auto scene = make<MbsScene>(w);
    // With tiles of 32 by 32 this size comes to 10 columns and 5 rows.
    scene->setWidth(320);
    scene->setHeight(160);
    scene->setTileWidth(32);
    scene->setTileHeight(32);
    MbsActorInstance& actor = scene->createActorInstances(1).getNextObject();
    actor.setCustomized(true);
    snippet(actor.createSnippets(1), 233);
    scene->createAtlasMembers(1).writeInt(1);
    // Layers go into a dynamic list, since its entries are records of different classes. The five
    // calls below fill the five slots, and the joints follow the same pattern with four.
    auto& layers = scene->createLayers(5);
    layers.writeObject(Obj(make<MbsColorBackground>(w)));
    layers.writeObject(Obj(make<MbsGradientBackground>(w)));
    layers.writeObject(Obj(make<MbsLayer>(w)));
    layers.writeObject(Obj(make<MbsInteractiveLayer>(w)));
    layers.writeObject(Obj(make<MbsImageBackground>(w)));
    auto& joints = scene->createJoints(4);
    joints.writeObject(Obj(make<MbsJoint>(w)));
    joints.writeObject(Obj(make<MbsStickJoint>(w)));
    joints.writeObject(Obj(make<MbsHingeJoint>(w)));
    joints.writeObject(Obj(make<MbsSlidingJoint>(w)));
    auto region = make<MbsPolyRegion>(w);
    square(region->createPoints(4), 64);
    scene->createRegions(1).getNextObject().setShape(Obj(region));
    snippet(scene->createSnippets(1), 7);
    square(scene->createTerrain(1).getNextObject().createPoints(4), 100);
    auto circle = make<MbsCircle>(w);
    circle->setRadius(10);
    // A circle here and a polygon region above, so the shape field of a region is seen with two
    // different record types.
    scene->createTerrainRegions(1).getNextObject().setShape(Obj(circle));
    return MbsDynamic{Obj(scene)};
  }));
  return images;
}

}  // namespace mbs::tools
