// The bundled sample game's pause menu and options screens, played headless on one packing of the
// game shared by every test here: Esc in a level opens the pause screen, the arrows move its
// cursor, Resume, Retry and Quit do what they say; the options screen flips its settings, keeps
// them over a restart of the program on the same save folder, and the erase confirmation empties
// the progress list in the store.
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/store/SharedObject.h"
#include "scripts/GameScenario.h"
#include "scripts/SampleGame.h"
#include "virelon/models/Sound.h"
#include "virelon/utils/PlatformSaveStores.h"
#include "virelon/utils/SaveText.h"
#include "virelon/utils/Utils.h"

namespace scripttest {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kResume = 724, kQuit = 722, kRetry = 726, kMusicToggle = 728, kSoundToggle = 730;
constexpr int32_t kOverlay = 720, kPanel = 992, kPauseTitle = 1202, kMenuCursor = 1371;
constexpr int32_t kPauseExplorer = 487;

const fs::path& packedSample() { return scripttest::samplePackedGame(); }

class SampleMenus : public GameScenario {
 protected:
  void SetUp() override {
    GameScenario::SetUp();
    folder_ = fs::temp_directory_path() / ("vosk-options-store-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
  }
  void TearDown() override {
    GameScenario::TearDown();
    virelon::utils::Utils::setSaveStores(nullptr);
    fs::remove_all(folder_);
  }

  // The program started on the save folder, then taken to `scene` at once.
  void open(int32_t scene) {
    virelon::Input::store =
        std::make_shared<platform::SharedObjectStore>(folder_, std::make_shared<virelon::utils::SaveTextCodec>());
    virelon::utils::Utils::setSaveStores(std::make_shared<virelon::utils::PlatformSaveStores>(virelon::Input::store));
    startPacked(packedSample());
    if (scene != Script::getCurrentScene()) {
      Script::switchScene(scene);
      step(3);
    }
    ASSERT_EQ(Script::getCurrentScene(), scene);
  }
  // The program's end (its exit flush writes the stores) and a new start on the same folder,
  // loading the save as the start-up scenes do.
  void restart(int32_t scene) {
    GameScenario::TearDown();
    open(scene);
    Script::loadGame("mySave");
  }

  // Pressed in one step, released in the next, then `after` more steps.
  void press(const std::string& control, int after = 1) {
    tap(control);
    step(after);
  }

  ActorPtr live(int32_t type) { return firstOfType(type); }
  static double channelVolume(int channel) { return engine().channels[static_cast<size_t>(channel)]->volume; }
  static virelon::Engine& engine() { return *Engine::engine; }
  static Value pausePosition() { return Script::getValueForScene("Scene Behavior", "_Position"); }

  // The store as a new program run reads it: the value saved under `name` in "mySave".
  Value stored(const std::string& name) {
    platform::SharedObjectStore fresh(folder_, std::make_shared<virelon::utils::SaveTextCodec>());
    return fresh.getLocal("mySave")->data().get(name);
  }

  fs::path folder_;
};

// ---- pause menu --------------------------------------------------------------------------------

TEST_F(SampleMenus, game_EscInALevelShowsThePauseScreenInItsPlaces) {
  open(14);
  press("Esc");
  EXPECT_TRUE(Engine::paused);
  for (const int32_t type : {kOverlay, kResume, kQuit, kRetry, kMusicToggle, kSoundToggle, kPanel, kPauseTitle, kMenuCursor}) {
    EXPECT_EQ(actorsOfType(type).size(), 1u) << "type " << type;
  }
  // A 320 x 180 screen and 20 x 20 buttons: Resume at the bottom centre, 16 px up; Quit and
  // Retry 48 px to either side; the mute toggles' centres 16 px either side of the middle.
  struct Place {
    int32_t type;
    double x, y;
  };
  for (const Place& p : {Place{kResume, 150, 144}, Place{kQuit, 102, 144}, Place{kRetry, 198, 144},
                         Place{kMusicToggle, 134, 4}, Place{kSoundToggle, 166, 4}, Place{kPanel, 80, 38},
                         Place{kOverlay, 0, 0}}) {
    const ActorPtr a = live(p.type);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getScreenX(), p.x) << "type " << p.type;
    EXPECT_EQ(a->getScreenY(), p.y) << "type " << p.type;
  }
  EXPECT_DOUBLE_EQ(live(kOverlay)->alpha(), 0.5);
  EXPECT_EQ(live(kMusicToggle)->getAnimation(), "1");
}

TEST_F(SampleMenus, game_ArrowsMoveThePauseCursorAsTheMenuTableSays) {
  open(14);
  press("Esc");
  // Items: 0 music, 1 sounds, 2 Quit, 3 Resume, 4 Retry; the menu opens on Resume.
  struct Move {
    const char* control;
    int position;
    int32_t markedType;
  };
  const std::vector<Move> moves{{"Left", 2, kQuit},          {"Left", 2, kQuit},        {"Right", 3, kResume},
                                {"Right", 4, kRetry},        {"Right", 4, kRetry},      {"Up", 0, kMusicToggle},
                                {"Right", 1, kSoundToggle},  {"Right", 1, kSoundToggle}, {"Left", 0, kMusicToggle},
                                {"Down", 3, kResume},        {"Down", 3, kResume},      {"Up", 0, kMusicToggle}};
  EXPECT_EQ(pausePosition(), Value(3.0));
  for (const Move& m : moves) {
    press(m.control);
    EXPECT_EQ(pausePosition(), Value(double(m.position))) << "after " << m.control;
    const ActorPtr marked = live(m.markedType);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(live(kMenuCursor)->getScreenX(), marked->getScreenX() + 16) << "after " << m.control;
    EXPECT_EQ(live(kMenuCursor)->getScreenY(), marked->getScreenY() + 16) << "after " << m.control;
  }
}

TEST_F(SampleMenus, game_ResumeTakesThePauseScreenAwayAndPlayGoesOn) {
  open(14);
  step(20);
  press("Esc");
  const double x = live(kPauseExplorer)->getX(false);
  hold("Right");  // moves the menu's cursor from Resume to Retry, not the character
  step(20);
  release("Right");
  EXPECT_EQ(live(kPauseExplorer)->getX(false), x) << "nothing moves while paused";
  press("Left");  // back to Resume
  press("Enter", 2);
  EXPECT_FALSE(Engine::paused);
  for (const int32_t type : {kOverlay, kResume, kQuit, kRetry, kMusicToggle, kSoundToggle, kPanel, kPauseTitle, kMenuCursor}) {
    EXPECT_TRUE(actorsOfType(type).empty()) << "type " << type;
  }
  hold("Right");
  step(20);
  EXPECT_GT(live(kPauseExplorer)->getX(false), x);
}

TEST_F(SampleMenus, game_RetryReloadsTheLevelWithOneMoreDeath) {
  open(15);  // not a temple's first level, whose start resets the count
  Script::setGameAttribute("Death Counter", Value(3));
  press("Esc");
  press("Right");  // Resume -> Retry
  press("Enter");
  runTo(steps() + 100);
  EXPECT_EQ(Script::getCurrentScene(), 15);
  EXPECT_FALSE(Engine::paused);
  EXPECT_EQ(number("Death Counter"), 4);
  EXPECT_TRUE(actorsOfType(kRetry).empty());
  EXPECT_NE(live(kPauseExplorer), nullptr);
}

// Time-trial mode and the scene a quit from Level 01 leads to.
class SampleQuit : public SampleMenus, public ::testing::WithParamInterface<std::pair<int, int32_t>> {};

TEST_P(SampleQuit, game_QuitLeadsToTheTempleEntryOrItsTimeTrialScreen) {
  const auto [trialMode, target] = GetParam();
  open(14);
  Script::setGameAttribute("Time Trial Mode", Value(trialMode));
  Script::setGameAttribute("Levels Completed List", Value::list({Value(1)}));
  press("Esc");
  press("Left");  // Resume -> Quit
  press("Enter");
  ASSERT_FALSE(soundsPlayed().empty());
  EXPECT_EQ(soundsPlayed().back(), std::make_pair(489, 2));
  runTo(steps() + 160);
  EXPECT_EQ(Script::getCurrentScene(), target);
  EXPECT_EQ(attribute("Levels Completed List").toString(), "[1,0]") << "the start marker added";
}

INSTANTIATE_TEST_SUITE_P(game_PauseQuit, SampleQuit,
                         ::testing::Values(std::make_pair(0, 49), std::make_pair(1, 165)),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.first); });

TEST_F(SampleMenus, game_ThePauseMenuMutesAndRestoresTheMusicChannel) {
  open(14);
  Script::loopSoundOnChannel(Value(Script::getSound(614)), 0);
  press("Esc");
  press("Up");  // Resume -> music
  press("Enter");
  EXPECT_EQ(attribute("Mute Music"), Value(true));
  EXPECT_EQ(channelVolume(0), 0);
  EXPECT_EQ(live(kMusicToggle)->getAnimation(), "3");
  ASSERT_FALSE(audio->calls().empty());
  EXPECT_EQ(audio->calls().back().kind, platform::NullAudioCall::Kind::Transform);
  EXPECT_EQ(audio->calls().back().volume, 0) << "the playing music goes silent";
  press("Enter");
  EXPECT_EQ(attribute("Mute Music"), Value(false));
  EXPECT_DOUBLE_EQ(channelVolume(0), 0.85);
  EXPECT_EQ(live(kMusicToggle)->getAnimation(), "1");
  EXPECT_GT(audio->calls().back().volume, 0);
}

// In every temple's levels the music and sound switches answer both ways the player has: the M
// and N keys while playing, and a click on the pause screen's toggles (which work by releasing
// those same controls). The first level of each temple stands for its thirty.
TEST_F(SampleMenus, game_EveryTemplesLevelsMuteByKeyAndByThePauseScreensToggles) {
  open(14);
  for (const int32_t level : {14, 56, 57, 58, 171}) {
    SCOPED_TRACE("scene " + std::to_string(level));
    if (Script::getCurrentScene() != level) {
      Script::switchScene(level);
      for (int i = 0; i < 100 && Script::getCurrentScene() != level; ++i) step();
      step(3);
    }
    ASSERT_EQ(Script::getCurrentScene(), level);
    Script::setGameAttribute("Mute Music", Value(false));
    Script::setGameAttribute("Mute Sounds", Value(false));
    press("Mute Music");
    press("Mute Sounds");
    EXPECT_EQ(attribute("Mute Music"), Value(true)) << "M while playing";
    EXPECT_EQ(attribute("Mute Sounds"), Value(true)) << "N while playing";
    EXPECT_EQ(channelVolume(0), 0);
    press("Esc");
    ASSERT_TRUE(Engine::paused);
    clickOn(live(kMusicToggle));
    clickOn(live(kSoundToggle));
    EXPECT_EQ(attribute("Mute Music"), Value(false)) << "a click on the music toggle";
    EXPECT_EQ(attribute("Mute Sounds"), Value(false)) << "a click on the sound toggle";
    EXPECT_GT(channelVolume(0), 0);
    EXPECT_GT(channelVolume(1), 0);
    press("Esc");
    ASSERT_FALSE(Engine::paused);
  }
}

// ---- options screen ----------------------------------------------------------------------------

TEST_F(SampleMenus, game_OptionRowsFlipTheirSettings) {
  open(208);
  press("Enter");
  EXPECT_EQ(attribute("Mute Music"), Value(true));
  EXPECT_EQ(channelVolume(0), 0);
  press("Down");
  press("Enter");
  EXPECT_EQ(attribute("Mute Sounds"), Value(true));
  for (const int c : {1, 2, 3}) EXPECT_EQ(channelVolume(c), 0);
  press("Down");
  EXPECT_EQ(live(kMenuCursor)->getX(), 108);
  EXPECT_EQ(live(kMenuCursor)->getY(), 97);
  press("Enter");
  EXPECT_EQ(attribute("Fullscreen"), Value(true));
  EXPECT_TRUE(engine().isInFullScreen());
  EXPECT_TRUE(host->window().fullScreen()) << "the real window goes full screen";
  press("Enter");  // within 200 ms of the switch: ignored
  EXPECT_TRUE(engine().isInFullScreen());
  step(20);
  press("Enter");
  EXPECT_EQ(attribute("Fullscreen"), Value(false));
  EXPECT_FALSE(host->window().fullScreen());
  // Up from row 2 twice leads to row 0; Up again wraps to the back row, shown with "3".
  press("Up");
  press("Up");
  press("Up");
  EXPECT_EQ(live(kMenuCursor)->getAnimation(), "3");
  EXPECT_EQ(live(kMenuCursor)->getX(), 28);
  EXPECT_EQ(live(kMenuCursor)->getY(), 158);
}

TEST_F(SampleMenus, game_TheCollapseCounterIsSwitchedOffOnlyByItsToggle) {
  open(208);
  Script::setGameAttribute("Collapse Counter On", Value(true));
  press("Enter");  // music
  press("Down");
  press("Enter");  // sounds
  for (const int32_t other : {982, 1121, 1373, 1375}) clickOn(live(other));
  EXPECT_EQ(attribute("Collapse Counter On"), Value(true));
  EXPECT_EQ(attribute("Hide Controls"), Value(false)) << "the pads, hidden at first, shown";
  EXPECT_EQ(attribute("Player Skin"), Value(999));
  const size_t before = soundsPlayed().size();
  clickOn(live(984));
  EXPECT_EQ(attribute("Collapse Counter On"), Value(false));
  EXPECT_EQ(live(984)->getAnimation(), "3");
  ASSERT_GT(soundsPlayed().size(), before);
  ASSERT_FALSE(soundsPlayed().empty());
  EXPECT_EQ(soundsPlayed().back(), std::make_pair(605, 1));
}

TEST_F(SampleMenus, game_SettingsLeftThroughBackSurviveARestart) {
  open(208);
  press("Enter");  // music muted
  press("Down");
  press("Enter");  // sounds muted
  clickOn(live(982));
  Script::setGameAttribute("Collapse Counter On", Value(true));
  clickOn(live(984));
  press("Esc");
  runTo(steps() + 120);
  EXPECT_EQ(Script::getCurrentScene(), 45);
  restart(208);
  for (const char* name : {"Mute Music", "Mute Sounds"}) EXPECT_EQ(attribute(name), Value(true)) << name;
  EXPECT_EQ(attribute("Hide Controls"), Value(false)) << "the pads shown";
  EXPECT_EQ(attribute("Collapse Counter On"), Value(false));
}

TEST_F(SampleMenus, game_ErasingAfterTheConfirmationEmptiesTheStoredProgress) {
  open(208);
  Script::setGameAttribute("Levels Completed List", Value::list({Value(0), Value(1), Value(2)}));
  Script::saveGame("mySave");
  for (int i = 0; i < 3; ++i) press("Down");
  press("Enter");
  runTo(steps() + 110);
  ASSERT_EQ(Script::getCurrentScene(), 209);
  press("Enter");  // "no": back unchanged
  runTo(steps() + 110);
  ASSERT_EQ(Script::getCurrentScene(), 208);
  EXPECT_EQ(attribute("Levels Completed List").asList()->size(), 3u);
  Script::switchScene(209);
  step(3);
  press("Right");
  press("Enter");
  EXPECT_TRUE(attribute("Levels Completed List").asList()->empty());
  ASSERT_FALSE(soundsPlayed().empty());
  EXPECT_EQ(soundsPlayed().back(), std::make_pair(609, 2));
  runTo(steps() + 110);
  EXPECT_EQ(Script::getCurrentScene(), 208);
  const Value saved = stored("Levels Completed List");
  ASSERT_TRUE(saved.isList());
  EXPECT_TRUE(saved.asList()->empty());
}

}  // namespace
}  // namespace scripttest
