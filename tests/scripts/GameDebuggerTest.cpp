// The level's debug overlay on the small test level: what it switches on at the start, its three
// controls (each on its release), the engine step it shortens and lengthens, and the labels it
// draws over the actors and beside the mouse.
#include <box2d/b2_draw.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Trace.h"
#include "scripts/SampleGame.h"
#include "virelon/physics/DebugDraw.h"

namespace scripttest {
namespace {

// Scene 1 with the overlay: "0" switches it, "Skip" makes the game faster, "Space" slower. The
// data gives a step of 25, which the start replaces.
packer::DescriptionFiles debuggerGame(const std::string& extra) {
  packer::DescriptionFiles files = testGame();
  files["behaviors/timetrial-debugger.json"] = sampleFile("behaviors/timetrial-debugger.json");
  files["scenes/movement.json"] = sceneJson(1, "Movement", "", R"([ { "behavior": "Game Debugger", "attributes": {
      "Step Size": 25, "Toggle Control": "0", "Increase Game Speed Control": "Skip",
      "Decrease Game Speed Control": "Space", "Stroke Thickness": 3 )" + extra + " } } ]");
  return files;
}

class GameDebugger : public GameScenario {
 protected:
  void TearDown() override {
    Engine::STEP_SIZE = 10;
    Engine::DEBUG_DRAW = false;
    GameScenario::TearDown();
  }
  Value value(const std::string& field) { return Script::getValueForScene("Game Debugger", field); }
  // A control pressed in one step and released in the next, then one more step.
  void click(const std::string& control) {
    tap(control);
    step();
  }
};

TEST_F(GameDebugger, game_TheStartTurnsOnTheWorldsDebugViewWithTheChosenParts) {
  start(debuggerGame(R"(, "Draw Axis-Aligned Bounding Boxes": true, "Draw Joints": false)"));
  EXPECT_EQ(value("_StepSize"), Value(10));
  EXPECT_EQ(Engine::STEP_SIZE, 10) << "the start does not write the engine's step";
  EXPECT_TRUE(Engine::DEBUG_DRAW);
  const virelon::physics::DebugDraw* drawer = Engine::debugDrawer();
  ASSERT_NE(drawer, nullptr);
  EXPECT_EQ(drawer->getLineThickness(), 3);
  EXPECT_EQ(drawer->GetFlags(), b2Draw::e_shapeBit | b2Draw::e_aabbBit | b2Draw::e_centerOfMassBit);

  // The toggle, on its release only: off, then on again with the same parts.
  hold("0");
  step(3);
  EXPECT_TRUE(Engine::DEBUG_DRAW) << "held, not released";
  release("0");
  step();
  EXPECT_EQ(value("_Enabled"), Value(false));
  EXPECT_FALSE(Engine::DEBUG_DRAW);
  click("0");
  EXPECT_EQ(value("_Enabled"), Value(true));
  EXPECT_TRUE(Engine::DEBUG_DRAW);
}

TEST_F(GameDebugger, game_TheSpeedControlsShortenTheStepDownToOneAndLengthenItWithoutEnd) {
  start(debuggerGame(""));
  core::TraceCapture capture;
  // Nine releases take the step from 10 to 1; a tenth keeps it there and still reports it.
  for (int i = 0; i < 10; ++i) click("Skip");
  EXPECT_EQ(value("_StepSize"), Value(1));
  EXPECT_EQ(Engine::STEP_SIZE, 1);
  std::vector<std::string> lines = messages(capture);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "Step Size: 9");
  EXPECT_EQ(lines[8], "Step Size: 1");
  EXPECT_EQ(lines[9], "Step Size: 1");
  // Slower: one more millisecond per release, past the start value.
  Engine::STEP_SIZE = 10;  // so each frame of the harness is one step again
  for (int i = 0; i < 12; ++i) click("Space");
  EXPECT_EQ(value("_StepSize"), Value(13));
  EXPECT_EQ(Engine::STEP_SIZE, 13);
}

TEST_F(GameDebugger, game_LabelsFollowTheActorsOnScreenAndTheMouseUntilSwitchedOff) {
  start(debuggerGame(R"(, "Draw Actor IDs": true, "Draw Mouse Position": true)"));
  const ActorPtr figure = character();
  ASSERT_NE(figure, nullptr);
  step(2);
  // The character is the one actor in normal physics on screen: its label is the last drawn.
  EXPECT_EQ(value("_Text"), Value("(0, 0)")) << "the mouse label comes after the actors'";
  EXPECT_DOUBLE_EQ(value("_XCenterOnScreen").asFloat(), figure->getXCenter() - Script::getScreenX());
  EXPECT_DOUBLE_EQ(value("_YCenterOnScreen").asFloat(), figure->getYCenter() - Script::getScreenY());
  Script::setValueForScene("Game Debugger", "_DrawMousePosition", Value(false));
  step();
  EXPECT_EQ(value("_Text"), Value("100,Character (0)")) << "the type's id and name, then the actor's id";
  Script::setValueForScene("Game Debugger", "_DrawMousePosition", Value(true));

  host->platform().mouseMove(120, 40);
  step(2);
  EXPECT_EQ(value("_Text"), Value("(120, 40)"));
  // Switched off, the overlay draws nothing more: its work values stay as they were.
  click("0");
  Script::setValueForScene("Game Debugger", "_Text", Value("kept"));
  step(2);
  EXPECT_EQ(value("_Text"), Value("kept"));
}

// The sample game's lab is a room for playing the movement kit: it opens with the debug view off,
// and its Tab control shows the outlines and hides them again.
TEST_F(GameDebugger, game_TheLabOpensWithTheDebugViewOffUntilTabIsReleased) {
  startPacked(samplePackedGame());
  Engine::engine->switchScene(13);
  for (int i = 0; i < 100 && Script::getCurrentScene() != 13; ++i) step();
  ASSERT_EQ(Script::getCurrentScene(), 13);
  step(5);
  EXPECT_EQ(value("_Enabled"), Value(false));
  EXPECT_FALSE(Engine::DEBUG_DRAW);
  click("Debugger");
  EXPECT_TRUE(Engine::DEBUG_DRAW);
  click("Debugger");
  EXPECT_FALSE(Engine::DEBUG_DRAW);
}

}  // namespace
}  // namespace scripttest
