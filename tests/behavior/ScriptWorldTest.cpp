// The scripting interface's regions, physics-world calls and dynamic tiles on a packed game with
// the physics world, and collisions that reach the scene's type and group listeners from actors
// that really move and touch, with the physics world and without it.
#include "behavior/BehaviorWorld.h"
#include "behavior/TestScripts.h"
#include "core/Listeners.h"
#include "virelon/models/actor/Collision.h"
#include "virelon/models/actor/Region.h"
#include "virelon/models/background/BackgroundLayer.h"
#include "virelon/models/background/Backgrounds.h"
#include "virelon/models/scene/Tileset.h"
#include "virelon/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

namespace behaviortest {
namespace {

using virelon::behavior::ActorScript;
using virelon::behavior::SceneScript;
using virelon::models::Collision;
using virelon::models::CollisionPoint;
using virelon::models::Region;

// Added to a group id before it goes to addSceneCollisionListener, so that a group key can be told
// from an actor type id: group 4 is passed as 4 + kGroupBase, while types 90 and 40 are passed as
// they are.
constexpr int32_t kGroupBase = Actor::GROUP_OFFSET;

// Ten rows of ten empty 16-pixel cells.
std::string emptyRows() {
  std::string rows;
  // The comma goes before every row but the first, because the text is spliced between the
  // brackets of a JSON array, where a trailing comma is not valid.
  for (int i = 0; i < 10; ++i) rows += std::string(i ? ", " : "") + "\"..........\"";
  return rows;
}

// Starts from baseGame() and adds or replaces entries by path, so whatever is not set here comes
// from there. The gravity text is pasted unquoted into the scene's JSON and must itself be a JSON
// array, such as "[0, 20]".
packer::DescriptionFiles worldGame(const std::string& gravity) {
  auto files = baseGame();
  // NORMAL_PHYSICS gives the engine the physics world that start() insists on. The two pairs let
  // crates rest on terrain and push against each other.
  files["game.json"] = R"({
    "config": { "stageWidth": 160, "stageHeight": 160, "initSceneID": 0, "scales": ["1x"],
                "physicsMode": "NORMAL_PHYSICS", "scaleMode": "NO_SCALING" },
    "groups": [ { "id": 4, "name": "Kill" } ],
    "collisionPairs": [ ["Actors", "Terrain"], ["Actors", "Actors"] ],
    "collisionShapes": [ { "id": 0, "points": [[0,0],[1,0],[1,1],[0,1]] } ] })";
  files["tilesets/ground.png"] = boxPng();
  // Both tiles draw frame 0, but only tile 0 has a collision shape and metadata. Tests swap one
  // for the other to see a tile's body come and go.
  files["tilesets/ground.json"] = R"({ "name": "Ground", "image": "ground.png", "tileWidth": 16, "tileHeight": 16,
    "tiles": [ { "id": 0, "frame": 0, "collision": 0, "metadata": "stone" }, { "id": 1, "frame": 0 } ] })";
  // Ghost uses simple physics and so has no body even in this game, which makes it the case for
  // calls that need one. Sled starts out damped and leaves out fixedRotation; it is the actor
  // whose spin is tested.
  files["actors/types.json"] = R"([
    { "id": 30, "name": "Crate", "sprite": "Box", "group": "Actors", "body": "dynamic", "fixedRotation": true },
    { "id": 31, "name": "Ghost", "sprite": "Box", "physicsMode": "simple" },
    { "id": 32, "name": "Sled", "sprite": "Box", "group": "Actors", "body": "dynamic", "linearDamping": 50 } ])";
  // The defaults here are 0 and null, and the scene below sets both attributes, so a test that
  // reads a real group and region has seen the scene's values resolved.
  files["behaviors/refs.json"] = R"([
    { "id": 920, "name": "Refs", "class": "scripts.TestRefs", "type": "scene", "attributes": [
        { "name": "_Team", "fullname": "Team", "type": "actorgroup", "default": 0 },
        { "name": "_Zone", "fullname": "Zone", "type": "region", "default": null } ] } ])";
  // The scene is 160 pixels square, which matches ten cells of 16 both ways. The raw string is
  // broken off twice, to let in the gravity and the rows.
  files["scenes/first.json"] = R"({ "id": 0, "name": "First", "tileWidth": 16, "tileHeight": 16,
    "width": 160, "height": 160, "gravity": )" +
                               gravity + R"(,
    "layers": [ { "name": "Main", "kind": "tiles", "rows": [ )" +
                               emptyRows() + R"( ] } ],
    "regions": [ { "id": 0, "name": "Pit", "x": 0, "y": 100, "box": [64, 16] } ],
    "behaviors": [ { "behavior": "Refs", "attributes": { "Team": "Kill", "Zone": 0 } } ] })";
  return files;
}

// Fixture for tests on the packed game with a physics world. A test calls start() itself, not
// SetUp, so that it can choose the gravity. Until then scene is null and there is no world for
// world() to dereference, so start() has to come before crate(), world() and scene.
class ScriptWorld : public BehaviorWorld {
 protected:
  void start(const std::string& gravity = "[0, 0]") {
    // The scene to be loaded names a behaviour by its script class, so the classes are registered
    // before the game starts.
    registerTestScripts();
    startGame(worldGame(gravity));
    // An ASSERT macro returns from the function it stands in, which is why start() returns void.
    ASSERT_NE(engine().world, nullptr);
    // A script object of the test's own, made once the engine runs, through which the tests call
    // the listener methods directly.
    scene = std::make_shared<SceneScript>();
  }
  ActorPtr crate(double x, double y) { return Script::createActor(Value(type(30)), x, y, Script::getTopLayer()); }
  virelon::physics::PhysicsWorld& world() { return *engine().world; }
  std::shared_ptr<SceneScript> scene;
};

// A scene behaviour that notes, as it ends, what of its scene is still there: whether the
// watched actor is destroyed yet, whether the camera actor and the watched actor's body remain.
class TestCleanupWitness : public virelon::behavior::SceneBehavior<TestCleanupWitness> {
 public:
  using Frame::Frame;
  // The engine drops a behaviour by destroying it, so the destructor is the moment to look. It
  // adds three notes in a fixed order: actor, camera, body.
  ~TestCleanupWitness() override {
    // The lock gives null once the last owner has let the actor go, which is told apart below from
    // an actor that is still held but marked destroyed.
    const ActorPtr a = watched.lock();
    seen.push_back(a == nullptr ? "actor gone" : a->destroyed ? "actor destroyed" : "actor live");
    // The engine pointer is tested first, since a behaviour may also be destroyed when no engine
    // is set.
    seen.push_back(Engine::engine && Engine::engine->camera ? "camera" : "no camera");
    seen.push_back(a && a->body ? "body" : "no body");
  }
  // Static because the engine creates the behaviour and the test has no pointer to it. Weak so
  // that watching the actor does not keep it alive and change the result.
  static inline std::weak_ptr<Actor> watched;
  // Has to outlive the witness, which writes to it while being destroyed.
  static inline std::vector<std::string> seen;
};

// The clean-up of a scene ends its behaviours before its camera, its actors and their bodies go.
TEST_F(BehaviorWorld, behavior_CleanupEndsTheScenesBehavioursBeforeItsCameraActorsAndBodies) {
  registerTestScripts();
  // The name must match the class given in witness.json below, or the scene could not find the
  // behaviour.
  core::registry().add(virelon::behavior::registerScriptClass<TestCleanupWitness>("scripts.TestCleanupWitness"));
  packer::DescriptionFiles files = worldGame("[0, 0]");
  files["behaviors/witness.json"] =
      R"({ "name": "Cleanup Witness", "class": "scripts.TestCleanupWitness", "type": "scene", "attributes": [] })";
  std::string& scene = files["scenes/first.json"];
  // The 15 characters replaced are the opening of the behaviours list, up to and including the
  // space after the bracket, so the witness goes in ahead of Refs. If worldGame() spells that text
  // differently, find gives npos and replace throws.
  scene.replace(scene.find(R"("behaviors": [ )"), 15, R"("behaviors": [ { "behavior": "Cleanup Witness" }, )");
  startGame(files);
  // The test holds a strong pointer, so the actor can still be read after the clean-up has
  // destroyed it.
  const ActorPtr crate = Script::createActor(Value(type(30)), 20, 20, Script::getTopLayer());
  ASSERT_NE(crate->body, nullptr);
  TestCleanupWitness::watched = crate;
  // The notes are static and may hold entries from an earlier witness, so they are emptied just
  // before the clean-up under test.
  TestCleanupWitness::seen.clear();
  engine().cleanup();
  // In the destructor's order: the actor is not yet destroyed, and the camera and the body are
  // still there. The checks after this show that all three are gone once cleanup() returns.
  EXPECT_EQ(TestCleanupWitness::seen, (std::vector<std::string>{"actor live", "camera", "body"}));
  EXPECT_TRUE(crate->destroyed);
  EXPECT_EQ(crate->body, nullptr);
  EXPECT_EQ(engine().camera, nullptr);
  // A scene can still be loaded after the clean-up, so it leaves the engine usable.
  ASSERT_TRUE(engine().loadScene(0));
}

TEST_F(ScriptWorld, behavior_TheGroupOfACollisionSideWithPhysics) {
  start();
  const ActorPtr box = crate(20, 20);
  // A blank collision: the group has to come from the actor or the fixture passed beside it, not
  // from this record.
  const auto c = virelon::models::Collision::make();
  core::TraceCapture traces;
  // No shape: the actor's own group, after a warning.
  EXPECT_EQ(scene->internalGetGroup(box, nullptr, *c), engine().groupOf(box->getGroupID()));
  EXPECT_EQ(messages(traces), std::vector<std::string>{"internalGetGroup - Warning - null shape passed in"});
  // A fixture that takes its body's group, and one of its own group.
  ASSERT_NE(box->body->GetFixtureList(), nullptr);
  b2Fixture* fixture = box->body->GetFixtureList();
  // The group id is kept in the record attached to the fixture. With kInheritGroup there the
  // lookup goes on to the body's actor; the actor argument is null, so the answer can only come
  // through the fixture.
  virelon::physics::recordOf(fixture)->groupID = virelon::physics::kInheritGroup;
  EXPECT_EQ(scene->internalGetGroup(nullptr, fixture, *c), engine().groupOf(box->getGroupID()));
  // 4 is the group Kill, not the crate's own, so this shows that a fixture's group wins over that
  // of its body.
  virelon::physics::recordOf(fixture)->groupID = 4;
  EXPECT_EQ(scene->internalGetGroup(nullptr, fixture, *c), engine().groupOf(4));
}

TEST_F(ScriptWorld, behavior_RegionsMadeFoundListenedToAndRemoved) {
  start();
  const auto pit = Script::getRegion(0);
  ASSERT_NE(pit, nullptr);
  EXPECT_EQ(Script::getRegion(7), nullptr);
  const auto box = Script::createBoxRegion(100, 10, 40, 40);
  EXPECT_EQ(Script::getLastCreatedRegion(), box);
  const auto ring = Script::createCircularRegion(10, 10, 8);
  EXPECT_EQ(Script::getLastCreatedRegion(), ring);
  // The list runs from the scene's own region to the script-made ones in the order they were
  // created.
  const core::ListRef all = Script::getAllRegions();
  EXPECT_EQ(*all, (core::List{Value(pit), Value(box), Value(ring)}));
  EXPECT_TRUE(Script::getActorsInRegion(box)->empty());

  std::vector<std::string> heard;
  // Makes a listener that logs its word and the id of the actor in the first argument. The word is
  // captured by copy because the listener outlives this call, while the log is shared by
  // reference.
  const auto note = [&](const std::string& what) {
    return Value::function([&heard, what](std::span<const Value> a) {
      heard.push_back(what + " " + std::to_string(a[0].objectAs<Actor>()->ID));
      return Value();
    });
  };
  scene->addActorEntersRegionListener(box, note("in"));
  scene->addActorExitsRegionListener(box, note("out"));
  // The crate covers x 110 to 126 and y 20 to 36, inside the region made with 100, 10, 40, 40.
  const ActorPtr c = crate(110, 20);
  step(2);
  // Two steps give one entry: an actor that stays inside is not announced again.
  EXPECT_EQ(heard, (std::vector<std::string>{"in " + std::to_string(c->ID)}));
  EXPECT_TRUE(Script::isInRegion(c, box));
  EXPECT_FALSE(Script::isInRegion(c, pit));
  EXPECT_EQ(*Script::getActorsInRegion(box), (core::List{Value(c)}));
  // At x 10 to 26 the crate is clear of the box region, which starts at x 100, so the next steps
  // must report the exit.
  c->setXY(10, 60);
  step(2);
  EXPECT_EQ(heard.back(), "out " + std::to_string(c->ID));
  EXPECT_TRUE(Script::getActorsInRegion(box)->empty());

  {
    core::TraceCapture capture;
    // A null region is refused with an error trace that names the script's class, and nothing is
    // registered.
    scene->addActorEntersRegionListener(nullptr, note("never"));
    Script::removeRegion(box->ID);
    EXPECT_EQ(Script::getRegion(box->ID), nullptr);
    // The test still holds the removed region, yet asking about it gives false and a trace, the
    // same as asking about null. That accounts for the two equal messages below.
    EXPECT_FALSE(Script::isInRegion(c, box));
    EXPECT_FALSE(Script::isInRegion(c, nullptr));
    EXPECT_EQ(messages(capture), (std::vector<std::string>{
                                     "Error in " + scene->wrapperClassname() +
                                         ": Cannot add listener function to null region.",
                                     "Region does not exist.", "Region does not exist."}));
  }
  // The scene's region and the circular one are left.
  EXPECT_EQ(Script::getAllRegions()->size(), 2u);
}

TEST_F(ScriptWorld, behavior_RegionListenersOfAnActorScriptGoWithItsActor) {
  start();
  const auto pit = Script::getRegion(0);
  const ActorPtr owner = crate(120, 20);
  // This script belongs to an actor, unlike the fixture's scene script, so listeners added through
  // it are tied to that actor's life.
  auto script = std::make_shared<ActorScript>(owner);
  script->addActorEntersRegionListener(pit, Value::function([](std::span<const Value>) { return Value(); }));
  script->addActorExitsRegionListener(pit, Value::function([](std::span<const Value>) { return Value(); }));
  EXPECT_EQ(pit->whenActorEntersListeners->size(), 1u);
  // The region lives on after the actor, so recycling has to take the actor's listeners out of
  // both of its lists; otherwise they would go on being called for an owner that is gone.
  Script::recycleActor(owner);
  EXPECT_TRUE(pit->whenActorEntersListeners->empty());
  EXPECT_TRUE(pit->whenActorExitsListeners->empty());
}

TEST_F(ScriptWorld, behavior_GroupAndRegionAttributesGiveTheObjects) {
  start();
  // The engine hands back a general script, and the cast gives access to the typed attribute
  // fields.
  auto refs = std::dynamic_pointer_cast<TestRefs>(scriptOf("Refs"));
  ASSERT_NE(refs, nullptr);
  ASSERT_NE(refs->_Team.get(), nullptr);
  // The scene gives the team by name, "Kill", and this is resolved to the group with id 4 in place
  // of the default 0.
  EXPECT_EQ(refs->_Team->ID, 4);
  EXPECT_EQ(refs->_Team->name, "Kill");
  EXPECT_EQ(refs->_Zone.get(), Script::getRegion(0));
  // By name a group reads like any object; listeners filed under it are found by the engine.
  EXPECT_EQ(refs->getMember("_Team").objectAs<virelon::models::Group>()->getField("name"), Value("Kill"));
  int created = 0;
  // The key is the group object itself, not its number. Creating a crate, which is in Actors, must
  // then find the listener once.
  scene->addWhenTypeGroupCreatedListener(Value(Script::getGroupByName("Actors")), Value::function([&](std::span<const Value>) {
                                           ++created;
                                           return Value();
                                         }));
  crate(20, 20);
  EXPECT_EQ(created, 1);
}

TEST_F(ScriptWorld, behavior_ContinuousCollisionStaysOnWhileAnyBodyIsABullet) {
  start();
  const ActorPtr a = crate(10, 10), b = crate(40, 10);
  const ActorPtr ghost = Script::createActor(Value(type(31)), 70, 10, Script::getTopLayer());
  EXPECT_FALSE(world().continuousPhysics());
  Script::makeActorNotPassThroughTerrain(a);
  Script::makeActorNotPassThroughTerrain(b);
  EXPECT_TRUE(world().continuousPhysics());
  EXPECT_TRUE(a->body->IsBullet());
  Script::makeActorPassThroughTerrain(a);
  // The bullet flag belongs to one body, while the continuous setting belongs to the whole world.
  // Turning one crate back therefore has to look at the other bodies before it touches the world.
  EXPECT_FALSE(a->body->IsBullet());
  EXPECT_TRUE(world().continuousPhysics());  // b is still a bullet
  Script::makeActorPassThroughTerrain(ghost);  // not in normal physics: nothing at all
  Script::makeActorPassThroughTerrain(nullptr);
  EXPECT_TRUE(world().continuousPhysics());
  // The last bullet is gone, so the world's setting goes off with it.
  Script::makeActorPassThroughTerrain(b);
  EXPECT_FALSE(world().continuousPhysics());
  // The setting can also be turned on directly, with no bullet in the world.
  Script::enableContinuousCollisions();
  EXPECT_TRUE(world().continuousPhysics());
}

TEST_F(ScriptWorld, behavior_GravityUnitsAndTheDebugSurface) {
  start();
  Script::setGravity(0, 5);
  const core::ListRef g = Script::getGravity();
  EXPECT_EQ(*g, (core::List{Value(0.0), Value(5.0)}));
  EXPECT_EQ(world().gravity(), b2Vec2(0, 5));
  EXPECT_EQ(Script::getGravity(), g);  // one shared list
  // Ten pixels make one physical unit: 50 pixels are 5 units, and 5 units are 50 pixels.
  EXPECT_EQ(Script::toPhysicalUnits(50), 5);
  EXPECT_EQ(Script::toPixelUnits(5), 50);
  // A falling crate feels the new gravity.
  const ActorPtr c = crate(20, 10);
  // 100 steps of 0.01 s are one second, so a gravity of 5 gives a speed of about 5. In that time
  // the crate falls about 2.5 units, or 25 pixels, from y 10 and is still inside the scene.
  step(100);
  EXPECT_NEAR(c->getYVelocity(), 5, 0.1);

  // Something is drawn before each switch, so that an empty surface afterwards proves the switch
  // cleared it.
  engine().debugLayer->graphics().drawRect(0, 0, 4, 4);
  Script::enableDebugDrawing();
  EXPECT_TRUE(Engine::DEBUG_DRAW);
  EXPECT_TRUE(engine().debugLayer->graphics().empty());
  engine().debugLayer->graphics().drawRect(0, 0, 4, 4);
  Script::disableDebugDrawing();
  EXPECT_FALSE(Engine::DEBUG_DRAW);
  EXPECT_TRUE(engine().debugLayer->graphics().empty());
}

TEST_F(ScriptWorld, behavior_PlacedTilesCarryABodyThatActorsStandOn) {
  start("[0, 20]");
  const auto main = engine().getLayerByName("Main");
  const int32_t ground = Script::getTilesetIDByName("Ground");
  // Dynamic tiles are filed by pixel position and layer id. Row 5, column 3 of 16-pixel cells
  // gives x 3 * 16 = 48 and y 5 * 16 = 80.
  const std::string key = "ID-48-80-" + std::to_string(main->ID);
  // The row comes before the column in this call.
  Script::setTileAt(5, 3, main, ground, 0);
  const Value* held = engine().dynamicTiles->find(key);
  ASSERT_NE(held, nullptr);
  const ActorPtr tile = held->objectAs<Actor>();
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->name(), "Terrain");
  EXPECT_FALSE(tile->visible());
  ASSERT_NE(tile->body, nullptr);
  EXPECT_EQ(tile->body->GetType(), b2_staticBody);

  // A crate dropped above the tile comes to rest on it instead of falling out of the scene.
  const ActorPtr c = crate(48, 20);
  step(150);
  // The crate is 16 pixels high, so getY() + 16 is its lower edge, which should meet the tile's
  // top at 80. The slack allows for the small gap or overlap the solver leaves between shapes.
  EXPECT_NEAR(c->getY() + 16, 80, 1.5);
  EXPECT_NEAR(c->getYVelocity(), 0, 0.05);

  // Another tile over it: the old body goes before the new one is filed; no tile, no body.
  const size_t bodies = world().bodies().size();
  Script::setTileAt(5, 3, main, ground, 0);
  // One body went and one came, so the count stays the same. A count one higher would mean the old
  // tile's body had been left in the world.
  EXPECT_EQ(world().bodies().size(), bodies);
  EXPECT_EQ(tile->body, nullptr);
  // Tile 1 has no collision shape, so the entry under the key goes together with its body, and
  // nothing holds the crate up.
  Script::setTileAt(5, 3, main, ground, 1);
  EXPECT_EQ(engine().dynamicTiles->find(key), nullptr);
  EXPECT_EQ(world().bodies().size(), bodies - 1);
  // One second of free fall at 20 is about 10 units, or 100 pixels, from a resting y near 64, well
  // past the limit checked.
  step(100);
  EXPECT_GT(c->getY(), 100);  // the crate falls on

  // Filed twice by hand under one key: only the second actor stays, and the first is released.
  auto box = std::make_shared<b2PolygonShape>();
  // SetAsBox takes half sizes and a centre: 0.8 around 0.8 covers 0 to 1.6 units, a 16-pixel
  // square with its corner at the body's origin.
  box->SetAsBox(0.8f, 0.8f, b2Vec2(0.8f, 0.8f), 0);
  Script::createDynamicTile(box, 0, 0, main->ID, 16, 16);
  const ActorPtr first = engine().dynamicTiles->find("ID-0-0-" + std::to_string(main->ID))->objectAs<Actor>();
  Script::createDynamicTile(box, 0, 0, main->ID, 16, 16);
  const ActorPtr second = engine().dynamicTiles->find("ID-0-0-" + std::to_string(main->ID))->objectAs<Actor>();
  EXPECT_NE(first, second);
  EXPECT_EQ(first->body, nullptr);
  EXPECT_NE(second->body, nullptr);
}

TEST_F(ScriptWorld, behavior_BodyPropertiesSleepingAndTheBodysParts) {
  start();
  const ActorPtr box = crate(20, 20);
  ASSERT_NE(box->body, nullptr);
  // Damping, mass and material are the body's; refused values change nothing.
  box->setLinearDamping(0.5);
  box->setAngularDamping(2);
  // A negative damping is refused, so the 0.5 set above must still be read back.
  box->setLinearDamping(-1);
  EXPECT_NEAR(box->getLinearDamping(), 0.5, 1e-6);
  EXPECT_NEAR(box->getAngularDamping(), 2, 1e-6);
  box->setMass(3);
  box->setAngularMass(7);
  EXPECT_NEAR(box->getMass(), 3, 1e-6);
  EXPECT_NEAR(box->getAngularMass(), 7, 1e-6);
  EXPECT_NEAR(double(box->body->GetMass()), 3, 1e-6);
  box->setFriction(0.25);
  box->setBounciness(0.75);
  EXPECT_NEAR(box->getFriction(), 0.25, 1e-6);
  EXPECT_NEAR(box->getBounciness(), 0.75, 1e-6);
  // A body can have several fixtures and Box2D keeps restitution on the fixture, so the setter has
  // to reach the whole list.
  for (b2Fixture* f = box->body->GetFixtureList(); f != nullptr; f = f->GetNext())
    EXPECT_NEAR(double(f->GetRestitution()), 0.75, 1e-6);

  // Without a body everything answers 0 and the setters do nothing.
  const ActorPtr ghost = Script::createActor(Value(type(31)), 60, 20, Script::getTopLayer());
  ghost->setMass(5);
  ghost->setLinearDamping(1);
  ghost->setBounciness(1);
  for (double v : {ghost->getMass(), ghost->getAngularMass(), ghost->getLinearDamping(),
                   ghost->getAngularDamping(), ghost->getFriction(), ghost->getBounciness()})
    EXPECT_EQ(v, 0);
  EXPECT_EQ(ghost->getLastCreatedFixture(), nullptr);

  // A push straight down, by angle in degrees (damping back to 0 first).
  box->setLinearDamping(0);
  // Angles are in degrees and y grows downwards, so 90 points down. The cosine of 90 degrees is
  // not exactly 0 in floating point, hence the tolerance on the x speed.
  box->pushInDirection(90, 30);
  step(1);
  EXPECT_GT(box->getYVelocity(), 0);
  EXPECT_NEAR(box->getXVelocity(), 0, 1e-6);

  // The fixture made last heads the body's list; the group is the engine's.
  box->addRectangularShape(0, 0, 4, 4);
  ASSERT_NE(box->getLastCreatedFixture(), nullptr);
  EXPECT_EQ(box->getLastCreatedFixture(), box->body->GetFixtureList());
  EXPECT_NE(box->getLastCreatedFixture()->GetNext(), nullptr);
  EXPECT_EQ(box->getGroup(), engine().groupOf(box->getGroupID()));
  // No group has the id -1000, so the engine falls back to the group of the actor passed along.
  EXPECT_EQ(engine().getGroup(-1000, box.get()), box->getGroup());

  // A body of the script's own definition takes the old one's place, sleeping not allowed.
  const size_t bodies = world().bodies().size();
  b2BodyDef def;
  def.type = b2_kinematicBody;
  def.position.Set(5, 6);
  // Asked for on purpose: the actor must override it, as the check on IsSleepingAllowed() shows.
  def.allowSleep = true;
  box->initFromBody(def);
  ASSERT_NE(box->body, nullptr);
  EXPECT_EQ(box->body->GetType(), b2_kinematicBody);
  EXPECT_FALSE(box->body->IsSleepingAllowed());
  EXPECT_EQ(box->bodyDef->type, b2_kinematicBody);
  EXPECT_EQ(world().bodies().size(), bodies);
  // The definition's x of 5 units is 50 pixels, so the new body is placed by the definition and
  // not where the old one stood.
  EXPECT_NEAR(box->getXCenter(), 50, 1);

  // The world lets bodies sleep only when asked.
  EXPECT_FALSE(world().world().GetAllowSleeping());
  engine().enableGlobalSleeping();
  EXPECT_TRUE(world().world().GetAllowSleeping());
  engine().disableGlobalSleeping();
  EXPECT_FALSE(world().world().GetAllowSleeping());
}

// Damping set by a script acts from the next step, whether or not the body was built with any:
// each step of 0.01 s scales the speed by 1 - 0.01 * 50 = 0.5.
TEST_F(ScriptWorld, behavior_DampingSetAtAnyTimeActsFromTheNextStep) {
  start();
  const ActorPtr box = crate(20, 20);
  box->setXVelocity(8);
  step(1);
  EXPECT_NEAR(box->getXVelocity(), 8, 1e-4);  // nothing damped yet
  box->setLinearDamping(50);
  step(1);
  // One damped step halves the speed: 8 * 0.5 = 4.
  EXPECT_NEAR(box->getXVelocity(), 4, 1e-4);

  // A body built damped loses its linear damping and gains an angular one.
  const ActorPtr sled = Script::createActor(Value(type(32)), 60, 60, Script::getTopLayer());
  ASSERT_NEAR(sled->getLinearDamping(), 50, 1e-6);
  box->setLinearDamping(0);
  // The two dampings are now crossed over: linear off, angular on. The sled should keep its speed
  // of 8 while its spin halves from 2 to 1, which shows the two are applied separately.
  sled->setLinearDamping(0);
  sled->setAngularDamping(50);
  sled->setXVelocity(8);
  sled->setAngularVelocity(2);
  box->setXVelocity(8);
  step(1);
  EXPECT_NEAR(sled->getXVelocity(), 8, 1e-4);
  EXPECT_NEAR(sled->getAngularVelocity(), 1, 1e-4);
  EXPECT_NEAR(box->getXVelocity(), 8, 1e-4);

  // Removing bodies whose damping a script set leaves the damping of the others working.
  const ActorPtr other = Script::createActor(Value(type(32)), 60, 100, Script::getTopLayer());
  const ActorPtr box2 = crate(100, 20);
  box->setLinearDamping(50);
  box2->setLinearDamping(50);
  // The sled is removed with both dampings at 0, the two crates while still damped, so both kinds
  // of removal are covered.
  sled->setAngularDamping(0);
  engine().removeActor(box);
  engine().removeActor(box2);
  engine().removeActor(sled);
  other->setXVelocity(8);
  step(1);
  // The remaining sled still halves its speed, 8 to 4, so the removals did not disturb it.
  EXPECT_NEAR(other->getXVelocity(), 4, 1e-4);
}

TEST_F(ScriptWorld, behavior_TilesAreValuesByName) {
  start();
  const auto main = engine().getLayerByName("Main");
  Script::setTileAt(2, 1, main, Script::getTilesetIDByName("Ground"), 0);
  // Reading a function by name gives a callable value, which is how a script reaches it without a
  // C++ call.
  const Value getTileAt = Script::getStatic("getTileAt");
  ASSERT_TRUE(getTileAt.isFunction());
  // The same order as the C++ call: row, column, layer.
  const std::vector<Value> at{Value(2), Value(1), Value(main)};
  const Value tile = (*getTileAt.asFunction())(at);
  const auto held = tile.objectAs<virelon::models::Tile>();
  ASSERT_NE(held, nullptr) << "a tile by name is a value, not null";
  // The pointer is compared, not the contents: the value refers to the tile in the layer and not
  // to a copy.
  EXPECT_EQ(held.get(), Script::getTileAt(2, 1, main));
  EXPECT_EQ(held->getField("metadata").asString(), "stone");
  EXPECT_EQ(held->getField("tileID").asInt(), 0);
  // Row 3, column 1 was left empty, and an empty cell gives a null value.
  const std::vector<Value> empty{Value(3), Value(1), Value(main)};
  EXPECT_TRUE((*getTileAt.asFunction())(empty).isNull());
}

TEST_F(ScriptWorld, behavior_TileOfACollisionPoint) {
  start();
  const auto main = engine().getLayerByName("Main");
  const int32_t ground = Script::getTilesetIDByName("Ground");
  Script::setTileAt(2, 1, main, ground, 0);  // x 16..32, y 32..48
  // Row 2, column 3, so x 48 to 64 and y 32 to 48: the cell that the last case below points into.
  Script::setTileAt(2, 3, main, ground, 1);  // no collision
  // The two flags say which side of the collision was a tile. Without either of them the lookup
  // gives up, even where the point lies inside a tile.
  struct Case {
    const char* name;
    bool thisTile, otherTile;
    double px, py, nx, ny;  // pixels and normal
    bool found;
  };
  // The border cases differ only in the normal and the flag. With otherTile set the normal is used
  // as given: -1 leads into column 1 and finds the tile, 1 leads into the empty column 2. With
  // thisTile set the normal is reversed first, so 1 becomes -1 and finds it.
  for (const Case& k : std::vector<Case>{
           {"inside", true, false, 20, 40, 0, 1, true},
           {"other side reports the tile", false, true, 20, 40, 0, 1, true},
           {"no tile flag", false, false, 20, 40, 0, 1, false},
           // On the border x = 32: a normal pointing left after the flip moves it into column 1.
           {"border, normal left", false, true, 32, 40, -1, 0, true},
           {"border, normal right", false, true, 32, 40, 1, 0, false},
           {"flipped by thisCollidedWithTile", true, false, 32, 40, 1, 0, true},
           {"a tile without collision", true, false, 56, 40, 0, 1, false}}) {
    SCOPED_TRACE(k.name);
    auto c = Collision::make();
    c->thisCollidedWithTile = k.thisTile;
    c->otherCollidedWithTile = k.otherTile;
    // Collision points are in physical units, so the pixels are divided by 10: 32 becomes 3.2.
    auto p = std::make_shared<CollisionPoint>(k.px / 10, k.py / 10, k.nx, k.ny);
    virelon::models::Tile* t = Script::getTileForCollision(c, p);
    EXPECT_EQ(t != nullptr, k.found);
    // "stone" is the metadata of tile 0; where no tile is found the text is empty and not an
    // error.
    EXPECT_EQ(Script::getTileDataForCollision(c, p), k.found ? "stone" : "");
  }
  EXPECT_EQ(Script::getTileForCollision(nullptr, nullptr), nullptr);
}

// Two crates pushed into each other: the scene's type and group listeners hear of the touch
// once per pair and step, from the records the bodies' contacts make.
TEST_F(ScriptWorld, behavior_MovingBodiesReachTheSceneCollisionListenersOncePerStep) {
  start();
  // The crates cover x 20 to 36 and 60 to 76, a gap of 24 pixels. At speeds of 10 and -10 each
  // moves one pixel a step, so they meet after about 12 of the 60 steps.
  const ActorPtr a = crate(20, 40), b = crate(60, 40);
  int32_t actors = -1;
  for (const auto& [id, group] : engine().groups) {
    if (group->name == "Actors") actors = id;
  }
  ASSERT_NE(actors, -1);
  std::map<std::string, std::vector<int>> perStep;
  // Declared outside the loop because the listeners capture it by reference and log the step they
  // were called in.
  int now = 0;
  // Registers one listener under the given pair of keys. The tag is captured by copy, since this
  // parameter is gone when the listener runs; the log and the step counter stay shared with the
  // test.
  const auto listen = [&](int32_t k1, int32_t k2, const std::string& tag) {
    scene->addSceneCollisionListener(Value(k1), Value(k2), Value::function([&, tag](std::span<const Value> v) {
                                       auto c = v[0].objectAs<Collision>();
                                       // Both keys are the same here, so either crate fits either
                                       // side; the record must still name two different actors.
                                       EXPECT_NE(c->thisActor.lock(), c->otherActor.lock());
                                       EXPECT_TRUE(c->thisCollidedWithActor);
                                       perStep[tag].push_back(now);
                                       return Value();
                                     }));
  };
  listen(30, 30, "types");
  // Group ids take the offset; the type ids above are passed plain.
  listen(actors + kGroupBase, actors + kGroupBase, "groups");
  a->setXVelocity(10);
  b->setXVelocity(-10);
  for (now = 0; now < 60; ++now) step();
  ASSERT_FALSE(perStep["types"].empty());
  EXPECT_EQ(perStep["types"], perStep["groups"]);
  // Strictly rising step numbers mean at most one call a step: a second call in the same step
  // would put two equal numbers side by side.
  for (size_t i = 1; i < perStep["types"].size(); ++i) EXPECT_LT(perStep["types"][i - 1], perStep["types"][i]);
  EXPECT_LT(a->getX(), b->getX());  // they met and did not pass through each other
}

// The same without the physics world: one actor moves into another through the masks.
TEST_F(BehaviorWorld, behavior_SimpleMovesReachTheSceneCollisionListenersOncePerStep) {
  auto files = baseGame();
  // SIMPLE_PHYSICS leaves out the physics world, and the one pair lets the group Actors collide
  // with Hazards.
  files["game.json"] = R"({
    "config": { "stageWidth": 320, "stageHeight": 180, "initSceneID": 0, "scales": ["1x"],
                "physicsMode": "SIMPLE_PHYSICS", "scaleMode": "NO_SCALING" },
    "groups": [ { "id": 4, "name": "Hazards" } ],
    "collisionPairs": [ ["Actors", "Hazards"] ] })";
  files["actors/types.json"] = R"([
    { "id": 40, "name": "Spike", "sprite": "Box", "physicsMode": "simple", "group": "Hazards" },
    { "id": 90, "name": "Runner", "sprite": "Box", "physicsMode": "simple", "group": "Actors" } ])";
  files["scenes/first.json"] = R"({ "id": 0, "name": "First", "tileWidth": 16, "tileHeight": 16,
    "width": 320, "height": 180, "layers": [ { "name": "Main" } ] })";
  startGame(files);
  auto scene = std::make_shared<SceneScript>();
  std::vector<int> byType, byGroup;
  int now = 0;
  scene->addSceneCollisionListener(Value(90), Value(40), Value::function([&](std::span<const Value> v) {
                                     // The record is turned to suit the listener's keys: type 90
                                     // comes first, so thisActor has to be the runner.
                                     EXPECT_EQ(v[0].objectAs<Collision>()->thisActor.lock()->typeID, 90);
                                     byType.push_back(now);
                                     return Value();
                                   }));
  const int32_t actors = Script::getGroupByName("Actors")->ID;
  // The keys are given the other way round from the type listener, Hazards first, so the same
  // touch must arrive with the spike as thisActor.
  scene->addSceneCollisionListener(Value(4 + kGroupBase), Value(actors + kGroupBase), Value::function([&](std::span<const Value> v) {
                                     EXPECT_EQ(v[0].objectAs<Collision>()->thisActor.lock()->typeID, 40);
                                     byGroup.push_back(now);
                                     return Value();
                                   }));
  const ActorPtr runner = engine().createActorOfType(type(90), 10, 50, 0);
  const ActorPtr spike = engine().createActorOfType(type(40), 60, 50, 0);
  runner->setXVelocity(10);  // one pixel a step
  // The runner's right edge starts at 26 and the spike at 60, so it arrives after about 34 steps
  // and spends the rest of the 80 pushing against it.
  for (now = 0; now < 80; ++now) step();
  ASSERT_FALSE(byType.empty());
  EXPECT_EQ(byType, byGroup);
  for (size_t i = 1; i < byType.size(); ++i) EXPECT_LT(byType[i - 1], byType[i]);
  EXPECT_LE(runner->getX() + 16, spike->getX() + 0.5);  // stopped flush against it
}

// The created listeners of a type or group are walked like every other list: a thrown text is
// traced, the next listener still runs and the actor is made.
TEST_F(ScriptWorld, behavior_CreatedListenerThrowingATextDoesNotStopTheCreation) {
  start();
  std::vector<std::string> order;
  // The return type is spelled out because the body only throws; it would otherwise be deduced as
  // void, which does not fit a listener that returns a Value.
  scene->addWhenTypeGroupCreatedListener(Value(type(30)), Value::function([&](std::span<const Value>) -> Value {
                                           order.push_back("first");
                                           throw core::ScriptError("no crates today");
                                         }));
  scene->addWhenTypeGroupCreatedListener(Value(type(30)), Value::function([&](std::span<const Value>) {
                                           order.push_back("second");
                                           return Value();
                                         }));
  // Opened just before the creation, so the one message expected below is the thrown text.
  core::TraceCapture capture;
  const ActorPtr c = crate(10, 10);
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(messages(capture), (std::vector<std::string>{"no crates today"}));
}

}  // namespace
}  // namespace behaviortest

namespace behaviortest {
namespace {

using platform::BlendMode;

// Fixture for layer, background, drawing and by-name calls on a small scene without a physics
// world. Unlike ScriptWorld it starts the game in SetUp, because all its tests use the same files.
class ScriptLayerCalls : public BehaviorWorld {
 protected:
  void SetUp() override {
    // The base fixture is set up first, since startGame() below belongs to it.
    BehaviorWorld::SetUp();
    auto files = baseGame();
    files["tilesets/ground.png"] = boxPng();
    files["tilesets/ground.json"] = R"({ "name": "Ground", "image": "ground.png", "tileWidth": 16, "tileHeight": 16,
      "tiles": [ { "id": 0, "frame": 0 } ] })";
    files["actors/types.json"] = R"([ { "id": 50, "name": "Dot", "sprite": "Box", "physicsMode": "simple" } ])";
    files["backgrounds/hills.png"] = boxPng();
    // Both backgrounds use one image and differ by name, so a test that changes one for the other
    // has to look at the name of the layer's model.
    files["backgrounds/bg.json"] = R"([ { "name": "Hills", "image": "hills.png" },
                                        { "name": "Dunes", "image": "hills.png" } ])";
    // 64 by 32 pixels make four columns and two rows. The second row puts the ground tile in
    // columns 0 and 3 of row 1 and leaves row 0 empty.
    files["scenes/first.json"] = R"({ "id": 0, "name": "First", "tileWidth": 16, "tileHeight": 16,
      "width": 64, "height": 32, "legend": { "#": { "tileset": "Ground", "tile": 0 } },
      "layers": [ { "name": "Main", "kind": "tiles", "rows": [ "....", "#..#" ] } ] })";
    startGame(files);
  }
  // Returns the general layer type because tests ask for tile and background layers alike; they
  // cast it down when they need more.
  std::shared_ptr<virelon::models::RegularLayer> layer(const std::string& name) {
    return engine().getLayerByName(name, false);
  }
};

TEST_F(ScriptLayerCalls, behavior_BlendModesAddedLayersAndBackgrounds) {
  const auto main = layer("Main");
  // The tile layer has a blend mode of its own, so the checks make sure that the call changes it
  // together with the layer.
  auto* tiles = Script::getTileLayerAt(main).get();
  Script::setBlendModeForLayer(main, BlendMode::Add);
  EXPECT_EQ(main->blendMode(), BlendMode::Add);
  EXPECT_EQ(tiles->blendMode(), BlendMode::Add);
  Script::setBlendModeForLayer(main, std::nullopt);
  EXPECT_EQ(main->blendMode(), BlendMode::Normal);
  EXPECT_EQ(tiles->blendMode(), BlendMode::Normal);
  // A null layer is accepted and ignored.
  Script::setBlendModeForLayer(nullptr, BlendMode::Add);

  // An empty interactive layer the size of the scene, with a fresh id, that takes tiles.
  const int32_t nextID = engine().getNextLayerID();
  Script::addTileLayer("Extra", 0);
  const auto extra = std::dynamic_pointer_cast<virelon::models::Layer>(layer("Extra"));
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->ID, nextID);
  // The scene is 32 pixels high with 16-pixel tiles, which gives two rows.
  EXPECT_EQ(extra->tiles->numRows, 2);
  EXPECT_EQ(extra->tiles->name(), "Extra");
  EXPECT_EQ(engine().interactiveLayers.size(), 2u);
  // Main has a tile in this cell, so this also shows that the new layer has its own cells and did
  // not share or copy those of Main.
  EXPECT_FALSE(Script::tileExistsAt(1, 0, extra));
  Script::setTileAt(1, 2, extra, Script::getTilesetIDByName("Ground"), 0);
  EXPECT_TRUE(Script::tileExistsAt(1, 2, extra));

  // A background layer from a background by name; another background shown on it; names of
  // nothing, and layers of the wrong kind, change nothing.
  const int32_t hills = Script::getTilesetIDByName("Hills");
  EXPECT_EQ(hills, -1);  // a background, not a tileset
  Script::addBackground("Hills", "Sky", 1);
  const auto sky = std::dynamic_pointer_cast<virelon::models::BackgroundLayer>(layer("Sky"));
  ASSERT_NE(sky, nullptr);
  ASSERT_NE(sky->model, nullptr);
  EXPECT_EQ(sky->model->name, "Hills");
  EXPECT_EQ(sky->scrollFactorX, 0);
  EXPECT_EQ(engine().backgroundLayers.size(), 1u);
  Script::changeBackground(sky, "Dunes");
  EXPECT_EQ(sky->model->name, "Dunes");
  // "Ground" names a tileset, so the background on show stays Dunes.
  Script::changeBackground(sky, "Ground");
  EXPECT_EQ(sky->model->name, "Dunes");
  // Main is a tile layer and cannot show a background; the call has to pass over it.
  Script::changeBackground(main, "Hills");
  {
    core::TraceCapture capture;
    Script::addBackground("Nowhere", "Void", 0);
    EXPECT_EQ(layer("Void"), nullptr);
    EXPECT_EQ(messages(capture), (std::vector<std::string>{"Resource with name Nowhere doesn't exist."}));
  }
}

TEST_F(ScriptLayerCalls, behavior_ColourBackgroundDrawingTargetsAndGravityWithoutWorld) {
  platform::Graphics& colour = engine().colorLayer->graphics();
  Script::setColorBackground(virelon::models::ColorBackground::TRANSPARENT);
  EXPECT_TRUE(colour.empty());
  Script::setColorBackground(0x336699);
  EXPECT_FALSE(colour.empty());
  // The number of drawing commands for a single colour, kept as the measure for the next call.
  const size_t plain = colour.commands().size();
  // A transparent second colour means no gradient, so this must draw just what the one-colour call
  // did.
  Script::setColorBackground(0x336699, virelon::models::ColorBackground::TRANSPARENT);  // plain again
  EXPECT_EQ(colour.commands().size(), plain);
  Script::setColorBackground(0x336699, 0x000000);  // a gradient, painted anew
  EXPECT_FALSE(colour.empty());
  Script::setColorBackground(-2, 0x000000);
  EXPECT_TRUE(colour.empty());

  const auto main = std::dynamic_pointer_cast<virelon::models::Layer>(layer("Main"));
  auto& g = *engine().g;
  Script::setDrawingLayer(main);
  EXPECT_EQ(g.graphics, &main->overlay->graphics());
  Script::setDrawingLayerToSceneLayer();
  EXPECT_EQ(g.graphics, &engine().transitionLayer->graphics());
  const ActorPtr actor = Script::createActor(Value(type(50)), 0, 0, main->ID);
  ASSERT_NE(actor, nullptr);
  // A null layer or actor leaves the drawing target where it was, here still the transition layer.
  Script::setDrawingLayer(nullptr);
  Script::setDrawingLayerToActorLayer(nullptr);
  EXPECT_EQ(g.graphics, &engine().transitionLayer->graphics());
  // Goes by the layer the actor was created on, which is Main, so the target is that layer's
  // overlay.
  Script::setDrawingLayerToActorLayer(actor);
  EXPECT_EQ(g.graphics, &main->overlay->graphics());

  ASSERT_EQ(engine().world, nullptr);
  // With no world to hold it, the gravity is kept by the engine, and getGravity() reads the same
  // whether or not a world exists.
  Script::setGravity(0, 5);
  EXPECT_EQ(*Script::getGravity(), (core::List{Value(0.0), Value(5.0)}));
  EXPECT_EQ(engine().gravityY, 5);
}

TEST_F(ScriptLayerCalls, behavior_StaticsByName) {
  // A function reads as a function value with the frame's argument conversions.
  const Value width = Script::getStatic("getTileWidth");
  ASSERT_TRUE(width.isFunction());
  EXPECT_EQ(width.call({}), Value(16));
  const auto main = layer("Main");
  const Value create = Script::getStatic("createActor");
  // The arguments are converted to the function's own types: 12.9 is cut to 12, as the x below
  // shows, and the text "4" serves as a number.
  const Value made = create.call({Value(type(50)), Value(12.9), Value("4"), Value(main->ID)});
  const ActorPtr actor = made.objectAs<Actor>();
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(actor->getX(), 12);
  EXPECT_EQ(Script::getStatic("lastCreatedActor"), made);
  EXPECT_EQ(Script::getStatic("tileExistsAt").call({Value(1), Value(0), Value(main)}), Value(true));
  // A blend mode can be given by its name as text, and the conversion finds the enum value.
  Script::getStatic("setBlendModeForLayer").call({Value(main), Value("multiply")});
  EXPECT_EQ(main->blendMode(), BlendMode::Multiply);
  Script::getStatic("setBlendModeForLayer").call({Value(main)});  // null: normal
  EXPECT_EQ(main->blendMode(), BlendMode::Normal);
  // A tile is a value scripts hold: the tile of the cell itself.
  const auto tile = Script::getStatic("getTileAt").call({Value(1), Value(0), Value(main)}).objectAs<virelon::models::Tile>();
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile.get(), Script::getTileAt(1, 0, main));
  // The engine is compared by address: the value leads to the running engine itself.
  EXPECT_EQ(Script::getStatic("engine").objectAs<Engine>().get(), &engine());
  // Reading an unknown name gives null, whereas writing one, at the end of this test, throws.
  EXPECT_TRUE(Script::getStatic("noSuchFunction").isNull());

  // The static state is written by name with conversion; nothing else is.
  Script::setStatic("mpx", Value(12));
  EXPECT_EQ(Script::mpx, 12.0);
  EXPECT_EQ(Script::getStatic("getMousePressedX").call({}), Value(12.0));
  Script::setStatic("imageApiAutoscale", Value(false));
  EXPECT_FALSE(Script::imageApiAutoscale);
  // A null value empties an actor field, so the script state lets go of the actor.
  Script::setStatic("lastCreatedActor", Value());
  EXPECT_EQ(Script::lastCreatedActor, nullptr);
  // A function can be read by name but not written, so it is refused just like a name that does
  // not exist.
  for (const char* name : {"getTileWidth", "noSuchField"}) {
    try {
      Script::setStatic(name, Value(1));
      // Reached only if the write was accepted; without it the loop would pass when nothing is
      // thrown.
      ADD_FAILURE() << name;
    } catch (const core::ScriptError& e) {
      EXPECT_EQ(e.text(), std::string("Invalid field:") + name);
    }
  }
}

}  // namespace
}  // namespace behaviortest
