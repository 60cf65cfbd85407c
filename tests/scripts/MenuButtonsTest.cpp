// The actor-type scripts of the menu and screen buttons clicked with the mouse on the test scene
// "Button Lab" (900) of the packed sample game: each button is made there by its type, pressed and
// released over it, and the sound, the scene switch with its fades, the music and the values it
// changes are read off; the self-removing types and the decorations that follow the last level
// are checked the same way.
#include <optional>

#include "scripts/FrontEndGame.h"
#include "scripts/Pointer.h"
#include "virelon/graphics/transitions/FadeTransitions.h"
#include "virelon/models/Sound.h"

namespace scripttest {
namespace {

// A scene switch that has started: where to, and the lengths of its two fades (0 when plain).
struct Asked {
  int32_t scene;
  double out, in;
};

class MenuButtons : public FrontEndScenario {
 protected:
  void SetUp() override {
    FrontEndScenario::SetUp();
    openLab();
  }
  // The lab entered and emptied of its own buttons, so that only the actors a test makes are
  // under the pointer.
  void openLab() {
    bootInto(900);
    std::vector<ActorPtr> all;
    for (const auto& [id, a] : Engine::engine->allActors) all.push_back(a);
    for (const ActorPtr& a : all) Script::recycleActor(a);
    step();
  }
  void TearDown() override {
    Script::exitHook = nullptr;
    FrontEndScenario::TearDown();
  }

  // An actor of the type made on the front layer, its top-left corner at (x, y).
  static ActorPtr place(int32_t type, double x = 100, double y = 110) {
    return Script::createRecycledActor(Value(Script::getActorType(type)), x, y, 0);
  }
  void pointAt(double windowX, double windowY) {
    host->platform().mouseMove(windowX, windowY);
    step(2);
  }
  void pointAt(const ActorPtr& actor) {
    const auto [x, y] = windowPointOver(*actor);
    pointAt(x, y);
  }
  // The window pixel of a scene point (the lab's camera stands at its origin).
  static std::pair<double, double> windowPoint(double x, double y) {
    return {x * Engine::screenScaleX * Engine::SCALE + Engine::screenOffsetX,
            y * Engine::screenScaleY * Engine::SCALE + Engine::screenOffsetY};
  }
  // The pointer over the actor, the button pressed there and released: answers after the step in
  // which the release reached the actor, so timings count from that step.
  void click(const ActorPtr& actor) {
    pointAt(actor);
    press();
  }
  void press() {
    host->platform().mouseDown();
    step(2);
    host->platform().mouseUp();
    step();
  }

  // The switch that the last step started, if one runs.
  static std::optional<Asked> asked() {
    const Engine& e = *Engine::engine;
    if (!Script::isTransitioning() || !e.leave) return std::nullopt;
    const auto* out = dynamic_cast<const virelon::graphics::FadeOutTransition*>(e.leave.get());
    const auto* in = dynamic_cast<const virelon::graphics::FadeInTransition*>(e.enter.get());
    return Asked{e.sceneToEnter, out ? out->getDuration() : 0, in ? in->getDuration() : 0};
  }
  // The fade running on a channel's volume: its length in ms, 0 when none runs.
  static int32_t channelFade(int channel) {
    const auto& tween = Engine::engine->channels[size_t(channel)]->tweenVolume;
    return tween && tween->active && tween->endValue == 0 ? tween->duration : 0;
  }
  static void menuMusic() { Script::loopSoundOnChannel(Value(Script::getSound(612)), 0); }
  static Value pressedLock(const ActorPtr& button) { return button->getValue("ActorEvents 1369", "_Pressed"); }
};

// Every button that leads to a scene: the sound of the click, the scene and the two fades, the
// music on channel 0 faded out (and over how long) or left alone, and the music looped on channel
// 0 later (and when, counted from the click).
TEST_F(MenuButtons, game_EachSceneButtonPlaysItsSoundAndSwitchesWithItsFades) {
  struct Row {
    int32_t type;
    std::vector<int32_t> completed;
    std::pair<int32_t, int32_t> sound;
    Asked target;
    int32_t musicFadeMs;
    int32_t newMusic, newMusicMs;
  };
  const Row rows[] = {
      {570, {0, 1, 2}, {489, 2}, {46, 0.3, 0.3}, 0, 0, 0},
      {570, {0}, {489, 2}, {50, 1.5, 1.0}, 1300, 613, 1400},
      {570, {}, {489, 2}, {50, 1.5, 1.0}, 1300, 613, 1400},
      {576, {0}, {605, 2}, {208, 0.4, 0.4}, 0, 0, 0},
      {1204, {0}, {605, 2}, {169, 0.4, 0.4}, 0, 0, 0},
      {1379, {0}, {605, 2}, {209, 0.5, 0.5}, 0, 0, 0},
      {1383, {0}, {605, 2}, {208, 0.5, 0.5}, 0, 0, 0},
      {1385, {0, 1, 2, 30}, {609, 2}, {208, 0.5, 0.5}, 0, 0, 0},
      {639, {0}, {489, 2}, {50, 1.0, 0.5}, 800, 613, 900},
      {586, {0}, {489, 2}, {49, 0.4, 0.3}, 0, 0, 0},
  };
  bool first = true;
  for (const Row& r : rows) {
    SCOPED_TRACE("type " + std::to_string(r.type) + ", " + std::to_string(r.completed.size()) + " completed");
    if (!first) openLab();
    first = false;
    auto list = std::make_shared<core::List>();
    for (int32_t n : r.completed) list->push_back(Value(n));
    Script::setGameAttribute("Levels Completed List", Value(list));
    menuMusic();
    const ActorPtr button = place(r.type);
    ASSERT_NE(button, nullptr);
    newSounds();
    pointAt(button);
    host->platform().mouseDown();
    step(2);
    if (r.type != 1379 && r.type != 1383 && r.type != 1385) {
      EXPECT_EQ(button->getAnimation(), r.type == 1204 ? "6" : "2") << "the pressed look";
    }
    host->platform().mouseUp();
    step();
    const auto sounds = newSounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), r.sound), sounds.end());
    const auto switching = asked();
    ASSERT_TRUE(switching.has_value());
    EXPECT_EQ(switching->scene, r.target.scene);
    EXPECT_DOUBLE_EQ(switching->out, r.target.out);
    EXPECT_DOUBLE_EQ(switching->in, r.target.in);
    EXPECT_EQ(channelFade(0), r.musicFadeMs) << "the music on channel 0";
    if (r.type != 1379 && r.type != 1383 && r.type != 1385) {
      EXPECT_EQ(button->getAnimation(), r.type == 1204 ? "5" : "1") << "the normal look again";
    }
    if (r.newMusic != 0) {
      step(r.newMusicMs / 10 - 2);
      EXPECT_EQ(loops(r.newMusic, 0), 0) << "not yet";
      step(2);
      EXPECT_EQ(loops(r.newMusic, 0), 1) << "looped on channel 0 " << r.newMusicMs << " ms after the click";
    }
    if (r.type == 1385) {
      EXPECT_EQ(attribute("Levels Completed List").toString(), "[]");
      EXPECT_TRUE(Engine::engine->isShaking);
      EXPECT_EQ(Engine::engine->shakeTimer, 500 - 10) << "shaking 0.5 s from the click";
      EXPECT_DOUBLE_EQ(Engine::engine->shakeIntensity, 0.02);
      platform::SharedObjectStore stored(storeFolder, std::make_shared<virelon::utils::SaveTextCodec>());
      EXPECT_EQ(stored.getLocal("mySave")->data().get("Levels Completed List").toString(), "[]")
          << "saved before the screen changes";
    }
    // A second click while the fade runs changes nothing.
    const size_t before = soundsPlayed().size();
    const ActorPtr again = place(r.type, 10, 110);
    click(again);
    EXPECT_EQ(soundsPlayed().size(), before) << "no sound while the transition runs";
    EXPECT_EQ(asked()->scene, r.target.scene);
  }
}

// The two level-select buttons act only on a release over them: a press dragged off shows "2"
// then "1" and does nothing; a press begun elsewhere and released over the button is a click;
// with their behaviour disabled none of their listeners reacts.
TEST_F(MenuButtons, game_TheLevelSelectButtonsActOnlyOnAReleaseOverThem) {
  for (const auto& [type, target] : {std::pair{639, 50}, std::pair{586, 49}}) {
    SCOPED_TRACE("type " + std::to_string(type));
    openLab();
    const ActorPtr button = place(type);
    newSounds();
    pointAt(button);
    host->platform().mouseDown();
    step(2);
    EXPECT_EQ(button->getAnimation(), "2");
    pointAt(1, 1);
    EXPECT_EQ(button->getAnimation(), "1") << "the pointer left it";
    host->platform().mouseUp();
    step(2);
    EXPECT_TRUE(newSounds().empty());
    EXPECT_FALSE(Script::isTransitioning());

    button->disableBehavior("ActorEvents " + std::to_string(type));
    click(button);
    EXPECT_TRUE(newSounds().empty()) << "disabled";
    EXPECT_FALSE(Script::isTransitioning());
    button->enableBehavior("ActorEvents " + std::to_string(type));

    pointAt(1, 1);
    host->platform().mouseDown();
    step(2);
    pointAt(button);
    host->platform().mouseUp();
    step();
    EXPECT_EQ(newSounds(), (std::vector<std::pair<int32_t, int32_t>>{{489, 2}}));
    ASSERT_TRUE(asked().has_value());
    EXPECT_EQ(asked()->scene, target);
  }
}

// The buttons placed by their own scripts, on the 320 x 180 screen.
TEST_F(MenuButtons, game_ButtonsTakeTheirPlacesOnTheScreen) {
  struct Row {
    int32_t type;
    char edge;  // 'b' bottom centre, 'r' bottom right, 'l' bottom left, 't' top right 6 px in, 'c' top right corner
  };
  for (const Row& r : {Row{570, 'b'}, Row{1390, 'r'}, Row{576, 'l'}, Row{1204, 't'}, Row{1363, 'c'}}) {
    SCOPED_TRACE("type " + std::to_string(r.type));
    const ActorPtr a = place(r.type, 100, 100);
    step();
    const double w = a->getWidth(), h = a->getHeight();
    const double x = r.edge == 'b' ? 160 - w / 2 : r.edge == 'l' ? 0 : r.edge == 't' ? 320 - w - 6 : 320 - w;
    const double y = r.edge == 't' || r.edge == 'c' ? 0 : 180 - h;
    EXPECT_NEAR(a->getScreenX(), x, 0.5);
    EXPECT_NEAR(a->getScreenY(), y, 0.5);
    if (r.type == 576) {
      const ActorPtr companion = firstOfType(578);
      ASSERT_NE(companion, nullptr);
      EXPECT_NEAR(companion->getScreenX(), std::round(a->getScreenX()) + w + 4, 0.5) << "4 px to the right";
      EXPECT_NEAR(companion->getScreenY(), a->getScreenY(), 0.5) << "top edges level";
    }
    if (r.type == 1204) {
      EXPECT_EQ(a->getAnimation(), "5");
    }
    if (r.type == 1363) {
      EXPECT_FALSE(a->drawActor) << "never drawn";
    }
  }
}

// The exit button plays its sound and ends the program, but only when no transition runs.
TEST_F(MenuButtons, game_TheExitButtonEndsTheProgramUnlessATransitionRuns) {
  std::vector<int> exits;
  Script::exitHook = [&exits](int code) { exits.push_back(code); };
  const ActorPtr exit = place(1390);
  newSounds();
  click(exit);
  EXPECT_EQ(newSounds(), (std::vector<std::pair<int32_t, int32_t>>{{774, 1}}));
  EXPECT_EQ(exits, std::vector<int>{0});
  Script::switchScene(900, Script::createFadeOut(1.0, 0), Script::createFadeIn(0.5, 0));
  step();
  click(exit);
  EXPECT_EQ(newSounds(), (std::vector<std::pair<int32_t, int32_t>>{{774, 1}}));
  EXPECT_EQ(exits, std::vector<int>{0}) << "the program goes on";
}

// The click lock holds for 400 ms after an accepted click; a click meanwhile only shows "1".
TEST_F(MenuButtons, game_TheClickLockHolds400MsAfterEachAcceptedClick) {
  const ActorPtr button = place(1369);
  EXPECT_EQ(pressedLock(button), Value(false));
  click(button);
  EXPECT_EQ(pressedLock(button), Value(true));
  EXPECT_EQ(button->getAnimation(), "1");
  click(button);  // 50 ms after the first: ignored, the lock still runs from the first
  EXPECT_EQ(pressedLock(button), Value(true));
  step(40 - 5 - 2);
  EXPECT_EQ(pressedLock(button), Value(true)) << "380 ms after the accepted click";
  step(3);
  EXPECT_EQ(pressedLock(button), Value(false)) << "410 ms after it";
  click(button);
  EXPECT_EQ(pressedLock(button), Value(true)) << "accepted again";
  EXPECT_EQ(Script::getCurrentScene(), 900);
  EXPECT_FALSE(Script::isTransitioning());
}

// The four types that leave play while they are made are never seen, and a click where they were
// made does nothing.
TEST_F(MenuButtons, game_TheSelfRecyclingButtonsAreNeverShownNorClicked) {
  for (const int32_t type : {1194, 1224, 1234, 1367}) {
    SCOPED_TRACE("type " + std::to_string(type));
    const ActorPtr a = place(type, 200, 110);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->isAlive());
    EXPECT_TRUE(a->recycled);
    newSounds();
    const auto [x, y] = windowPoint(210, 120);
    pointAt(x, y);
    press();
    EXPECT_TRUE(newSounds().empty());
    EXPECT_FALSE(Script::isTransitioning());
    EXPECT_EQ(Script::getCurrentScene(), 900);
  }
}

// The decorations that follow the last level: the sparkling one takes its look "2" and makes a
// sparkle every 600 ms in its band and another 100 ms later in the band to its right; the other is
// drawn only then. Both decide when they are made.
TEST_F(MenuButtons, game_TheLastLevelsDecorationsShowOnlyOnceItIsWon) {
  // A random place between two bounds, whichever way round they come.
  const auto within = [](double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); };
  for (const bool won : {false, true}) {
    SCOPED_TRACE(won ? "level 150 won" : "level 150 not won");
    progress(won ? std::initializer_list<int32_t>{0, 150} : std::initializer_list<int32_t>{0, 1});
    const ActorPtr sparkling = place(563, 100, 60);
    const std::string look = sparkling->getAnimation();
    const ActorPtr shown = place(1187, 200, 60);
    EXPECT_EQ(shown->drawActor, won);
    progress({0, 150});  // too late for these two
    const double x0 = std::round(sparkling->getX()), y0 = std::round(sparkling->getY());
    const double w = sparkling->getWidth(), h = sparkling->getHeight();
    // The sparkles made in each step, by the time of the step (ms since the decoration was made).
    std::vector<std::pair<int, ActorPtr>> made;
    for (int ms = 10; ms <= 1310; ms += 10) {
      const ActorPtr last = Script::getLastCreatedActor();
      step();
      const ActorPtr now = Script::getLastCreatedActor();
      if (now != last && now && now->getType()->ID == 619) made.emplace_back(ms, now);
    }
    if (!won) {
      EXPECT_EQ(sparkling->getAnimation(), look);
      EXPECT_TRUE(made.empty());
      continue;
    }
    EXPECT_EQ(sparkling->getAnimation(), "2");
    ASSERT_EQ(made.size(), 4u) << "at 600, 700, 1200 and 1300 ms";
    for (size_t i = 0; i < made.size(); ++i) {
      const auto& [ms, sparkle] = made[i];
      EXPECT_NEAR(ms, (i / 2 + 1) * 600 + (i % 2) * 100, 10) << "sparkle " << i;
      if (i % 2 == 0) {
        EXPECT_TRUE(within(sparkle->getX(), x0 - 4, x0 + w - 4)) << sparkle->getX();
        EXPECT_TRUE(within(sparkle->getY(), y0 + 32, y0 + h - 8)) << sparkle->getY();
      } else {
        EXPECT_TRUE(within(sparkle->getX(), x0 + 57, x0 + 149)) << sparkle->getX();
        EXPECT_TRUE(within(sparkle->getY(), y0 - 4, y0 + 40)) << sparkle->getY();
      }
    }
    Script::recycleActor(sparkling);
    Script::recycleActor(shown);
  }
}

// The full-screen toggle stores the mode it switches to, switches and shows the current mode from
// the next drawing, whoever changed it.
TEST_F(MenuButtons, game_TheFullScreenToggleStoresSwitchesAndShowsTheMode) {
  const ActorPtr toggle = place(1377);
  step();
  ASSERT_FALSE(Engine::engine->isInFullScreen());
  EXPECT_EQ(toggle->getAnimation(), "2") << "window mode";
  newSounds();
  click(toggle);
  EXPECT_EQ(attribute("Fullscreen"), Value(true));
  EXPECT_TRUE(Engine::engine->isInFullScreen());
  EXPECT_EQ(newSounds(), (std::vector<std::pair<int32_t, int32_t>>{{605, 2}}));
  step();
  EXPECT_EQ(toggle->getAnimation(), "1");
  click(toggle);
  EXPECT_EQ(attribute("Fullscreen"), Value(false));
  EXPECT_FALSE(Engine::engine->isInFullScreen());
  step();
  EXPECT_EQ(toggle->getAnimation(), "2");
  Script::toggleFullScreen();  // by other means
  step();
  EXPECT_EQ(toggle->getAnimation(), "1");
  EXPECT_EQ(attribute("Fullscreen"), Value(false)) << "only a click stores the mode";
  Script::toggleFullScreen();
}

// The hidden corner spot of the time-trial screens sends "Confetti" to the scene on every click,
// with no test of a running transition.
TEST_F(MenuButtons, game_TheCornerSpotThrowsConfettiOnEveryClick) {
  bootInto(165);
  for (const ActorPtr& own : actorsOfType(1363)) Script::recycleActor(own);  // the screen's own spot
  const ActorPtr spot = place(1363);
  step();
  ASSERT_NE(spot, nullptr);
  const size_t before = actorsOfType(1360).size();
  click(spot);
  EXPECT_EQ(actorsOfType(1360).size(), before + 35) << "one throw of 35 pieces";
  Script::switchScene(165, Script::createFadeOut(1.0, 0), Script::createFadeIn(0.5, 0));
  step();
  click(spot);
  EXPECT_EQ(actorsOfType(1360).size(), before + 70) << "again, while a transition runs";
}

}  // namespace
}  // namespace scripttest
