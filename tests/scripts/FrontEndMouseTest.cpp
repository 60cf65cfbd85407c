// The mute switches answer the mouse in every scene that places them, because each of those
// scenes runs the music player that turns the switch's simulated release into the setting and the
// channel volumes: the options' switches, the hub's and the level select's toggles, and the pause
// menu's toggles over a level. The gallery's link button opens its page through the program's
// browser call (a recording one here).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/UrlOpener.h"
#include "scripts/FrontEndGame.h"

namespace scripttest {
namespace {

struct MuteSwitch {
  int32_t scene;
  int32_t type;
  const char* setting;
  const char* mutedLook;
  bool paused;  // opened by the pause menu over the level
};

const MuteSwitch kSwitches[] = {
    {208, 1373, "Mute Music", "2", false}, {208, 1375, "Mute Sounds", "2", false},
    {46, 986, "Mute Music", "3", false},   {46, 988, "Mute Sounds", "3", false},
    {49, 986, "Mute Music", "3", false},   {49, 988, "Mute Sounds", "3", false},
    {59, 986, "Mute Music", "3", false},   {100, 988, "Mute Sounds", "3", false},
    {126, 986, "Mute Music", "3", false},  {173, 988, "Mute Sounds", "3", false},
    {14, 728, "Mute Music", "3", true},    {14, 730, "Mute Sounds", "3", true},
};

class FrontEndMuteSwitches : public FrontEndScenario, public ::testing::WithParamInterface<MuteSwitch> {
 protected:
  static double volume(int channel) { return Engine::engine->channels[static_cast<size_t>(channel)]->volume; }
  // The volumes of the setting's channels all equal `v`.
  static void expectVolumes(const std::string& setting, double v) {
    if (setting == "Mute Music") {
      EXPECT_DOUBLE_EQ(volume(0), v);
    } else {
      for (const int channel : {1, 2, 3}) EXPECT_DOUBLE_EQ(volume(channel), v) << "channel " << channel;
    }
  }
};

TEST_P(FrontEndMuteSwitches, game_AClickTogglesTheSettingAndItsChannels) {
  const MuteSwitch& s = GetParam();
  bootInto(s.scene);
  if (s.paused) {
    tap("Esc");
    step(2);
    ASSERT_TRUE(Engine::paused);
  }
  ActorPtr button = firstOfType(s.type);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getAnimation(), "1");
  clickOn(button);
  EXPECT_EQ(attribute(s.setting), Value(true));
  EXPECT_EQ(button->getAnimation(), s.mutedLook);
  expectVolumes(s.setting, 0);
  clickOn(button);
  EXPECT_EQ(attribute(s.setting), Value(false));
  EXPECT_EQ(button->getAnimation(), "1");
  expectVolumes(s.setting, 0.8);
}

INSTANTIATE_TEST_SUITE_P(Scenes, FrontEndMuteSwitches, ::testing::ValuesIn(kSwitches),
                         [](const ::testing::TestParamInfo<MuteSwitch>& info) {
                           return "scene" + std::to_string(info.param.scene) + "_type" +
                                  std::to_string(info.param.type);
                         });

class FrontEndLinks : public FrontEndScenario {
 protected:
  void SetUp() override {
    FrontEndScenario::SetUp();
    auto opener = std::make_unique<platform::UrlOpener>(platform::UrlOpener::Mode::Record);
    browser = opener.get();
    Script::useUrlOpener(std::move(opener));
  }
  void TearDown() override {
    FrontEndScenario::TearDown();
    Script::useUrlOpener(nullptr);
  }
  platform::UrlOpener* browser = nullptr;
};

TEST_F(FrontEndLinks, game_TheGallerysLinkButtonOpensItsPageOnAClick) {
  bootInto(47);
  const ActorPtr link = firstOfType(1300);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->getScreenX(), link->getX()) << "fixed to the screen";
  clickOn(link);
  EXPECT_EQ(browser->opened(), std::vector<std::string>{"https://example.com/"});
}

// The title's entries answer a click as their keyboard rows do: the two link buttons open the
// pages of their rows and the credits entry leads to the credits.
TEST_F(FrontEndLinks, game_TheTitlesLinkAndCreditsEntriesAnswerAClick) {
  bootInto(45);
  clickOn(firstOfType(574));
  clickOn(firstOfType(572));
  EXPECT_EQ(browser->opened(), (std::vector<std::string>{"https://twitter.com/", "https://www.facebook.com/"}));
  clickOn(firstOfType(578));
  EXPECT_GE(runUntilScene(48), 0) << "a click on the credits entry";
}

// The ways back to the title take a click where the keyboard menus show them: the temple select's
// back entry and the credits' back button (in the lower left corner, where the credits keep the
// menu cursor).
TEST_F(FrontEndLinks, game_TheWaysBackToTheTitleAnswerAClick) {
  for (const auto& [scene, type] : {std::pair{46, 582}, std::pair{48, kBackButton}}) {
    bootInto(scene);
    clickOn(firstOfType(type));
    EXPECT_GE(runUntilScene(45), 0) << "a click on type " << type << " in scene " << scene;
  }
}

// Every row of the options screen but the way back takes a click on the button beside it, no two
// of the screen's mouse targets overlap (the hidden unlock and reset corners included, which act
// after a run of clicks), and the erase screen's two answers take a click: the full-screen switch shows
// the mode it is in and switches it, the erase row's button leads to the erase screen, whose "no"
// leads back with the progress kept and whose "yes" empties it, saves and leads back.
class FrontEndOptionsByMouse : public FrontEndScenario {
 protected:
  static std::string box(const ActorPtr& a) {
    return "(" + std::to_string(a->getX()) + ", " + std::to_string(a->getY()) + ") " + std::to_string(a->getWidth()) +
           " x " + std::to_string(a->getHeight());
  }
  static bool overlap(const ActorPtr& a, const ActorPtr& b) {
    return a->getX() < b->getX() + b->getWidth() && b->getX() < a->getX() + a->getWidth() &&
           a->getY() < b->getY() + b->getHeight() && b->getY() < a->getY() + a->getHeight();
  }
  // A click on the one actor of the type in the current scene, then the steps to the next scene.
  void clickTo(int32_t type, int32_t scene) {
    const ActorPtr button = firstOfType(type);
    ASSERT_NE(button, nullptr) << "type " << type << " in scene " << Script::getCurrentScene();
    clickOn(button);
    ASSERT_GE(runUntilScene(scene), 0) << "a click on type " << type;
  }
};

TEST_F(FrontEndOptionsByMouse, game_TheOptionsAndEraseRowsAreChosenByAClick) {
  bootInto(208);
  progress({0, 1, 2});
  const std::vector<int32_t> rowButtons = {1373, 1375, 1377, 1379};
  std::vector<ActorPtr> buttons;
  for (const int32_t type : rowButtons) {
    buttons.push_back(firstOfType(type));
    ASSERT_NE(buttons.back(), nullptr) << "type " << type << " on the options screen";
    EXPECT_TRUE(buttons.back()->drawsImage()) << type;
  }
  std::vector<ActorPtr> targets;
  for (const auto& [id, actor] : Engine::engine->allActors) {
    if (actor && actor->isAlive() && actor->mouseOverListeners && !actor->mouseOverListeners->empty()) {
      targets.push_back(actor);
    }
  }
  EXPECT_GE(targets.size(), rowButtons.size() + 5) << "the row buttons, three switches, two corners";
  for (size_t i = 0; i < targets.size(); ++i) {
    for (size_t j = i + 1; j < targets.size(); ++j) {
      EXPECT_FALSE(overlap(targets[i], targets[j]))
          << targets[i]->getType()->ID << " at " << box(targets[i]) << " and " << targets[j]->getType()->ID << " at "
          << box(targets[j]);
    }
  }

  const ActorPtr screen = buttons[2];
  ASSERT_FALSE(Engine::engine->isInFullScreen());
  EXPECT_EQ(screen->getAnimation(), "2") << "the window";
  clickOn(screen);
  EXPECT_TRUE(Engine::engine->isInFullScreen());
  EXPECT_EQ(attribute("Fullscreen"), Value(true));
  EXPECT_EQ(screen->getAnimation(), "1") << "full screen";
  clickOn(screen);
  EXPECT_FALSE(Engine::engine->isInFullScreen());
  EXPECT_EQ(screen->getAnimation(), "2");

  clickTo(1379, 209);
  clickTo(1383, 208);
  EXPECT_TRUE(listHolds(attribute("Levels Completed List"), 2)) << "\"no\" keeps the progress";
  clickTo(1379, 209);
  clickTo(1385, 208);
  const core::List* left = attribute("Levels Completed List").getIfList();
  ASSERT_NE(left, nullptr);
  EXPECT_TRUE(left->empty()) << "\"yes\" erases the progress";
}

}  // namespace
}  // namespace scripttest
