#pragma once
// A running game for the drawing pictures, shared by the software and GL golden tests: a packed
// description of one scene (400 x 240, larger than the 240 x 160 stage) with one tile layer and
// two boxes, started on the headless host. Each picture is the whole screen after a few frames,
// drawn through BitmapData::draw and so through whichever image renderer is installed.
#include <memory>

#include "engine/EngineFixture.h"
#include "packer/Packer.h"
#include "platform/display/BitmapData.h"

namespace graphicstest {

class DrawingWorld : public enginetest::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Every shape of the drawing context, outlined and filled with alpha, with polygons, pixels
  // and images, drawn for a box under a moved and zoomed camera and for the screen.
  std::shared_ptr<platform::BitmapData> shapesPicture();
  // Images attached to a box that moves and turns (on top, behind, with an origin and a filter),
  // to the layer and to the HUD.
  std::shared_ptr<platform::BitmapData> attachedImagesPicture();

  std::shared_ptr<platform::BitmapData> screen();

 private:
  const std::filesystem::path* game_ = nullptr;  // the shared pack
};

}  // namespace graphicstest
