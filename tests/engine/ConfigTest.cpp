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
  // A number as a flag and a boolean as an integer are the conversions' own; the other two are
  // values of a type their key does not take, converted all the same.
  EXPECT_EQ(Config::problems, (std::vector<std::string>{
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
      {R"({"stageWidth": "wide"})", R"(stageWidth: expected an integer, not text "wide" (taken as 0))"},
      {R"({"gameScale": true})", "gameScale: expected a number, not a boolean true (taken as 0)"},
      {R"({"debugDraw": [1]})", "debugDraw: expected a boolean, not a list [1] (taken as false)"},
      {R"({"physicsMode": {"a": 1}})", R"(physicsMode: expected text, not an object {"a":1} (taken as ""))"},
      {R"({"scaleMode": 3})", R"(scaleMode: expected text, not a number 3 (taken as "3"))"},
      {R"({"keys": ["LEFT"]})", R"(keys: expected an object, not a list ["LEFT"] (taken as no controls))"},
      {R"({"scales": "2x"})", R"(scales: expected a list of texts, not text "2x" (taken as no scales))"},
      {R"({"scales": ["2x", 3]})", "scales[1]: expected text, not a number 3 (taken as 1x)"},
      {R"({"config-linux": {"initSceneID": "7"}})", R"(initSceneID: expected an integer, not text "7" (taken as 0))"},
      // A long value is cut short.
      {R"({"stageHeight": "a value far too long to be shown whole on one line"})",
       R"(stageHeight: expected an integer, not text "a value far too long to be shown who... (taken as 0))"},
  };
  for (const auto& [text, problem] : rows) {
    Config::loadFromString(text);
    EXPECT_EQ(Config::problems, std::vector<std::string>{problem}) << text;
  }
  // Null is a missing key; a fraction is an integer truncated. Neither is a problem, and a load
  // forgets the problems of the one before.
  Config::loadFromString(R"({"stageWidth": 320.5, "gameScale": null, "keys": {}, "scales": [], "buildConfig": [1]})");
  EXPECT_TRUE(Config::problems.empty());
  EXPECT_EQ(Config::stageWidth, 320);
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
