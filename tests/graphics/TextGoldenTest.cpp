// Golden picture of text, drawn by the software renderer (see TextScene.cpp for what it holds).
// Regenerate with VIRELON_UPDATE_GOLDEN=1 and look at the picture before keeping it.
#include <gtest/gtest.h>

#include "TextScene.h"
#include "platform/GoldenImage.h"

namespace {

TEST(TextGolden, LabelsAndCachedText) {
  EXPECT_TRUE(platform::testing::matchesGolden(*graphicstest::textScene(), "text_labels"));
}

}  // namespace
