// The scenario harness itself: the test level loads as described, a control event lands in the
// step it names and a press lasts one step, steps run one at a time, sounds are recorded with their
// channel, and a scene switch started by a script completes through the frame loop.
#include "scripts/GameScenario.h"

namespace scripttest {
namespace {

class ScenarioHarness : public GameScenario {};

TEST_F(ScenarioHarness, TheMovementSceneHoldsTheCharacterOnItsSpotAndTheTerrain) {
  start();
  ASSERT_NE(character(), nullptr);
  EXPECT_EQ(Script::getCurrentScene(), 1);
  EXPECT_DOUBLE_EQ(character()->getX(), 96);
  EXPECT_DOUBLE_EQ(character()->getY(), 416);
  EXPECT_EQ(character()->getGroupID(), 0);
  EXPECT_EQ(number("Death Counter"), 0);
}

TEST_F(ScenarioHarness, ControlEventsLandInTheirStepAndAPressLastsOneStep) {
  start();
  std::vector<std::pair<bool, bool>> seen;  // (down, pressed) in steps 1..4
  engine().whenUpdatedListeners->push_back(core::Value::function([&](std::span<const core::Value>) {
    seen.emplace_back(Script::isKeyDown("Right"), Script::isKeyPressed("Right"));
    return core::Value();
  }));
  runTo(4, {{2, "Right", true}, {4, "Right", false}});
  EXPECT_EQ(steps(), 4);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], std::make_pair(false, false));
  EXPECT_EQ(seen[1], std::make_pair(true, true));
  EXPECT_EQ(seen[2], std::make_pair(true, false));
  EXPECT_EQ(seen[3], std::make_pair(false, false));
}

TEST_F(ScenarioHarness, SoundsAreRecordedWithTheirChannel) {
  start();
  Script::playSoundOnChannel(Script::getSound(489), 1);
  Script::playSoundOnChannel(Script::getSound(533), 2);
  const std::vector<std::pair<int32_t, int32_t>> expected{{489, 1}, {533, 2}};
  EXPECT_EQ(soundsPlayed(), expected);
}

TEST_F(ScenarioHarness, ASceneSwitchWithFadesCompletesThroughTheFrameLoop) {
  start();
  Script::switchScene(3, Script::createFadeOut(0.1), Script::createFadeIn(0.1));
  step();
  EXPECT_TRUE(Script::isTransitioning());
  step(40);
  EXPECT_EQ(Script::getCurrentScene(), 3);
  EXPECT_EQ(character(), nullptr);
}

}  // namespace
}  // namespace scripttest
