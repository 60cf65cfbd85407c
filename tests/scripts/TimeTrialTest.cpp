// Time trials as headless scenarios on one small packed game: a trial screen (scene 165) with the
// menu behaviour, the hero figure, the start button and a best-times badge; three levels of the
// first temple (14 "Level 01", 15 "Level 02" with a kill block overhead, 44 "Level 30", the last),
// the fifth temple's last level (200, Level 150), and the results screens. Each level is won by a
// dash to the right into its goal. The tests run whole trials from the menu, the collapse
// countdown of a level left alone, the menu's controls and events, the run records, the badges'
// texts, the screens that end each kind of trial and the store-platform calls, recorded by a
// stand-in for the wrapper.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/Listeners.h"
#include "platform/display/Graphics.h"
#include "platform/steam/SteamWrap.h"
#include "platform/store/SharedObject.h"
#include "scripts/GameScenario.h"
#include "scripts/shared/TrialRecords.h"
#include "virelon/app/HeadlessHost.h"
#include "virelon/graphics/G.h"
#include "virelon/graphics/StringCache.h"
#include "virelon/models/Font.h"
#include "virelon/utils/PlatformSaveStores.h"
#include "virelon/utils/SaveStore.h"
#include "virelon/utils/SaveText.h"
#include "virelon/utils/Utils.h"

namespace scripttest {
namespace {

constexpr int32_t kMenu = 165, kFirstLevel = 14, kLastLevel = 44, kBack = 3;
constexpr int32_t kBadge = 110, kRegisterTarget = 1190;

// The store platform as the tests want it: running or not, with every call recorded.
class RecordingSteam : public platform::SteamService {
 public:
  bool init(int32_t) override { return running; }
  bool isSteamRunning() override { return running; }
  bool setAchievement(std::string_view id) override {
    calls.push_back(std::string(id));
    return running;
  }
  bool uploadScore(std::string_view board, double score) override {
    calls.push_back(std::string(board) + "=" + core::formatNumber(score));
    return running;
  }
  bool running = true;
  std::vector<std::string> calls;
};

// What the record-keeper's "Register" reaches.
class RegisterRecorder : public virelon::behavior::ActorBehavior<RegisterRecorder> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  void forwardMessage(const std::string& message) override { heard.push_back(message); }
  static inline std::vector<std::string> heard;
};

// Stands in for a level slow to build, as a real window's clock runs on while the engine loads a
// scene's images and tiles: its start takes `ms` of the clock (none unless a test sets it).
class TestSlowStart : public virelon::behavior::SceneBehavior<TestSlowStart> {
 public:
  void init() override {
    if (auto* host = dynamic_cast<virelon::app::HeadlessHost*>(virelon::app::Universal::host)) {
      host->platform().clock().advance(ms);
    }
  }
  static inline int64_t ms = 0;
};

std::string typeJson(int id, const std::string& sprite, const std::string& extra = "") {
  return R"({ "id": )" + std::to_string(id) + R"(, "name": "Type )" + std::to_string(id) + R"(", "sprite": ")" +
         sprite + R"(", "group": "Doodads", "body": "kinematic", "ignoreGravity": true)" + extra + " }";
}
std::string events(int id) { return R"(, "events": "ActorEvents )" + std::to_string(id) + "\""; }

// A level: the character at (96, 416), the goal 200 px to his right, `more` actors.
std::string levelJson(int id, int number, int next, bool last, const std::string& more = "") {
  return sceneJson(id, "Level " + std::to_string(number),
                   R"(, { "type": 510, "x": 300, "y": 416, "layer": "Middle" })" + more,
                   R"([ { "behavior": "Scene Behavior", "attributes": { "Level Number": )" + std::to_string(number) +
                       R"(, "Next Scene": )" + std::to_string(next) + R"(, "Dungeon Number": 1, "Last Level?": )" +
                       (last ? "true" : "false") + R"( } },
                        { "behavior": "Time Count", "attributes": { "Save Game Attribute": "Time Trial Time",
                          "Font to Use": 630, "Background Type": 631 } },
                        { "behavior": "Slow Start" } ])");
}

// A time-trial screen of trial `temple` (or, with temple 0, a still screen): the hero figure as
// scene actor `figure`, the start button, a best-times badge.
std::string screenJson(int id, int temple, int figure = 2) {
  std::string json = sceneJson(
      id, "Screen " + std::to_string(id),
      R"(, { "type": 566, "x": 40, "y": 300, "layer": "Middle", "id": )" + std::to_string(figure) + R"( },
         { "type": 978, "x": 0, "y": 0, "layer": "Front" },
         { "type": 110, "x": 100, "y": 100, "layer": "Front" },
         { "type": 1190, "x": 10, "y": 10, "layer": "Front" })",
      temple == 0 ? "[]"
                  : R"([ { "behavior": "Time Trial Menu Behavior", "attributes": { "Temple Number": )" +
                        std::to_string(temple) + R"(, "Scene to go to": 3 } }, { "behavior": "Slow Start" } ])",
      false);
  json.insert(json.rfind('}'), R"(, "events": "SceneEvents )" + std::to_string(id) + "\"");
  return json;
}

packer::DescriptionFiles timeTrialGame() {
  packer::DescriptionFiles files = testGame(kMenu);
  for (const char* name : {"timetrial-behaviors", "timetrial-events"}) {
    files[std::string("behaviors/") + name + ".json"] = sampleFile(std::string("behaviors/") + name + ".json");
  }
  files["behaviors/register-recorder.json"] =
      R"([ { "name": "Register Recorder", "class": "scripts.RegisterRecorder", "type": "actor", "attributes": [] },
           { "name": "Slow Start", "class": "scripts.TestSlowStart", "type": "scene", "attributes": [] } ])";
  std::vector<std::string> digits;
  for (int i = 10; i >= 0; --i) digits.push_back(std::to_string(i));
  files["sprites/time-trial.png"] = squarePng(32, 16, 0xFFE0C040u);
  files["sprites/time-trial.json"] =
      "[" + spriteJson("Digits", "time-trial.png", 32, 16, digits, false) + "," +
      spriteJson("Figure", "square.png", 32, 32, {"Dash R", "Idle R", "Flex"}, false) + "," +
      spriteJson("Flat", "square.png", 32, 32, {"1", "2", "3"}, false) + "]";
  std::string types = "[" + typeJson(556, "Digits", events(556)) + "," + typeJson(560, "Flat", events(560)) + "," +
                      typeJson(558, "Dot") + "," + typeJson(1360, "Dot") + "," +
                      typeJson(966, "Flat", events(966)) + "," + typeJson(968, "Flat", events(968)) + "," +
                      typeJson(970, "Flat", events(970)) + "," + typeJson(972, "Flat", events(972)) + "," + typeJson(978, "Block", events(978)) + "," +
                      typeJson(1198, "Flat", events(1198)) + "," + typeJson(1371, "Flat") + "," +
                      typeJson(566, "Figure") + "," +
                      typeJson(1196, "Flat", R"(, "behaviors": [ { "behavior": "This Run Badge Behavior" } ])") + "," +
                      typeJson(kRegisterTarget, "Flat", R"(, "behaviors": [ { "behavior": "Register Recorder" } ])") +
                      "," +
                      typeJson(kBadge, "Flat",
                               R"(, "behaviors": [ { "behavior": "Best Times Badge Behavior",
                                                     "attributes": { "Temple Number": 1 } } ])") +
                      "]";
  files["actors/time-trial.json"] = types;
  std::string sounds = "[";
  for (const int id : {584, 1387, 1189, 1362, 612, 775, 1297}) {
    sounds += std::string(sounds.size() > 1 ? "," : "") + R"({ "id": )" + std::to_string(id) +
              R"(, "name": "Sound )" + std::to_string(id) + R"(", "file": "dash.ogg" })";
  }
  files["sounds/time-trial.json"] = sounds + "]";
  files["scenes/level-14.json"] = levelJson(14, 1, 15, false);
  files["scenes/level-15.json"] =
      levelJson(15, 2, 44, false, R"(, { "type": 101, "x": 16, "y": 416, "layer": "Middle" })");
  files["scenes/level-44.json"] = levelJson(44, 30, 3, true);
  files["scenes/level-200.json"] = levelJson(200, 150, 3, true);
  files["scenes/level-56.json"] = sceneJson(56, "Level 31", "", "[]", false);
  for (const auto& [id, temple] : std::vector<std::pair<int, int>>{{165, 1}, {166, 2}, {167, 3}, {168, 4}, {174, 5}}) {
    files["scenes/screen-" + std::to_string(id) + ".json"] = screenJson(id, temple, id == 174 ? 7 : 2);
  }
  files["scenes/screen-170.json"] = screenJson(170, 0);
  return files;
}

class TimeTrial : public GameScenario {
 protected:
  static void SetUpTestSuite() {
    core::registry().add(virelon::behavior::registerScriptClass<RegisterRecorder>("scripts.RegisterRecorder"));
    core::registry().add(virelon::behavior::registerScriptClass<TestSlowStart>("scripts.TestSlowStart"));
    packed_ = &packer::sharedPackedGame(timeTrialGame());
  }

  void SetUp() override {
    GameScenario::SetUp();
    RegisterRecorder::heard.clear();
    TestSlowStart::ms = 0;
    steam = std::make_shared<RecordingSteam>();
    platform::SteamWrap::useService(steam);
    useStoreFolder();
    startPacked(*packed_);
  }
  void TearDown() override {
    platform::SteamWrap::useService(nullptr);
    virelon::utils::Utils::setSaveStores(nullptr);
    GameScenario::TearDown();
  }

  // Saves go to files in this test's folder, as the program keeps them.
  void useStoreFolder() {
    virelon::utils::Utils::setSaveStores(
        std::make_shared<virelon::utils::PlatformSaveStores>(std::make_shared<platform::SharedObjectStore>(
            folder.root() / "store", std::make_shared<virelon::utils::SaveTextCodec>())));
  }
  // The program ended and started again on the same store folder; it reads the save as the
  // loading scene does.
  void restartProgram() {
    GameScenario::TearDown();
    useStoreFolder();
    startPacked(*packed_);
    Script::loadGame("mySave");
  }

  void runUntilScene(int32_t scene, int limit = 1000) {
    for (int i = 0; i < limit && !(Script::getCurrentScene() == scene && !Script::isTransitioning()); ++i) step();
    ASSERT_EQ(Script::getCurrentScene(), scene);
  }
  void enter(int32_t scene) {
    Script::switchScene(scene);
    runUntilScene(scene, 10);
  }
  static ActorPtr create(int32_t type, double x = 0, double y = 0) {
    return Script::createRecycledActor(Value(Script::getActorType(type)), x, y, 0);
  }
  static std::vector<ActorPtr> live(int32_t type) {
    std::vector<ActorPtr> out;
    for (const ActorPtr& a : Engine::engine->getActorsOfType(Script::getActorType(type))) {
      if (a && a->isAlive()) out.push_back(a);
    }
    return out;
  }
  static Value menu(const std::string& field) {
    return Script::getValueForScene("Time Trial Menu Behavior", field);
  }
  int played(int32_t sound, int32_t channel) const {
    const auto all = soundsPlayed();
    return int(std::count(all.begin(), all.end(), std::make_pair(sound, channel)));
  }

  // One level won by a dash to the right after `wait` steps; on Level 02, a dash to the left into
  // the kill block first when `die` is set, then the same dash once the level has reloaded.
  void winLevel(int wait, bool die = false) {
    const int32_t scene = Script::getCurrentScene();
    step(wait);
    if (die && scene == 15) {
      tap("Left");
      for (int i = 0; i < 400 && Script::getCurrentScene() == scene && !Script::isTransitioning(); ++i) step();
      runUntilScene(scene);
    }
    tap("Right");
    for (int i = 0; i < 300 && Script::getCurrentScene() == scene; ++i) step();
    ASSERT_NE(Script::getCurrentScene(), scene) << "level " << scene << " not won";
    runUntilScene(Script::getCurrentScene());
  }
  // A whole first-temple trial from the menu: Enter on the start choice, the three levels, back
  // on the trial screen with the run's results.
  void runTrial(int wait, bool die = false) {
    runUntilScene(kMenu);
    tap("Enter");
    runUntilScene(kFirstLevel);
    for (int32_t level : {14, 15, 44}) {
      ASSERT_EQ(Script::getCurrentScene(), level);
      winLevel(wait, die);
    }
    runUntilScene(kMenu);
    step(20);  // the record keeper's save, 100 ms after the results panel arrives
  }

  std::shared_ptr<RecordingSteam> steam;
  static inline const std::filesystem::path* packed_ = nullptr;
};

// ---- whole runs ----------------------------------------------------------------------------------

TEST_F(TimeTrial, game_AFirstTempleTrialKeepsOnlyBetterRunsAcrossARestart) {
  runTrial(20, true);
  EXPECT_EQ(number("Time Trial Mode"), 1);
  const double first = number("Time Trial Time");
  EXPECT_GT(first, 1);
  EXPECT_LT(first, 30);
  EXPECT_EQ(number("Death Counter"), 1);
  EXPECT_EQ(number("Best Times Temple 01 Incan"), first);
  EXPECT_EQ(number("Least Deaths 01 Incan"), 1);
  EXPECT_EQ(live(1198).size(), 1u) << "the record badge";
  EXPECT_EQ(live(1196).size(), 1u) << "the results panel";
  EXPECT_EQ(steam->calls, std::vector<std::string>{}) << "Steam Enabled is false";

  // Slower and without a death: no record.
  runTrial(250);
  const double slower = number("Time Trial Time");
  EXPECT_GT(slower, first);
  EXPECT_EQ(number("Death Counter"), 0);
  EXPECT_EQ(number("Best Times Temple 01 Incan"), first);
  EXPECT_EQ(number("Least Deaths 01 Incan"), 1);
  EXPECT_TRUE(live(1198).empty());

  // Faster: the record with its death count.
  runTrial(0);
  const double faster = number("Time Trial Time");
  EXPECT_LT(faster, first);
  EXPECT_NEAR(number("Best Times Temple 01 Incan"), faster, 1e-9);
  EXPECT_EQ(number("Least Deaths 01 Incan"), 0);

  restartProgram();
  EXPECT_NEAR(number("Best Times Temple 01 Incan"), faster, 1e-9);
  EXPECT_EQ(number("Least Deaths 01 Incan"), 0);
  EXPECT_EQ(number("Best Times Temple 02 Pyramid"), 0);
}

// A level's time counts the steps a person could play: from when the window showed the level's
// first picture, however long the level took the clock to build and that picture to draw (its
// images going to the graphics card), and however unevenly a window's frames come. Here they come
// 16 and 17 ms apart, each drawn in 3 ms; the same press at the same frame after the level came
// counts the same time at the win with every load and first drawing. The first scene's load adds
// no steps to the program's first frame either.
TEST_F(TimeTrial, game_ALevelsTimeCountsFromItsFirstPicture) {
  struct Row {
    int64_t loadMs, firstDrawMs;
  };
  const auto run = [this](const Row& row) {
    int frames = 0;
    bool levelShown = false;
    const auto windowFrame = [&] {
      frame(frames++ % 3 == 1 ? 13 : 14);
      const bool first = !levelShown && Script::getCurrentScene() == kFirstLevel;
      levelShown = levelShown || first;
      platform().clock().advance(first ? row.firstDrawMs : 3);
      host->frameShown();
    };
    runUntilScene(kMenu);
    TestSlowStart::ms = row.loadMs;
    tap("Enter");
    while (frames < 300 && Script::getCurrentScene() != kFirstLevel) windowFrame();
    TestSlowStart::ms = 0;
    const int came = frames;
    windowFrame();
    const double firstFrames = number("Time Trial Time");
    while (frames < came + 20) windowFrame();
    hold("Right");
    windowFrame();
    release("Right");
    while (frames < came + 300 && Script::getCurrentScene() == kFirstLevel) windowFrame();
    EXPECT_NE(Script::getCurrentScene(), kFirstLevel) << "the level is won";
    return std::make_pair(firstFrames, number("Time Trial Time"));
  };
  const auto [quickStart, quick] = run({0, 3});
  EXPECT_GT(quick, 0.3);
  for (const Row& row : {Row{150, 3}, Row{0, 40}, Row{150, 40}}) {
    SCOPED_TRACE(testing::Message() << "a load of " << row.loadMs << " ms, a first drawing of " << row.firstDrawMs);
    GameScenario::TearDown();
    useStoreFolder();
    TestSlowStart::ms = row.loadMs;
    startPacked(*packed_);
    EXPECT_EQ(host->stepsTaken(), 0) << "the first frame after the menu's load runs no step (its 10 ms)";
    const auto [slowStart, slow] = run(row);
    EXPECT_NEAR(slowStart, quickStart, 1e-9) << "the steps of the level's first two frames";
    EXPECT_NEAR(slow, quick, 1e-9) << "the time at the win";
  }
}

TEST_F(TimeTrial, game_ALevelLeftAloneCountsDownAndCollapsesOnThePlayer) {
  runUntilScene(kMenu);
  tap("Enter");
  // The countdown arrives with the level.
  for (int i = 0; i < 300 && live(556).empty(); ++i) step();
  ASSERT_EQ(live(556).size(), 1u);
  ASSERT_EQ(Script::getCurrentScene(), kFirstLevel);
  const ActorPtr countdown = live(556)[0];
  // Dropped in: above the screen's top edge, centred, then 24 px into view.
  EXPECT_EQ(countdown->getX(), 640 / 2 - 16);
  EXPECT_EQ(countdown->getY(), -16);
  // Its tasks already ran in the step that made it: 10 ms have passed for it.
  step(69);
  EXPECT_EQ(countdown->getY(), 8);
  // The count "9" at 1.2 s, then one lower each 990 ms (each tick is set from inside the one before,
  // and a task set from a running task already counts the step that sets it): "0" and the collapse
  // at 10.11 s.
  int at = 70;
  for (int count = 9; count >= 0; --count) {
    const int tick = 120 + (9 - count) * 99;
    step(tick - 1 - at);
    if (count < 9) {
      EXPECT_EQ(countdown->getAnimation(), std::to_string(count + 1));
    }
    EXPECT_TRUE(live(560).empty());
    step();
    at = tick;
    EXPECT_EQ(countdown->getAnimation(), std::to_string(count)) << "at step " << tick;
  }
  // The collapse: its plate, the temple's debris, the character dead and the level reloading.
  EXPECT_EQ(live(560).size(), 1u);
  EXPECT_GE(live(558).size(), 5u);
  EXPECT_EQ(number("Death Counter"), 1);
  EXPECT_EQ(played(562, 1), 1);
  EXPECT_TRUE(Script::isTransitioning());
  runUntilScene(kFirstLevel);
  EXPECT_NE(character(), nullptr);
}

TEST_F(TimeTrial, game_ACountdownThatHearsWinOrATransitionStopsWithoutCollapsing) {
  enter(kFirstLevel);  // the collapse counter off: no countdown of the level's own
  const ActorPtr won = create(556);
  step(50);
  won->shout("_customEvent_Win");
  step(70);  // the first tick still lowers the count
  EXPECT_EQ(won->getAnimation(), "9");
  step(1000);
  EXPECT_EQ(won->getAnimation(), "9");
  EXPECT_EQ(won->getY(), -16) << "slid in and back up";
  EXPECT_TRUE(live(560).empty());

  // A tick arriving during a scene change freezes the count for good.
  const ActorPtr frozen = create(556);
  step(119);
  Script::switchScene(kBack, Script::createFadeOut(0.5), Script::createFadeIn(0.5));
  step();
  EXPECT_EQ(frozen->getAnimation(), "10") << "its first look, never lowered";
  EXPECT_TRUE(live(560).empty());
  runUntilScene(kBack);

  // A start value of 1 collapses at the first tick.
  enter(kFirstLevel);
  const ActorPtr quick = create(556);
  quick->setValue("ActorEvents 556", "_FrameNumber", Value(1));
  step(119);
  EXPECT_TRUE(live(560).empty());
  step();
  EXPECT_EQ(quick->getAnimation(), "0");
  EXPECT_EQ(live(560).size(), 1u) << "the level's collapse";
}

// ---- the menu ------------------------------------------------------------------------------------

TEST_F(TimeTrial, game_TheArrowsSwapTheChoicesAndMoveTheCursor) {
  runUntilScene(kMenu);
  step();
  ASSERT_EQ(live(1371).size(), 1u);
  const ActorPtr cursor = live(1371)[0];
  struct Case {
    const char* control;
    double menu;
    double x;
    const char* look;
  };
  EXPECT_EQ(cursor->getX(), 640 - 70);
  EXPECT_EQ(cursor->getY(), 480 - 21);
  EXPECT_EQ(cursor->getAnimation(), "2");
  for (const Case& c : {Case{"Left", 0, 30, "3"}, Case{"Left", 1, 570, "2"}, Case{"Right", 0, 30, "3"},
                        Case{"Right", 1, 570, "2"}}) {
    tap(c.control);
    step();
    EXPECT_EQ(menu("_MenuNumber").asFloat(), c.menu) << c.control;
    EXPECT_EQ(cursor->getX(), c.x);
    EXPECT_EQ(cursor->getAnimation(), c.look);
  }
  EXPECT_EQ(played(1387, 1), 4);
  // Another number highlights nothing, but the arrows still click.
  Script::setValueForScene("Time Trial Menu Behavior", "_MenuNumber", Value(5));
  tap("Left");
  step();
  EXPECT_EQ(menu("_MenuNumber").asFloat(), 5);
  EXPECT_EQ(cursor->getX(), 570);
  EXPECT_EQ(played(1387, 1), 5);
}

TEST_F(TimeTrial, game_EscGoesBackOnItsReleaseAndABackChoiceConfirmsOnce) {
  runUntilScene(kMenu);
  hold("Esc");
  step(3);
  EXPECT_FALSE(Script::isTransitioning());
  release("Esc");
  step();
  EXPECT_TRUE(Script::isTransitioning());
  EXPECT_EQ(played(584, 1), 1);
  runUntilScene(kBack);

  enter(kMenu);
  tap("Left");
  tap("Enter");
  EXPECT_TRUE(menu("_Transitioning").asBool());
  runUntilScene(kBack);
  EXPECT_EQ(number("Time Trial Mode"), 0);
}

TEST_F(TimeTrial, game_StartResetsTheRunAndEntersTheTrialOnceWithItsMusic) {
  runUntilScene(kMenu);
  Script::setGameAttribute("Death Counter", Value(7));
  Script::setGameAttribute("Time Trial Time", Value(33.0));
  Script::setGameAttribute("Ad Counter", Value(4));
  const ActorPtr figure = Script::getActor(2);
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->getAnimation(), "Idle R");
  tap("Enter");
  tap("Space");
  tap("Enter");
  EXPECT_EQ(played(1189, 1), 1) << "one Start";
  EXPECT_EQ(number("Time Trial Mode"), 1);
  EXPECT_EQ(number("Death Counter"), 0);
  EXPECT_EQ(number("Time Trial Time"), 0);
  EXPECT_EQ(number("Ad Counter"), 0);
  EXPECT_TRUE(attribute("Collapse Counter On").asBool());
  EXPECT_EQ(figure->getAnimation(), "Dash R");
  EXPECT_EQ(figure->getXVelocity(), 18);
  ASSERT_EQ(live(490).size(), 1u);
  EXPECT_EQ(live(490)[0]->getXVelocity(), -2);
  // A Start while the fade runs does nothing more.
  Script::shoutToScene("_customEvent_Start");
  EXPECT_EQ(played(1189, 1), 1);
  step(107);  // 1090 ms after the Start
  EXPECT_EQ(played(614, 0), 0);
  step();
  EXPECT_EQ(played(614, 0), 1) << "the music at 1100 ms";
  runUntilScene(kFirstLevel);
  EXPECT_EQ(live(1228).size(), 1u) << "the uncovering actor queued for the level";
}

TEST_F(TimeTrial, game_StartAndTestGoWhereTheTrialTableSays) {
  struct Case {
    int temple;
    bool test;
    int scene;
    int mode;
    double adCounter;
  };
  // Temple 6 is the whole game; Test starts at the last level (temple 1's 44, the fifth's 200).
  for (const Case& c : {Case{6, false, 14, 6, 0}, Case{1, true, 44, 1, 10}, Case{6, true, 200, 6, 10},
                        Case{9, false, kMenu, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.temple) + (c.test ? " test" : " start"));
    enter(kMenu);
    Script::setGameAttribute("Time Trial Mode", Value(0));
    Script::setGameAttribute("Ad Triggering Number", Value(8));
    Script::setValueForScene("Time Trial Menu Behavior", "_TemleNumber", Value(c.temple));
    Script::shoutToScene(c.test ? "_customEvent_Test" : "_customEvent_Start");
    EXPECT_EQ(number("Time Trial Mode"), c.mode);
    EXPECT_EQ(number("Ad Counter"), c.adCounter);
    EXPECT_EQ(Script::isTransitioning(), c.scene != kMenu);
    if (c.scene != kMenu) runUntilScene(c.scene);
  }
}

TEST_F(TimeTrial, game_ConfettiThrows35PiecesFromAboveTheScreen) {
  runUntilScene(kMenu);
  Script::shoutToScene("_customEvent_Confetti");
  EXPECT_EQ(played(1362, 2), 1);
  const std::vector<ActorPtr> pieces = live(1360);
  ASSERT_EQ(pieces.size(), 35u);
  for (const ActorPtr& p : pieces) {
    EXPECT_LE(p->getY(), -4);
    EXPECT_GE(p->getY(), -140);
    EXPECT_GE(p->getX(), 0);
    EXPECT_LE(p->getX(), 640);
  }
}

TEST_F(TimeTrial, game_TheStartButtonSitsInTheCornerAndStartsOnAReleaseOverIt) {
  runUntilScene(kMenu);
  step();
  ASSERT_EQ(live(978).size(), 1u);
  const ActorPtr button = live(978)[0];
  EXPECT_EQ(button->getX(), 640 - 32);
  EXPECT_EQ(button->getY(), 480 - 32);
  // Pointer events reach the engine at the start of the frame after they happen: two steps each.
  // Pressed, dragged off and released elsewhere: no Start.
  platform().mouseMove(620, 460);
  step(2);
  platform().mouseDown();
  step(2);
  EXPECT_EQ(button->getAnimation(), "2");
  platform().mouseMove(100, 100);
  step(2);
  EXPECT_EQ(button->getAnimation(), "1");
  platform().mouseUp();
  step(2);
  EXPECT_FALSE(Script::isTransitioning());
  // Pressed and released over it together: "1" and Start.
  platform().mouseMove(620, 460);
  step(2);
  platform().mouseDown();
  platform().mouseUp();
  step(2);
  EXPECT_EQ(button->getAnimation(), "1");
  EXPECT_EQ(number("Time Trial Mode"), 1);
  EXPECT_TRUE(Script::isTransitioning());
}

// ---- records, badges and the ends of trials --------------------------------------------------------

TEST(TimeTrialText, game_TheRecordOfEachTrialAndTheResultsLayout) {
  struct Row {
    double trial;
    const char* best;
    const char* leaderboard;
  };
  for (const Row& r : {Row{1, "Best Times Temple 01 Incan", "Temple Leaderboard"},
                       Row{4, "Best Times Temple 04 Volcano", "Volcano Leaderboard"},
                       Row{5, "Best Times Temple 06 Crystal", "Crystal Leaderboard"},
                       Row{6, "Best Times Temple 05 World", "Full Game Leaderboard"}}) {
    const scripts::TrialRecord* t = scripts::trialRecord(r.trial);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->bestTime, r.best);
    EXPECT_STREQ(t->leaderboard, r.leaderboard);
  }
  EXPECT_STREQ(scripts::trialRecord(5)->leastDeaths, "Least Deaths 06 Crystal");
  for (double none : {0.0, 7.0, 2.5, -1.0}) EXPECT_EQ(scripts::trialRecord(none), nullptr) << none;

  struct Case {
    double seconds, deaths;
    const char* time;
    double timeX;
    const char* count;
    double countX;
  };
  for (const Case& c : {Case{0, 0, "0:00:00", 122, "0", 170}, Case{83.45, 9, "1:23:45", 122, "9", 170},
                        Case{600, 10, "10:00:00", 122, "10", 162}, Case{600.5, 99, "10:00:50", 114, "99", 162},
                        Case{6000, 100, "100:00:00", 114, "100", 154},
                        Case{6000.5, 7, "100:00:50", 106, "7", 170}}) {
    const auto texts = scripts::runResultTexts(c.seconds, c.deaths);
    EXPECT_EQ(texts[0].text, c.time);
    EXPECT_EQ(texts[0].x, c.timeX) << c.seconds;
    EXPECT_EQ(texts[0].y, 6);
    EXPECT_EQ(texts[1].text, c.count);
    EXPECT_EQ(texts[1].x, c.countX) << c.deaths;
    EXPECT_EQ(texts[1].y, 25);
  }
  // A hundredth past each threshold already moves the time.
  EXPECT_EQ(scripts::runResultTexts(600.01, 0)[0].x, 114);
  EXPECT_EQ(scripts::runResultTexts(6000.01, 0)[0].x, 106);
}

// The best-times badge's drawing listener run on a surface of the test's own: the font it takes,
// and the texts it paints (matched to the text cache's renderings) with their places relative to
// the badge, for each "Temple Number" and record.
TEST_F(TimeTrial, game_TheBestTimesBadgeDrawsTheRecordOfItsTrial) {
  runUntilScene(kMenu);
  const auto badges = live(kBadge);
  ASSERT_EQ(badges.size(), 1u);
  const ActorPtr badge = badges[0];
  const std::shared_ptr<virelon::models::Font> font = Script::getFont(630);
  ASSERT_NE(font, nullptr);
  struct Drawn {
    std::string text;
    double x, y;
    bool operator==(const Drawn&) const = default;
  };
  // Draws the badge once and answers what it painted.
  const auto draw = [&](std::shared_ptr<virelon::graphics::G>& g) {
    platform::Graphics surface;
    g = std::make_shared<virelon::graphics::G>();
    g->graphics = &surface;
    g->font = nullptr;
    g->translateToActor(badge);
    const double x0 = g->x, y0 = g->y;
    core::invokeListeners(badge->whenDrawingListeners, Value(g), 0, 0);
    std::map<const platform::BitmapData*, std::string> texts;
    for (const auto& [key, entry] : virelon::graphics::StringCache::entries()) {
      size_t end = key.size();
      for (int field = 0; field < 4; ++field) end = key.rfind(':', end - 1);  // font, alpha, spacing, scale
      texts[entry.img.get()] = key.substr(0, end);
    }
    std::vector<Drawn> out;
    size_t fill = 0;
    for (const platform::GraphicsCommand& c : surface.commands()) {
      if (c.op != platform::GraphicsCommand::Op::DrawRect) continue;
      out.push_back({texts[surface.draws().at(fill++).fill->bitmap.get()], c.args[0] - x0, c.args[1] - y0});
    }
    return out;
  };
  struct Row {
    double temple;
    const char* best;
    const char* deaths;
    Value seconds, count;
    std::vector<Drawn> drawn;
  };
  const Row rows[] = {
      {1, "Best Times Temple 01 Incan", "Least Deaths 01 Incan", Value(83.45), Value(9), {{"1:23:45", 122, 6}, {"9", 170, 25}}},
      {2, "Best Times Temple 02 Pyramid", "Least Deaths 02 Pyramid", Value(600), Value(10), {{"10:00:00", 122, 6}, {"10", 162, 25}}},
      // The hundredths are floored in double precision: 600.01 reads 10:00:00, yet lies past 600.
      {3, "Best Times Temple 03 Atlantis", "Least Deaths 03 Atlantis", Value(600.01), Value(100), {{"10:00:00", 114, 6}, {"100", 154, 25}}},
      {4, "Best Times Temple 04 Volcano", "Least Deaths 04 Volcano", Value(6000), Value(99), {{"100:00:00", 114, 6}, {"99", 162, 25}}},
      {5, "Best Times Temple 06 Crystal", "Least Deaths 06 Crystal", Value(6000.01), Value(7), {{"100:00:01", 106, 6}, {"7", 170, 25}}},
      {6, "Best Times Temple 05 World", "Least Deaths 05 World", Value(), Value(), {{"0:00:00", 122, 6}, {"0", 170, 25}}},
      {0, "Best Times Temple 01 Incan", "Least Deaths 01 Incan", Value(1), Value(1), {}},
      {7, "Best Times Temple 01 Incan", "Least Deaths 01 Incan", Value(1), Value(1), {}},
      {2.5, "Best Times Temple 02 Pyramid", "Least Deaths 02 Pyramid", Value(1), Value(1), {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("temple number " + core::formatNumber(r.temple));
    // Every other trial holds a record of its own, which must not show.
    for (const char* other : {"Best Times Temple 01 Incan", "Best Times Temple 02 Pyramid", "Best Times Temple 03 Atlantis",
                              "Best Times Temple 04 Volcano", "Best Times Temple 05 World", "Best Times Temple 06 Crystal"}) {
      Script::setGameAttribute(other, Value(1.5));
    }
    for (const char* other : {"Least Deaths 01 Incan", "Least Deaths 02 Pyramid", "Least Deaths 03 Atlantis",
                              "Least Deaths 04 Volcano", "Least Deaths 05 World", "Least Deaths 06 Crystal"}) {
      Script::setGameAttribute(other, Value(55));
    }
    Script::setGameAttribute(r.best, r.seconds);
    Script::setGameAttribute(r.deaths, r.count);
    badge->setValue("Best Times Badge Behavior", "_TemleNumber", Value(r.temple));
    std::shared_ptr<virelon::graphics::G> g;
    const std::vector<Drawn> drawn = draw(g);
    EXPECT_EQ(g->font, font) << "font 630, even when nothing is drawn";
    ASSERT_EQ(drawn.size(), r.drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].text, r.drawn[i].text);
      EXPECT_DOUBLE_EQ(drawn[i].x, r.drawn[i].x) << drawn[i].text;
      EXPECT_DOUBLE_EQ(drawn[i].y, r.drawn[i].y) << drawn[i].text;
    }
  }
  // Disabled: nothing drawn and the font left as it was.
  badge->setValue("Best Times Badge Behavior", "_TemleNumber", Value(1));
  badge->disableBehavior("Best Times Badge Behavior");
  std::shared_ptr<virelon::graphics::G> g;
  EXPECT_TRUE(draw(g).empty());
  EXPECT_EQ(g->font, nullptr);
}

TEST_F(TimeTrial, game_ARunIsARecordOnlyWhenNoneIsStoredOrItIsStrictlyFaster) {
  enter(kBack);
  create(kRegisterTarget);
  struct Case {
    const char* name;
    Value mode;
    Value stored;
    double time;
    int deaths;
    bool steamRunning;
    bool record;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases{
      {"normal play", Value(0), Value(0.0), 20, 3, true, false, {}},
      {"no trial number", Value(8), Value(0.0), 20, 3, true, false, {}},
      {"nothing stored", Value(1), Value(0.0), 0, 3, true, true, {"Temple Leaderboard=0"}},
      {"nothing stored, missing", Value(2), Value(), 40, 3, true, true, {"Pyramid Leaderboard=40"}},
      {"equal", Value(3), Value(40.0), 40, 1, true, false, {}},
      {"a hundredth faster, more deaths", Value(3), Value(40.0), 39.99, 9, true, true,
       {"Atlantis Leaderboard=39.99"}},
      {"fifth temple", Value(5), Value(50.0), 30, 2, true, true, {"Crystal Leaderboard=30"}},
      {"whole game, store not running", Value(6), Value(0.0), 83.99, 4, false, true, {}},
  };
  Script::setGameAttribute("Steam Enabled", Value(true));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const scripts::TrialRecord* trial = scripts::trialRecord(c.mode.isNumber() ? c.mode.asFloat() : 0);
    if (trial) {
      Script::setGameAttribute(trial->bestTime, c.stored);
      Script::setGameAttribute(trial->leastDeaths, Value(5));
    }
    Script::setGameAttribute("Time Trial Mode", c.mode);
    Script::setGameAttribute("Time Trial Time", Value(c.time));
    Script::setGameAttribute("Death Counter", Value(c.deaths));
    steam->running = c.steamRunning;
    steam->calls.clear();
    RegisterRecorder::heard.clear();
    for (const ActorPtr& badge : live(1198)) Script::recycleActor(badge);
    const ActorPtr panel = create(1196);
    EXPECT_EQ(RegisterRecorder::heard, std::vector<std::string>{"_customEvent_Register"});
    EXPECT_EQ(live(1198).size(), c.record ? 1u : 0u);
    if (trial) {
      EXPECT_EQ(number(trial->bestTime), c.record ? c.time : c.stored.asFloat());
      EXPECT_EQ(number(trial->leastDeaths), c.record ? c.deaths : 5);
    }
    EXPECT_EQ(steam->calls, c.calls);
    Script::recycleActor(panel);
  }
}

TEST_F(TimeTrial, game_TheRecordKeeperFlexesTheFigureAndSavesAMomentLater) {
  enter(kMenu);
  const ActorPtr figure = Script::getActor(2);
  Script::setGameAttribute("Time Trial Mode", Value(1));
  Script::setGameAttribute("Time Trial Time", Value(12.5));
  create(1196);
  EXPECT_NE(figure->getAnimation(), "Flex");
  step(1);
  EXPECT_EQ(figure->getAnimation(), "Flex");
  EXPECT_FALSE(std::filesystem::exists(folder.root() / "store" / "mySave.sol"));
  step(10);
  EXPECT_TRUE(std::filesystem::exists(folder.root() / "store" / "mySave.sol"));
}

TEST_F(TimeTrial, game_EachKindOfTrialEndsOnItsOwnScreen) {
  struct Case {
    int32_t level;
    int mode;
    int32_t screen;
  };
  for (const Case& c : {Case{kLastLevel, 1, 165}, Case{kLastLevel, 2, 166}, Case{kLastLevel, 3, 167},
                        Case{kLastLevel, 4, 168}, Case{kLastLevel, 5, 174}, Case{kLastLevel, 6, 56},
                        Case{200, 6, 170}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " level scene " + std::to_string(c.level));
    Script::setGameAttribute("Time Trial Mode", Value(c.mode));
    Script::setGameAttribute("Collapse Counter On", Value(false));
    enter(c.level);
    Script::shoutToScene("_customEvent_Win");
    runUntilScene(c.screen);
    if (c.screen != 56) {
      EXPECT_EQ(live(1196).size(), 1u) << "the results panel";
      // The screen's own figure (7 on the fifth temple's) taken out of its first pose.
      const ActorPtr figure = Script::getActor(c.screen == 174 ? 7 : 2);
      ASSERT_NE(figure, nullptr);
      EXPECT_NE(figure->getAnimation(), "Dash R");
    }
  }
}

TEST_F(TimeTrial, game_TheWholeGameScreenAsksForItsAchievementsAfter100Ms) {
  struct Case {
    Value steamEnabled;
    Value deaths;
    std::vector<std::string> calls;
  };
  for (const Case& c : {Case{Value(true), Value(10), {"TimeTrial5Voskon", "NoDeaths5Voskon"}},
                        Case{Value(true), Value(11), {"TimeTrial5Voskon"}},
                        Case{Value(true), Value(), {"TimeTrial5Voskon", "NoDeaths5Voskon"}},
                        Case{Value(false), Value(0), {}}, Case{Value(), Value(0), {}}}) {
    Script::setGameAttribute("Steam Enabled", c.steamEnabled);
    Script::setGameAttribute("Death Counter", c.deaths);
    steam->running = false;  // asked for whether or not the store runs
    steam->calls.clear();
    enter(170);
    step(8);
    EXPECT_TRUE(steam->calls.empty());
    step(3);
    EXPECT_EQ(steam->calls, c.calls) << c.deaths.toString();
    EXPECT_EQ(Script::getActor(2)->getAnimation(), "Idle R");
  }
  // Left within 100 ms: nothing.
  Script::setGameAttribute("Steam Enabled", Value(true));
  steam->calls.clear();
  enter(170);
  enter(kBack);
  step(20);
  EXPECT_TRUE(steam->calls.empty());
}

TEST_F(TimeTrial, game_TheSelfRemovingTypesLeavePlayAsTheyArrive) {
  enter(kBack);
  for (const int32_t type : {966, 968, 970, 972}) {
    const ActorPtr a = create(type);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->recycled) << type;
    EXPECT_TRUE(create(type)->recycled) << type << " reused";
  }
}

}  // namespace
}  // namespace scripttest
