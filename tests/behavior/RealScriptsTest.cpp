// The game's own behaviours and attribute-only classes on a packed scene: the camera follows its
// actor, actors die after their time, fade and are removed, fall into a pit and reload the scene,
// hide, and stay simulated; the attribute-only classes answer by name.
#include "behavior/BehaviorWorld.h"
#include "core/ScriptError.h"
#include "virelon/behavior/ScriptClass.h"

namespace behaviortest {
namespace {

// Builds the packed game as a map from path to file text: the base game first, then three
// behaviour descriptions read from the sample game on disk, then the inline entries. An entry
// written under a path the base game already uses replaces it, so the order of these steps
// matters.
packer::DescriptionFiles realGame() {
  auto files = baseGame();
  for (const char* name : {"camera-follow", "die-after-time", "fade-after-time"}) {
    std::ifstream in(std::string(VIRELON_SAMPLE_GAME) + "/behaviors/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    files[std::string("behaviors/") + name + ".json"] = text.str();
  }
  // An attribute has two names: "name" is the field on the script object, "fullname" is the one
  // the actor types below use to set it. ActorEvents 601 gives a default of true here, yet the
  // last test expects the placed script to read false.
  files["behaviors/more.json"] = R"([
    { "id": 202, "name": "Die in Pit", "class": "scripts.Design_202_202_DieinPit", "type": "actor", "attributes": [
        { "name": "_FadeTime", "fullname": "Fade Time", "type": "number", "default": 0 },
        { "name": "_TimeBeforeReload", "fullname": "Time Before Reload", "type": "number", "default": 0 } ] },
    { "id": 448, "name": "Hide Sprite", "class": "scripts.Design_448_448_HideSprite", "type": "actor", "attributes": [
        { "name": "_HideSprite", "fullname": "Hide Sprite?", "type": "boolean", "default": false } ] },
    { "id": 123, "name": "Always Simulate", "class": "scripts.Design_123_123_AlwaysSimulate", "type": "actor",
      "attributes": [ { "name": "_ContinuousCollision", "fullname": "Continuous Collision?", "type": "boolean",
                        "default": false } ] },
    { "name": "ActorEvents 601", "class": "scripts.ActorEvents_601", "type": "actor", "attachedEvent": true,
      "attributes": [ { "name": "_CanBePressed", "fullname": "Can Be Pressed", "type": "boolean", "default": true } ] } ])";
  // The tests pass these ids to type() and firstOfType(). The times are meant for 10 ms steps:
  // Spark's 0.25 s is 25 steps and Faint's 0.5 s fade is 50. Ghost overrides nothing, so its test
  // depends on the defaults in the sample game's fade-after-time.json.
  files["actors/types.json"] = R"([
    { "id": 20, "name": "Hero", "sprite": "Box", "physicsMode": "simple", "behaviors": [
        { "behavior": "Camera Follow Player", "attributes": { "X Offset": 8, "Y Offset": -4 } },
        { "behavior": "Always Simulate", "attributes": { "Continuous Collision?": true } } ] },
    { "id": 21, "name": "Spark", "sprite": "Box", "physicsMode": "simple",
      "behaviors": [ { "behavior": "Die After Time", "attributes": { "Time": 0.25 } } ] },
    { "id": 22, "name": "Ghost", "sprite": "Box", "physicsMode": "simple",
      "behaviors": [ { "behavior": "Fade After Time" } ] },
    { "id": 23, "name": "Faint", "sprite": "Box", "physicsMode": "simple",
      "behaviors": [ { "behavior": "Fade After Time", "attributes": { "Time to Fade After": 0, "Kill After Fade": false,
                                                                        "Fade Time": 0.5 } } ] },
    { "id": 24, "name": "Faller", "sprite": "Box", "physicsMode": "simple",
      "behaviors": [ { "behavior": "Die in Pit", "attributes": { "Fade Time": 0.2 } }, { "behavior": "Always Simulate" } ] },
    { "id": 25, "name": "Hidden", "sprite": "Box", "physicsMode": "simple",
      "behaviors": [ { "behavior": "Hide Sprite", "attributes": { "Hide Sprite?": true } } ] },
    { "id": 601, "name": "Switch", "sprite": "Box", "physicsMode": "simple", "events": "ActorEvents 601" } ])";
  // Hero and Faller are not placed here; the tests that need them create them, so no camera
  // follower or pit script runs in the other tests. The scene has to stay larger than the screen,
  // or the camera would have no room to move away from 0.
  files["scenes/first.json"] = R"({ "id": 0, "name": "First", "tileWidth": 16, "tileHeight": 16,
    "width": 960, "height": 540, "layers": [ { "name": "Main" } ],
    "actors": [ { "type": "Spark", "x": 20, "y": 20 },
                { "type": "Ghost", "x": 40, "y": 20 }, { "type": "Faint", "x": 60, "y": 20 },
                { "type": "Hidden", "x": 80, "y": 20 }, { "type": "Switch", "x": 100, "y": 20 } ] })";
  return files;
}

class RealScripts : public BehaviorWorld {
 protected:
  // GoogleTest calls this before each test on a new fixture object, so the step counts in the
  // tests start from a scene that has just been loaded.
  void SetUp() override {
    BehaviorWorld::SetUp();
    startGame(realGame());
  }
};

TEST_F(RealScripts, TheCameraFollowsItsActorWithTheOffsetsUntilDisabled) {
  const ActorPtr hero = engine().createActorOfType(type(20), 400, 300, 0);
  step();
  // The 8 and -4 are Hero's "X Offset" and "Y Offset" from its type. The camera position is the
  // wanted centre minus half a screen, multiplied by SCALE because the camera is kept in scaled
  // pixels while actors are in scene units.
  const double cx = hero->getXCenter() + 8, cy = hero->getYCenter() - 4;
  EXPECT_DOUBLE_EQ(Engine::cameraX, (cx - Engine::screenWidth / 2) * Engine::SCALE);
  EXPECT_DOUBLE_EQ(Engine::cameraY, (cy - Engine::screenHeight / 2) * Engine::SCALE);
  hero->setX(hero->getX() + 50);
  step();
  // One step is enough for the full 50 units: the camera jumps to its target and does not ease
  // towards it.
  EXPECT_DOUBLE_EQ(Engine::cameraX, (cx + 50 - Engine::screenWidth / 2) * Engine::SCALE);
  // The scene's edge stops the camera.
  hero->setX(0);
  step();
  EXPECT_DOUBLE_EQ(Engine::cameraX, 0);
  hero->disableBehavior("Camera Follow Player");
  hero->setX(300);
  step();
  EXPECT_DOUBLE_EQ(Engine::cameraX, 0);
  // Always simulate, with continuous collision asked for (simple physics: the actor's own flag).
  EXPECT_TRUE(hero->alwaysSimulates());
  EXPECT_TRUE(hero->continuousCollision);
}

TEST_F(RealScripts, ActorsDieAfterTheirTimeFadeAndHide) {
  // The actors are looked up before any step, because some of them are still read after they have
  // died and could no longer be found in the scene.
  const ActorPtr spark = firstOfType(21), ghost = firstOfType(22), faint = firstOfType(23), hidden = firstOfType(25);
  // 24 steps of 10 ms make 240 ms, one step short of Spark's 0.25 s.
  step(24);
  EXPECT_TRUE(spark->isAlive());
  step();
  EXPECT_FALSE(spark->isAlive());  // 250 ms after creation
  EXPECT_TRUE(spark->recycled);

  EXPECT_DOUBLE_EQ(ghost->alpha(), 1);
  step(75);  // 100 steps: the fade starts
  EXPECT_TRUE(ghost->getValue("Fade After Time", "Fading").asBool());
  // Step 150 is 50 steps into a fade that takes 100, so alpha is about 0.5. One step changes it by
  // 0.01, and the tolerance of 0.02 therefore allows for two steps of difference in when the fade
  // starts.
  step(50);
  EXPECT_NEAR(ghost->alpha(), 0.5, 0.02);
  // The total is now 24 + 1 + 75 + 50 + 48 = 198 steps, the last one at which Ghost is alive.
  step(48);
  EXPECT_TRUE(ghost->isAlive());
  step();
  // The removal task was made by the fade's own task in step 100's walk, which already counted
  // that step for it: removed in step 199.
  EXPECT_FALSE(ghost->isAlive());

  // "Kill After Fade" false: transparent and still in play.
  EXPECT_TRUE(faint->isAlive());
  // Faint has no delay and fades for 50 steps, so it finished long before this point, at step 199.
  // A small tolerance is used because alpha is reached through repeated fractions.
  EXPECT_NEAR(faint->alpha(), 0, 1e-9);

  EXPECT_FALSE(hidden->drawsImage());
}

// Only steps taken while unpaused count towards the lifetime: 10 before the pause and 14 after it
// make 24, and the next one is the 25th. The 100 paused steps alone would have been four
// lifetimes.
TEST_F(RealScripts, APausedActorsLifetimeWaits) {
  const ActorPtr spark = firstOfType(21);
  step(10);
  spark->pause();
  step(100);
  EXPECT_TRUE(spark->isAlive());
  spark->unpause();
  step(14);
  EXPECT_TRUE(spark->isAlive());
  step();
  EXPECT_FALSE(spark->isAlive());
}

TEST_F(RealScripts, FallingIntoThePitReloadsTheSceneOnce) {
  const ActorPtr faller = engine().createActorOfType(type(24), 20, 20, 0);
  step(3);
  EXPECT_FALSE(engine().isTransitioning());
  // The test for the pit is a strict "greater than": y equal to the screen height keeps the actor
  // alive, one unit more does not.
  faller->setY(Engine::screenHeight);  // exactly at the bottom: nothing yet
  step();
  EXPECT_TRUE(faller->isAlive());
  faller->setY(Engine::screenHeight + 1);
  step();
  EXPECT_FALSE(faller->isAlive());
  EXPECT_TRUE(engine().isTransitioning());
  // The scene to enter is 0, the id of the scene already running, which is what makes this a
  // reload. Faller's "Fade Time" of 0.2 does not delay it: actor and scene both react within a
  // single step.
  EXPECT_EQ(engine().sceneToEnter, 0);
}

TEST_F(RealScripts, AttributeOnlyClassesAnswerTheirAttributesByName) {
  struct Row {
    const char* cls;
    std::vector<std::pair<std::string, Value>> fields;  // name, default
  };
  // Without any description applied, a field starts from the default for its kind: false for a
  // boolean, 0 for a number, empty text for text, and null for a scene or a sound.
  const std::vector<Row> rows{
      {"scripts.ActorEvents_601", {{"_CanBePressed", Value(false)}}},
      {"scripts.ActorEvents_1196", {{"_FinalTime", Value(0.0)}, {"_ScoretoSend", Value(0.0)}}},
      {"scripts.ActorEvents_1005",
       {{"_UnlockNumberText", Value("")}, {"_UnlockNumber", Value(0.0)}, {"_ScenetoMoveto", Value()},
        {"_LevelMusic", Value()}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cls);
    const Value args[3] = {Value(0), Value(firstOfType(20)), Value()};
    auto script = std::dynamic_pointer_cast<virelon::behavior::ActorScript>(core::registry().create(row.cls, args));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->actor, firstOfType(20));
    // Dropping 8 characters removes the "scripts." prefix, so "scripts.ActorEvents_601" must print
    // as "ActorEvents_601".
    EXPECT_EQ(script->toString(), std::string(row.cls).substr(8));
    std::vector<std::string> names;
    for (const auto& [name, value] : row.fields) {
      EXPECT_TRUE(core::deepEquals(script->getMember(name), value)) << name;
      names.push_back(name);
    }
    EXPECT_EQ(script->nameMap->size(), row.fields.size());
    std::vector<std::string> expected = names;
    // The order is part of the check: the class's own fields come first, as declared, followed by
    // the inherited ones in exactly this sequence.
    for (const char* f : {"actor", "wrapper", "propertyChangeListeners", "equalityPairs", "checkProperties", "nameMap",
                          "attributeTweens", "scriptInit"})
      expected.push_back(f);
    EXPECT_EQ(script->fieldNames(), expected);
    // "init" is not among the field names checked above, and writing to such a name throws instead
    // of adding a new field.
    EXPECT_THROW(script->setMember("init", Value(1)), core::ScriptError);
  }
  // Conversions of the writes.
  const Value args[3] = {Value(0), Value(), Value()};
  auto flag = std::dynamic_pointer_cast<Script>(core::registry().create("scripts.ActorEvents_603", args));
  auto unlock = std::dynamic_pointer_cast<Script>(core::registry().create("scripts.ActorEvents_870", args));
  struct Write {
    std::shared_ptr<Script> script;
    const char* field;
    Value in, stored;
  };
  // Each row writes a value of another kind and states what must be stored. For the boolean, 0.5
  // becomes false but 2 true, so the fraction does not count, and "7 times" counts through its
  // leading 7. An object field accepts only its own kind: a number written to the scene field, or
  // a scene written to the music field, leaves null.
  const std::vector<Write> writes{
      {flag, "_CanBePressed", Value(0.5), Value(false)},
      {flag, "_CanBePressed", Value(2), Value(true)},
      {flag, "_CanBePressed", Value("7 times"), Value(true)},
      {unlock, "_UnlockNumber", Value("3"), Value(3.0)},
      {unlock, "_UnlockNumberText", Value(3), Value("3")},
      {unlock, "_ScenetoMoveto", Value(4), Value()},
      {unlock, "_LevelMusic", Value(engine().scene), Value()},
      {unlock, "_ScenetoMoveto", Value(engine().scene), Value(engine().scene)},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(std::string(w.field) + " <- " + w.in.toString());
    w.script->setMember(w.field, w.in);
    EXPECT_TRUE(core::deepEquals(w.script->getMember(w.field), w.stored));
  }
  // Placed on an actor as its type's own script: its attributes are hidden and keep their default;
  // the display name reads through the manager but does not write.
  const ActorPtr sw = firstOfType(601);
  EXPECT_EQ(sw->getValue("ActorEvents 601", "Can Be Pressed"), Value(false));
  EXPECT_EQ(sw->getValue("ActorEvents 601", "_CanBePressed"), Value(false));
  EXPECT_THROW(sw->setValue("ActorEvents 601", "Can Be Pressed", Value(true)), core::ScriptError);
  sw->setValue("ActorEvents 601", "_CanBePressed", Value(true));
  EXPECT_EQ(sw->getValue("ActorEvents 601", "Can Be Pressed"), Value(true));
}

}  // namespace
}  // namespace behaviortest
