// The scale-mode, asset-scale and blend-mode vocabularies.
#include <gtest/gtest.h>

#include "virelon/graphics/BlendModes.h"
#include "virelon/graphics/Scale.h"
#include "virelon/graphics/ScaleMode.h"

namespace {

using platform::BlendMode;
using virelon::Scale;
using virelon::ScaleMode;
using virelon::graphics::BlendModes;

// Modes 0 to 5 survive the trip to text and back. Neither direction fails on bad input: an unknown
// name gives 0 and a number outside the range gives "NO_SCALING".
TEST(Vocabulary, ScaleModes) {
  for (int32_t mode = 0; mode <= 5; ++mode) EXPECT_EQ(ScaleMode::fromString(ScaleMode::toString(mode)), mode);
  EXPECT_EQ(ScaleMode::fromString("SCALE_TO_FIT_FILL"), 4);
  EXPECT_EQ(ScaleMode::fromString("fullscreen"), 0) << "case-sensitive";
  EXPECT_EQ(ScaleMode::fromString(""), 0);
  EXPECT_EQ(ScaleMode::toString(7), "NO_SCALING");
  EXPECT_EQ(ScaleMode::toString(-1), "NO_SCALING");
}

TEST(Vocabulary, AssetScales) {
  // Addresses are compared, not values, because the lookup hands out shared instances; unknown
  // names get X1.
  EXPECT_EQ(&Scale::fromString("1.5x"), &Scale::X1_5);
  EXPECT_EQ(&Scale::fromString("2x"), &Scale::fromString("2x")) << "one shared instance";
  EXPECT_EQ(&Scale::fromString("5x"), &Scale::X1);
  EXPECT_EQ(&Scale::fromString(""), &Scale::X1);
  EXPECT_EQ(Scale::X4.value, 4.0);
  EXPECT_EQ(Scale::X3.toString(), "3x");
  // The second member is ignored: 2.0 with an empty text gives "2x", while 2.5 gives an empty text
  // although "2.5x" was stored.
  EXPECT_EQ((Scale{2.0, ""}.toString()), "2x") << "the text follows the value";
  EXPECT_EQ((Scale{2.5, "2.5x"}.toString()), "");
}

TEST(Vocabulary, BlendModeNames) {
  const std::pair<const char*, int> named[] = {
      {"add", 0},       {"alpha", 1},     {"darken", 2},  {"difference", 3}, {"erase", 4},
      {"hardlight", 5}, {"invert", 6},    {"lighten", 8}, {"multiply", 9},   {"normal", 10},
      {"overlay", 11},  {"screen", 12},   {"subtract", 14}};
  for (const auto& [name, number] : named) EXPECT_EQ(BlendModes::get(name), BlendMode(number)) << name;
  // An unknown name must give an empty result and not 0, because 0 is the valid mode "add".
  for (const char* none : {"layer", "shader", "Normal", ""}) EXPECT_FALSE(BlendModes::get(none)) << none;
}

}  // namespace
