// Configuration: conversions, conditional sections, reloads.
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

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config::resetStatics();
    Config::hooks = {};
  }
  void TearDown() override {
    Config::resetStatics();
    Config::hooks = {};
  }
};

TEST_F(ConfigTest, MissingKeysGetEmptyValues) {
  Config::loadFromString(R"({"stageWidth": 568})");
  EXPECT_EQ(Config::stageWidth, 568);
  EXPECT_EQ(Config::scaleMode, 0);
  EXPECT_EQ(Config::physicsMode, 0);
  EXPECT_EQ(Config::gameScale, 0.0);
  EXPECT_FALSE(Config::releaseMode);
  EXPECT_TRUE(Config::keys.empty());
  EXPECT_TRUE(Config::scales.empty());
  EXPECT_TRUE(Config::toolsetInterfaceHost.isNull());
}

TEST_F(ConfigTest, Conversions) {
  Config::loadFromString(R"({
    "scaleMode": "SCALE_TO_FIT_LETTERBOX", "physicsMode": "SIMPLE_PHYSICS",
    "stageHeight": 320.9, "initSceneID": true, "gameScale": 2,
    "landscape": 1.7, "autorotate": 0.4, "antialias": "true", "pixelsnap": true,
    "scales": ["1x", "2x", "5x", "1.5x"],
    "keys": {"Left": ["LEFT", "A"], "Restart": ["R"]},
    "toolsetInterfaceHost": 8080, "buildConfig": {"a": 1}})");
  EXPECT_EQ(Config::scaleMode, 3);
  EXPECT_EQ(Config::physicsMode, 1);
  EXPECT_EQ(Config::stageHeight, 320);
  EXPECT_EQ(Config::initSceneID, 1);
  EXPECT_EQ(Config::gameScale, 2.0);
  EXPECT_TRUE(Config::landscape);    // a number whose integer part is not 0
  EXPECT_FALSE(Config::autorotate);  // 0.4 truncates to 0
  EXPECT_FALSE(Config::antialias);   // a text is no flag
  EXPECT_TRUE(Config::pixelsnap);
  EXPECT_EQ(Config::scales, (std::vector<const Scale*>{&Scale::X1, &Scale::X2, &Scale::X1, &Scale::X1_5}));
  EXPECT_EQ(Config::keys.keys(), (std::vector<std::string>{"Left", "Restart"}));
  EXPECT_EQ(Config::toolsetInterfaceHost, core::Value("8080"));
  EXPECT_TRUE(Config::buildConfig.isMap());
  // Each value of another type than its key's is converted as the conversions say, and named.
  EXPECT_EQ(Config::problems, (std::vector<std::string>{
                                  "landscape: expected a boolean, not a number 1.7 (taken as true)",
                                  "autorotate: expected a boolean, not a number 0.4 (taken as false)",
                                  "stageHeight: expected an integer from 1 to 8192, not a number 320.9 (taken as 320)",
                                  "initSceneID: expected an integer from 0 to 2147483647, not a boolean true (taken as 1)",
                                  R"(antialias: expected a boolean, not text "true" (taken as false))",
                                  R"(toolsetInterfaceHost: expected text, not a number 8080 (taken as "8080"))"}));

  for (const char* mode : {R"({"scaleMode": "fullscreen"})", R"({"scaleMode": 3})", R"({"scaleMode": null})"}) {
    Config::resetStatics();
    Config::loadFromString(mode);
    EXPECT_EQ(Config::scaleMode, 0) << mode;
  }
}

TEST_F(ConfigTest, ValuesOfATypeTheirKeyDoesNotTakeAreNamedWithWhatTheKeyTakes) {
  const std::pair<const char*, const char*> rows[] = {
      {R"({"stageWidth": "wide"})", R"(stageWidth: expected an integer from 1 to 8192, not text "wide" (taken as 320))"},
      {R"({"stageHeight": true})", "stageHeight: expected an integer from 1 to 8192, not a boolean true (taken as 1)"},
      {R"({"stageHeight": null})", "stageHeight: expected an integer from 1 to 8192, not null (taken as 180)"},
      {R"({"initSceneID": [3]})", "initSceneID: expected an integer from 0 to 2147483647, not a list [3] (taken as 0)"},
      {R"({"initSceneID": {"id": 3}})",
       R"(initSceneID: expected an integer from 0 to 2147483647, not an object {"id":3} (taken as 0))"},
      {R"({"gameScale": true})",
       "gameScale: expected a number making a window from 1 to 8192 pixels wide and high of the 1 x 1 stage, "
       "not a boolean true (taken as 1)"},
      {R"({"debugDraw": [1]})", "debugDraw: expected a boolean, not a list [1] (taken as false)"},
      {R"({"debugDraw": 1})", "debugDraw: expected a boolean, not a number 1 (taken as true)"},
      {R"({"releaseMode": null})", "releaseMode: expected a boolean, not null (taken as false)"},
      {R"({"physicsMode": {"a": 1}})", R"(physicsMode: expected text, not an object {"a":1} (taken as ""))"},
      {R"({"scaleMode": 3})", R"(scaleMode: expected text, not a number 3 (taken as "3"))"},
      {R"({"keys": ["LEFT"]})", R"(keys: expected an object, not a list ["LEFT"] (taken as no controls))"},
      {R"({"scales": "2x"})", R"(scales: expected a list of texts, not text "2x" (taken as no scales))"},
      {R"({"scales": ["2x", 3]})", "scales[1]: expected text, not a number 3 (taken as 1x)"},
      {R"({"config-linux": {"initSceneID": "7"}})",
       R"(initSceneID: expected an integer from 0 to 2147483647, not text "7" (taken as 0))"},
      // A long value is cut short.
      {R"({"stageHeight": "a value far too long to be shown whole on one line"})",
       R"(stageHeight: expected an integer from 1 to 8192, not text "a value far too long to be shown who... (taken as 180))"},
  };
  for (const auto& [text, problem] : rows) {
    Config::loadFromString(text);
    EXPECT_EQ(Config::problems, std::vector<std::string>{problem}) << text;
  }
  // A missing key is no problem, whole numbers in range and the types the other keys take are
  // none either, and a load forgets the problems of the one before.
  Config::loadFromString(R"({"stageWidth": 320.0, "keys": {}, "scales": [], "buildConfig": [1], "toolsetInterfacePort": null})");
  EXPECT_TRUE(Config::problems.empty());
  EXPECT_EQ(Config::stageWidth, 320);
  EXPECT_EQ(Config::gameScale, 0.0);
}

// Sizes, scale and scene ids keep to a range: a value outside it is named and the key's fallback
// taken, so no window is empty, negative, wrapped or too large to draw.
TEST_F(ConfigTest, NumbersOutsideTheirRangeAreNamedAndTheFallbackTaken) {
  const char* const kWidth = "stageWidth: expected an integer from 1 to 8192, not a number ";
  const std::string rows[][2] = {
      {R"({"stageWidth": 2147483648})", std::string(kWidth) + "2147483648 (taken as 320)"},
      {R"({"stageWidth": 1e12})", std::string(kWidth) + "1000000000000 (taken as 320)"},
      {R"({"stageWidth": 1e308})", std::string(kWidth) + "1e+308 (taken as 320)"},
      {R"({"stageWidth": 0.5})", std::string(kWidth) + "0.5 (taken as 320)"},
      {R"({"stageWidth": -180})", std::string(kWidth) + "-180 (taken as 320)"},
      {R"({"stageWidth": 0})", std::string(kWidth) + "0 (taken as 320)"},
      {R"({"stageWidth": 8193})", std::string(kWidth) + "8193 (taken as 320)"},
      {R"({"initSceneID": -1})", "initSceneID: expected an integer from 0 to 2147483647, not a number -1 (taken as 0)"},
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
    Config::loadFromString(text);
    EXPECT_EQ(Config::problems, std::vector<std::string>{problem}) << text;
  }
  Config::loadFromString(R"({"stageWidth": 1e12, "stageHeight": -5, "initSceneID": 4294967296, "gameScale": 1e9})");
  EXPECT_EQ(Config::stageWidth, 320);
  EXPECT_EQ(Config::stageHeight, 180);
  EXPECT_EQ(Config::initSceneID, 0);
  EXPECT_EQ(Config::gameScale, 1.0);
  // The ends of each range are inside it.
  Config::loadFromString(R"({"stageWidth": 8192, "stageHeight": 1, "initSceneID": 2147483647, "gameScale": 1})");
  EXPECT_TRUE(Config::problems.empty());
  EXPECT_EQ(Config::stageWidth, 8192);
  EXPECT_EQ(Config::initSceneID, 2147483647);
  Config::loadFromString(R"({"stageWidth": 320, "stageHeight": 180, "gameScale": 25.6})");
  EXPECT_TRUE(Config::problems.empty());  // 8192 x 4608
  EXPECT_EQ(Config::gameScale, 25.6);
}

TEST_F(ConfigTest, SectionsOfTheBuildsFlagsAreMergedInOrder) {
  Config::loadFromString(R"({"gameScale": 1, "config-linux": {"gameScale": 2, "config-desktop": {"stageWidth": 9}},
                             "config-windows": {"gameScale": 7, "releaseMode": true}, "releaseMode": false})");
  EXPECT_EQ(Config::gameScale, 2.0);
  EXPECT_EQ(Config::stageWidth, 9);
  EXPECT_FALSE(Config::releaseMode);
  EXPECT_FALSE(Config::data.asMap()->contains("config-linux"));
}

TEST_F(ConfigTest, ReloadTracesChangesAndReappliesOnce) {
  int screen = 0, game = 0, keys = 0;
  Config::hooks.reloadScreen = [&] { ++screen; };
  Config::hooks.reloadGame = [&] { ++game; };
  Config::hooks.loadInputConfig = [&] { ++keys; };
  const char* base = R"({"stageWidth": 568, "stageHeight": 320, "physicsMode": "NORMAL_PHYSICS", "keys": {"Left": ["LEFT"]}})";
  Config::loadFromString(base);

  core::TraceCapture traces;
  Config::loadFromString(R"({"stageWidth": 600, "stageHeight": 320, "physicsMode": "NORMAL_PHYSICS", "keys": {"Left": ["LEFT"]}, "new": 1})");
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
  Config::loadFromString(base, /*allowReload=*/false);
  EXPECT_TRUE(traces.lines().empty());
  EXPECT_EQ(Config::stageWidth, 568);
  EXPECT_EQ(game + screen + keys, 3);
}

TEST_F(ConfigTest, MalformedTextIsRefusedWithTheParsersMessage) {
  try {
    Config::loadFromString("");
    FAIL();
  } catch (const core::JsonError& e) {
    EXPECT_STREQ(e.what(), "Invalid char 0 at position 0");
  }
  EXPECT_THROW(Config::loadFromString("[1, 2]"), std::runtime_error);
  EXPECT_TRUE(Config::data.isNull());  // nothing applied
}

}  // namespace
