// The physics world's debug view on the debug layer.
#include <gtest/gtest.h>

#include "physics/SceneFixture.h"
#include "virelon/behavior/Script.h"

namespace {

using namespace physicstest;

const char* kScene = R"({ "id": 0, "name": "Test", "width": 320, "height": 240, "tileWidth": 20, "tileHeight": 20,
    "gravity": [0, 0], "layers": [ { "name": "Main" } ],
    "actors": [ { "type": "Crate", "x": 50, "y": 60, "layer": "Main", "id": 1 } ] })";

class DebugView : public PhysicsScene {
 protected:
  void SetUp() override {
    PhysicsScene::SetUp();
    startGame(crateGame(kScene));
  }
  const platform::Graphics& drawing() { return engine().debugLayer->graphics(); }
};

TEST_F(DebugView, DrawsTheFixturesOnlyWhileSwitchedOnAndRedrawsEachStep) {
  step();
  EXPECT_TRUE(drawing().empty()) << "off by default";

  virelon::behavior::Script::enableDebugDrawing();
  step();
  ASSERT_FALSE(drawing().empty());
  // The crate's 10 x 10 box at (50, 60), in pixels, with the 3-pixel line around it.
  const platform::Rectangle box = drawing().bounds();
  EXPECT_NEAR(box.x, 48.5, 0.01);
  EXPECT_NEAR(box.y, 58.5, 0.01);
  EXPECT_NEAR(box.width, 13, 0.01);
  EXPECT_NEAR(box.height, 13, 0.01);
  const size_t commands = drawing().commands().size();
  step(3);
  EXPECT_EQ(drawing().commands().size(), commands) << "each step replaces the last drawing";

  virelon::behavior::Script::disableDebugDrawing();
  EXPECT_TRUE(drawing().empty());
  step();
  EXPECT_TRUE(drawing().empty());
}

}  // namespace
