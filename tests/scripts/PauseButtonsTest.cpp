// The pause menu's buttons clicked with the mouse, on the test scene "Pause Lab" (902) of the
// packed sample game: an empty level whose level scene behaviour opens the pause menu on "Esc".
// Quit leads where its table says, Retry counts the death and unpauses on its own timings, Resume
// resumes; each button shows its press and does nothing when dragged off.
#include <tuple>

#include "scripts/FrontEndGame.h"
#include "scripts/Pointer.h"
#include "virelon/graphics/transitions/FadeTransitions.h"
#include "virelon/models/Sound.h"

namespace scripttest {
namespace {

constexpr int32_t kResumeButton = 724, kQuitButton = 722, kRetryButton = 726, kPauseLab = 902;

class PauseButtons : public FrontEndScenario {
 protected:
  // The lab entered and paused with "Esc", its menu up.
  void openPaused() {
    bootInto(kPauseLab);
    tap("Esc");
    step();
    ASSERT_TRUE(Engine::paused);
  }
  // Over the button, pressed, and (unless `release` is false) released there: answers after the
  // step in which the release reached it.
  void click(const ActorPtr& button, bool release = true) {
    ASSERT_NE(button, nullptr);
    const auto [x, y] = windowPointOver(*button);
    host->platform().mouseMove(x, y);
    step(2);
    host->platform().mouseDown();
    step(2);
    if (!release) return;
    host->platform().mouseUp();
    step();
  }
  // The switch that has started: scene, fade-out and fade-in (scene -1 when none runs).
  static std::tuple<int32_t, double, double> switching() {
    const Engine& e = *Engine::engine;
    const auto* out = dynamic_cast<const virelon::graphics::FadeOutTransition*>(e.leave.get());
    const auto* in = dynamic_cast<const virelon::graphics::FadeInTransition*>(e.enter.get());
    return {Script::isTransitioning() ? e.sceneToEnter : -1, out ? out->getDuration() : 0, in ? in->getDuration() : 0};
  }
};

// Quit leaves for the scene of the first rule that holds: the whole-game trial, then the temple of
// the level number (its time-trial screen in a trial), else the temple select; 1 s out, 0.4 s in
// (0.5 s for the whole-game trial); the music fades over 0.8 s, and the menu music starts 900 ms
// after the click.
TEST_F(PauseButtons, game_AClickOnQuitLeadsWhereTheQuitTableSays) {
  struct Row {
    int trialMode, level;
    int32_t target;
    double fadeIn;
  };
  const Row rows[] = {{6, 45, 169, 0.5}, {6, 0, 169, 0.5},   {0, 1, 49, 0.4},     {3, 30, 165, 0.4},
                      {0, 31, 59, 0.4},  {2, 60, 166, 0.4},  {0, 61, 100, 0.4},   {1, 90, 167, 0.4},
                      {0, 91, 126, 0.4}, {5, 120, 168, 0.4}, {0, 121, 173, 0.4},  {4, 150, 174, 0.4},
                      {0, 151, 46, 0.4}, {3, 0, 46, 0.4},    {0, -5, 46, 0.4},    {2, 200, 46, 0.4}};
  for (const Row& r : rows) {
    SCOPED_TRACE("mode " + std::to_string(r.trialMode) + ", level " + std::to_string(r.level));
    bootInto(kPauseLab);
    Script::setGameAttribute("Time Trial Mode", Value(r.trialMode));
    Script::setValueForScene("Scene Behavior", "_LevelNumber", Value(r.level));
    progress({30});
    Script::loopSoundOnChannel(Value(Script::getSound(614)), 0);
    tap("Esc");
    step();
    ASSERT_TRUE(Engine::paused);
    newSounds();
    click(firstOfType(kQuitButton));
    EXPECT_EQ(newSounds(), (std::vector<std::pair<int32_t, int32_t>>{{489, 2}}));
    EXPECT_EQ(switching(), std::make_tuple(r.target, 1.0, r.fadeIn));
    const auto& fade = Engine::engine->channels[0]->tweenVolume;
    EXPECT_TRUE(fade->active && fade->endValue == 0 && fade->duration == 800) << "the music fades over 0.8 s";
    EXPECT_EQ(attribute("Levels Completed List").toString(), "[30,0]") << "the start marker added";
    click(firstOfType(kQuitButton));  // again while the fade runs: nothing
    EXPECT_TRUE(newSounds().empty());
    if (&r != &rows[0]) continue;
    step(90 - 2 - 2 - 2);
    EXPECT_TRUE(newSounds().empty()) << "890 ms";
    step(2);
    EXPECT_EQ(newSounds(), (std::vector<std::pair<int32_t, int32_t>>{{612, 0}})) << "900 ms after the click";
    EXPECT_GE(runUntilScene(r.target, 100), 0);
  }
}

// Retry counts the death at 400 ms and unpauses at 450 ms after a click, at 400 ms after the
// keyboard's event (both then in one step), and reloads the level with 0.5 s and 0.2 s fades;
// a second click counts nothing more.
TEST_F(PauseButtons, game_RetryUnpausesLaterAfterAClickThanAfterItsEvent) {
  for (const bool mouse : {true, false}) {
    SCOPED_TRACE(mouse ? "clicked" : "from the keyboard");
    openPaused();
    Script::setGameAttribute("Death Counter", Value(3));
    newSounds();
    if (mouse) {
      click(firstOfType(kRetryButton));
    } else {
      tap("Right");  // Resume -> Retry
      step();
      newSounds();
      tap("Enter");  // chosen on the release, seen in the next step
      step();
    }
    EXPECT_EQ(switching(), std::make_tuple(kPauseLab, 0.5, 0.2));
    EXPECT_EQ(newSounds(), (std::vector<std::pair<int32_t, int32_t>>{{605, 2}}));
    if (mouse) click(firstOfType(kRetryButton));
    int deathAt = -1, unpauseAt = -1;
    for (int ms = mouse ? 60 : 10; ms <= 490; ms += 10) {
      step();
      if (deathAt < 0 && number("Death Counter") == 4) deathAt = ms;
      if (unpauseAt < 0 && !Engine::paused) unpauseAt = ms;
    }
    EXPECT_EQ(number("Death Counter"), 4) << "counted once";
    EXPECT_NEAR(deathAt, 400, 10);
    EXPECT_NEAR(unpauseAt, mouse ? 450 : 400, 10);
    if (!mouse) {
      EXPECT_EQ(deathAt, unpauseAt);
    }
    EXPECT_GE(runUntilScene(kPauseLab, 100), 0);
  }
}

// Resume clicked: play goes on at once and the click sound follows; a press on a button dragged
// off it shows "2" then "1" and does nothing.
TEST_F(PauseButtons, game_ResumeByClickAndAPressDraggedOffTheButtons) {
  openPaused();
  for (const int32_t type : {kQuitButton, kRetryButton, kResumeButton}) {
    SCOPED_TRACE("type " + std::to_string(type));
    const ActorPtr button = firstOfType(type);
    click(button, false);
    EXPECT_EQ(button->getAnimation(), "2");
    host->platform().mouseMove(1, 1);
    step(2);
    EXPECT_EQ(button->getAnimation(), "1");
    host->platform().mouseUp();
    step(2);
    EXPECT_TRUE(Engine::paused);
    EXPECT_FALSE(Script::isTransitioning());
  }
  newSounds();
  click(firstOfType(kResumeButton));
  EXPECT_FALSE(Engine::paused);
  EXPECT_TRUE(actorsOfType(kResumeButton).empty());
  EXPECT_TRUE(actorsOfType(kQuitButton).empty());
  EXPECT_EQ(newSounds(), (std::vector<std::pair<int32_t, int32_t>>{{605, 2}}));
}

}  // namespace
}  // namespace scripttest
