#pragma once

#include <memory>
#include <vector>

#include "platform/display/BitmapData.h"

// The scenes behind the golden pictures in tests/data/platform: each draws its display list
// (or images) with BitmapData::draw and returns the picture.
namespace platform::testing::scenes {

std::shared_ptr<BitmapData> bitmapTransforms();
std::shared_ptr<BitmapData> alphaTree();
std::shared_ptr<BitmapData> blendModes();
std::shared_ptr<BitmapData> containerBlend();
std::shared_ptr<BitmapData> fills();
std::shared_ptr<BitmapData> strokes();
std::shared_ptr<BitmapData> strokeScaled();
std::shared_ptr<BitmapData> tilemap();
std::shared_ptr<BitmapData> colorMatrix();
std::shared_ptr<BitmapData> drawImage();
std::shared_ptr<BitmapData> eraseMask();

struct GoldenScene {
  const char* golden;  // tests/data/platform/<golden>.png
  std::shared_ptr<BitmapData> (*draw)();
};
// Every scene, with the name of its golden picture.
const std::vector<GoldenScene>& all();

}  // namespace platform::testing::scenes
