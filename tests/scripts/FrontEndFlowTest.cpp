// The game from its start, on the packed sample game with keys only (and once with a gamepad
// only): boot, loading and logo at their written times, the title, the first temple's intro and
// Level 01 on a fresh save; Level 01 won, the progress survives a restart of the program,
// and the hub and the level select then open Level 02; settings saved in the options are in force
// after a restart.
#include <algorithm>
#include <map>

#include "platform/app/Joysticks.h"
#include "scripts/FrontEndGame.h"

namespace scripttest {
namespace {

class FrontEndFlow : public FrontEndScenario {
 protected:
  // Runs until the current scene is `scene`; the step (counted from boot) it first was, or -1.
  int stepOfScene(int32_t scene, int limit = 1500) {
    for (int i = 0; i < limit; ++i) {
      if (Script::getCurrentScene() == scene) return steps();
      step();
    }
    return -1;
  }
  // Boot to the title and past its fade-in; checks the road's timing on the way.
  void toTitle() {
    ASSERT_EQ(Script::getCurrentScene(), 51);
    const int loading = stepOfScene(52), logo = stepOfScene(53), title = stepOfScene(45);
    // 1000 ms in the boot scene, then an immediate leave; 2500 ms in the loading scene and its
    // 1.0 s fade-out; 2000 ms of logo and an immediate leave.
    EXPECT_NEAR(loading, 100, 2);
    EXPECT_NEAR(logo, loading + 350, 2);
    EXPECT_NEAR(title, logo + 200, 2);
    waitWhileTransitioning();
  }
  static bool listHolds(double n) {
    const core::List* list = attribute("Levels Completed List").getIfList();
    return list != nullptr && std::find(list->begin(), list->end(), Value(int32_t(n))) != list->end();
  }
};

TEST_F(FrontEndFlow, game_FromStartUpToLevel02AcrossARestart) {
  boot();
  toTitle();
  const auto music = soundsPlayed();
  EXPECT_NE(std::find(music.begin(), music.end(), std::make_pair(612, 0)), music.end()) << "the menu music";
  // A fresh save: start leads to the first temple's intro, and from there to Level 01.
  tap("Enter");
  ASSERT_GE(runUntilScene(50), 0);
  step(80);  // the intro skips once it is shown
  tap("Esc");
  ASSERT_GE(runUntilScene(14), 0);
  ASSERT_TRUE(winFirstTempleLevel());
  ASSERT_GE(runUntilScene(15), 0) << "the win leads on to Level 02";
  EXPECT_TRUE(listHolds(1));

  // Level 01 won and saved: after a restart the title leads to the hub, the hub into the first
  // temple, whose level select shows Level 02 open and Level 03 locked.
  restart();
  toTitle();
  EXPECT_TRUE(listHolds(1)) << "the loading scene read the save back";
  tap("Enter");
  ASSERT_GE(runUntilScene(46), 0);
  tap("Enter");
  ASSERT_GE(runUntilScene(49), 0);
  std::map<double, std::string> looks;
  for (const ActorPtr& button : actorsOfType(kLevelButton)) {
    const auto script = scriptOf("Stage Select Button Behavior", button);
    if (script) looks[script->getMember("_UnlockNumber").asFloat()] = button->getAnimation();
  }
  ASSERT_EQ(looks.size(), 30u);
  EXPECT_EQ(looks[0], "1");
  EXPECT_EQ(looks[1], "1") << "Level 02 is open";
  EXPECT_EQ(looks[2], "3") << "Level 03 is locked";
  tap("Right");
  step(3);
  tap("Enter");
  ASSERT_GE(runUntilScene(15), 0);
  EXPECT_EQ(number("Death Counter"), 11) << "entered from the menu; only a temple's first level clears it";
}

TEST_F(FrontEndFlow, game_AGamepadAloneLeadsFromTheTitleThroughTheHubIntoALevel) {
  // Joystick 0's buttons 7 and 1 count as "Enter" and "Esc", its hat as the arrows.
  const auto connectPad = [this] { host->fakeJoysticks().connect(0, "Test Pad", 2); };
  const auto press = [this](int button) {
    host->fakeJoysticks().buttonDown(0, button);
    step();
    host->fakeJoysticks().buttonUp(0, button);
    step(3);
  };
  const auto push = [this](int hat) {
    host->fakeJoysticks().hat(0, hat);
    step();
    host->fakeJoysticks().hat(0, 0);
    step(3);
  };
  boot();
  connectPad();
  toTitle();
  press(7);
  ASSERT_GE(runUntilScene(50), 0) << "a fresh save starts the first temple's intro";
  step(80);
  press(1);
  ASSERT_GE(runUntilScene(14), 0);

  // With Level 01 won, the title leads to the hub, the hub into the first temple and its level
  // select into Level 02.
  progress({0, 1});
  Script::saveGame("mySave");
  restart();
  connectPad();
  toTitle();
  press(7);
  ASSERT_GE(runUntilScene(46), 0);
  press(7);
  ASSERT_GE(runUntilScene(49), 0);
  push(platform::Joystick::kHatRight);
  press(7);
  ASSERT_GE(runUntilScene(15), 0);
}

// Settings chosen in the options and saved there are read back by the loading scene of the next
// run and put in force by the first scenes that apply them: the window full screen, the music and
// the effects silent on their channels.
TEST_F(FrontEndFlow, game_SettingsSavedInTheOptionsAreInForceAfterARestart) {
  bootInto(208);
  clickOn(firstOfType(1373));
  clickOn(firstOfType(1375));
  EXPECT_EQ(attribute("Mute Music"), Value(true)) << "the switches answer the mouse";
  EXPECT_EQ(attribute("Mute Sounds"), Value(true));
  tap("Down");
  step();
  tap("Down");
  step();
  tap("Enter");
  step(30);
  EXPECT_EQ(attribute("Fullscreen"), Value(true));
  tap("Esc");
  ASSERT_GE(runUntilScene(45), 0) << "the options save as they are left";

  restart();
  EXPECT_FALSE(host->window().fullScreen());
  toTitle();
  for (const char* name : {"Mute Music", "Mute Sounds", "Fullscreen"}) EXPECT_EQ(attribute(name), Value(true)) << name;
  EXPECT_TRUE(host->window().fullScreen()) << "the loading scene made the window full screen";
  EXPECT_TRUE(Engine::engine->isInFullScreen());
  for (const int channel : {0, 1, 2, 3}) {
    EXPECT_EQ(Engine::engine->channels[static_cast<size_t>(channel)]->volume, 0) << "channel " << channel;
  }
}

// The on-screen pads stand in for the keys on a touch screen: on the desktop a new game starts
// with them hidden. The options' controls switch shows them, and a player who turns them on finds
// them in the levels after a restart.
TEST_F(FrontEndFlow, game_TheOnScreenPadsStartHiddenAndTheOptionsShowThemForGood) {
  const auto pads = [this](bool shown) {
    for (const int32_t type : {542, 544, 546, 548}) {
      const ActorPtr pad = firstOfType(type);
      ASSERT_NE(pad, nullptr) << "type " << type << " in Level 01";
      EXPECT_EQ(pad->drawsImage(), shown) << "type " << type;
    }
  };
  bootInto(14);
  EXPECT_EQ(attribute("Hide Controls"), Value(true));
  pads(false);
  bootInto(208);
  const ActorPtr toggle = firstOfType(982);
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->getAnimation(), "3") << "the switch shows the pads hidden";
  clickOn(toggle);
  EXPECT_EQ(attribute("Hide Controls"), Value(false));
  EXPECT_EQ(toggle->getAnimation(), "1");
  tap("Esc");
  ASSERT_GE(runUntilScene(45), 0) << "the options save as they are left";
  restart();
  toTitle();
  EXPECT_EQ(attribute("Hide Controls"), Value(false)) << "read back from the save";
  Engine::engine->switchScene(14);
  ASSERT_GE(runUntilScene(14), 0);
  pads(true);
}

}  // namespace
}  // namespace scripttest
