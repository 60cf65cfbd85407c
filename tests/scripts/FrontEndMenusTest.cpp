// The front end's keyboard menus on the packed sample game: the level select (scene 49), the
// title (45) and the temple select (46), their moves with the edges of each row, their locked
// entries and where each entry leads, and the music player's mute controls.
#include <algorithm>
#include <map>

#include "scripts/FrontEndGame.h"

namespace scripttest {
namespace {

using Sounds = std::vector<std::pair<int32_t, int32_t>>;

constexpr const char* kLevelMenu = "Level Select Menu Keyboard 01";
constexpr const char* kTitleMenu = "Title Keyboard Controls";
constexpr const char* kTempleMenu = "Dungeon Select Keyboard Controls";

class FrontEndMenus : public FrontEndScenario {
 protected:
  // From `from`, one press of the control: the place the menu's attribute holds afterwards.
  double moveFrom(const char* menu, const char* field, double from, const char* control) {
    setSceneValue(menu, field, Value(from));
    tap(control);
    step(3);  // past the level select's 20 ms lock
    return sceneValue(menu, field).asFloat();
  }
  // Enter on a place; the scene reached once the switch is over (the same scene when none).
  int32_t enterFrom(const char* menu, const char* field, double place, const char* control = "Enter") {
    setSceneValue(menu, field, Value(place));
    tap(control);
    step(2);
    waitWhileTransitioning();
    return Script::getCurrentScene();
  }
};

struct Move {
  double from;
  const char* control;
  double to;
};

TEST_F(FrontEndMenus, game_LevelSelectMovesOverItsGridWrappingAtTheEdges) {
  bootInto(49);
  const Move moves[] = {
      {1, "Right", 2},  {4, "Right", 0},   {0, "Right", 1},  {0, "Left", 4},   {1, "Left", 0},  {5, "Left", 11},
      {11, "Right", 5}, {18, "Right", 12}, {25, "Right", 19}, {26, "Left", 31}, {31, "Right", 26}, {30, "Right", 31},
      {31, "Left", 30}, {1, "Up", 31},     {2, "Up", 31},    {3, "Up", 26},    {9, "Up", 0},    {28, "Down", 0},
      {29, "Down", 0},  {30, "Down", 0},   {19, "Down", 31}, {21, "Down", 26}, {31, "Down", 1}, {31, "Up", 19},
      {0, "Up", 30},    {0, "Down", 11},   {40, "Left", 40},
  };
  for (const Move& m : moves) {
    newSounds();
    EXPECT_EQ(moveFrom(kLevelMenu, "_Position", m.from, m.control), m.to) << m.from << " " << m.control;
    EXPECT_EQ(newSounds(), (Sounds{{1387, 2}})) << "every accepted arrow plays the move sound, " << m.from;
  }
  // The cursor stands on its place; the back entry shows "3" at the screen's lower left.
  // (A change of look resizes the cursor about its centre, so it stands right from the next frame.)
  setSceneValue(kLevelMenu, "_Position", Value(7));
  step(2);
  ActorPtr cursor = firstOfType(kCursor);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->getX(), 148);
  EXPECT_EQ(cursor->getY(), 66);
  EXPECT_EQ(cursor->getAnimation(), "1");
  setSceneValue(kLevelMenu, "_Position", Value(31));
  step(2);
  EXPECT_EQ(cursor->getScreenX(), 30);
  EXPECT_EQ(cursor->getScreenY(), Script::getScreenHeight() - 20);
  EXPECT_EQ(cursor->getAnimation(), "3");
}

TEST_F(FrontEndMenus, game_LevelSelectTakesOneMoveIn20Ms) {
  bootInto(49);
  setSceneValue(kLevelMenu, "_Position", Value(1));
  hold("Left");
  step();  // pressed: the move, then 20 ms of lock
  hold("Right");
  step();  // pressed 10 ms later: ignored
  release("Left");
  release("Right");
  EXPECT_EQ(sceneValue(kLevelMenu, "_Position").asFloat(), 0) << "Left came first; Right fell in the lock";
  tap("Right");  // 20 ms after the first press the lock is over
  EXPECT_EQ(sceneValue(kLevelMenu, "_Position").asFloat(), 1);
}

struct Entry {
  std::initializer_list<int32_t> completed;
  double place;
  int32_t scene;       // reached (49: stays)
  int32_t music;       // looped on channel 0 after 900 ms (0: none)
  double deathCounter; // afterwards
};

TEST_F(FrontEndMenus, game_LevelSelectEntersOnlyOpenPlaces) {
  const Entry entries[] = {
      {{0}, 1, 50, 613, 11},     // the intro cut-scene, the first level's way in
      {{0}, 2, 49, 0, 0},        // Level 02 is locked until Level 01 is won
      {{0, 1}, 2, 15, 614, 11},  // then it opens, with the temple's music
      {{}, 1, 49, 0, 0},         // without the start marker nothing is open
      {{0}, 0, 165, 0, 0},       // the time-trial screen is always open
      {{0}, 31, 46, 0, 0},       // and so is the way back
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE("place " + std::to_string(int(e.place)));
    bootInto(49);
    progress(e.completed);
    Script::setGameAttribute("Death Counter", Value(0));
    newSounds();
    EXPECT_EQ(enterFrom(kLevelMenu, "_Position", e.place), e.scene);
    EXPECT_EQ(number("Death Counter"), e.deathCounter);
    const Sounds played = newSounds();
    const bool music = std::find(played.begin(), played.end(), std::make_pair(e.music, 0)) != played.end();
    EXPECT_EQ(music, e.music != 0);
    if (e.scene == 49) {
      EXPECT_TRUE(played.empty()) << "a locked place plays nothing";
    }
  }
}

TEST_F(FrontEndMenus, game_LevelSelectEscGoesBackWithTheBackSoundOnChannel1) {
  bootInto(49);
  newSounds();
  tap("Esc");
  EXPECT_EQ(newSounds(), (Sounds{{584, 1}}));
  ASSERT_TRUE(Script::isTransitioning());
  tap("Enter");  // nothing more during the fade
  EXPECT_TRUE(newSounds().empty());
  waitWhileTransitioning();
  EXPECT_EQ(Script::getCurrentScene(), 46);
}

TEST_F(FrontEndMenus, game_TitleMenuStepsWithoutWrappingAndEscJumpsToExit) {
  bootInto(45);
  const Move moves[] = {{3, "Left", 2}, {1, "Left", 1}, {6, "Right", 6}, {5, "Right", 6}, {2, "Esc", 6}, {6, "Esc", 6}};
  for (const Move& m : moves) {
    newSounds();
    EXPECT_EQ(moveFrom(kTitleMenu, "_Position", m.from, m.control), m.to) << m.from << " " << m.control;
    const bool moved = m.from != m.to;
    const Sounds expected = !moved ? Sounds{} : std::string(m.control) == "Esc" ? Sounds{{774, 1}} : Sounds{{1387, 2}};
    EXPECT_EQ(newSounds(), expected) << m.from << " " << m.control;
  }
  // The cursor sits beside the chosen button: left of start, above the others.
  ActorPtr cursor = firstOfType(kCursor);
  ASSERT_NE(cursor, nullptr);
  const double h = Script::getScreenHeight();
  for (double row : {1.0, 3.0, 6.0}) {
    setSceneValue(kTitleMenu, "_Position", Value(row));
    step();
    EXPECT_EQ(cursor->getScreenY(), row == 3 ? h - 20 : h - 48) << row;
    EXPECT_EQ(cursor->getAnimation(), row == 3 ? "2" : "4") << row;
  }
  ActorPtr play = firstOfType(570);
  ASSERT_NE(play, nullptr);
  setSceneValue(kTitleMenu, "_Position", Value(3));
  step();
  EXPECT_EQ(cursor->getScreenX(), play->getScreenX() - 16);
}

TEST_F(FrontEndMenus, game_TitleExitEndsTheFrameLoopAndTheProgramEndsAsAfterClosingTheWindow) {
  bootInto(45);
  setSceneValue(kTitleMenu, "_Position", Value(6));
  tap("Enter");
  ASSERT_TRUE(host->exitCode().has_value()) << "Exit on the title ends the game";
  EXPECT_EQ(*host->exitCode(), 0);
  // The frame that asked was the last: the clock stands and the title stays.
  const int32_t time = host->getTimer();
  step(20);
  EXPECT_EQ(host->getTimer(), time);
  EXPECT_EQ(Script::getCurrentScene(), 45);
  // The program's own end follows: the exit save and the teardown of the engine and its tables.
  virelon::Input::store->getLocal("Probe")->data().set("Left", Value(true));
  stop();
  EXPECT_EQ(Engine::engine, nullptr);
  EXPECT_TRUE(fs::exists(storeFolder / "Probe.sol"));
}

TEST_F(FrontEndMenus, game_TheProcessMayEndWhileTheGameIsLoaded) {
  // Ended from outside a frame with the title's sprites and animations loaded, the process
  // destroys its statics in whatever order: none may touch a table already destroyed (under the
  // sanitizers a read of freed memory fails the exit).
  bootInto(45);
  step(5);
  EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
}

TEST_F(FrontEndMenus, game_TitleStartLeadsToTheIntroUntilTheFirstLevelIsWon) {
  for (const bool won : {false, true}) {
    SCOPED_TRACE(won ? "won" : "fresh");
    bootInto(45);
    if (won) progress({0, 1});
    newSounds();
    EXPECT_EQ(enterFrom(kTitleMenu, "_Position", 3, won ? "Space" : "Enter"), won ? 46 : 50);
    const Sounds played = newSounds();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.front(), std::make_pair(489, 2));
    const bool introMusic = std::find(played.begin(), played.end(), std::make_pair(613, 0)) != played.end();
    EXPECT_EQ(introMusic, !won);
  }
}

TEST_F(FrontEndMenus, game_TemplesOpenInTurnAndTheTimeEntryAlways) {
  struct Case {
    std::initializer_list<int32_t> completed;
    double place;
    int32_t scene;
  };
  const Case cases[] = {
      {{}, 1, 49}, {{0}, 1, 49}, {{5}, 1, 46}, {{0, 30}, 2, 59}, {{0, 30}, 3, 46}, {{0}, 6, 169}, {{0}, 0, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("place " + std::to_string(int(c.place)));
    bootInto(46);
    progress(c.completed);
    newSounds();
    EXPECT_EQ(enterFrom(kTempleMenu, "_SelectNumber", c.place), c.scene);
    const Sounds played = newSounds();
    EXPECT_EQ(played.empty() ? std::make_pair(0, 0) : played.front(),
              c.scene == 46 ? std::make_pair(0, 0) : std::make_pair(605, 1));
  }
}

TEST_F(FrontEndMenus, game_TempleSelectMovesAndItsEdges) {
  bootInto(46);
  const Move moves[] = {{0, "Left", 0}, {0, "Right", 1}, {6, "Right", 6}, {5, "Right", 6}, {0, "Up", 1}, {3, "Up", 6},
                        {6, "Up", 6},   {6, "Down", 5},  {2, "Down", 0},  {0, "Down", 0}};
  for (const Move& m : moves) {
    newSounds();
    EXPECT_EQ(moveFrom(kTempleMenu, "_SelectNumber", m.from, m.control), m.to) << m.from << " " << m.control;
    const Sounds expected = m.from == m.to ? Sounds{} : Sounds{{1387, 1}};
    EXPECT_EQ(newSounds(), expected) << m.from << " " << m.control;
  }
  // The cursor stands under the chosen temple's marker.
  setSceneValue(kTempleMenu, "_SelectNumber", Value(1));
  step();
  ActorPtr marker = firstOfType(586), cursor = firstOfType(kCursor);
  ASSERT_TRUE(marker && cursor);
  EXPECT_EQ(cursor->getScreenX(), marker->getScreenX() + 32);
  EXPECT_EQ(cursor->getScreenY(), marker->getScreenY() + 64);
}

TEST_F(FrontEndMenus, game_MusicPlayerAppliesTheMuteSettingsAndTogglesThemOnRelease) {
  boot();
  Script::setGameAttribute("Mute Sounds", Value(true));
  Engine::engine->switchScene(45);
  step(2);
  waitWhileTransitioning();
  const auto volume = [](int channel) { return Engine::engine->channels[size_t(channel)]->volume; };
  EXPECT_DOUBLE_EQ(volume(0), 0.8);
  for (int channel : {1, 2, 3}) EXPECT_DOUBLE_EQ(volume(channel), 0);
  hold("Mute Music");
  step(3);
  EXPECT_DOUBLE_EQ(volume(0), 0.8) << "held: nothing yet";
  release("Mute Music");
  step();
  EXPECT_EQ(attribute("Mute Music"), Value(true));
  EXPECT_DOUBLE_EQ(volume(0), 0);
  tap("Mute Sounds");
  step();
  EXPECT_EQ(attribute("Mute Sounds"), Value(false));
  for (int channel : {1, 2, 3}) EXPECT_DOUBLE_EQ(volume(channel), 0.8);
}

}  // namespace
}  // namespace scripttest
