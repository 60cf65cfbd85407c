// Whole data files written through the generated setters and read back through the getters:
// a scene, a resource file, a game file; and what record views share, decode and refuse.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "mbs-dump/MbsJson.h"
#include "mbs/io/MbsReader.h"
#include "core/ScriptError.h"
#include "mbswriter/MbsWriter.h"
#include "virelon/io/mbs/RecordClasses.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/io/mbs/Typedefs.h"

using namespace virelon::io::mbs;

namespace {

using Obj = std::shared_ptr<::mbs::MbsObject>;
using Writer = ::mbs::tools::MbsWriter;

// Constructing a record on the writer gives it no storage of its own; allocateNew does that, and
// the setters write into that storage. A record that skips this step goes into the file with
// address 0, which the zero payload test below relies on.
template <class T>
std::shared_ptr<T> make(Writer& w) {
  auto r = std::make_shared<T>(w);
  r->allocateNew();
  return r;
}

// Runs one complete write: build lays its records out in a writer that knows the generated types,
// the value it returns becomes the header's root, and finish gives the bytes. The writer is gone
// when this returns, so tests carry nothing but the byte vector from the writing side to the
// reading side.
std::vector<uint8_t> image(const std::function<::mbs::MbsDynamic(Writer&)>& build) {
  Writer w(Typedefs::get());
  w.header().setRoot(build(w));
  return w.finish();
}

// Owns the reader for the length of a test. Records and list cursors read through this same reader
// object, so a Read has to stay alive as long as any view taken from it.
struct Read {
  explicit Read(std::vector<uint8_t> bytes) : reader(Typedefs::get(), false, true) { reader.readData(std::move(bytes)); }
  template <class T>
  std::shared_ptr<T> root() {
    // The cast checks the type stored with the root, and a root of another type comes back as a
    // null pointer. That is why the tests assert the result before using it.
    return ::mbs::dynamicAs<T>(reader.getRoot());
  }
  ::mbs::MbsReader reader;
};

// Fills a list that the caller has already created with exactly as many elements as there are
// pairs. Both coordinates are set before the next getNextObject, because a list hands out one
// shared element object and moves it along; a reference kept from an earlier turn would then write
// to the later point.
void points(::mbs::MbsListOf<MbsPoint>& list, std::initializer_list<std::pair<double, double>> xy) {
  for (auto [x, y] : xy) {
    MbsPoint& p = list.getNextObject();
    p.setX(x);
    p.setY(y);
  }
}

// The scene that five of the tests below read. Its values, the order of its layers and the fields
// it leaves unset are all part of their expectations, so a change here has to be followed through
// the round trip, the refusal test, the dump and both by-name tests.
std::vector<uint8_t> sceneFile() {
  return image([](Writer& w) {
    auto scene = make<MbsScene>(w);
    scene->setRetainAtlases(false);
    scene->setDepth(2);
    scene->setEventSnippetID(-1);
    // Fractions in this data, such as 9.5, -45.75 and 0.5, have exact binary forms, so the tests
    // can compare them with plain equality after the round trip.
    scene->setGravityY(9.5);
    scene->setWidth(1000);
    scene->setHeight(500);
    scene->setTileWidth(32);
    scene->setTileHeight(32);
    scene->setName("Level 1");

    // The count is fixed when the list is created, and the returned cursor then steps through the
    // new elements. The two actors get aid 57 and 58 and x 0 and 10, so a test can tell which one
    // a view stands on.
    auto& actors = scene->createActorInstances(2);
    for (int i = 0; i < 2; ++i) {
      MbsActorInstance& a = actors.getNextObject();
      a.setAid(57 + i);
      a.setId(601);
      a.setX(10 * i);
      a.setY(-20);
      a.setAngle(-45.75);
      a.setScaleX(i == 0 ? 0.0 : 2.0);
      a.setCustomized(i == 1);
      // Only the second actor gets a snippet list. The first one's field stays unwritten, and the
      // scene test expects it to read as a list of length 0.
      if (i == 1) {
        MbsSnippet& s = a.createSnippets(1).getNextObject();
        s.setEnabled(true);
        s.setId(233);
      }
    }
    auto& atlases = scene->createAtlasMembers(2);
    // An int list has no element object: each writeInt stores a value and moves the cursor on by
    // one, so the calls must follow the intended order.
    atlases.writeInt(4);
    atlases.writeInt(9);

    // The layers are of different record types, so they can't be elements of a typed list. Each is
    // made on its own first and then written to the list as a dynamic value, which keeps its type
    // for the reader.
    auto color = make<MbsColorBackground>(w);
    color->setColor(0x102030);
    auto gradient = make<MbsGradientBackground>(w);
    gradient->setColor1(1);
    gradient->setColor2(2);
    auto plain = make<MbsLayer>(w);
    plain->setId(1);
    auto interactive = make<MbsInteractiveLayer>(w);
    interactive->setId(2);
    interactive->setName("Middle");
    interactive->setOpacity(50);
    interactive->setBlendmode("screen");
    interactive->setScrollFactorX(0.5);
    interactive->setLocked(true);
    interactive->setColor(7);
    auto background = make<MbsImageBackground>(w);
    background->setId(3);
    background->setResourceID(44);
    background->setCustomScroll(true);
    auto& layers = scene->createLayers(5);
    // Naming Obj as the loop type turns each pointer into one to the common base, which lets five
    // types share one braced list. The order matters: readers expect the interactive layer fourth,
    // and the by-name test skips exactly three entries to reach it.
    for (Obj o : {Obj(color), Obj(gradient), Obj(plain), Obj(interactive), Obj(background)}) layers.writeObject(o);

    auto stick = make<MbsStickJoint>(w);
    stick->setId(1);
    stick->setCollide(true);
    stick->setDamping(-1.0);
    stick->setFrequency(4.0);
    auto hinge = make<MbsHingeJoint>(w);
    hinge->setLimit(true);
    hinge->setLower(-0.5);
    hinge->setTorque(100);
    hinge->setSpeed(2);
    auto slide = make<MbsSlidingJoint>(w);
    slide->setActor2(-1);
    slide->setForce(30);
    slide->setX(1);
    slide->setY(0.5);
    // A joint of the parent type with nothing set. It is there so that the reading side can check
    // that a plain joint isn't taken for a stick, hinge or sliding joint.
    auto joint = make<MbsJoint>(w);
    auto& joints = scene->createJoints(4);
    for (Obj o : {Obj(stick), Obj(hinge), Obj(slide), Obj(joint)}) joints.writeObject(o);

    auto poly = make<MbsPolyRegion>(w);
    poly->setWidth(64);
    poly->setHeight(32);
    points(poly->createPoints(3), {{0, 0}, {64, 0}, {64, 32}});
    auto circle = make<MbsCircle>(w);
    circle->setRadius(12);
    auto& regions = scene->createRegions(2);
    // r0 is finished, shape included, before the cursor is asked for r1, since the request for the
    // second element moves the element object on.
    MbsRegion& r0 = regions.getNextObject();
    r0.setId(5);
    r0.setShape(Obj(poly));
    MbsRegion& r1 = regions.getNextObject();
    r1.setId(6);
    r1.setX(-3);
    r1.setShape(Obj(circle));

    MbsWireframe& wire = scene->createTerrain(1).getNextObject();
    // The position is embedded in the wireframe, so there is nothing to create or assign: the
    // getter gives a view of those bytes, and its setters write straight into them.
    wire.getPosition().setX(100);
    wire.getPosition().setY(200);
    points(wire.createPoints(4), {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    MbsTerrainRegion& t = scene->createTerrainRegions(1).getNextObject();
    t.setGroupID(1);
    t.setColor(-2);
    // The polygon already used by the first region serves here too, so one record stands behind
    // two dynamic fields.
    t.setShape(Obj(poly));
    return ::mbs::MbsDynamic{Obj(scene)};
  });
}

// Reads the scene back in the order it was written. Each list is a cursor, so the sequence of
// reads is part of the test: a read added or removed in the middle shifts all later expectations
// on that list.
TEST(Records, SceneFile) {
  Read file(sceneFile());
  auto scene = file.root<MbsScene>();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->getDepth(), 2);
  EXPECT_EQ(scene->getEventSnippetID(), -1);
  EXPECT_EQ(scene->getGravityY(), 9.5);
  EXPECT_EQ(scene->getWidth(), 1000);
  EXPECT_EQ(scene->getTileHeight(), 32);
  EXPECT_EQ(scene->getName(), "Level 1");

  auto& actors = scene->getActorInstances();
  ASSERT_EQ(actors.length(), 2);
  MbsActorInstance& a0 = actors.getNextObject();
  EXPECT_EQ(a0.getAid(), 57);
  EXPECT_EQ(a0.getAngle(), -45.75);
  EXPECT_EQ(a0.getScaleX(), 0.0);
  EXPECT_FALSE(a0.getCustomized());
  EXPECT_EQ(a0.getSnippets().length(), 0);
  MbsActorInstance& a1 = actors.getNextObject();
  EXPECT_EQ(&a1, &a0);  // one shared element object
  // Since a0 and a1 are the same object, a0 also reads the second actor from here on. Any check on
  // the first actor has to come before the second getNextObject.
  EXPECT_EQ(a1.getAid(), 58);
  EXPECT_EQ(a1.getX(), 10);
  ASSERT_EQ(a1.getSnippets().length(), 1);
  EXPECT_EQ(a1.getSnippets().getNextObject().getId(), 233);

  auto& atlases = scene->getAtlasMembers();
  ASSERT_EQ(atlases.length(), 2);
  EXPECT_EQ(atlases.readInt(), 4);
  EXPECT_EQ(atlases.readInt(), 9);

  auto& layers = scene->getLayers();
  ASSERT_EQ(layers.length(), 5);
  EXPECT_EQ(::mbs::dynamicAs<MbsColorBackground>(layers.readObject())->getColor(), 0x102030);
  EXPECT_EQ(::mbs::dynamicAs<MbsGradientBackground>(layers.readObject())->getColor2(), 2);
  // The plain layer is kept in a variable because readObject has already moved past it, and the
  // next check needs the same record again. Wrapping it in a new dynamic value shows that a parent
  // record isn't accepted as its subtype.
  auto plain = ::mbs::dynamicAs<MbsLayer>(layers.readObject());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(::mbs::dynamicAs<MbsInteractiveLayer>(::mbs::MbsDynamic{Obj(plain)}), nullptr);
  auto interactive = ::mbs::dynamicAs<MbsInteractiveLayer>(layers.readObject());
  ASSERT_NE(interactive, nullptr);
  MbsLayer& asLayer = *interactive;  // also a layer, read through the base getters
  EXPECT_EQ(asLayer.getName(), "Middle");
  EXPECT_EQ(asLayer.getOpacity(), 50);
  EXPECT_EQ(asLayer.getBlendmode(), "screen");
  EXPECT_EQ(asLayer.getScrollFactorX(), 0.5);
  EXPECT_TRUE(asLayer.getLocked());
  // The scene never sets this field; unset storage reads as false, as with the hinge's motor
  // below.
  EXPECT_FALSE(asLayer.getVisible());
  EXPECT_EQ(interactive->getColor(), 7);
  auto background = ::mbs::dynamicAs<MbsImageBackground>(layers.readObject());
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->getId(), 3);
  EXPECT_EQ(background->getResourceID(), 44);
  EXPECT_TRUE(background->getCustomScroll());

  auto& joints = scene->getJoints();
  ASSERT_EQ(joints.length(), 4);
  auto stick = ::mbs::dynamicAs<MbsStickJoint>(joints.readObject());
  ASSERT_NE(stick, nullptr);
  EXPECT_TRUE(stick->getCollide());
  EXPECT_EQ(stick->getDamping(), -1.0);
  EXPECT_EQ(stick->getFrequency(), 4.0);
  auto hinge = ::mbs::dynamicAs<MbsHingeJoint>(joints.readObject());
  ASSERT_NE(hinge, nullptr);
  EXPECT_TRUE(hinge->getLimit());
  EXPECT_FALSE(hinge->getMotor());
  EXPECT_EQ(hinge->getLower(), -0.5);
  EXPECT_EQ(hinge->getTorque(), 100);
  EXPECT_EQ(hinge->getSpeed(), 2);
  auto slide = ::mbs::dynamicAs<MbsSlidingJoint>(joints.readObject());
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->getActor2(), -1);
  EXPECT_EQ(slide->getForce(), 30);
  EXPECT_EQ(slide->getY(), 0.5);
  // Read once and held, because four casts are tried on this one value. A readObject for each cast
  // would move past the last of the four joints.
  const ::mbs::MbsDynamic plainJoint = joints.readObject();
  EXPECT_NE(::mbs::dynamicAs<MbsJoint>(plainJoint), nullptr);
  EXPECT_EQ(::mbs::dynamicAs<MbsStickJoint>(plainJoint), nullptr);
  EXPECT_EQ(::mbs::dynamicAs<MbsHingeJoint>(plainJoint), nullptr);
  EXPECT_EQ(::mbs::dynamicAs<MbsSlidingJoint>(plainJoint), nullptr);

  auto& regions = scene->getRegions();
  ASSERT_EQ(regions.length(), 2);
  MbsRegion& r0 = regions.getNextObject();
  EXPECT_EQ(r0.getId(), 5);
  // Holding the dynamic value keeps the record it was decoded to, so poly can be compared with the
  // result of a second getShape call below.
  const ::mbs::MbsDynamic shape = r0.getShape();
  auto poly = ::mbs::dynamicAs<MbsPolyRegion>(shape);
  ASSERT_NE(poly, nullptr);
  EXPECT_NE(::mbs::dynamicAs<MbsPolyRegion>(r0.getShape()), poly);  // decoded anew each call
  EXPECT_EQ(poly->getWidth(), 64);
  EXPECT_EQ(poly->getHeight(), 32);
  EXPECT_EQ(poly->getPoints().length(), 3);
  MbsRegion& r1 = regions.getNextObject();
  EXPECT_EQ(r1.getX(), -3);
  auto circle = ::mbs::dynamicAs<MbsCircle>(r1.getShape());
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->getRadius(), 12);
  // The cast goes by the stored type: a circle isn't a polygon, so asking for the wrong shape
  // gives null instead of a misread record.
  EXPECT_EQ(::mbs::dynamicAs<MbsPolygon>(r1.getShape()), nullptr);

  MbsWireframe& wire = scene->getTerrain().getNextObject();
  MbsPoint& position = wire.getPosition();
  EXPECT_EQ(position.getX(), 100);
  EXPECT_EQ(position.getY(), 200);
  // The embedded point has no address stored elsewhere; it lies inside the wireframe. The points
  // list, which the wireframe has from its polygon parent, comes first and takes the 4 bytes
  // before it.
  EXPECT_EQ(position.getAddress(), wire.getAddress() + 4);
  EXPECT_EQ(wire.getPoints().length(), 4);
  EXPECT_NE(dynamic_cast<MbsPolygon*>(&wire), nullptr);

  MbsTerrainRegion& terrain = scene->getTerrainRegions().getNextObject();
  EXPECT_EQ(terrain.getGroupID(), 1);
  EXPECT_EQ(terrain.getColor(), -2);
  EXPECT_NE(::mbs::dynamicAs<MbsPolyRegion>(terrain.getShape()), nullptr);
}

// Seven resource kinds under a dynamic list as the root. The records have different types but
// begin with the same resource fields, and the test uses this to read their ids through one view.
TEST(Records, ResourceFile) {
  Read file(image([](Writer& w) {
    auto music = make<MbsMusic>(w);
    music->setId(3);
    music->setName("Theme");
    music->setAtlasID(1);
    music->setPan(-100);
    // The largest signed 32-bit value, to show that the field keeps its full positive range
    // through the round trip.
    music->setVolume(0x7FFFFFFF);
    music->setLoop(true);
    music->setType("ogg");
    auto font = make<MbsFont>(w);
    font->setId(4);
    font->setName("Font");
    auto background = make<MbsBackground>(w);
    background->setId(5);
    background->setNumFrames(2);
    background->setXVelocity(-1.5);
    auto& durations = background->createDurations(2);
    durations.writeInt(100);
    durations.writeInt(250);
    auto block = make<MbsCustomBlock>(w);
    block->setId(6);
    block->setGui("gui");
    auto& blanks = block->createBlanks(2);
    // Name and element go together in one statement, so the first blank is written before the
    // cursor moves to the second.
    blanks.getNextObject().setName("a");
    blanks.getNextObject().setName("b");
    auto tileset = make<MbsTileset>(w);
    tileset->setId(7);
    tileset->setTileWidth(16);
    MbsTile& tile = tileset->createTiles(1).getNextObject();
    tile.setId(2);
    tile.setAutotile(-1);
    tile.createAutotileMerge(1).writeInt(9);
    auto actorType = make<MbsActorType>(w);
    actorType->setId(601);
    actorType->setBodyType(2);
    actorType->setFriction(0.25);
    actorType->setSprite(8);
    actorType->setIsStatic(true);
    actorType->createSnippets(1).getNextObject().setId(12);
    auto sprite = make<MbsSprite>(w);
    sprite->setId(8);
    sprite->setName("Vosk");
    sprite->setDefaultAnimation(1);
    auto& animations = sprite->createAnimations(2);
    // The numbers differ by animation so that a mix-up shows in the result. With i = 0, Idle gets
    // the duration 100 and shape 10 of radius 4; with i = 1, Run gets 200 and 201 and shape 11, a
    // sensor of radius 5.
    for (int i = 0; i < 2; ++i) {
      MbsAnimation& a = animations.getNextObject();
      a.setId(i);
      a.setName(i == 0 ? "Idle" : "Run");
      auto& d = a.createDurations(i + 1);
      for (int k = 0; k <= i; ++k) d.writeInt(100 * (i + 1) + k);
      auto& shapes = a.createShapes(1);
      MbsAnimShape& s = shapes.getNextObject();
      s.setId(10 + i);
      s.setSensor(i == 1);
      auto c = make<MbsCircle>(w);
      c->setRadius(4 + i);
      s.setShape(Obj(c));
    }
    // The root list is allocated last, for exactly the seven records written to it. Its order
    // decides the indices used below: 0 is the music, 3 the block, 6 the sprite.
    auto root = std::make_shared<::mbs::MbsDynamicList>(w);
    root->allocateNew(7);
    for (Obj o : {Obj(music), Obj(font), Obj(background), Obj(block), Obj(tileset), Obj(actorType), Obj(sprite)}) {
      root->writeObject(o);
    }
    return ::mbs::MbsDynamic{Obj(root)};
  }));
  auto root = file.root<::mbs::MbsDynamicList>();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->length(), 7);

  // One MbsResource view reads the common head of every resource kind.
  MbsResource head(file.reader);
  std::vector<std::string> seen;
  std::vector<Obj> records;
  for (int i = 0; i < root->length(); ++i) {
    // Casting to the common base accepts a record of any kind here while the object keeps its real
    // type. That type supplies the name in the string, and the view moved to the record's address
    // supplies the id.
    records.push_back(::mbs::dynamicAs<::mbs::MbsObject>(root->readObject()));
    head.setAddress(records.back()->getAddress());
    seen.push_back(std::string(records.back()->getMbsType().getName()) + ":" + std::to_string(head.getId()));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"MbsMusic:3", "MbsFont:4", "MbsBackground:5", "MbsCustomBlock:6",
                                            "MbsTileset:7", "MbsActorType:601", "MbsSprite:8"}));

  // A reference cast throws if the record at this index is of another type, so a changed order in
  // the root list ends the test here and isn't read with the wrong layout.
  auto& music = dynamic_cast<MbsMusic&>(*records[0]);
  EXPECT_EQ(music.getPan(), -100);
  EXPECT_EQ(music.getVolume(), 0x7FFFFFFF);
  EXPECT_TRUE(music.getLoop());
  EXPECT_FALSE(music.getStream());
  EXPECT_EQ(music.getType(), "ogg");
  EXPECT_EQ(music.getAtlasID(), 1);
  auto& background = dynamic_cast<MbsBackground&>(*records[2]);
  EXPECT_EQ(background.getXVelocity(), -1.5);
  auto& durations = background.getDurations();
  ASSERT_EQ(durations.length(), 2);
  EXPECT_EQ(durations.readInt(), 100);
  EXPECT_EQ(durations.readInt(), 250);
  auto& block = dynamic_cast<MbsCustomBlock&>(*records[3]);
  EXPECT_EQ(block.getGui(), "gui");
  auto& blanks = block.getBlanks();
  ASSERT_EQ(blanks.length(), 2);
  MbsBlank& first = blanks.getNextObject();
  EXPECT_EQ(first.getName(), "a");
  // The address is saved as a number, because first itself moves when the second element is asked
  // for and could no longer tell where it had been.
  const int32_t firstAt = first.getAddress();
  MbsBlank& second = blanks.getNextObject();
  EXPECT_EQ(&second, &first);  // the same shared object, moved on by one 8-byte element
  EXPECT_EQ(second.getAddress(), firstAt + 8);
  EXPECT_EQ(first.getName(), "b");
  // Calling getBlanks again returns the same cursor and also rewinds it, which the next line
  // depends on: without this call there would be no third element to read.
  EXPECT_EQ(&block.getBlanks(), &blanks);
  EXPECT_EQ(blanks.getNextObject().getName(), "a");  // a second getBlanks starts again
  auto& tileset = dynamic_cast<MbsTileset&>(*records[4]);
  EXPECT_EQ(tileset.getTileWidth(), 16);
  MbsTile& tile = tileset.getTiles().getNextObject();
  EXPECT_EQ(tile.getId(), 2);
  EXPECT_EQ(tile.getAutotile(), -1);
  EXPECT_EQ(tile.getAutotileMerge().readInt(), 9);
  EXPECT_EQ(tile.getDurations().length(), 0);
  auto& actorType = dynamic_cast<MbsActorType&>(*records[5]);
  EXPECT_EQ(actorType.getBodyType(), 2);
  EXPECT_EQ(actorType.getFriction(), 0.25);
  EXPECT_EQ(actorType.getSprite(), 8);
  EXPECT_TRUE(actorType.getIsStatic());
  EXPECT_EQ(actorType.getSnippets().getNextObject().getId(), 12);

  // Animations walked as the sprite reader walks them: each one's durations and shapes are
  // read to the end before the next animation re-points the shared objects.
  auto& sprite = dynamic_cast<MbsSprite&>(*records[6]);
  EXPECT_EQ(sprite.getDefaultAnimation(), 1);
  auto& animations = sprite.getAnimations();
  std::vector<std::string> walked;
  for (int i = 0; i < animations.length(); ++i) {
    MbsAnimation& a = animations.getNextObject();
    std::string line = std::string(a.getName()) + ":";
    // Fetching the durations again for each animation points the shared list cursor at that
    // animation's list. The inner loop then reads it to its end, and the shapes follow in the same
    // way.
    auto& d = a.getDurations();
    for (int k = 0; k < d.length(); ++k) line += std::to_string(d.readInt()) + ",";
    auto& shapes = a.getShapes();
    for (int k = 0; k < shapes.length(); ++k) {
      MbsAnimShape& s = shapes.getNextObject();
      auto c = ::mbs::dynamicAs<MbsCircle>(s.getShape());
      line += std::to_string(s.getId()) + (s.getSensor() ? "s" : "") + "r" + std::to_string(int(c->getRadius()));
    }
    walked.push_back(line);
  }
  // For Run, the durations give "200,201,", then the shape adds its id 11, "s" for the sensor and
  // "r5" for the radius. A cursor left on the wrong animation would show up as wrong numbers in
  // one of these strings.
  EXPECT_EQ(walked, (std::vector<std::string>{"Idle:100,10r4", "Run:200,201,11sr5"}));
}

// Nested lists and embedded records in the game record. The second half is about lifetimes: which
// references follow the cursor to the next format and which stay where they were.
TEST(Records, GameFile) {
  Read file(image([](Writer& w) {
    auto game = make<MbsGame>(w);
    MbsCollisionShape& shape = game->createShapes(1).getNextObject();
    shape.setId(3);
    points(shape.createPoints(3), {{0, 0}, {32, 0}, {32, 32}});
    MbsAtlas& atlas = game->createAtlases(1).getNextObject();
    atlas.setId(1);
    atlas.setAllScenes(true);
    atlas.createMembers(1).writeInt(601);
    auto& formats = game->createAutotileFormats(2);
    // The index goes into each value so that the two formats differ: across is 4 then 5, the top
    // left x is 0 then 1, and the bottom right y is 3 then 4.
    for (int f = 0; f < 2; ++f) {
      MbsAutotileFormat& format = formats.getNextObject();
      format.setId(f);
      format.setAcross(4 + f);
      MbsCorners& c = format.createCorners(1).getNextObject();
      c.getTopLeft().setX(f);
      c.getBottomRight().setY(3 + f);
      auto& flags = format.createFlags(2);
      // Zeros are written on purpose: they still count as elements, and the reading side expects a
      // length of 2.
      flags.writeInt(0);
      flags.writeInt(0);
    }
    MbsCollisionGroup& group = game->createGroups(1).getNextObject();
    group.setId(4);
    group.setName("Enemies");
    MbsCollisionPair& pair = game->createCgroups(1).getNextObject();
    pair.setGroup1(4);
    pair.setGroup2(0);
    MbsMapElement& attribute = game->createGameAttributes(1).getNextObject();
    attribute.setKey("Death Counter");
    // The explicit int32_t selects the type stored with the value. Zero in a typed dynamic field
    // is read back as an integer, and the std::get below would throw if it came back as anything
    // else.
    attribute.setValue(int32_t{0});
    return ::mbs::MbsDynamic{Obj(game)};
  }));
  auto game = file.root<MbsGame>();
  ASSERT_NE(game, nullptr);
  MbsCollisionShape& shape = game->getShapes().getNextObject();
  EXPECT_EQ(shape.getId(), 3);
  EXPECT_EQ(shape.getPoints().length(), 3);
  MbsAtlas& atlas = game->getAtlases().getNextObject();
  EXPECT_TRUE(atlas.getAllScenes());
  EXPECT_EQ(atlas.getMembers().readInt(), 601);

  auto& formats = game->getAutotileFormats();
  MbsAutotileFormat& f0 = formats.getNextObject();
  // The cursor's address is kept to compare after the move to the second format. The next line
  // calls getCorners again, which starts the list from its first element.
  auto* cornersOfFirst = &f0.getCorners();
  MbsCorners& corners = f0.getCorners().getNextObject();
  MbsPoint& topLeft = corners.getTopLeft();
  MbsPoint& bottomRight = corners.getBottomRight();
  EXPECT_NE(&topLeft, &bottomRight);  // four views, valid together
  EXPECT_EQ(topLeft.getX(), 0);
  EXPECT_EQ(bottomRight.getY(), 3);
  EXPECT_EQ(f0.getFlags().length(), 2);
  MbsAutotileFormat& f1 = formats.getNextObject();
  EXPECT_EQ(f1.getAcross(), 5);
  EXPECT_EQ(&f1.getCorners(), cornersOfFirst);  // the same cursor, now over the second format's list
  // The call is needed for its effect: getCorners has only pointed the cursor at the second
  // format's list, and this step moves the shared corners object onto its element. The reference
  // taken above then reads the second format.
  f1.getCorners().getNextObject();
  EXPECT_EQ(corners.getBottomRight().getY(), 4);
  EXPECT_EQ(topLeft.getX(), 0);  // a view taken earlier keeps its address until asked again
  // Asking again moves the shared top left view from the first format, where x is 0, to the
  // second, where x is 1.
  EXPECT_EQ(corners.getTopLeft().getX(), 1);

  MbsCollisionGroup& group = game->getGroups().getNextObject();
  EXPECT_EQ(group.getName(), "Enemies");
  MbsCollisionPair& pair = game->getCgroups().getNextObject();
  EXPECT_EQ(pair.getGroup1(), 4);
  EXPECT_EQ(pair.getGroup2(), 0);
  MbsMapElement& attribute = game->getGameAttributes().getNextObject();
  EXPECT_EQ(attribute.getKey(), "Death Counter");
  EXPECT_EQ(std::get<int32_t>(attribute.getValue()), 0);
}

// A scene with nothing set, followed by an empty value, in one dynamic list. The scene has to be
// read first, since the second readObject then returns the empty value.
TEST(Records, EmptyListFieldsAndZeroPayloads) {
  Read file(image([](Writer& w) {
    auto scene = make<MbsScene>(w);
    auto list = std::make_shared<::mbs::MbsDynamicList>(w);
    list->allocateNew(2);
    list->writeObject(Obj(scene));
    list->writeObject(std::monostate{});
    return ::mbs::MbsDynamic{Obj(list)};
  }));
  auto root = file.root<::mbs::MbsDynamicList>();
  auto scene = ::mbs::dynamicAs<MbsScene>(root->readObject());
  ASSERT_NE(scene, nullptr);
  for (::mbs::MbsListBase* list :
       std::initializer_list<::mbs::MbsListBase*>{&scene->getActorInstances(), &scene->getAtlasMembers(), &scene->getLayers(),
                                                  &scene->getJoints(), &scene->getRegions(), &scene->getSnippets(),
                                                  &scene->getTerrain(), &scene->getTerrainRegions()}) {
    // The loop goes through the base class, so lists of records, integers and dynamic values get
    // the same check: an unwritten field gives a usable cursor of length 0.
    EXPECT_EQ(list->length(), 0);
  }
  EXPECT_TRUE(std::holds_alternative<std::monostate>(root->readObject()));  // a list value of 0 is nothing

  // A record value whose payload is 0 is a view at address 0 (the header), not nothing.
  Read zero(image([](Writer& w) { return ::mbs::MbsDynamic{Obj(std::make_shared<MbsRegion>(w))}; }));
  // This region was made without allocateNew, so the writer stored the address 0 for it. The type
  // beside the address is what still makes it a region when read.
  auto region = zero.root<MbsRegion>();
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->getAddress(), 0);
  EXPECT_EQ(region->getColor(), 1);  // the header's version
}

// Tries setters for different kinds of field and each way of allocating, and expects an exact
// message for each. The refusal must come before any byte changes, which the comparison at the end
// checks.
TEST(Records, WritesAreRefusedOnTheReader) {
  // Read takes its bytes by value, so this vector stays as an independent copy to compare the
  // reader's image with afterwards.
  auto bytes = sceneFile();
  Read file(bytes);
  auto scene = file.root<MbsScene>();
  // Fails the test if the action returns normally or if the message differs. An exception of
  // another type isn't caught here and reaches the test framework as a failure.
  auto expectError = [](const std::function<void()>& action, const std::string& message) {
    try {
      action();
      ADD_FAILURE() << "no error, expected " << message;
    } catch (const ::mbs::MbsError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  };
  // The setters cover an integer, a string, a float, a boolean and, through a region, a dynamic
  // value.
  expectError([&] { scene->setDepth(3); }, "Can't write on an MBS reader");
  expectError([&] { scene->setName("x"); }, "Can't write on an MBS reader");
  expectError([&] { scene->setGravityX(1); }, "Can't write on an MBS reader");
  expectError([&] { scene->setRetainAtlases(true); }, "Can't write on an MBS reader");
  expectError([&] { scene->getRegions().getNextObject().setShape(int32_t{1}); }, "Can't write on an MBS reader");
  // One list each of dynamic values, integers and records. Creating a list gives a different
  // message from allocateNew on the record itself, so the two texts can't be exchanged.
  expectError([&] { scene->createLayers(1); }, "Can't allocate new objects when reading");
  expectError([&] { scene->createAtlasMembers(1); }, "Can't allocate new objects when reading");
  expectError([&] { scene->createActorInstances(1); }, "Can't allocate new objects when reading");
  expectError([&] { scene->allocateNew(); }, "Can't allocate on an MBS reader");
  // The form with both end iterators compares the lengths as well, so a grown or shortened image
  // would fail too.
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.reader.image().begin(), file.reader.image().end()));
  EXPECT_EQ(scene->getDepth(), 2);
}

TEST(Records, DumpShowsFieldNames) {
  Read file(sceneFile());
  std::ostringstream json;
  ::mbs::tools::writeImageJson(file.reader, json);
  const std::string text = json.str();
  // These are plain substring searches, so they fix the order of the fields, the lack of spaces
  // and the number format: an integer field left unset appears as 0, while a point's x appears as
  // 0.0.
  for (const char* part : {R"("$type":"MbsScene","retainAtlases":false,"depth":2,)",
                           R"({"$type":"MbsInteractiveLayer","id":2,"name":"Middle","order":0,"opacity":50,)",
                           R"("locked":true,"color":7})", R"("$type":"MbsWireframe","points":[{"$type":"MbsPoint","x":0.0,)"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

TEST(Records, ClassesByNameAccessorsByNameAndTheTextForm) {
  core::ClassRegistry registry;
  registerRecordClasses(registry);
  std::vector<const ::mbs::MbsType*> types;
  appendRecordTypes(types);
  // The count is exact, so adding or removing a record type means changing this number. The loop
  // then checks that each listed type has a registered class under its registry name.
  ASSERT_EQ(types.size(), 46u);
  for (const ::mbs::MbsType* type : types) EXPECT_NE(registry.find(registryNameOf(*type)), nullptr) << type->getName();
  const core::ClassInfo* layer = registry.find("virelon.io.mbs.scene.layers.MbsLayer");
  const core::ClassInfo* interactive = registry.find("virelon.io.mbs.scene.layers.MbsInteractiveLayer");
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(interactive, nullptr);
  EXPECT_EQ(interactive->base(), layer) << "the class tree is the tree of parent types";
  EXPECT_EQ(layer->base(), registry.find("mbs.core.MbsObject"));
  EXPECT_NE(registry.find("virelon.io.mbs.Typedefs"), nullptr);

  Read file(sceneFile());
  auto scene = file.root<MbsScene>();
  RecordObject record(scene);
  EXPECT_EQ(record.toString(), "MbsScene");
  EXPECT_EQ(record.callMethod("getDepth").asInt(), 2);
  EXPECT_EQ(record.callMethod("getName").asString(), "Level 1");
  EXPECT_DOUBLE_EQ(record.callMethod("getGravityY").asFloat(), 9.5);
  EXPECT_EQ(record.callMethod("getMbsType").asString(), "MbsScene");
  EXPECT_EQ(record.getField("address").asInt(), scene->getAddress());
  // Returns the error text so that one comparison covers both outcomes: a call that succeeds gives
  // "no error", which matches none of the expected messages. The reader's refusals arrive here as
  // script errors with the same wording as in the direct calls.
  auto refusal = [&record](const char* name, std::vector<core::Value> args) -> std::string {
    try {
      record.callMethod(name, args);
    } catch (const core::ScriptError& e) {
      return e.text();
    }
    return "no error";
  };
  EXPECT_EQ(refusal("setDepth", {core::Value(3)}), "Can't write on an MBS reader");
  EXPECT_EQ(refusal("createLayers", {core::Value(1)}), "Can't allocate new objects when reading");
  EXPECT_EQ(refusal("allocateNew", {}), "Can't allocate on an MBS reader");
  EXPECT_EQ(scene->getDepth(), 2);

  // A subtype answers its parent's accessors too.
  auto& layers = scene->getLayers();
  // Skips the colour, the gradient and the plain layer, which leaves the cursor on the interactive
  // one.
  for (int i = 0; i < 3; ++i) layers.readObject();
  RecordObject middle(::mbs::dynamicAs<MbsInteractiveLayer>(layers.readObject()));
  EXPECT_EQ(middle.toString(), "MbsInteractiveLayer");
  EXPECT_EQ(middle.callMethod("getName").asString(), "Middle");
  EXPECT_EQ(middle.callMethod("getColor").asInt(), 7);

  // A record in a dynamic field and an embedded record come as record objects of their own.
  auto& regions = scene->getRegions();
  // Steps over the region with id 5. The record object needs a shared pointer, while the list
  // gives a reference to its own moving element, so a separate region view is created and set to
  // the second element's address. It then stays there whatever the list does.
  regions.getNextObject();
  auto region = MbsRegion::typeDescriptor()->createInstance(file.reader);
  region->setAddress(regions.getNextObject().getAddress());
  RecordObject second(region);
  EXPECT_EQ(second.callMethod("getId").asInt(), 6);
  // By name, a dynamic field comes back wrapped according to the type stored with it, so the
  // result is a circle although the field itself doesn't fix the shape.
  const auto circle = second.callMethod("getShape").objectAs<RecordObject>();
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->toString(), "MbsCircle");
  EXPECT_DOUBLE_EQ(circle->callMethod("getRadius").asFloat(), 12);
  auto wire = MbsWireframe::typeDescriptor()->createInstance(file.reader);
  wire->setAddress(scene->getTerrain().getNextObject().getAddress());
  const auto position = RecordObject(wire).callMethod("getPosition").objectAs<RecordObject>();
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->toString(), "MbsPoint");
  EXPECT_DOUBLE_EQ(position->callMethod("getY").asFloat(), 200);
}

// The by-name surface of a record class: its two creations, its statics in their order, its
// instance member names, the members "_" + field and list getters answering cursors, the root's
// reader, and the type set's own names.
TEST(Records, TheByNameSurfaceOfTheRecordClassesAndTheTypeSet) {
  core::ClassRegistry registry;
  registerRecordClasses(registry);
  Read file(sceneFile());
  auto scene = file.root<MbsScene>();
  RecordObject record(scene);
  // The reader is handed out as an object around the one in use, not a second reader: io() gives
  // the address of the reader held by this test. It also serves below as the creation argument.
  const auto reader = record.callMethod("getMbs").objectAs<ReaderObject>();
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(&reader->io(), &file.reader);
  EXPECT_EQ(record.getField("data").objectAs<ReaderObject>()->toString(), "MbsReader");

  // Creation from an argument list: a view on the reader given first, at address 0.
  const core::ClassInfo* layer = registry.find("virelon.io.mbs.scene.layers.MbsLayer");
  ASSERT_NE(layer, nullptr);
  // The reader is cast to the base object type to become a value. The same argument list later
  // goes to the list factory, which also needs a reader.
  const std::vector<core::Value> args{core::Value(std::static_pointer_cast<core::Object>(reader))};
  const auto made = std::dynamic_pointer_cast<RecordObject>(layer->create(args));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->toString(), "MbsLayer");
  EXPECT_EQ(made->callMethod("getAddress").asInt(), 0);
  EXPECT_EQ(made->callMethod("getMbsType").asString(), "MbsLayer");
  // Without a reader (a missing argument, or the empty creation) every accessor throws a text.
  for (const auto& blank : {layer->create({}), layer->createEmpty()}) {
    const auto r = std::dynamic_pointer_cast<RecordObject>(blank);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->toString(), "MbsLayer");
    // Even without a reader the object knows its class and can give its name; what fails is access
    // that needs data behind it.
    EXPECT_EQ(&r->classInfo(), layer);
    EXPECT_THROW(r->callMethod("getName"), core::ScriptError);
    EXPECT_THROW(r->getField("data"), core::ScriptError);
  }

  // Statics: the descriptors in field order, the type constant, the builder, the list factory.
  std::vector<std::string> statics;
  for (const core::StaticInfo& s : layer->statics()) statics.push_back(s.name);
  EXPECT_EQ(statics, (std::vector<std::string>{"id", "name", "order", "opacity", "blendmode", "scrollFactorX",
                                               "scrollFactorY", "visible", "locked", "MBS_LAYER", "initializeType",
                                               "new_MbsLayer_list"}));
  const auto blendmode = layer->getStatic("blendmode").asObject();
  ASSERT_NE(blendmode, nullptr);
  // Four fields come before blendmode (id, name, order, opacity), so the offset 16 fits four bytes
  // for each. The record's size of 30 leaves 14 bytes from there, which fits three more fields of
  // four bytes and two flags of one.
  EXPECT_EQ(blendmode->callMethod("getAddress").asInt(), 16);
  EXPECT_EQ(layer->getStatic("MBS_LAYER").asObject()->callMethod("getSize").asInt(), 30);
  // An accessor belongs to instances, so asking for it as a static gives null and no error.
  // Writing also has two outcomes: the type constant throws, while the builder function just
  // reports false.
  EXPECT_TRUE(layer->getStatic("getName").isNull());
  EXPECT_THROW(layer->setStatic("MBS_LAYER", core::Value()), core::ScriptError);
  EXPECT_FALSE(layer->setStatic("initializeType", core::Value()));
  const core::ClassInfo* shape = registry.find("virelon.io.mbs.actortype.MbsAnimShape");
  ASSERT_NE(shape, nullptr);
  // The constant's name is split at the capitals inside the class name, so MbsAnimShape gives
  // MBS_ANIM_SHAPE.
  EXPECT_FALSE(shape->getStatic("MBS_ANIM_SHAPE").isNull());
  const core::ClassInfo* interactive = registry.find("virelon.io.mbs.scene.layers.MbsInteractiveLayer");
  statics.clear();
  // A subtype lists its own field alone; the nine fields of its parent layer don't appear again
  // among its statics.
  for (const core::StaticInfo& s : interactive->statics()) statics.push_back(s.name);
  EXPECT_EQ(statics, (std::vector<std::string>{"color", "MBS_INTERACTIVE_LAYER", "initializeType",
                                               "new_MbsInteractiveLayer_list"}));
  const core::Value factory = layer->getStatic("new_MbsLayer_list");
  ASSERT_TRUE(factory.isFunction());
  EXPECT_EQ((*factory.asFunction())(args).asObject()->toString(), "MbsList");

  // Instance member names: getMbsType, the members, allocateNew, each field's accessors.
  const core::ClassInfo* sceneClass = registry.find("virelon.io.mbs.scene.MbsScene");
  const std::vector<std::string> members = sceneClass->memberNames();
  // Asserted first because the checks below take the first eleven names and index 11, which needs
  // at least twelve entries.
  ASSERT_GE(members.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(members.begin(), members.begin() + 11),
            (std::vector<std::string>{"getMbsType", "_actorInstances", "_atlasMembers", "_layers", "_joints", "_regions",
                                      "_snippets", "_terrain", "_terrainRegions", "allocateNew", "getRetainAtlases"}));
  EXPECT_EQ(members[11], "setRetainAtlases");
  EXPECT_EQ(std::vector<std::string>(members.end() - 2, members.end()),
            (std::vector<std::string>{"getTerrainRegions", "createTerrainRegions"}));
  EXPECT_EQ(layer->memberNames().front(), "getMbsType");

  // A list getter by name answers the view's own cursor, pointed at the stored list.
  const auto atlases = record.callMethod("getAtlasMembers").objectAs<ListCursorObject>();
  ASSERT_NE(atlases, nullptr);
  EXPECT_EQ(atlases->toString(), "MbsIntList");
  // The getter called here rewinds the very cursor that atlases wraps, so this comparison has to
  // stand before the reads. They then start at the first element and give 4 and 9.
  EXPECT_EQ(&atlases->cursor(), &scene->getAtlasMembers());
  EXPECT_EQ(atlases->getField("length").asInt(), 2);
  EXPECT_EQ(atlases->callMethod("readInt").asInt(), 4);
  EXPECT_EQ(atlases->callMethod("readInt").asInt(), 9);
  const auto layers = record.getField("_layers").objectAs<ListCursorObject>();
  ASSERT_NE(layers, nullptr);
  EXPECT_EQ(layers->toString(), "MbsDynamicList");
  EXPECT_EQ(layers->getField("length").asInt(), 5);
  // Moves past the colour background; the next read gives the gradient, which shows that the
  // by-name cursor keeps its position between calls.
  layers->callMethod("readObject");
  EXPECT_EQ(layers->callMethod("readObject").asObject()->toString(), "MbsGradientBackground");
  const auto actors = record.callMethod("getActorInstances").objectAs<ListCursorObject>();
  ASSERT_NE(actors, nullptr);
  const auto first = actors->callMethod("getNextObject").objectAs<RecordObject>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->callMethod("getAid").asInt(), 57);
  EXPECT_THROW(record.setField("_layers", core::Value()), core::ScriptError);

  // The type set: its instance, its getter, its tag; its types are added once.
  const core::ClassInfo* typedefs = registry.find("virelon.io.mbs.Typedefs");
  ASSERT_NE(typedefs, nullptr);
  const auto instance = typedefs->getStatic("instance").asObject();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->toString(), "Typedefs");
  EXPECT_EQ(instance->callMethod("getHash").asInt(), Typedefs::get().getHash());
  // The comparison is between object pointers, so the getter must return the same instance as the
  // static field, not an equal one.
  EXPECT_EQ((*typedefs->getStatic("get").asFunction())(std::span<const core::Value>{}).asObject(), instance);
  EXPECT_THROW(instance->callMethod("addTypes"), core::ScriptError);
  EXPECT_EQ(typedefs->memberNames(), (std::vector<std::string>{"addTypes", "getHash"}));
}
}  // namespace
