#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/display/BitmapData.h"

namespace platform::testing {

// Compares an image with tests/data/platform/<name>.png. A difference fails with the number of
// changed pixels, the first few of them (position, expected, actual), and writes
// <name>.actual.png and <name>.diff.png (changed pixels red) next to the test binary.
// With VIRELON_UPDATE_GOLDEN=1 in the environment the golden file is (re)written instead.
::testing::AssertionResult matchesGolden(const BitmapData& actual, const std::string& name);

// A small image of colour stripes with partly transparent corners, used as a texture.
std::shared_ptr<BitmapData> testPattern(int w = 8, int h = 8);

}  // namespace platform::testing
