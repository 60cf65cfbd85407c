// Configuration: conversions, what is named and taken for a value a key does not take or a key
// left out, conditional sections, reloads.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Json.h"
#include "core/Trace.h"
#include "virelon/Config.h"
#include "virelon/graphics/Scale.h"

using virelon::Config;
using virelon::Scale;

namespace {

// Drives the configuration loader with small JSON texts and checks three results: the static
// fields it fills, the list of problems it words, and the hooks and traces a second load sets off.
// The loader's state is static and outlives a test, so the fixture clears it, and the hooks with
// it, before and after each one. Tests about single values pass their text through withNeededKeys,
// so that the problem list holds nothing but the fault under test. That list is compared whole, so
// the wording, count and order of its entries are all part of what is checked.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config::resetStatics();
    Config::hooks = {};
  }
  void TearDown() override {
    Config::resetStatics();
    // The reload test installs lambdas that hold references to its local counters. Dropping them
    // here keeps a later load from calling into a stack frame that is gone.
    Config::hooks = {};
  }
};

// A configuration of the keys no game runs without, with `fragment`'s keys set over them (null
// for a key the row leaves out): each row's problems are its own.
std::string withNeededKeys(const char* fragment) {
  // Scene id 3 is neither the fallback nor 0, so a test that reads 3 back knows it came from this
  // text. The 320 x 180 stage also turns up in the wording of the gameScale problems, so changing
  // it here changes those expected texts.
  const core::Value base = core::parseJson(R"({"stageWidth": 320, "stageHeight": 180, "initSceneID": 3,
      "gameScale": 1, "keys": {"Left": ["LEFT"]}, "scales": ["1x"]})");
  const core::Value given = core::parseJson(fragment);
  // A key is replaced as a whole, not merged: a fragment with its own "keys" object drops the
  // base's "Left" unless it names it again. The fragment must be a JSON object, as its map is
  // dereferenced unchecked; "{}" leaves the base as it is.
  for (const auto& entry : *given.asMap()) base.asMap()->set(entry.key, entry.value);
  return core::toJson(base);
}

// A single key is given, so the required ones show up as problems while scaleMode, physicsMode and
// the like fall back silently. The gameScale text speaks of a 568 x 180 stage: the given width
// beside the height's fallback, so the scale is judged against the sizes in force and not against
// those in the text.
TEST_F(ConfigTest, KeysLeftOutGetTheirEmptyValuesOrTheGamesFallbacks) {
  Config::loadFromString(R"({"stageWidth": 568})");
  EXPECT_EQ(Config::stageWidth, 568);
  EXPECT_EQ(Config::scaleMode, 0);
  EXPECT_EQ(Config::physicsMode, 0);
  EXPECT_FALSE(Config::releaseMode);
  // These stay null when left out, which keeps them apart from a value that was given but refused:
  // a bad port becomes 0 and a bad buildConfig an empty object.
  EXPECT_TRUE(Config::toolsetInterfaceHost.isNull());
  EXPECT_TRUE(Config::toolsetInterfacePort.isNull());
  EXPECT_TRUE(Config::buildConfig.isNull());
  // Those no game runs without are named, with what was taken.
  EXPECT_EQ(Config::problems, (std::vector<std::string>{
                                  "stageHeight: left out, expected an integer from 1 to 8192 (taken as 180)",
                                  "initSceneID: left out, expected an integer from 0 to 2147483647 (taken as the "
                                  "lowest scene id)",
                                  "gameScale: left out, expected a number making a window from 1 to 8192 pixels "
                                  "wide and high of the 568 x 180 stage (taken as 1)",
                                  "keys: left out, expected an object of controls and their key names (taken as no "
                                  "controls)",
                                  "scales: left out, expected a list of at least one of 1x, 1.5x, 2x, 3x or 4x "
                                  "(taken as 1x)"}));
  EXPECT_EQ(Config::stageHeight, 180);
  // The fallback scene is recorded as a flag rather than a number, so code that reads initSceneID
  // has to look at this flag first.
  EXPECT_TRUE(Config::initSceneIsLowest);
  EXPECT_EQ(Config::gameScale, 1.0);
  EXPECT_TRUE(Config::keys.empty());
  // The list holds pointers to the shared Scale constants, so this compares addresses; a copy of
  // X1 with equal contents would not match.
  EXPECT_EQ(Config::scales, std::vector<const Scale*>{&Scale::X1});
}

TEST_F(ConfigTest, Conversions) {
  // Mixes values of the right type with ones that need converting. The expected problems do not
  // follow the order of this text: landscape and autorotate are named before stageHeight, which
  // stands earlier here. Moving keys about in the text is therefore no way to reorder the list.
  Config::loadFromString(R"({
    "scaleMode": "SCALE_TO_FIT_LETTERBOX", "physicsMode": "SIMPLE_PHYSICS", "stageWidth": 320,
    "stageHeight": 320.9, "initSceneID": 2, "gameScale": 2,
    "landscape": 1.7, "autorotate": 0.4, "antialias": "true", "pixelsnap": true,
    "scales": ["1x", "2x", "1.5x"],
    "keys": {"Left": ["LEFT", "A"], "Restart": ["R"]},
    "toolsetInterfaceHost": 8080, "toolsetInterfacePort": 8080.0, "buildConfig": {"a": 1}})");
  // The number is the name's place, counted from 0, in the list the problem text prints:
  // NO_SCALING 0, FULLSCREEN 1, STRETCH_TO_FIT 2, SCALE_TO_FIT_LETTERBOX 3.
  EXPECT_EQ(Config::scaleMode, 3);
  EXPECT_EQ(Config::physicsMode, 1);
  // 320.9 loses its fraction and the resulting 320 is in range, so it is kept but still named.
  // Compare 0.5 for a width, which truncates to 0, falls out of range and gives way to the
  // fallback.
  EXPECT_EQ(Config::stageHeight, 320);
  EXPECT_EQ(Config::initSceneID, 2);
  EXPECT_FALSE(Config::initSceneIsLowest);
  EXPECT_EQ(Config::gameScale, 2.0);
  EXPECT_TRUE(Config::landscape);    // a number whose integer part is not 0
  EXPECT_FALSE(Config::autorotate);  // 0.4 truncates to 0
  EXPECT_FALSE(Config::antialias);   // a text is no flag
  EXPECT_TRUE(Config::pixelsnap);
  // The order of the text is kept, with 1.5x after 2x; the list is not sorted by size.
  EXPECT_EQ(Config::scales, (std::vector<const Scale*>{&Scale::X1, &Scale::X2, &Scale::X1_5}));
  EXPECT_EQ(Config::keys.keys(), (std::vector<std::string>{"Left", "Restart"}));
  EXPECT_EQ(Config::toolsetInterfaceHost, core::Value("8080"));
  // 8080.0 is a whole number, so it counts as an integer and is missing from the problems below,
  // unlike the host, where the number 8080 had to become text.
  EXPECT_EQ(Config::toolsetInterfacePort, core::Value(8080));
  EXPECT_TRUE(Config::buildConfig.isMap());
  // Each value of another type than its key's is converted as the conversions say, and named.
  EXPECT_EQ(Config::problems, (std::vector<std::string>{
                                  "landscape: expected a boolean, not a number 1.7 (taken as true)",
                                  "autorotate: expected a boolean, not a number 0.4 (taken as false)",
                                  "stageHeight: expected an integer from 1 to 8192, not a number 320.9 (taken as 320)",
                                  R"(antialias: expected a boolean, not text "true" (taken as false))",
                                  R"(toolsetInterfaceHost: expected text, not a number 8080 (taken as "8080"))"}));

  // A mode is taken by name: the number 3 gives 0, although 3 is how SCALE_TO_FIT_LETTERBOX is
  // stored. An explicit null gives the same fallback as an unknown name.
  for (const char* mode : {R"({"scaleMode": "fullscreen"})", R"({"scaleMode": 3})", R"({"scaleMode": null})"}) {
    Config::resetStatics();
    Config::loadFromString(mode);
    EXPECT_EQ(Config::scaleMode, 0) << mode;
  }
}

// Each value a key does not take, and each key left out that no game runs without, is named with
// the key, what it takes, what the file holds and what was taken; what was taken is in force.
TEST_F(ConfigTest, EachValueItsKeyDoesNotTakeIsNamedWithWhatWasTaken) {
  // The check is a plain function pointer, which a lambda converts to as long as it captures
  // nothing. That is enough here because Config's fields are static.
  struct Row {
    const char* fragment;
    const char* leftOut;  // a key the row removes, or null
    const char* problem;
    bool (*taken)();      // what the key's field holds after it, or null where the words say all
  };
  // A fault inside a list or object is named by its path, such as keys.Left[1], and a bad scale
  // becomes 1x in its own place, so ["2x", 3] gives 2x and 1x. A value from a section is named by
  // its bare key, without the section; that row needs a build for which config-linux applies. The
  // long text in the last row is cut to 37 characters, its opening quote included, and three dots,
  // 40 in all.
  const Row table[] = {
      {R"({"scaleMode": "BOGUS"})", nullptr,
       "scaleMode: expected one of NO_SCALING, FULLSCREEN, STRETCH_TO_FIT, SCALE_TO_FIT_LETTERBOX, SCALE_TO_FIT_FILL "
       R"(or SCALE_TO_FIT_FULLSCREEN, not text "BOGUS" (taken as NO_SCALING))",
       [] { return Config::scaleMode == 0; }},
      {R"({"scaleMode": ""})", nullptr,
       "scaleMode: expected one of NO_SCALING, FULLSCREEN, STRETCH_TO_FIT, SCALE_TO_FIT_LETTERBOX, SCALE_TO_FIT_FILL "
       R"(or SCALE_TO_FIT_FULLSCREEN, not text "" (taken as NO_SCALING))",
       [] { return Config::scaleMode == 0; }},
      {R"({"scaleMode": 3})", nullptr,
       "scaleMode: expected one of NO_SCALING, FULLSCREEN, STRETCH_TO_FIT, SCALE_TO_FIT_LETTERBOX, SCALE_TO_FIT_FILL "
       "or SCALE_TO_FIT_FULLSCREEN, not a number 3 (taken as NO_SCALING)",
       [] { return Config::scaleMode == 0; }},
      {"{}", "stageWidth", "stageWidth: left out, expected an integer from 1 to 8192 (taken as 320)",
       [] { return Config::stageWidth == 320; }},
      {"{}", "gameScale",
       "gameScale: left out, expected a number making a window from 1 to 8192 pixels wide and high of the 320 x 180 "
       "stage (taken as 1)",
       [] { return Config::gameScale == 1; }},
      {"{}", "initSceneID", "initSceneID: left out, expected an integer from 0 to 2147483647 (taken as the lowest scene id)",
       [] { return Config::initSceneIsLowest; }},
      {R"({"stageWidth": "wide"})", nullptr,
       R"(stageWidth: expected an integer from 1 to 8192, not text "wide" (taken as 320))",
       [] { return Config::stageWidth == 320; }},
      {R"({"stageHeight": true})", nullptr, "stageHeight: expected an integer from 1 to 8192, not a boolean true (taken as 180)",
       [] { return Config::stageHeight == 180; }},
      {R"({"stageHeight": null})", nullptr, "stageHeight: expected an integer from 1 to 8192, not null (taken as 180)",
       [] { return Config::stageHeight == 180; }},
      {R"({"initSceneID": true})", nullptr,
       "initSceneID: expected an integer from 0 to 2147483647, not a boolean true (taken as the lowest scene id)",
       [] { return Config::initSceneIsLowest; }},
      {R"({"initSceneID": [3]})", nullptr,
       "initSceneID: expected an integer from 0 to 2147483647, not a list [3] (taken as the lowest scene id)",
       [] { return Config::initSceneIsLowest; }},
      {R"({"config-linux": {"initSceneID": "7"}})", nullptr,
       R"(initSceneID: expected an integer from 0 to 2147483647, not text "7" (taken as the lowest scene id))",
       [] { return Config::initSceneIsLowest; }},
      {R"({"gameScale": true})", nullptr,
       "gameScale: expected a number making a window from 1 to 8192 pixels wide and high of the 320 x 180 stage, "
       "not a boolean true (taken as 1)",
       [] { return Config::gameScale == 1; }},
      {R"({"debugDraw": [1]})", nullptr, "debugDraw: expected a boolean, not a list [1] (taken as false)",
       [] { return !Config::debugDraw; }},
      {R"({"debugDraw": 1})", nullptr, "debugDraw: expected a boolean, not a number 1 (taken as true)",
       [] { return Config::debugDraw; }},
      {R"({"releaseMode": null})", nullptr, "releaseMode: expected a boolean, not null (taken as false)", nullptr},
      {R"({"physicsMode": "BOGUS"})", nullptr,
       R"(physicsMode: expected one of NORMAL_PHYSICS, SIMPLE_PHYSICS or MINIMAL_PHYSICS, not text "BOGUS" (taken as NORMAL_PHYSICS))",
       [] { return Config::physicsMode == 0; }},
      {R"({"physicsMode": {"a": 1}})", nullptr,
       R"(physicsMode: expected one of NORMAL_PHYSICS, SIMPLE_PHYSICS or MINIMAL_PHYSICS, not an object {"a":1} (taken as NORMAL_PHYSICS))",
       [] { return Config::physicsMode == 0; }},
      {R"({"keys": {"Left": ["NOSUCHKEY"]}})", nullptr,
       R"(keys.Left[0]: expected a key name such as "LEFT", "A" or "SPACE", not text "NOSUCHKEY" (taken as no key))",
       nullptr},
      {R"({"keys": {"Left": ["LEFT", 5]}})", nullptr,
       R"(keys.Left[1]: expected a key name such as "LEFT", "A" or "SPACE", not a number 5 (taken as no key))", nullptr},
      {R"({"keys": {"Left": "LEFT"}})", nullptr,
       R"(keys.Left: expected a list of key names, not text "LEFT" (taken as no keys))", nullptr},
      {R"({"keys": {"Left": ["A"], "Up": null}})", nullptr,
       "keys.Up: expected a list of key names, not null (taken as no keys)", nullptr},
      {R"({"keys": ["LEFT"]})", nullptr,
       R"(keys: expected an object of controls and their key names, not a list ["LEFT"] (taken as no controls))",
       [] { return Config::keys.empty(); }},
      {R"({"scales": []})", nullptr,
       "scales: expected a list of at least one of 1x, 1.5x, 2x, 3x or 4x, not a list [] (taken as 1x)",
       [] { return Config::scales == std::vector<const Scale*>{&Scale::X1}; }},
      {R"({"scales": "2x"})", nullptr,
       R"(scales: expected a list of at least one of 1x, 1.5x, 2x, 3x or 4x, not text "2x" (taken as 1x))",
       [] { return Config::scales == std::vector<const Scale*>{&Scale::X1}; }},
      {R"({"scales": ["9x"]})", nullptr, R"(scales[0]: expected 1x, 1.5x, 2x, 3x or 4x, not text "9x" (taken as 1x))",
       [] { return Config::scales == std::vector<const Scale*>{&Scale::X1}; }},
      {R"({"scales": ["2x", 3]})", nullptr, "scales[1]: expected 1x, 1.5x, 2x, 3x or 4x, not a number 3 (taken as 1x)",
       [] { return Config::scales == std::vector<const Scale*>{&Scale::X2, &Scale::X1}; }},
      {R"({"toolsetInterfacePort": "x"})", nullptr,
       R"(toolsetInterfacePort: expected an integer from 0 to 65535, not text "x" (taken as 0))",
       [] { return Config::toolsetInterfacePort == core::Value(0); }},
      {R"({"toolsetInterfacePort": -1})", nullptr,
       "toolsetInterfacePort: expected an integer from 0 to 65535, not a number -1 (taken as 0)",
       [] { return Config::toolsetInterfacePort == core::Value(0); }},
      {R"({"toolsetInterfacePort": 70000})", nullptr,
       "toolsetInterfacePort: expected an integer from 0 to 65535, not a number 70000 (taken as 0)",
       [] { return Config::toolsetInterfacePort == core::Value(0); }},
      {R"({"buildConfig": 5})", nullptr, "buildConfig: expected an object, not a number 5 (taken as {})",
       [] { return Config::buildConfig.isMap(); }},
      {R"({"buildConfig": null})", nullptr, "buildConfig: expected an object, not null (taken as {})",
       [] { return Config::buildConfig.isMap(); }},
      // A long value is cut short.
      {R"({"stageHeight": "a value far too long to be shown whole on one line"})", nullptr,
       R"(stageHeight: expected an integer from 1 to 8192, not text "a value far too long to be shown who... (taken as 180))",
       nullptr},
  };
  // There is no reset between rows, so each load runs over the state of the row before and has to
  // replace both the problems and the fields itself.
  for (const Row& row : table) {
    std::string text = withNeededKeys(row.fragment);
    // The key has to go after the merge, since withNeededKeys would put it back. The result is
    // turned into text again because the loader takes text.
    if (row.leftOut != nullptr) {
      core::Value config = core::parseJson(text);
      config.asMap()->remove(row.leftOut);
      text = core::toJson(config);
    }
    Config::loadFromString(text);
    // Comparing with a list of exactly one entry also fails the row if the fault causes a second
    // problem elsewhere.
    EXPECT_EQ(Config::problems, std::vector<std::string>{row.problem}) << text;
    if (row.taken != nullptr) {
      EXPECT_TRUE(row.taken()) << text;
    }
  }
  // Good values are no problem, whole numbers in range and the other keys' types none either, and
  // a load forgets the problems of the one before. A byte-order mark before the text is skipped.
  Config::loadFromString("\xEF\xBB\xBF" + withNeededKeys(R"({"stageWidth": 320.0, "keys": {"Left": ["LEFT", "A"],
      "Jump": []}, "scaleMode": "FULLSCREEN", "toolsetInterfacePort": 0, "buildConfig": {}})"));
  // front() on an empty list would be undefined, but gtest evaluates the streamed message only
  // when the check fails, and then the list has an entry.
  EXPECT_TRUE(Config::problems.empty()) << Config::problems.front();
  EXPECT_EQ(Config::stageWidth, 320);
  EXPECT_EQ(Config::scaleMode, 1);
  EXPECT_EQ(Config::initSceneID, 3);
  // Earlier rows with a bad scene id set this flag; a load with a good id has to clear it again.
  EXPECT_FALSE(Config::initSceneIsLowest);
}

// Sizes, scale and scene ids keep to a range: a value outside it is named and the key's fallback
// taken, so no window is empty, negative, wrapped or too large to draw.
TEST_F(ConfigTest, NumbersOutsideTheirRangeAreNamedAndTheFallbackTaken) {
  const char* const kWidth = "stageWidth: expected an integer from 1 to 8192, not a number ";
  // 2147483648 is one past the largest 32-bit signed integer, and 0.5 truncates to 0, below the
  // minimum of 1, though the problem shows the value as given. For the scale of 0.005 the width
  // would pass, 320 x 0.005 = 1.6, but the height comes to 0.9, so both sides have to be checked.
  const std::string rows[][2] = {
      {R"({"stageWidth": 2147483648})", std::string(kWidth) + "2147483648 (taken as 320)"},
      {R"({"stageWidth": 1e12})", std::string(kWidth) + "1000000000000 (taken as 320)"},
      {R"({"stageWidth": 1e308})", std::string(kWidth) + "1e+308 (taken as 320)"},
      {R"({"stageWidth": 0.5})", std::string(kWidth) + "0.5 (taken as 320)"},
      {R"({"stageWidth": -180})", std::string(kWidth) + "-180 (taken as 320)"},
      {R"({"stageWidth": 0})", std::string(kWidth) + "0 (taken as 320)"},
      {R"({"stageWidth": 8193})", std::string(kWidth) + "8193 (taken as 320)"},
      {R"({"initSceneID": -1})",
       "initSceneID: expected an integer from 0 to 2147483647, not a number -1 (taken as the lowest scene id)"},
      {R"({"stageWidth": 320, "stageHeight": 180, "gameScale": 1000000})",
       "gameScale: expected a number making a window from 1 to 8192 pixels wide and high of the 320 x 180 stage, "
       "not a number 1000000 (taken as 1)"},
      {R"({"stageWidth": 320, "stageHeight": 180, "gameScale": 0})",
       "gameScale: expected a number making a window from 1 to 8192 pixels wide and high of the 320 x 180 stage, "
       "not a number 0 (taken as 1)"},
      {R"({"stageWidth": 320, "stageHeight": 180, "gameScale": -2})",
       "gameScale: expected a number making a window from 1 to 8192 pixels wide and high of the 320 x 180 stage, "
       "not a number -2 (taken as 1)"},
      // A window less than one pixel high.
      {R"({"stageWidth": 320, "stageHeight": 180, "gameScale": 0.005})",
       "gameScale: expected a number making a window from 1 to 8192 pixels wide and high of the 320 x 180 stage, "
       "not a number 0.005 (taken as 1)"},
  };
  for (const auto& [text, problem] : rows) {
    Config::loadFromString(withNeededKeys(text.c_str()));
    EXPECT_EQ(Config::problems, std::vector<std::string>{problem}) << text;
  }
  // 4294967296 is 2 to the power 32 and would wrap to 0, a valid scene id, if it were narrowed to
  // 32 bits before the range check. The flag below shows that it was refused instead.
  Config::loadFromString(R"({"stageWidth": 1e12, "stageHeight": -5, "initSceneID": 4294967296, "gameScale": 1e9})");
  EXPECT_EQ(Config::stageWidth, 320);
  EXPECT_EQ(Config::stageHeight, 180);
  EXPECT_TRUE(Config::initSceneIsLowest);
  EXPECT_EQ(Config::gameScale, 1.0);
  // The ends of each range are inside it.
  Config::loadFromString(withNeededKeys(R"({"stageWidth": 8192, "stageHeight": 1, "initSceneID": 2147483647})"));
  // With the base's scale of 1 the window is 8192 x 1 as well, so this also puts gameScale's check
  // at both of its limits.
  EXPECT_TRUE(Config::problems.empty());
  EXPECT_EQ(Config::stageWidth, 8192);
  EXPECT_EQ(Config::initSceneID, 2147483647);
  Config::loadFromString(withNeededKeys(R"({"gameScale": 25.6})"));
  EXPECT_TRUE(Config::problems.empty());  // 8192 x 4608
  EXPECT_EQ(Config::gameScale, 25.6);
}

TEST_F(ConfigTest, SectionsOfTheBuildsFlagsAreMergedInOrder) {
  // Expects a build where the linux and desktop flags hold and windows does not. gameScale goes
  // from 1 to 2 and the nested section adds the width 9, while the 7 and the true releaseMode of
  // config-windows are passed over.
  Config::loadFromString(R"({"gameScale": 1, "config-linux": {"gameScale": 2, "config-desktop": {"stageWidth": 9}},
                             "config-windows": {"gameScale": 7, "releaseMode": true}, "releaseMode": false})");
  EXPECT_EQ(Config::gameScale, 2.0);
  EXPECT_EQ(Config::stageWidth, 9);
  EXPECT_FALSE(Config::releaseMode);
  // The section itself is taken out of the stored data, leaving its values under the plain keys.
  EXPECT_FALSE(Config::data.asMap()->contains("config-linux"));
}

TEST_F(ConfigTest, ReloadTracesChangesAndReappliesOnce) {
  int screen = 0, game = 0, keys = 0;
  // The hooks are in place before the first load, so the counts below cover that load too.
  Config::hooks.reloadScreen = [&] { ++screen; };
  Config::hooks.reloadGame = [&] { ++game; };
  Config::hooks.loadInputConfig = [&] { ++keys; };
  const char* base = R"({"stageWidth": 568, "stageHeight": 320, "physicsMode": "NORMAL_PHYSICS", "keys": {"Left": ["LEFT"]}})";
  Config::loadFromString(base);

  core::TraceCapture traces;
  Config::loadFromString(R"({"stageWidth": 600, "stageHeight": 320, "physicsMode": "NORMAL_PHYSICS", "keys": {"Left": ["LEFT"]}, "new": 1})");
  // The added key "new" leaves no trace; the one line is for the changed width. When the key
  // disappears in the next load, that does count as a change.
  ASSERT_EQ(traces.lines().size(), 1u);
  EXPECT_TRUE(traces.lines()[0].ends_with(": value of stageWidth changed: 568 -> 600")) << traces.lines()[0];
  EXPECT_EQ(screen, 1);
  EXPECT_EQ(game, 0);

  traces.clear();
  Config::loadFromString(R"({"stageWidth": 700, "stageHeight": 320, "physicsMode": "SIMPLE_PHYSICS", "keys": {"Left": ["A"]}})");
  EXPECT_EQ(traces.lines().size(), 4u);  // stageWidth, physicsMode, keys, and "new" now missing
  EXPECT_EQ(game, 1);
  EXPECT_EQ(screen, 1);  // a game reload replaces the screen reload
  EXPECT_EQ(keys, 1);

  traces.clear();
  // Width, physics mode and keys all differ from the values in force, yet with reloading off the
  // load stays quiet: the new values are applied without a trace or a hook call.
  Config::loadFromString(base, /*allowReload=*/false);
  EXPECT_TRUE(traces.lines().empty());
  EXPECT_EQ(Config::stageWidth, 568);
  // One call of each hook, as before this load.
  EXPECT_EQ(game + screen + keys, 3);
}

TEST_F(ConfigTest, MalformedTextIsRefusedWithTheParsersMessage) {
  try {
    Config::loadFromString("");
    // FAIL() records a failure and returns from the test without throwing, so the handler below
    // cannot swallow it.
    FAIL();
  } catch (const core::JsonError& e) {
    EXPECT_STREQ(e.what(), "Invalid char 0 at position 0");
  }
  // This is well-formed JSON, but its top level is a list, so the refusal comes from the need for
  // an object and not from the syntax.
  EXPECT_THROW(Config::loadFromString("[1, 2]"), std::runtime_error);
  EXPECT_TRUE(Config::data.isNull());  // nothing applied
}

}  // namespace
