// Esc in the first second of a level, entered the two ways players come in: Level 31 after its
// intro is skipped (the level fades in over 0.5 s) and the first temple's time trial started from
// its menu (Level 01 appears at once under a cover actor). Esc is pressed at each step from the
// frame that swaps the scenes on: a press in that frame ends with the old scene, presses while the
// level fades in find a scene transition running and are refused, and from the first step without
// one every press opens the menu.
#include "scripts/SampleGame.h"

namespace scripttest {
namespace first_esc {

constexpr int32_t kTempleTwoIntro = 89;
constexpr int32_t kLevel31 = 56;
constexpr int32_t kTrialScreenOne = 165;
constexpr int32_t kLevel01 = 14;

class FirstEsc : public SampleLevelScenario {
 protected:
  // Steps until the leaving transition has ended: the next frame swaps the scenes.
  void runToTheSwap(int32_t level) {
    for (int i = 0; i < 400; ++i) {
      const auto& leave = Engine::engine->leave;
      if (leave && leave->isComplete() && Engine::engine->sceneToEnter == level) return;
      step();
    }
    FAIL() << "no scene change to " << level;
  }
  // Esc pressed in each of the next `steps` steps (every other step once a press has opened the
  // menu: the next one closes it); for each, whether it opened the menu.
  std::string pressEscEachStep(int steps) {
    std::string opened;
    for (int k = 0; k < steps; ++k) {
      hold("Esc");
      step();
      release("Esc");
      const bool paused = Engine::paused;
      opened += paused ? '1' : '0';
      if (paused) {
        tap("Esc");
        EXPECT_FALSE(Engine::paused) << "step " << k;
        ++k;
        opened += '-';
      }
    }
    return opened;
  }
};

TEST_F(FirstEsc, game_EscInTheFirstSecondOfALevelOpensTheMenuOnceNoTransitionRuns) {
  struct Entry {
    const char* how;
    int refused;  // presses refused from the swap on: that frame's, then those of the fade-in
  };
  for (const Entry& e : {Entry{"after the skipped intro", 1 + 50}, Entry{"in the time trial", 1}}) {
    SCOPED_TRACE(e.how);
    const bool trial = e.refused == 1;
    if (trial) {
      TearDown();
      SetUp();
    }
    startOn(trial ? kTrialScreenOne : kTempleTwoIntro);
    step(30);
    // The intro is skipped when Esc comes up; the trial starts on Enter.
    tap(trial ? "Enter" : "Esc");
    runToTheSwap(trial ? kLevel01 : kLevel31);
    const std::string opened = pressEscEachStep(100);
    ASSERT_EQ(Script::getCurrentScene(), trial ? kLevel01 : kLevel31);
    // Refused up to the first step with no transition running, and never after it.
    const size_t first = opened.find('1');
    ASSERT_NE(first, std::string::npos) << opened;
    EXPECT_NEAR(double(first), e.refused, 1) << opened;
    EXPECT_EQ(opened.find('0', first), std::string::npos) << opened;
  }
}

}  // namespace first_esc
}  // namespace scripttest
