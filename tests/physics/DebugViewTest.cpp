// The physics world's debug view on the debug layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "physics/SceneFixture.h"
#include "virelon/behavior/Script.h"

namespace {

using namespace physicstest;

// Zero gravity keeps the crate where the scene puts it, so its corners and the number of drawing
// commands do not change between steps.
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
  // The crate's 10 x 10 box at (50, 60), in pixels, is among the outlines drawn.
  std::vector<std::pair<double, double>> points;
  for (const platform::GraphicsCommand& c : drawing().commands()) {
    if (c.op == platform::GraphicsCommand::Op::MoveTo || c.op == platform::GraphicsCommand::Op::LineTo) {
      points.emplace_back(c.args[0], c.args[1]);
    }
  }
  // The outline may start at any corner and other outlines may be drawn too, so each corner is
  // looked for among all the points, with a small tolerance because Box2D's positions are floats.
  for (const auto& corner : {std::pair{50.0, 60.0}, std::pair{60.0, 60.0}, std::pair{60.0, 70.0},
                                                  std::pair{50.0, 70.0}}) {
    EXPECT_TRUE(std::any_of(points.begin(), points.end(), [&corner](const auto& p) {
      return std::abs(p.first - corner.first) < 1e-3 && std::abs(p.second - corner.second) < 1e-3;
    })) << "corner " << corner.first << ", " << corner.second;
  }
  // Half of the 3-pixel line lies outside each edge: 50 - 1.5 = 48.5 on the left, 60 + 1.5 = 61.5
  // on the right. The checks are one-sided, so other outlines may reach further.
  const platform::Rectangle box = drawing().bounds();
  EXPECT_LE(box.x, 48.5 + 1e-3);
  EXPECT_GE(box.x + box.width, 61.5 - 1e-3);  // the 3-pixel line around the box
  // If the steps added to the drawing instead, three more of them would leave four times this
  // count.
  const size_t commands = drawing().commands().size();
  step(3);
  EXPECT_EQ(drawing().commands().size(), commands) << "each step replaces the last drawing";

  virelon::behavior::Script::disableDebugDrawing();
  // Switching off has to empty the layer at once, without waiting for a step.
  EXPECT_TRUE(drawing().empty());
  step();
  EXPECT_TRUE(drawing().empty());
}

}  // namespace
