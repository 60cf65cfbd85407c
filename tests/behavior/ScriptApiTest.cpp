// The scripting interface's statics: value conversions, random numbers, text and base64 as
// tables; pointer, keys, tweens, scenes and sounds on a headless game over fixed steps; the
// outside-service answers.
#include <cmath>

#include "behavior/BehaviorWorld.h"
#include "behavior/TestScripts.h"
#include "core/Random.h"
#include "virelon/input/Input.h"
#include "virelon/models/Sound.h"
#include "virelon/models/scene/Layers.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/models/scene/TileLayer.h"

namespace behaviortest {
namespace {

TEST(ScriptValues, behavior_ConversionsAndComparisons) {
  const auto list = Value::list({Value(1)});
  const auto sameList = Value::list({Value(1)});
  // One input goes through five conversion functions, so a row shows how they differ for the same
  // value.
  struct Row {
    Value v;
    bool asBoolean;
    double asNumber;  // NaN: not-a-number expected
    bool isPrimitive, hasValue;
    Value defaultValue;
  };
  const double nan = std::nan("");
  // Only true and the exact text "true" convert to boolean true; 7.5 does not. Text gives its
  // leading number after any spaces, so "  -3e2x" is -300, while text without one gives NaN and
  // null gives 0. Only null and empty text count as having no value: 0 and false do have one. Text
  // is not primitive here.
  const std::vector<Row> rows{
      {Value(true), true, 1, true, true, Value(false)},
      {Value(false), false, 0, true, true, Value(false)},
      {Value("true"), true, nan, false, true, Value("")},
      {Value("TRUE"), false, nan, false, true, Value("")},
      {Value("yes"), false, nan, false, true, Value("")},
      {Value(), false, 0, false, false, Value()},
      {Value("12.5px"), false, 12.5, false, true, Value("")},
      {Value("  -3e2x"), false, -300, false, true, Value("")},
      {Value("px"), false, nan, false, true, Value("")},
      {Value(""), false, nan, false, false, Value("")},
      {Value(0), false, 0, true, true, Value(0)},
      {Value(7.5), false, 7.5, true, true, Value(0)},
      {list, false, nan, false, true, Value()},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.v.toString());
    EXPECT_EQ(Script::asBoolean(r.v), r.asBoolean);
    const double n = Script::asNumber(r.v);
    // NaN is unequal to itself, so rows that expect it need isnan instead of a comparison.
    if (std::isnan(r.asNumber)) {
      EXPECT_TRUE(std::isnan(n)) << n;
    } else {
      EXPECT_DOUBLE_EQ(n, r.asNumber);
    }
    EXPECT_EQ(Script::isPrimitive(r.v), r.isPrimitive);
    EXPECT_EQ(Script::hasValue(r.v), r.hasValue);
    const Value d = Script::getDefaultValue(r.v);
    EXPECT_EQ(d.kind(), r.defaultValue.kind());
    EXPECT_TRUE(Script::sameAs(d, r.defaultValue));
  }
  EXPECT_TRUE(Script::sameAs(Value(3), Value(3.0)));
  EXPECT_TRUE(Script::sameAs(Value(std::string("ab")), Value(std::string("ab"))));
  EXPECT_TRUE(Script::sameAs(Value(), Value()));
  // The two lists hold the same content but are separate objects. Lists are compared by identity,
  // so only a list and itself are the same.
  EXPECT_FALSE(Script::sameAs(list, sameList));
  EXPECT_TRUE(Script::sameAs(list, list));
  EXPECT_FALSE(Script::sameAs(Value(true), Value(1)));  // a boolean is not a number here
  EXPECT_FALSE(Script::sameAs(Value(), Value(0)));
  EXPECT_TRUE(Script::sameAsAny(Value(2), Value("x"), Value(2.0)));
  EXPECT_FALSE(Script::sameAsAny(Value(2), Value("x"), Value()));
}

// Seeding first makes the draws repeat on each run, so the spread check below cannot fail by
// chance from one run to the next.
TEST(ScriptValues, behavior_RandomNumbersFromTheSeededSource) {
  core::seedRandom(7);
  std::vector<int> counts(3);
  for (int i = 0; i < 3000; ++i) {
    // The bounds may be given in either order. Whole numbers include both ends, here 3 and 5,
    // whereas the fractional version below leaves out its upper end.
    const int32_t n = Script::randomInt(5, 3);
    ASSERT_GE(n, 3);
    ASSERT_LE(n, 5);
    ++counts[size_t(n - 3)];
    const double f = Script::randomFloatBetween(4, -2);
    ASSERT_GE(f, -2);
    ASSERT_LT(f, 4);
  }
  // 3000 draws over three values give 1000 each on average, with a standard deviation of about 26,
  // so 120 leaves a margin of more than four deviations.
  for (int c : counts) EXPECT_NEAR(c, 1000, 120);
  EXPECT_EQ(Script::randomInt(4, 4), 4);
  EXPECT_EQ(Script::randomFloatBetween(2, 2), 2);
  // The one source: the same seed gives the same numbers, whoever draws them.
  core::seedRandom(99);
  const double a = Script::randomFloat();
  core::seedRandom(99);
  EXPECT_EQ(core::randomFloat(), a);
}

TEST(ScriptText, behavior_OrderingCharactersPseudoUnicodeAndBase64) {
  using Opt = std::optional<std::string>;
  struct Order {
    Opt a, b;
    bool before, after;
  };
  // Ordering goes by byte value, not by alphabet: "Z" is 0x5A and "a" is 0x61, so "Zebra" comes
  // before "apple". A null text sorts before the empty one, and two nulls are equal, which makes
  // both answers false.
  for (const Order& o : std::vector<Order>{{"Zebra", "apple", true, false},
                                           {"abc", "abcd", true, false},
                                           {"b", "a", false, true},
                                           {"same", "same", false, false},
                                           {"\xC3\xA9", "z", false, true},  // bytes compare unsigned
                                           {std::nullopt, "", true, false},
                                           {std::nullopt, std::nullopt, false, false}}) {
    SCOPED_TRACE(o.a.value_or("<null>") + " / " + o.b.value_or("<null>"));
    EXPECT_EQ(Script::strCompareBefore(o.a, o.b), o.before);
    EXPECT_EQ(Script::strCompareAfter(o.a, o.b), o.after);
    // The third argument selects the question: -1 asks whether the first text comes before the
    // second, 0 whether it comes after.
    EXPECT_EQ(Script::strCompare(o.a, o.b, -1), o.before);
    EXPECT_EQ(Script::strCompare(o.a, o.b, 0), o.after);
  }

  // Codes 32 to 126 give their ASCII character. Control codes, 130 and values outside 0 to 255
  // give empty text, while 233 gives the two UTF-8 bytes of its character. A fraction is cut off,
  // so 65.9 is 65.
  const std::vector<std::pair<double, std::string>> chars{
      {65, "A"}, {32, " "}, {126, "~"}, {10, ""}, {127, ""}, {130, ""}, {-1, ""}, {256, ""}, {233, "\xC3\xA9"}, {65.9, "A"}};
  for (const auto& [code, text] : chars) EXPECT_EQ(Script::charFromCharCode(code), text) << code;

  // ASCII passes through unchanged; other characters become "~x" and the code point in upper-case
  // hex, padded to at least four digits. E9 is written as 00E9, and the five digits of 1F600 are
  // kept whole.
  EXPECT_EQ(Script::convertToPseudoUnicode("Caf\xC3\xA9"), "Caf~x00E9");
  EXPECT_EQ(Script::convertToPseudoUnicode("\xE2\x82\xAC"), "~x20AC");
  EXPECT_EQ(Script::convertToPseudoUnicode("\xF0\x9F\x98\x80!"), "~x1F600!");
  EXPECT_EQ(Script::convertToPseudoUnicode("plain ASCII"), "plain ASCII");
  // The payload bits are 2 in 0xE2 and 2 in 0x82, so the two bytes present make 2 * 64 + 2 = 130,
  // which is hex 82.
  EXPECT_EQ(Script::convertToPseudoUnicode("cut\xE2\x82"), "cut~x0082");  // a cut sequence takes the bytes there are

  // The lengths cover no padding, one "=" and two. The last input starts with a zero byte, so it
  // needs an explicit length; otherwise the string would end at once. Its bits 000000 001111
  // 111100 010000 are 0, 15, 60 and 16, which is "AP8Q".
  const std::vector<std::pair<std::string, std::string>> b64{
      {"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""}, {std::string("\0\xFF\x10", 3), "AP8Q"}};
  for (const auto& [bytes, text] : b64) {
    EXPECT_EQ(Script::toBase64(bytes), text);
    EXPECT_EQ(Script::fromBase64(text), bytes);
  }
  EXPECT_EQ(Script::fromBase64("Y*Q=="), "a");  // characters outside the alphabet are skipped
}

TEST(ScriptServices, behavior_OutsideServicesAnswerTheirFixedValues) {
  EXPECT_EQ(Script::kongregateGetUsername(), "Guest");
  EXPECT_EQ(Script::kongregateGetUserID(), 0);
  EXPECT_TRUE(Script::kongregateIsGuest());
  EXPECT_FALSE(Script::gameCenterIsAuthenticated());
  EXPECT_EQ(Script::gameCenterGetPlayerID(), "None");
  EXPECT_EQ(Script::gameCenterGetPlayerName(), "None");
  EXPECT_FALSE(Script::getGPGConnectionInfo(1));
  EXPECT_TRUE(Script::getCompletedGPGQuests()->empty());
  // Each call returns a new list, so one caller's changes to its list cannot appear in another's.
  EXPECT_NE(Script::getCompletedGPGQuests(), Script::getCompletedGPGQuests());
  EXPECT_EQ(Script::gameURL(), "");
}

// ---- on a running game ---------------------------------------------------------------------

}  // namespace

// Describes a game with one recording actor and two scenes. Rec sets "Temple Number" to 1 over the
// description's default of 0, and the tween test starts from that 1. The second scene has no
// actors and serves the lookups by name and the scene switch.
packer::DescriptionFiles apiGame() {
  auto files = baseGame();
  files["behaviors/test.json"] = R"([
    { "id": 900, "name": "Recorder", "class": "scripts.TestRecorder", "type": "actor", "attributes": [
        { "name": "Temple Number", "fullname": "Temple Number", "type": "number", "default": 0 } ] } ])";
  files["actors/types.json"] = R"([
    { "id": 20, "name": "Rec", "sprite": "Box", "physicsMode": "simple", "behaviors": [
        { "behavior": "Recorder", "attributes": { "Temple Number": 1 } } ] } ])";
  files["scenes/first.json"] = R"({ "id": 0, "name": "First", "tileWidth": 16, "tileHeight": 16,
    "width": 640, "height": 360, "layers": [ { "name": "Main" } ],
    "actors": [ { "type": "Rec", "x": 16, "y": 16 } ] })";
  files["scenes/second.json"] = R"({ "id": 1, "name": "Second", "tileWidth": 16, "tileHeight": 16,
    "width": 320, "height": 180, "layers": [ { "name": "Main" } ] })";
  return files;
}

namespace {

class ScriptApi : public BehaviorWorld {
 protected:
  void SetUp() override {
    BehaviorWorld::SetUp();
    // The recorder class has to be registered before the game starts, because loading the first
    // scene places an actor whose behaviour names that class.
    registerTestScripts();
    startGame(apiGame());
  }
};

// Pointer and camera are stored in scaled pixels and divided by SCALE when read. With a scale of
// 2, pointer 300 gives 150 and camera 80 gives 40, so the pointer's place in the scene is 150 + 40
// = 190.
TEST_F(ScriptApi, behavior_PointerInScreenAndSceneUnits) {
  const double scale = Engine::SCALE, camX = Engine::cameraX;
  Engine::SCALE = 2;
  virelon::Input::mouseX = 300;
  virelon::Input::mouseY = 100;
  Engine::cameraX = 80;
  EXPECT_DOUBLE_EQ(Script::getMouseX(), 150);
  EXPECT_DOUBLE_EQ(Script::getMouseY(), 50);
  EXPECT_DOUBLE_EQ(Script::getMouseWorldX(), 190);
  EXPECT_DOUBLE_EQ(Script::getScreenX(), 40);
  EXPECT_DOUBLE_EQ(Script::getScreenXCenter(), 40 + Engine::screenWidth * 0.5);
  // SCALE and cameraX are static and outlive this test. EXPECT does not end a test on failure, so
  // they are put back even when a check above fails.
  Engine::SCALE = scale;
  Engine::cameraX = camX;
}

TEST_F(ScriptApi, behavior_PressAndReleasePositionsStayUntilTheNext) {
  EXPECT_EQ(Script::getMousePressedX(), 0);
  // Takes a position in unscaled units and multiplies by SCALE, so the expected numbers hold at
  // whatever scale the game started with.
  auto at = [](double x, double y) {
    virelon::Input::mouseX = x * Engine::SCALE;
    virelon::Input::mouseY = y * Engine::SCALE;
  };
  at(150.7, 50.2);
  virelon::Input::mousePressed = virelon::Input::mouseDown = true;
  step();
  // The pressed flag marks one event, so the test lowers it after the step that saw it. Left up,
  // the steps after the pointer moves would record 10 and 20 as a new press.
  virelon::Input::mousePressed = false;
  // The recorded position is whole: 150.7 is stored as 150 and 50.2 as 50.
  EXPECT_EQ(Script::getMousePressedX(), 150);
  EXPECT_EQ(Script::getMousePressedY(), 50);
  at(10, 20);
  step(3);
  EXPECT_EQ(Script::getMousePressedX(), 150);  // the pointer moving changes nothing
  virelon::Input::mouseDown = false;
  virelon::Input::mouseReleased = true;
  step();
  virelon::Input::mouseReleased = false;
  EXPECT_EQ(Script::getMouseReleasedX(), 10);
  EXPECT_EQ(Script::getMouseReleasedY(), 20);
  EXPECT_EQ(Script::getMousePressedY(), 50);
}

TEST_F(ScriptApi, behavior_CursorShownAndHidden) {
  Script::hideCursor();
  EXPECT_FALSE(host->platform().window().cursorVisible());
  Script::showCursor();
  EXPECT_TRUE(host->platform().window().cursorVisible());
}

TEST_F(ScriptApi, behavior_SimulatedPressLastsOneStep) {
  EXPECT_FALSE(Script::isKeyDown("Left"));
  Script::simulateKeyPress("Left");
  // A simulated press shows at once, before any step has run.
  EXPECT_TRUE(Script::isKeyDown("Left"));
  EXPECT_TRUE(Script::isKeyPressed("Left"));
  for (int i = 0; i < 3; ++i) frame(20);
  // Pressed through the next fixed step, then only held.
  EXPECT_FALSE(Script::isKeyPressed("Left"));
  EXPECT_TRUE(Script::isKeyDown("Left"));
  Script::simulateKeyRelease("Left");
  EXPECT_FALSE(Script::isKeyDown("Left"));
  // A control name the game does not define answers false and does not throw.
  EXPECT_FALSE(Script::isKeyDown("No Such Control"));
  EXPECT_FALSE(Script::isKeyPressed("No Such Control"));
  EXPECT_FALSE(Script::isShiftDown());
}

TEST_F(ScriptApi, behavior_AttributeTweenRunsOverFixedSteps) {
  const auto actor = firstOfType(20);
  ASSERT_NE(actor, nullptr);
  const auto script = scriptOf("Recorder", actor);
  ASSERT_NE(script, nullptr);
  const std::string field = "_TemleNumber";
  ASSERT_DOUBLE_EQ(script->getMember(field).asFloat(), 1);
  // With no duration or easing given, the tween runs linearly for one second, or 100 steps. Going
  // from 1 to 0, it is at 0.5 after 50 steps.
  script->tweenNumber(field, 0, Value(), Value());
  step(50);
  EXPECT_NEAR(script->getMember(field).asFloat(), 0.5, 1e-9);
  // Again halfway: from the value reached, with a new full second.
  script->tweenNumber(field, 0, Value(), Value());
  // The new tween starts from 0.5 and is halfway to 0 after 50 steps, which gives 0.25. If the
  // first tween were still running, it would have reached 0 by now.
  step(50);
  EXPECT_NEAR(script->getMember(field).asFloat(), 0.25, 1e-9);
  step(50);
  EXPECT_DOUBLE_EQ(script->getMember(field).asFloat(), 0);
  // Paused tweens keep their value; an aborted one stops where it is.
  script->tweenNumber(field, 1, Value(2), Value());
  step(20);
  // A pause keeps the progress made, and unpausing goes on from there; the later check that the
  // aborted value is larger than the paused one proves it.
  script->pauseTweens();
  const double paused = script->getMember(field).asFloat();
  step(20);
  EXPECT_DOUBLE_EQ(script->getMember(field).asFloat(), paused);
  script->unpauseTweens();
  step(20);
  script->abortTweenNumber(field);
  const double aborted = script->getMember(field).asFloat();
  EXPECT_GT(aborted, paused);
  step(20);
  EXPECT_DOUBLE_EQ(script->getMember(field).asFloat(), aborted);
  script->abortTweenNumber("never tweened");
  // Three tweens ran on this field and a name that was never tweened was aborted, yet there is one
  // entry: starting again reuses it, and aborting an unknown name adds none.
  EXPECT_EQ(script->attributeTweens->size(), 1u);  // one tween per name, reused
}

TEST_F(ScriptApi, behavior_ScenesScreenAndGameAttributes) {
  EXPECT_EQ(Script::getCurrentScene(), 0);
  EXPECT_EQ(Script::getCurrentSceneName(), "First");
  EXPECT_EQ(Script::getSceneWidth(), 640);
  EXPECT_EQ(Script::getSceneHeight(), 360);
  EXPECT_EQ(Script::getScene(), engine().scene);
  EXPECT_EQ(Script::getCamera(), engine().camera);
  EXPECT_EQ(Script::getStepSize(), 10);
  // Exact names only.
  EXPECT_EQ(Script::getIDForScene("First"), 0);
  EXPECT_EQ(Script::getIDForScene("Second"), 1);
  // A name that is not found gives 0, which is also the id of "First", so the result alone does
  // not tell the two cases apart.
  EXPECT_EQ(Script::getIDForScene("second"), 0);
  EXPECT_EQ(Script::getIDForScene("Nowhere"), 0);

  EXPECT_TRUE(Script::getGameAttribute("Never Set").isNull());
  Script::setGameAttribute("Never Set", Value(3));
  EXPECT_EQ(Script::getGameAttribute("Never Set"), Value(3));

  Script::pauseAll();
  EXPECT_TRUE(Engine::paused);
  Script::unpauseAll();
  EXPECT_FALSE(Engine::paused);
  Script::setTimeScale(0.5);
  EXPECT_EQ(Engine::timeScale, 0.5);
  // The time scale is static and would slow down later tests if it stayed at 0.5.
  Script::setTimeScale(1);

  // The order is top, left, bottom, right. Fractions are cut towards zero, so -3.2 becomes -3;
  // rounding down would give -4.
  Script::setOffscreenTolerance(10.7, 20, 0, -3.2);
  EXPECT_EQ(Engine::paddingTop, 10);
  EXPECT_EQ(Engine::paddingLeft, 20);
  EXPECT_EQ(Engine::paddingBottom, 0);
  EXPECT_EQ(Engine::paddingRight, -3);
  // Ten pixels make one physical unit, so 50 pixels are 5 units and the reverse gives 50 again.
  EXPECT_DOUBLE_EQ(Script::toPhysicalUnits(50), 5);
  EXPECT_DOUBLE_EQ(Script::toPixelUnits(5), 50);
  Script::setGravity(0, 5);
  const auto g = Script::getGravity();
  EXPECT_EQ(*g, (core::List{Value(0.0), Value(5.0)}));
  EXPECT_EQ(Script::getGravity(), g);  // one shared vector

  // These calls only put the atlas ids on the engine's lists of work to do; the lists are checked
  // before any step has run.
  Script::loadAtlas(3);
  Script::unloadAtlas(4);
  EXPECT_EQ(engine().atlasesToLoad, std::vector<int32_t>{3});
  EXPECT_EQ(engine().atlasesToUnload, std::vector<int32_t>{4});
  EXPECT_FALSE(Script::atlasIsLoaded(12345));

  int exitCode = -1;
  // The hook receives the exit code in place of ending the process, which would stop the test run.
  // It holds a reference to the local exitCode, so it must be cleared before this function
  // returns. Starting from -1 makes a result of 0 proof that the hook was called.
  Script::exitHook = [&exitCode](int code) { exitCode = code; };
  Script::exitGame();
  Script::exitHook = nullptr;
  EXPECT_EQ(exitCode, 0);

  EXPECT_NE(Script::createCrossfadeTransition(0.2), nullptr);
  Script::switchScene(1);
  // The switch does not happen inside the call, so frames have to pass before the second scene is
  // the current one.
  for (int i = 0; i < 5; ++i) frame(20);
  EXPECT_EQ(Script::getCurrentScene(), 1);
  EXPECT_EQ(Script::getPositionForChannel(0), 0);
  EXPECT_EQ(Engine::paddingTop, 0);  // the next scene load clears the margins
}

TEST_F(ScriptApi, behavior_ShakeLastsItsDefaultHalfSecond) {
  Script::startShakingScreen();
  // Half a second is 50 steps: still shaking after 49, finished with the 50th.
  step(49);
  EXPECT_TRUE(engine().isShaking);
  step();
  EXPECT_FALSE(engine().isShaking);
}

TEST_F(ScriptApi, behavior_ActorsCreatedAndFound) {
  const auto type = Script::getActorType(20);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(Script::getActorTypeByName("Rec"), type);
  EXPECT_EQ(Script::getActorTypeByName("Box"), nullptr);  // a sprite is not an actor type
  EXPECT_EQ(Script::getActorType(0), nullptr);
  const auto made = Script::createActor(Value(type), 40.9, -7.5, engine().getTopLayer());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Script::getLastCreatedActor(), made);
  EXPECT_EQ(Script::getActor(made->ID), made);
  // One actor was placed by the scene and the other has just been created.
  EXPECT_EQ(Script::getActorsOfType(Value(type))->size(), 2u);
  {
    core::TraceCapture capture;
    // A null type gives a null actor and a trace message. It also clears the last created actor,
    // which the check after this block confirms.
    EXPECT_EQ(Script::createActor(Value(), 0, 0, 0), nullptr);
    EXPECT_EQ(messages(capture), std::vector<std::string>{"Tried to create actor with null or invalid type."});
  }
  EXPECT_EQ(Script::getLastCreatedActor(), nullptr);
  Script::createActorInNextScene(Value(type), 5, 5, 0);
  // The actor is meant for the next scene and is not created now, so the last created one stays
  // null.
  EXPECT_EQ(Script::getLastCreatedActor(), nullptr);
  EXPECT_EQ(Script::getGroupByName("Hazards"), Script::getActorGroup(4));
  // Needed beside the comparison above, which would also hold if both lookups returned null.
  EXPECT_NE(Script::getActorGroup(4), nullptr);
  EXPECT_EQ(Script::getActorGroup(777), nullptr);
}

TEST_F(ScriptApi, behavior_SoundsPickTheFirstFreeChannel) {
  auto& channels = engine().channels;
  ASSERT_EQ(channels.size(), 32u);
  // The capture covers the whole test, so the last line proves that none of these calls, including
  // those with null sounds or invalid channels, wrote a message.
  core::TraceCapture capture;
  Script::playSound(Value());  // a null sound does nothing
  Script::setVolumeForChannel(0.85, 0);
  EXPECT_DOUBLE_EQ(channels[0]->volume, 0.85);
  Script::setVolumeForAllSounds(0.5);
  // The master volume is kept apart from the channel volumes: setting it to 0.5 leaves channel 0
  // at 0.85. It is static, so it is set back to 1 afterwards.
  EXPECT_DOUBLE_EQ(virelon::models::SoundChannel::masterVolume, 0.5);
  EXPECT_DOUBLE_EQ(channels[0]->volume, 0.85);
  Script::setVolumeForAllSounds(1);
  // Numbers outside the channels are ignored.
  Script::stopSoundOnChannel(32);
  Script::setVolumeForChannel(0.1, -1);
  EXPECT_EQ(Script::getPositionForChannel(40), 0);
  EXPECT_EQ(Script::getSoundLengthForChannel(0), 0);
  EXPECT_EQ(Script::getSoundLength(Value()), 0);
  EXPECT_TRUE(Script::getSound(20).isNull());  // an actor type is not a sound
  EXPECT_TRUE(messages(capture).empty());
}

}  // namespace
}  // namespace behaviortest

namespace behaviortest {
namespace {

class ScriptTiles : public BehaviorWorld {
 protected:
  void SetUp() override {
    BehaviorWorld::SetUp();
    auto files = baseGame();
    // Replaces the base game's configuration with a single scale and simple physics, and defines
    // collision shape 0, which tile 0 of the tileset refers to.
    files["game.json"] = R"({
      "config": { "stageWidth": 320, "stageHeight": 180, "initSceneID": 0, "scales": ["1x"],
                  "physicsMode": "SIMPLE_PHYSICS", "scaleMode": "NO_SCALING", "keys": { "Left": ["LEFT"] } },
      "collisionShapes": [ { "id": 0, "points": [[0,0],[32,0],[32,32],[0,32]] } ] })";
    files["tilesets/ground.png"] = boxPng();
    // The two tiles differ in just what the queries look at: tile 0 has a collision shape and no
    // metadata, tile 1 has metadata and no collision.
    files["tilesets/ground.json"] = R"({ "name": "Ground", "image": "ground.png", "tileWidth": 16, "tileHeight": 16,
      "tiles": [ { "id": 0, "frame": 0, "collision": 0 }, { "id": 1, "frame": 0, "metadata": "spikes" } ] })";
    // The legend maps "#" to tile 0 and "^" to tile 1, and a dot is an empty cell. "Front" is
    // empty throughout, so a tile reported there would have to come from the wrong layer.
    files["scenes/first.json"] = R"({ "id": 0, "name": "First", "tileWidth": 16, "tileHeight": 16,
      "legend": { "#": { "tileset": "Ground", "tile": 0 }, "^": { "tileset": "Ground", "tile": 1 } },
      "layers": [ { "name": "Front", "kind": "tiles", "rows": [ "....", "...." ] },
                  { "name": "Main", "kind": "tiles", "rows": [ "....", "#^.#" ] } ] })";
    startGame(files);
  }
  std::shared_ptr<virelon::models::RegularLayer> layer(const std::string& name) {
    return engine().getLayerByName(name);
  }
};

TEST_F(ScriptTiles, behavior_TileQueriesAndChanges) {
  const auto main = layer("Main"), front = layer("Front");
  ASSERT_NE(main, nullptr);
  // The id is looked up by name and used as the expected value below, so the test does not depend
  // on the number that loading assigns.
  const int32_t ground = Script::getTilesetIDByName("Ground");
  EXPECT_NE(ground, -1);
  EXPECT_EQ(Script::getTilesetIDByName("Box"), -1);  // a sprite, not a tileset
  struct Cell {
    int32_t row, col;
    bool exists, collides;
    int32_t id, colID;
    std::string data;
  };
  // Cells are given as row, then column, so {1, 1} is the "^" in the lower row of "Main". {9, 9}
  // lies outside the 4 by 2 map and answers exactly like an empty cell.
  for (const Cell& c : std::vector<Cell>{{1, 0, true, true, 0, 0, ""},
                                         {1, 1, true, false, 1, -1, "spikes"},
                                         {1, 2, false, false, -1, -1, ""},
                                         {0, 0, false, false, -1, -1, ""},
                                         {9, 9, false, false, -1, -1, ""}}) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    EXPECT_EQ(Script::tileExistsAt(c.row, c.col, main), c.exists);
    EXPECT_EQ(Script::tileCollisionAt(c.row, c.col, main), c.collides);
    EXPECT_EQ(Script::tileCollisionAt(c.row, c.col, nullptr), c.collides);  // any interactive layer
    EXPECT_EQ(Script::getTileIDAt(c.row, c.col, main), c.id);
    EXPECT_EQ(Script::getTileColIDAt(c.row, c.col, main), c.colID);
    EXPECT_EQ(Script::getTileDataAt(c.row, c.col, main), c.data);
    EXPECT_EQ(Script::getTilesetIDAt(c.row, c.col, main), c.exists ? ground : -1);
    EXPECT_FALSE(Script::tileExistsAt(c.row, c.col, front));
  }
  // A null layer stands for all interactive layers in the collision query only; asking for a tile
  // id with one gives -1, even where "Main" has a tile.
  EXPECT_EQ(Script::getTileIDAt(1, 0, nullptr), -1);
  // With 16-pixel tiles, -1 / 16 rounds down to -1, where cutting off the fraction would give 0
  // and mix it with the first tile. 47.9 / 16 is 2.99, which is tile 2.
  EXPECT_EQ(Script::getTilePosition(Value(0), -1), -1);  // floor, not truncation
  EXPECT_EQ(Script::getTilePosition(Value(0), 47.9), 2);
  EXPECT_EQ(Script::getTilePosition(Value(), 16), 1);

  // Removing an empty cell changes nothing; a colliding tile takes its collision with it.
  engine().tileUpdated = false;
  Script::removeTileAt(0, 0, main);
  EXPECT_FALSE(engine().tileUpdated);
  auto* tiles = Script::getTileLayerAt(main).get();
  ASSERT_NE(tiles, nullptr);
  ASSERT_NE(tiles->grid, nullptr);
  // The collision grid takes the column first, the reverse of the script calls: getTile(0, 1) is
  // the tile that removeTileAt(1, 0, ...) removes below.
  EXPECT_TRUE(tiles->grid->getTile(0, 1));
  Script::removeTileAt(1, 0, main);
  EXPECT_TRUE(engine().tileUpdated);
  EXPECT_FALSE(Script::tileExistsAt(1, 0, main));
  EXPECT_FALSE(tiles->grid->getTile(0, 1));
  Script::setTileAt(0, 3, main, ground, 0);
  EXPECT_EQ(Script::getTileIDAt(0, 3, main), 0);
  EXPECT_TRUE(tiles->grid->getTile(3, 0));
  Script::setTileAt(0, 3, main, ground, 1);  // over a colliding tile: its collision goes
  EXPECT_FALSE(tiles->grid->getTile(3, 0));
  EXPECT_EQ(Script::getTileIDAt(0, 3, main), 1);
  Script::setTileAt(0, 3, main, ground, 99);  // no such tile: the cell is left empty
  EXPECT_FALSE(Script::tileExistsAt(0, 3, main));
  // An unknown tileset id is handled like an unknown tile: no exception, and the cell stays empty.
  Script::setTileAt(0, 3, main, 12345, 0);
  EXPECT_FALSE(Script::tileExistsAt(0, 3, main));
}

TEST_F(ScriptTiles, behavior_LayerOpacityAndFades) {
  const auto main = layer("Main");
  Script::hideTileLayer(main);
  EXPECT_EQ(Script::getTileLayerOpacity(main), 0);
  Script::showTileLayer(main);
  EXPECT_EQ(Script::getTileLayerOpacity(main), 100);
  // The target opacity runs from 0 to 1, while getTileLayerOpacity answers in percent. Fading from
  // 100 to 0 over one second gives 50 after 50 steps.
  Script::fadeTileLayerTo(main, 0, 1);
  step(50);
  EXPECT_NEAR(Script::getTileLayerOpacity(main), 50, 1e-6);
  Script::fadeTileLayerTo(main, 1, 0.5);  // continues from where the first fade is
  // The second fade goes from 50 to 100 in 50 steps, so 25 steps bring it to 75. It must replace
  // the first fade, which would otherwise still be pulling the opacity down.
  step(25);
  EXPECT_NEAR(Script::getTileLayerOpacity(main), 75, 1e-6);
  step(25);
  EXPECT_NEAR(Script::getTileLayerOpacity(main), 100, 1e-6);
  Script::setScrollFactorForLayer(main, 0.5, 0.25);
  EXPECT_EQ(main->scrollFactorX, 0.5);
  EXPECT_EQ(main->scrollFactorY, 0.25);
  Script::setScrollSpeedForBackground(nullptr, 10, 0);  // no background layers: nothing
  // A null layer is accepted: hiding it does nothing, and its opacity reads as 0.
  Script::hideTileLayer(nullptr);
  EXPECT_EQ(Script::getTileLayerOpacity(nullptr), 0);
}

}  // namespace
}  // namespace behaviortest
