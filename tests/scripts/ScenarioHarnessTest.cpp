// The scenario harness itself: the test level loads as described, a control event lands in the
// step it names and a press lasts one step, steps run one at a time, sounds are recorded with their
// channel, a scene switch started by a script completes through the frame loop, and a second
// start while a game runs is refused and leaves that game running.
#include <gtest/gtest-spi.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scripts/SampleGame.h"

namespace scripttest {
namespace {

class ScenarioHarness : public SampleLevelScenario {
 protected:
  // The messages of the failures `run` records, kept out of the test's own results.
  template <class Run>
  static std::vector<std::string> failuresOf(Run run) {
    ::testing::TestPartResultArray results;
    {
      ::testing::ScopedFakeTestPartResultReporter intercept(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      run();
    }
    std::vector<std::string> out;
    for (int i = 0; i < results.size(); ++i) out.push_back(results.GetTestPartResult(i).message());
    return out;
  }
};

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

// A start over a running game would free the running game's stage under it (the next game then
// never gets a frame); every way in is refused with one failure that says what to do, the game
// running goes on, and after TearDown() a start works.
TEST_F(ScenarioHarness, ASecondStartIsRefusedUntilTheGameIsTornDown) {
  startOn(148);
  step(5);
  const double deaths = number("Death Counter");
  Script::setGameAttribute("Death Counter", Value(deaths + 7));
  const std::shared_ptr<platform::NullAudio> recorder = audio;
  const std::vector<std::pair<const char*, std::function<void()>>> starts{
      {"startOn", [&] { startOn(134); }},
      {"startPacked", [&] { startPacked(samplePackedGame()); }},
      {"start", [&] { start(); }},
  };
  for (const auto& [name, again] : starts) {
    SCOPED_TRACE(name);
    const int before = steps();
    const std::vector<std::string> failures = failuresOf(again);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("already running"), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("TearDown()"), std::string::npos) << failures[0];
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(Script::getCurrentScene(), 148);
    EXPECT_EQ(number("Death Counter"), deaths + 7);
    EXPECT_EQ(audio, recorder);
    EXPECT_EQ(virelon::models::Media::audio, recorder);
  }
  // The first game still answers frames and scene switches.
  enter(136);
  EXPECT_EQ(Script::getCurrentScene(), 136);

  TearDown();
  startOn(134);
  EXPECT_EQ(Script::getCurrentScene(), 134);
  EXPECT_EQ(number("Death Counter"), 0);
  step(5);
  EXPECT_EQ(levelSteps(), 5);
}

}  // namespace
}  // namespace scripttest
