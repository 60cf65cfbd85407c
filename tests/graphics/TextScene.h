#pragma once
#include <memory>

#include "platform/display/BitmapData.h"

namespace graphicstest {

// Draws the text picture (labels and cached text in the default font and the AngelCode test
// font) through BitmapData::draw, so through whichever image renderer is installed.
std::shared_ptr<platform::BitmapData> textScene();

}  // namespace graphicstest
