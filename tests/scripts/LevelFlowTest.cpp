// The level scene behaviour and the run timer as headless scenarios: a level scene carrying both
// is entered from an empty scene after the test has set the run's game attributes, then the
// level's start, the win and the level exit, the collapse, the shake cycle, the pause menu and the
// achievements are checked against the game attributes, the actors made, the sounds played, the
// save written and the scene switch asked for.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/steam/SteamWrap.h"
#include "scripts/GameScenario.h"
#include "scripts/shared/RunTimeText.h"
#include "scripts/shared/ScriptBase.h"
#include "virelon/behavior/BehaviorManager.h"
#include "virelon/graphics/transitions/FadeTransitions.h"
#include "virelon/utils/SaveStore.h"
#include "virelon/utils/Utils.h"

namespace scripttest {
namespace {

// The scene JSON in levelGame writes the next scene as a plain 3 and the actor types as plain 150
// and 160, so a change to one of these constants needs the same change there. kNextScene also goes
// to testGame, and the exit tests expect to arrive in it.
constexpr int32_t kLevelScene = 10;
constexpr int32_t kNextScene = 3;
// A member of the group a collapse clears, and a second player that records what it hears.
constexpr int32_t kCollapseCleared = 150;
constexpr int32_t kListener = 160;

// Heard by every actor carrying it: the messages shouted to its actor, in order.
class LevelFlowListener : public scripts::ActorBehavior<LevelFlowListener> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  void forwardMessage(const std::string& message) override { heard.push_back(message); }
  // One list shared by all listeners, whatever actor they sit on, so an exact comparison also
  // proves that no second listener heard the message. Being static it outlives a test, which is
  // why SetUp clears it.
  static inline std::vector<std::string> heard;
};

// The store platform as a test wants it: running or not, and the achievements it was given.
class FakeSteam : public platform::SteamService {
 public:
  bool init(int32_t) override { return running; }
  bool isSteamRunning() override {
    // Counting the questions lets the achievements test tell "the store was never asked" from "the
    // store was asked and said no", two cases that both leave the achievements list empty.
    ++runningAsked;
    return running;
  }
  bool setAchievement(std::string_view id) override {
    // Ids are kept in the order they arrive and duplicates are not dropped, so the expected lists
    // in the achievements test fix the order of the awards and would show one given twice.
    achievements.emplace_back(id);
    return true;
  }
  bool uploadScore(std::string_view, double) override { return true; }
  bool running = true;
  int runningAsked = 0;
  std::vector<std::string> achievements;
};

// Game attributes set before the level starts.
using Attributes = std::map<std::string, Value>;

// Builds a JSON array whose entries all play the same file, because the tests look only at sound
// ids and channels. The text starts as "[" with length 1, so the first entry gets no comma and
// each later one does.
std::string soundsJson() {
  std::string out = "[";
  for (const int id : {775, 884, 1017, 1297, 612, 1189, 1387}) {
    out += std::string(out.size() > 1 ? "," : "") + R"({ "id": )" + std::to_string(id) + R"(, "name": "Sound )" +
           std::to_string(id) + R"(", "file": "dash.ogg" })";
  }
  return out + "]";
}

// The level's own types: the ones the scene behaviour names by id, all without scripts.
std::string levelTypesJson() {
  std::string out = R"([
    { "id": 150, "name": "Cleared", "sprite": "Block", "group": "Collapse Cleared", "body": "static" },
    { "id": 160, "name": "Listener", "sprite": "Dot", "group": "Players", "ignoreGravity": true,
      "behaviors": [ { "behavior": "Level Flow Listener" } ] })";
  // Each entry starts with a comma, which is valid only because the two hand-written types already
  // stand in the array. The text it appends ends in a space and a closing brace, and the loop over
  // the menu options below depends on that ending.
  auto add = [&out](int id, const char* group) {
    out += R"(, { "id": )" + std::to_string(id) + R"(, "name": "Type )" + std::to_string(id) +
           R"(", "sprite": "Dot", "group": ")" + group + R"(", "ignoreGravity": true, "pausable": false })";
  };
  for (const int id : {556, 560, 558, 736, 866, 1011, 1249, 1196, 542, 548}) add(id, "Doodads");
  for (const int id : {720, 724, 992, 1202, 1371}) add(id, "Pause Menu");
  // The options the menu shouts to hear what they are told.
  for (const int id : {722, 726, 728, 730}) {
    add(id, "Pause Menu");
    // Steps back over the closing " }" of the entry just added and puts the behaviors key inside
    // that object. With another ending in the add lambda this position would be wrong and the JSON
    // broken.
    out.insert(out.size() - 2, R"(, "behaviors": [ { "behavior": "Level Flow Listener" } ])");
  }
  return out + "]";
}

// The test level with a level scene 10 whose scene behaviours get `level` and `timer` as their
// attributes (JSON object bodies), plus empty scenes for the exits of the time trials.
packer::DescriptionFiles levelGame(const std::string& level, const std::string& timer = "") {
  packer::DescriptionFiles files = testGame(kNextScene);
  files["behaviors/level-flow-listener.json"] =
      R"({ "id": 960, "name": "Level Flow Listener", "class": "scripts.LevelFlowListener", "type": "actor",
           "attributes": [] })";
  files["actors/level-flow.json"] = levelTypesJson();
  files["sounds/level-flow.json"] = soundsJson();
  files["scenes/level.json"] = sceneJson(
      kLevelScene, "Level",
      R"(, { "type": 150, "x": 200, "y": 200, "layer": "Middle" }, { "type": 160, "x": 300, "y": 100, "layer": "Middle" },
         { "type": 542, "x": 10, "y": 400, "layer": "Front" }, { "type": 548, "x": 50, "y": 400, "layer": "Front" })",
      R"([ { "behavior": "Scene Behavior", "attributes": { "Next Scene": 3, )" + level + R"( } },
           { "behavior": "Time Count", "attributes": { "Save Game Attribute": "Time Trial Time", "Background Type": 631)" +
          (timer.empty() ? "" : ", " + timer) + " } } ]");
  // The ids must cover the exit scenes named in the LevelExit cases (56, 167 and 170), since those
  // tests run on until the new scene is the current one.
  for (const int id : {56, 165, 167, 170}) {
    files["scenes/exit-" + std::to_string(id) + ".json"] =
        sceneJson(id, "Exit " + std::to_string(id), "", "[]", false);
  }
  return files;
}

// Fixture for the level tests. It puts fakes in place of the save stores and the store platform,
// brings the game into the level and watches the engine for scene switches. A test shouts events
// or holds controls, moves time on with step or advance, and reads the outcome from game
// attributes, behaviour fields, live actors and the fakes.
class LevelFlow : public GameScenario {
 protected:
  void SetUp() override {
    GameScenario::SetUp();
    // SetUp runs for each test, but the initialiser of a function-local static runs once per
    // process, so the listener class is added to the registry a single time.
    static const bool registered = [] {
      core::registry().add(virelon::behavior::registerScriptClass<LevelFlowListener>("scripts.LevelFlowListener"));
      return true;
    }();
    (void)registered;
    LevelFlowListener::heard.clear();
    // New stores and a new fake platform for each test, so a save or an achievement from an
    // earlier test cannot satisfy a later one. The fixture keeps its own pointers to both in order
    // to read back what the game did with them.
    saves = std::make_shared<virelon::utils::MemorySaveStores>();
    virelon::utils::Utils::setSaveStores(saves);
    steam = std::make_shared<FakeSteam>();
    platform::SteamWrap::useService(steam);
  }
  void TearDown() override {
    // The replacements are global, so they are taken out again before the base fixture shuts down;
    // otherwise the next fixture would start with this test's fakes still in place.
    platform::SteamWrap::useService(nullptr);
    virelon::utils::Utils::setSaveStores(nullptr);
    GameScenario::TearDown();
  }

  // Starts the game in the empty scene, sets the attributes, then enters the level; step 0 is the
  // level's first step.
  void enterLevel(const std::string& level, const Attributes& attributes = {}, const std::string& timer = "") {
    start(levelGame(level, timer));
    for (const auto& [name, value] : attributes) Script::setGameAttribute(name, value);
    Script::switchScene(kLevelScene);
    // Stops at the first step that has scene 10 as the current one, so that no level time is used
    // up before the test begins. The limit of five steps turns a switch that never happens into a
    // failed assertion and not an endless loop.
    for (int i = 0; i < 5 && Script::getCurrentScene() != kLevelScene; ++i) step();
    ASSERT_EQ(Script::getCurrentScene(), kLevelScene);
  }

  static Value timerValue(const std::string& field) { return Script::getValueForScene("Time Count", field); }
  static Value levelValue(const std::string& field) { return Script::getValueForScene("Scene Behavior", field); }
  static void shout(const std::string& event) { Script::shoutToScene("_customEvent_" + event); }

  // Leaves out null entries and actors that are no longer alive, so that size checks count what is
  // really in the scene even if the engine still lists a removed actor.
  static std::vector<ActorPtr> live(int32_t type) {
    std::vector<ActorPtr> out;
    for (const ActorPtr& a : Engine::engine->getActorsOfType(Script::getActorType(type))) {
      if (a && a->isAlive()) out.push_back(a);
    }
    return out;
  }
  // A scene switch asked for, with its fade times (0: no fade).
  struct Switch {
    int32_t scene = 0;
    // The -1 defaults differ from 0, which means a switch without a fade, so a comparison with an
    // expected fade time cannot pass by accident when no switch was asked for.
    double fadeOut = -1, fadeIn = -1;
  };
  // Runs n steps and notes the scene switches asked for in them.
  void advance(int n) {
    // Only steps taken here are watched; a switch that comes up during a plain step() is not noted
    // at that moment. Tests that check switches therefore move time on with advance.
    for (int i = 0; i < n; ++i) {
      step();
      const Engine& e = *Engine::engine;
      // A transition stays on the engine for many steps, so a switch counts as new only when the
      // pointer differs from the last one noted. lastLeave_ shares ownership of that transition,
      // so its address cannot be reused by a later one and mistaken for it.
      if (!e.leave || e.leave == lastLeave_) continue;
      lastLeave_ = e.leave;
      Switch s;
      s.scene = e.sceneToEnter;
      // The duration is read only from a real fade-out; another kind of transition, or none, is
      // noted as 0. The fade-in is handled the same way, so 0.5 and 0.2 in a test prove both the
      // kind and the length.
      s.fadeOut = dynamic_cast<const virelon::graphics::FadeOutTransition*>(e.leave.get()) ? e.leave->getDuration() : 0;
      s.fadeIn = dynamic_cast<const virelon::graphics::FadeInTransition*>(e.enter.get()) ? e.enter->getDuration() : 0;
      switches.push_back(s);
    }
  }
  // The one switch asked for so far (scene 0 when there was none).
  Switch switchAsked() const {
    // A level that asks twice to be left fails here, even if both requests name the same scene.
    EXPECT_LE(switches.size(), 1u);
    return switches.empty() ? Switch{} : switches.front();
  }
  std::vector<Switch> switches;

  // Null until the game has created the store "mySave", which is how the tests tell whether the
  // level exit has saved yet.
  std::shared_ptr<virelon::utils::MemorySaveStores::Store> mySave() const { return saves->find("mySave"); }
  // Counts exact pairs of sound and channel, so the right sound on the wrong channel does not
  // count. Tests that expect one more sound take the count before the action and compare with it
  // afterwards.
  int played(int32_t sound, int32_t channel) const {
    const auto all = soundsPlayed();
    return static_cast<int>(std::count(all.begin(), all.end(), std::make_pair(sound, channel)));
  }

  std::shared_ptr<virelon::utils::MemorySaveStores> saves;
  std::shared_ptr<FakeSteam> steam;

 private:
  std::shared_ptr<virelon::graphics::Transition> lastLeave_;
};

// ---- the run-time text -------------------------------------------------------------------------

TEST(LevelFlowText, game_RunTimesShowMinutesTwoSecondDigitsAndCutHundredths) {
  // Adding 0.01 ten times gives a double just under 0.1, yet that sum times 100 rounds to exactly
  // 10. The case below expects 10 hundredths from it.
  double tenHundredths = 0;
  for (int i = 0; i < 10; ++i) tenHundredths += 0.01;
  struct Case {
    double t;
    const char* minuteSecond;
    const char* secondDecimals;
    const char* text;
  };
  // Hundredths are cut, not rounded: 0.29 * 100 is 28.999... as a double and shows 28. For 2.9 the
  // product with 100 would be exactly 290, so the expected 89 needs the whole seconds taken off
  // first, as 2.9 - 2 is slightly below 0.9. With empty separators 600000.5 is 10000 minutes, 00
  // seconds and 50 hundredths run together.
  const Case cases[] = {
      {0, ":", ":", "0:00:00"},
      {59.99, ":", ":", "0:59:99"},
      {600, ":", ":", "10:00:00"},
      {59999, ":", ":", "999:59:00"},
      {65.437, "'", ".", "1'05.43"},
      {0.29, ":", ":", "0:00:28"},
      {1.15, ":", ":", "0:01:14"},
      // Tenths and hundredths taken apart would give "0:00:010" and "0:02:9-1" here.
      {tenHundredths, ":", ":", "0:00:10"},
      {2.9, ":", ":", "0:02:89"},
      {0.9999999999999999, ":", ":", "0:00:99"},
      // Times no run reaches, from a hand-edited save, still give a time of the same shape.
      {-3.5, ":", ":", "0:00:00"},
      {std::nan(""), ":", ":", "0:00:00"},
      {600000.5, "", "", "100000050"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scripts::formatRunTime(c.t, c.minuteSecond, c.secondDecimals), c.text) << c.t;
  }
  // Only the end is compared, because the minutes of such a time run to hundreds of digits. A
  // double of this size has no fraction, hence the 00, while the seconds must still be the true
  // remainder by 60.
  const std::string huge = scripts::formatRunTime(1e300, ":", ":");
  EXPECT_EQ(huge.substr(huge.size() - 6), ":32:00") << huge;
}

// ---- level start, win and exit -----------------------------------------------------------------

TEST_F(LevelFlow, game_ATimeTrialLevelCarriesTheRunTimeOnAndEndsWithASavedSwitch) {
  enterLevel(R"("Level Number": 1)", {{"Time Trial Mode", Value(1)},
                                      {"Time Trial Time", Value(12.34)},
                                      {"Ad Counter", Value(5)},
                                      {"Death Counter", Value(3)}});
  // The first level of a temple in a time trial: two off the advertisement count, deaths kept.
  EXPECT_NEAR(timerValue("_Time").asFloat(), 12.34, 0.011);
  EXPECT_EQ(number("Ad Counter"), 3);
  EXPECT_EQ(number("Death Counter"), 3);
  ASSERT_EQ(live(633).size(), 1u);
  EXPECT_TRUE(live(633)[0]->isAnchoredToScreen());
  ASSERT_EQ(live(631).size(), 1u);
  EXPECT_TRUE(live(631)[0]->isAnchoredToScreen());

  // A hundred steps add one second, so a step is 10 ms. The step counts in the other tests follow
  // from this: 20 steps make up the 200 ms wait of the level exit.
  const double before = number("Time Trial Time");
  advance(100);
  EXPECT_NEAR(number("Time Trial Time"), before + 1.0, 1e-9);

  // The goal tells the scene and the character; a second report changes nothing.
  shout("Win");
  shout("Win");
  ASSERT_NE(character(), nullptr);
  // The shouts above reach only the scene's behaviours; the character has to be told separately
  // before it refuses the dash tried below.
  character()->shout("_customEvent_Win");
  const Value completed = attribute("Levels Completed List");
  ASSERT_TRUE(completed.isList());
  EXPECT_EQ(*completed.asList(), (core::List{Value(1)}));

  const double x = character()->getX(false);
  hold("Right");
  // 19 steps are 190 ms, just short of the 200 ms wait. The two steps that follow bring it to 210
  // ms, so the save and the switch are pinned to a window of 20 ms.
  advance(19);
  EXPECT_EQ(character()->getX(false), x) << "a won level starts no more dashes";
  EXPECT_EQ(switchAsked().scene, 0) << "the level exit waits 200 ms";
  EXPECT_EQ(mySave(), nullptr);
  advance(2);
  const Switch s = switchAsked();
  EXPECT_EQ(s.scene, kNextScene);
  EXPECT_DOUBLE_EQ(s.fadeOut, 0.5);
  EXPECT_DOUBLE_EQ(s.fadeIn, 0.2);
  ASSERT_NE(mySave(), nullptr);
  ASSERT_TRUE(mySave()->written());
  EXPECT_EQ(mySave()->written()->get("Levels Completed List").toString(), "[1]");
  // The run timer stopped at the exit and stays stopped while the level fades out.
  const double stopped = number("Time Trial Time");
  // Compared for exact equality after 100 ms of the fade: a single further tick of the timer would
  // add 0.01 and fail.
  advance(10);
  EXPECT_EQ(number("Time Trial Time"), stopped);
  EXPECT_TRUE(timerValue("StopTimer").asBool());
}

TEST_F(LevelFlow, game_NormalPlayLeavesThroughTheCoversWithoutFades) {
  enterLevel(R"("Level Number": 31)", {{"Death Counter", Value(5)}, {"Ad Counter", Value(2)}});
  EXPECT_FALSE(Script::isBehaviorEnabledForScene("Time Count"));
  EXPECT_EQ(number("Death Counter"), 0);
  // Only one is taken off here, against two in the time trial test. The expected counts fit one
  // off for the first level of a temple and one more for a level played with the timer: 2 - 1 = 1
  // here, 5 - 1 - 1 = 3 there.
  EXPECT_EQ(number("Ad Counter"), 1);
  EXPECT_TRUE(live(633).empty()) << "no run display in normal play";

  shout("Win");
  advance(21);
  EXPECT_EQ(live(1230).size(), 1u);
  // One cover, type 1230, is made in the level itself, and its partner, type 1228, is queued so
  // that the next scene starts already covered. The last check of this test finds that queued
  // actor alive after the switch.
  ASSERT_EQ(Engine::engine->actorsToCreateInNextScene.size(), 1u);
  EXPECT_EQ(Engine::engine->actorsToCreateInNextScene[0].type, Script::getActorType(1228));
  ASSERT_NE(mySave(), nullptr);
  EXPECT_EQ(switchAsked().scene, 0);
  // 21 + 41 steps are 620 ms after the win, still before 200 + 450 = 650 ms; four more steps make
  // 660 ms. Three steps are then enough to arrive, since no fade has to run.
  advance(41);
  EXPECT_EQ(switchAsked().scene, 0) << "the switch comes 450 ms after the save";
  advance(4);
  const Switch s = switchAsked();
  EXPECT_EQ(s.scene, kNextScene);
  EXPECT_DOUBLE_EQ(s.fadeOut, 0);
  EXPECT_DOUBLE_EQ(s.fadeIn, 0);
  advance(3);
  EXPECT_EQ(Script::getCurrentScene(), kNextScene);
  EXPECT_EQ(live(1228).size(), 1u);
}

TEST_F(LevelFlow, game_AWinKeepsTheCompletedListWhole) {
  enterLevel(R"("Level Number": 7)");
  // A save that lost the list, and one that holds something else under its name, start a new one.
  for (const Value& stored : {Value(), Value("1,2")}) {
    Script::setGameAttribute("Levels Completed List", stored);
    shout("Win");
    EXPECT_EQ(attribute("Levels Completed List").toString(), Value::list({Value(7)}).toString());
  }
  // The list holds a whole 7 - a comparison by type as well as value would miss the stored 7.0,
  // add the level again and make the size 3.
  Script::setGameAttribute("Levels Completed List", Value::list({Value(0), Value(7.0)}));
  shout("Win");
  EXPECT_EQ(attribute("Levels Completed List").asList()->size(), 2u) << "7 and 7.0 are the same level";
}

TEST_F(LevelFlow, game_APauseAfterTheWinHoldsTheLevelExit) {
  enterLevel(R"("Level Number": 4)");
  shout("Win");
  // 100 ms run before the pause and 90 ms after it, 190 ms in all, so nothing is saved yet; two
  // more steps pass 200 ms. The three seconds of pause in between must not count, or the save
  // would already be there.
  step(10);
  Engine::engine->pause();
  step(300);
  EXPECT_EQ(mySave(), nullptr);
  Engine::engine->unpause();
  step(9);
  EXPECT_EQ(mySave(), nullptr);
  step(2);
  EXPECT_NE(mySave(), nullptr);
}

// One row of the level exit table: last, mode and level set up the level, the rest is expected. A
// 0 in scene means the level is not left, and a 0 in music or queued leaves that check out. The
// interrupts value is compared only when mode is above 0, because normal play has no running
// timer. The name becomes part of the test name and may hold only letters and digits.
struct ExitCase {
  const char* name;
  bool last;
  int mode;
  int level;
  // Expected: the timer stopped, the save, the scene and fades, the run-end sound, the music
  // looped on channel 0 before the old scene is gone, the actor queued for the next scene.
  bool interrupts;
  bool saves;
  int scene;
  double fadeOut, fadeIn;
  bool runEnd;
  int music;
  int queued;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// messages in place of the raw bytes of the struct.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class LevelExit : public LevelFlow, public testing::WithParamInterface<ExitCase> {};

TEST_P(LevelExit, game_TheLevelExitFitsTheKindOfPlay) {
  const ExitCase& c = GetParam();
  enterLevel(std::string(R"("Level Number": )") + std::to_string(c.level) +
                 R"(, "Last Level?": )" + (c.last ? "true" : "false"),
             {{"Time Trial Mode", Value(c.mode)}, {"Ad Counter", Value(4)}});
  const bool timerRuns = c.mode > 0;
  EXPECT_EQ(Script::isBehaviorEnabledForScene("Time Count"), timerRuns);
  shout("Win");
  advance(21);
  EXPECT_EQ(mySave() != nullptr, c.saves);
  if (timerRuns) {
    EXPECT_EQ(timerValue("StopTimer").asBool(), c.interrupts);
  }
  // The count starts at 4. A timed level takes one off and leaves 3, normal play leaves it at 4 as
  // none of these levels is the first of a temple, and the end of a run has to show 11.
  EXPECT_EQ(number("Ad Counter"), c.runEnd ? 11 : (timerRuns ? 3 : 4));
  EXPECT_EQ(played(1189, 1), c.runEnd ? 1 : 0);
  const Switch s = switchAsked();
  EXPECT_EQ(s.scene, c.scene);
  if (c.scene != 0) {
    EXPECT_DOUBLE_EQ(s.fadeOut, c.fadeOut);
    EXPECT_DOUBLE_EQ(s.fadeIn, c.fadeIn);
  }
  // The queue is read right after the exit, while the old scene is still fading out; by the end of
  // the long advance below the new scene has been entered.
  if (c.queued != 0) {
    ASSERT_EQ(Engine::engine->actorsToCreateInNextScene.size(), 1u);
    const auto& queued = Engine::engine->actorsToCreateInNextScene[0];
    EXPECT_EQ(queued.type, Script::getActorType(c.queued));
    EXPECT_EQ(queued.x, 80);
    EXPECT_EQ(queued.y, 104);
  }
  // Three seconds outlast the longest pair of fades, 1.8 + 0.8 = 2.6 seconds, so each switch has
  // finished. For the case without a switch the same wait shows that the level is not left later
  // either.
  advance(300);
  EXPECT_EQ(Script::getCurrentScene(), c.scene != 0 ? c.scene : kLevelScene);
  if (c.music != 0) {
    EXPECT_EQ(played(c.music, 0), 1);
  }
}

// The last level of a temple leads elsewhere depending on the mode: mode 6 goes to 56 after level
// 30 and to 170 after level 150, mode 3 ends at level 90 with 167, and normal play goes on to the
// next scene. Level 45 in mode 6 is marked as last but matches no temple end, so it neither saves
// nor switches.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelExit,
    testing::Values(ExitCase{"WholeGameTempleEnd", true, 6, 30, true, true, 56, 1, 1, false, 775, 0},
                    ExitCase{"WholeGameEnd", true, 6, 150, true, true, 170, 1.8, 0.8, true, 612, 1196},
                    ExitCase{"WholeGameStuck", true, 6, 45, false, false, 0, 0, 0, false, 0, 0},
                    ExitCase{"TempleTrialEnd", true, 3, 90, true, true, 167, 1.8, 0.8, true, 612, 1196},
                    ExitCase{"TempleEndInNormalPlay", true, 0, 30, false, true, kNextScene, 1, 1, false, 0, 0},
                    ExitCase{"TrialLevel", false, 2, 40, true, true, kNextScene, 0.5, 0.2, false, 0, 0}),
    [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// ---- collapse and the shake cycle --------------------------------------------------------------

TEST_F(LevelFlow, game_ACollapseDropsTheTemplesDebrisKillsThePlayersAndClearsItsGroup) {
  enterLevel(R"("Level Number": 5, "Dungeon Number": 3)");
  // No step follows the shout, so everything checked below must happen while the message is
  // handled, not in a later update.
  shout("Collapse");
  ASSERT_EQ(live(560).size(), 1u);
  EXPECT_EQ(live(560)[0]->getX(), 0);
  EXPECT_EQ(live(560)[0]->getY(), -192);
  // The heights are fixed and compared in the order the actors are listed, whereas x is only held
  // to the range 32 to 224. The debris type 866 belongs to dungeon 3; the shake tests with dungeon
  // 2 look for 736.
  std::vector<double> heights;
  for (const ActorPtr& debris : live(866)) {
    heights.push_back(debris->getY());
    EXPECT_GE(debris->getX(), 32);
    EXPECT_LE(debris->getX(), 224);
  }
  EXPECT_EQ(heights, (std::vector<double>{-16, -32, -49, -68, -80}));
  EXPECT_EQ(LevelFlowListener::heard, (std::vector<std::string>{"_customEvent_CollapseDie"}));
  EXPECT_TRUE(live(kCollapseCleared).empty());
}

TEST_F(LevelFlow, game_ALevelThatIsCollapsingNeitherCollapsesNorShakes) {
  enterLevel(R"("Level Number": 5, "Dungeon Number": 2, "Collapsing": true)", {{"Collapse Counter On", Value(true)}});
  EXPECT_EQ(live(556).size(), 1u) << "the countdown runs all the same";
  shout("Collapse");
  // Six seconds would hold three shakes, at about 1.5, 3.5 and 5.5 seconds, so the absence of
  // debris and shaking shows that the cycle never started and is not merely late.
  step(600);
  EXPECT_TRUE(live(560).empty());
  EXPECT_TRUE(live(736).empty());
  EXPECT_FALSE(Engine::engine->isShaking);
  EXPECT_TRUE(LevelFlowListener::heard.empty());
  EXPECT_EQ(live(kCollapseCleared).size(), 1u);
}

TEST_F(LevelFlow, game_TheTempleShakesEveryTwoSecondsAndDropsTwoDebrisEachTime) {
  // Records every step first and evaluates afterwards. Ten seconds give shakes near steps 150,
  // 350, 550, 750 and 950. Only the first four are checked, because the second debris of the fifth
  // could fall up to 150 steps later, past the end of the recording.
  enterLevel(R"("Level Number": 62, "Dungeon Number": 2)", {{"Collapse Counter On", Value(true)}});
  // For each step: how many debris actors exist, and the shake started in it.
  struct Seen {
    size_t debris;
    bool shakeStarted;
    double intensity;
    int32_t timer;
    double strength;
  };
  std::vector<Seen> seen;
  int32_t lastTimer = 0;
  for (int i = 0; i < 1000; ++i) {
    step();
    const Engine& e = *Engine::engine;
    // While a shake runs its timer counts down, so a timer higher than in the step before marks a
    // new shake. After a step without shaking the comparison value is 0, and any shake then counts
    // as started.
    const bool started = e.isShaking && e.shakeTimer > lastTimer;
    lastTimer = e.isShaking ? e.shakeTimer : 0;
    seen.push_back({live(736).size(), started, e.shakeIntensity, e.shakeTimer, levelValue("_ShakeNumber").asFloat()});
  }
  std::vector<int> shakes, drops;
  for (size_t i = 0; i < seen.size(); ++i) {
    if (seen[i].shakeStarted) shakes.push_back(static_cast<int>(i));
    // Each rise in the number of live debris adds one entry per new actor, so two made in the same
    // step appear twice. This type has no script and ignores gravity, so the debris stays where it
    // was made, as the height check at the end confirms.
    const size_t before = i == 0 ? 0 : seen[i - 1].debris;
    for (size_t n = before; n < seen[i].debris; ++n) drops.push_back(static_cast<int>(i));
  }
  ASSERT_GE(shakes.size(), 4u);
  EXPECT_NEAR(shakes[0], 150, 2) << "the first shake 1500 ms after the start";
  std::set<double> strengths;
  for (size_t k = 0; k < 4; ++k) {
    if (k > 0) {
      EXPECT_NEAR(shakes[k] - shakes[k - 1], 200, 1);
    }
    const Seen& at = seen[static_cast<size_t>(shakes[k])];
    strengths.insert(at.strength);
    // The three tables are indexed by strength minus 1. Strength 2, for example, means intensity
    // 0.007, a shake of 300 ms and the second debris 100 steps, or one second, later. The longest
    // delay, 150 steps, is shorter than the 200 steps between shakes, so entries 2k and 2k + 1 of
    // drops always belong to shake k.
    const double intensity[] = {0.01, 0.007, 0.005};
    const int32_t duration[] = {200, 300, 400};
    const int delay[] = {40, 100, 150};
    const auto row = static_cast<size_t>(at.strength - 1);
    ASSERT_LT(row, 3u);
    EXPECT_DOUBLE_EQ(at.intensity, intensity[row]);
    EXPECT_NEAR(at.timer, duration[row], 10);
    // Two debris per shake: one with the shake, one after the strength's delay.
    EXPECT_EQ(drops[2 * k], shakes[k]);
    EXPECT_NEAR(drops[2 * k + 1] - shakes[k], delay[row], 1);
  }
  for (const ActorPtr& debris : live(736)) EXPECT_EQ(debris->getY(), -16);
}

TEST_F(LevelFlow, game_APauseDelaysTheShakeCycleByItsLength) {
  enterLevel(R"("Level Number": 62, "Dungeon Number": 2)", {{"Collapse Counter On", Value(true)}});
  step(100);
  Engine::engine->pause();
  step(1000);
  EXPECT_TRUE(live(736).empty());
  Engine::engine->unpause();
  // 100 steps before the pause and 48 after it make 148, just short of the first shake at about
  // 150; four more pass it. If the 1000 paused steps counted, debris would already lie there.
  step(48);
  EXPECT_TRUE(live(736).empty());
  step(4);
  EXPECT_EQ(live(736).size(), 1u);
}

TEST_F(LevelFlow, game_ThePlayerTurnsLeftAtTheStartWhenTheLevelAsks) {
  enterLevel(R"("Level Number": 2, "Player Start Facing Left?": true)");
  step(1);
  // The message must not come in the first step but has to arrive by the fifth. It is heard
  // through the listener, which is in the Players group like the type it stands in for.
  EXPECT_TRUE(LevelFlowListener::heard.empty());
  step(4);
  EXPECT_EQ(LevelFlowListener::heard, (std::vector<std::string>{"_customEvent_Left"}));
}

// ---- achievements ------------------------------------------------------------------------------

TEST_F(LevelFlow, game_AchievementsFollowTheLevelTheModeAndTheDeaths) {
  enterLevel(R"("Level Number": 1)");
  struct Case {
    int level;
    int mode;
    Value deaths;
    std::vector<std::string> ids;
  };
  // Cases share one level, as the level number is written straight into the behaviour. Up to 3
  // deaths earn the no-deaths award, or up to 10 at level 150 in mode 6, and a missing count
  // passes as none. The time trial award needs mode 6 or the mode of that temple: mode 2 fits
  // level 60, mode 1 does not fit level 120. Levels that do not end a temple give nothing.
  const std::vector<Case> cases{
      {30, 0, Value(3), {"Treasure1Voskon", "NoDeaths1Voskon"}},
      {30, 0, Value(4), {"Treasure1Voskon"}},
      {30, 0, Value(), {"Treasure1Voskon", "NoDeaths1Voskon"}},
      {60, 2, Value(5), {"Treasure2Voskon", "TimeTrial2Voskon"}},
      {90, 6, Value(3), {"Treasure3Voskon", "NoDeaths3Voskon", "TimeTrial3Voskon"}},
      {120, 1, Value(0), {"Treasure4Voskon", "NoDeaths4Voskon"}},
      {150, 6, Value(10), {"Treasure5Voskon", "TimeTrial6Voskon", "TimeTrial5Voskon", "NoDeaths5Voskon"}},
      {150, 6, Value(11), {"Treasure5Voskon", "TimeTrial6Voskon", "TimeTrial5Voskon"}},
      {150, 5, Value(2), {"Treasure5Voskon", "NoDeaths6Voskon", "TimeTrial6Voskon"}},
      {29, 6, Value(0), {}},
      {1, 1, Value(0), {}},
  };
  for (const Case& c : cases) {
    Script::setValueForScene("Scene Behavior", "_LevelNumber", Value(c.level));
    Script::setGameAttribute("Time Trial Mode", Value(c.mode));
    Script::setGameAttribute("Death Counter", c.deaths);
    Script::setGameAttribute("Steam Enabled", Value(true));
    steam->achievements.clear();
    shout("Achievements");
    EXPECT_EQ(steam->achievements, c.ids) << "level " << c.level << " mode " << c.mode;
  }

  // Nothing is reported unless the game has the store enabled and the store is running.
  Script::setValueForScene("Scene Behavior", "_LevelNumber", Value(30));
  steam->achievements.clear();
  steam->runningAsked = 0;
  Script::setGameAttribute("Steam Enabled", Value(false));
  shout("Achievements");
  EXPECT_EQ(steam->runningAsked, 0);
  Script::setGameAttribute("Steam Enabled", Value(true));
  steam->running = false;
  shout("Achievements");
  // The last case of the table left mode 1 and no deaths behind. At level 30 that makes the
  // treasure, no-deaths and time trial awards all due, hence three questions.
  EXPECT_EQ(steam->runningAsked, 3) << "asked again for each of the three awards";
  EXPECT_TRUE(steam->achievements.empty());
}

// ---- the run timer -----------------------------------------------------------------------------

TEST_F(LevelFlow, game_ARunStartedBeyondTheLongestTimeStaysAtIt) {
  // 59999 seconds are 999 minutes and 59 seconds. A stored time above that is lowered on loading,
  // and the timer is already stopped when the level begins.
  enterLevel(R"("Level Number": 2)", {{"Time Trial Mode", Value(1)}, {"Time Trial Time", Value(60000)}});
  EXPECT_EQ(number("Time Trial Time"), 59999);
  EXPECT_EQ(timerValue("_Time").asFloat(), 59999);
  EXPECT_TRUE(timerValue("StopTimer").asBool());
  // Resumed (as after a pause), the count neither shows nor writes back more than the longest time.
  Script::sayToScene("Time Count", "_customEvent_ContinueTimer");
  step(50);
  EXPECT_EQ(number("Time Trial Time"), 59999);
}

TEST_F(LevelFlow, game_ACountDownStopsAtZero) {
  enterLevel(R"("Level Number": 2)", {{"Time Trial Mode", Value(1)}},
             R"("Time Up?": false, "Time": 0.005, "Load?": false)");
  // One step of 0.01 is more than the 0.005 left, so a plain subtraction would end below zero.
  // "Load?" is off so that the given time is not replaced by the stored one.
  step(3);
  EXPECT_EQ(timerValue("_Time").asFloat(), 0);
  EXPECT_EQ(number("Time Trial Time"), 0);
}

TEST_F(LevelFlow, game_TheDeathCountIsDrawnThenHeldAt999) {
  enterLevel(R"("Level Number": 2)", {{"Time Trial Mode", Value(1)}, {"Death Counter", Value(1000)}});
  step();
  EXPECT_EQ(number("Death Counter"), 999);
}

TEST_F(LevelFlow, game_ReplaceSmallerSavesOnlyOnTheTriggerMessage) {
  enterLevel(R"("Level Number": 2)", {{"Time Trial Mode", Value(1)}, {"Best", Value(5.0)}},
             R"("Save Game Attribute": "Best", "Replace Options": "Replace Smaller", "Load?": false,
                "Time": 3, "Save Time Trigger": "Finish")");
  // Ten steps bring the time from 3 to about 3.1, already smaller than the stored 5, yet 5 stays
  // because a save trigger is set and has not been sent.
  step(10);
  EXPECT_EQ(number("Best"), 5);
  Script::shoutToScene("_customEvent_Finish");
  EXPECT_NEAR(number("Best"), 3.1, 0.011);
  // A later, bigger time is no record.
  Script::setValueForScene("Time Count", "_Time", Value(4.0));
  Script::shoutToScene("_customEvent_Finish");
  EXPECT_NEAR(number("Best"), 3.1, 0.011);
}

TEST_F(LevelFlow, game_AListEntryTimeGrowsTheListAndABadIndexSavesNothing) {
  enterLevel(R"("Level Number": 2)", {{"Time Trial Mode", Value(1)}, {"Times", Value::list({Value(1.5)})}},
             R"("Save Game Attribute": "Times", "Save Options": "List Index", "Index": 2)");
  // Index 2 in a list of one entry: entry 0 keeps 1.5, entry 1 is filled with null and entry 2
  // receives the time, which makes three entries.
  step(5);
  const Value times = attribute("Times");
  ASSERT_TRUE(times.isList());
  ASSERT_EQ(times.asList()->size(), 3u);
  EXPECT_EQ((*times.asList())[0], Value(1.5));
  EXPECT_TRUE((*times.asList())[1].isNull());
  EXPECT_GT((*times.asList())[2].asFloat(), 0);
  // A negative index and one far beyond any sensible list must both leave the list alone; growing
  // it to 1e12 entries would exhaust memory.
  for (const double index : {-1.0, 1e12}) {
    Script::setValueForScene("Time Count", "_Index", Value(index));
    step(5);
    EXPECT_EQ(attribute("Times").asList()->size(), 3u);
  }
}

TEST_F(LevelFlow, game_TheTimesPlateGoesWithTheDrawingAndComesBackOnce) {
  enterLevel(R"("Level Number": 2)", {{"Time Trial Mode", Value(1)}});
  ASSERT_EQ(live(631).size(), 1u);
  Script::sayToScene("Time Count", "_customEvent_StopDrawingTimer");
  EXPECT_FALSE(timerValue("Draw").asBool());
  EXPECT_TRUE(live(631).empty());
  // The timer has to give up its reference together with the plate. The two messages that follow
  // then make one new plate, not two: the second finds it already there.
  EXPECT_TRUE(timerValue("_Background2").isNull());
  Script::sayToScene("Time Count", "_customEvent_StartDrawingTimer");
  Script::sayToScene("Time Count", "_customEvent_CreateBackground");
  EXPECT_TRUE(timerValue("Draw").asBool());
  EXPECT_EQ(live(631).size(), 1u);
}

// ---- the pause menu ----------------------------------------------------------------------------

class PauseMenu : public LevelFlow {
 protected:
  // The ten steps give the run a time above zero before the menu opens, so the tests can see it
  // stand still during the pause and go on afterwards.
  void SetUp() override {
    LevelFlow::SetUp();
    enterLevel(R"("Level Number": 2)", {{"Time Trial Mode", Value(1)}});
    step(10);
  }
  static double position() { return levelValue("_Position").asFloat(); }
  // Checks for a menu actor as well as the pause, because the engine can also be paused without
  // the menu, as other tests here do.
  static bool menuOpen() { return Engine::paused && !live(724).empty(); }
  // A press and release of the control, and the step that sees the release.
  void choose(const std::string& control) {
    tap(control);
    step();
  }
};

TEST_F(PauseMenu, game_EscOpensTheMenuStopsTheRunAndEnterOnResumeClosesIt) {
  tap("Esc");
  ASSERT_TRUE(Engine::paused);
  for (const int type : {720, 724, 728, 730, 992, 1202}) EXPECT_EQ(live(type).size(), 1u) << type;
  ASSERT_EQ(live(1371).size(), 1u);
  EXPECT_TRUE(live(1371)[0]->isAnchoredToScreen());
  EXPECT_FALSE(live(542)[0]->drawsImage());
  EXPECT_FALSE(live(548)[0]->drawsImage());
  // While the menu is open the control of type 548 stands 64 pixels further right; closing must
  // bring it back to 50, or it would drift with each opening.
  EXPECT_EQ(live(548)[0]->getX(), 50 + 64);
  const double frozen = number("Time Trial Time");
  step(100);
  EXPECT_EQ(number("Time Trial Time"), frozen);

  // The marker sits on the selected item's option, 16 pixels in.
  live(728)[0]->setX(100, true, true);
  live(728)[0]->setY(50, true, true);
  step();
  EXPECT_EQ(live(1371)[0]->getX(), 16);
  tap("Up");
  step();
  // The menu opens on resume, position 3, and Up leads from there to position 0, whose option is
  // type 728. With that option moved to 100, 50 the marker has to follow to 116, 66.
  EXPECT_EQ(position(), 0);
  EXPECT_EQ(live(1371)[0]->getX(), 116);
  EXPECT_EQ(live(1371)[0]->getY(), 66);
  tap("Down");

  // Enter's press on resume closes the menu; its release then finds the game running.
  tap("Enter");
  step();
  EXPECT_FALSE(Engine::paused);
  for (const int type : {720, 724, 728, 730, 992, 1202, 1371}) EXPECT_TRUE(live(type).empty()) << type;
  EXPECT_TRUE(live(542)[0]->drawsImage());
  EXPECT_EQ(live(548)[0]->getX(), 50);
  EXPECT_EQ(position(), 3);
  step(10);
  EXPECT_GT(number("Time Trial Time"), frozen);
  // Options 728 and 730 carry listeners, so an empty list shows that choosing resume did not also
  // set off another menu entry.
  EXPECT_TRUE(LevelFlowListener::heard.empty());
}

TEST_F(PauseMenu, game_TheArrowsMoveWithinARowAndAlwaysClick) {
  tap("Enter");
  step();
  ASSERT_TRUE(menuOpen()) << "a press and release of Enter in play only opens the menu";
  // (from, control) -> to, for every item and arrow.
  const std::map<std::string, std::vector<int>> moves{
      {"Left", {0, 0, 2, 2, 3}}, {"Right", {1, 1, 3, 4, 4}}, {"Up", {0, 1, 0, 0, 0}}, {"Down", {3, 3, 2, 3, 4}}};
  for (const auto& [control, to] : moves) {
    for (int from = 0; from < 5; ++from) {
      Script::setValueForScene("Scene Behavior", "_Position", Value(from));
      // The click is expected even where the position does not change, so the count is taken anew
      // before each tap.
      const int clicks = played(1387, 1);
      tap(control);
      EXPECT_EQ(position(), to[static_cast<size_t>(from)]) << control << " from " << from;
      EXPECT_EQ(played(1387, 1), clicks + 1) << control << " from " << from;
    }
  }
}

TEST_F(PauseMenu, game_TheItemsActOnTheReleaseOfEnterOrSpace) {
  choose("Space");
  EXPECT_FALSE(Engine::paused) << "Space never opens the menu";
  tap("Esc");
  ASSERT_TRUE(menuOpen());
  const auto& channels = Engine::engine->channels;

  // The position is set directly, so each item is tested without depending on the arrows. Music is
  // channel 0 and returns to 0.85; the sound item mutes channels 1 to 3 and returns them to 0.8.
  Script::setValueForScene("Scene Behavior", "_Position", Value(0));
  choose("Space");
  EXPECT_TRUE(Script::asBoolean(attribute("Mute Music")));
  EXPECT_EQ(channels[0]->volume, 0);
  choose("Enter");
  EXPECT_FALSE(Script::asBoolean(attribute("Mute Music")));
  EXPECT_DOUBLE_EQ(channels[0]->volume, 0.85);

  Script::setValueForScene("Scene Behavior", "_Position", Value(1));
  choose("Space");
  EXPECT_TRUE(Script::asBoolean(attribute("Mute Sounds")));
  for (const int c : {1, 2, 3}) EXPECT_EQ(channels[static_cast<size_t>(c)]->volume, 0);
  choose("Space");
  for (const int c : {1, 2, 3}) EXPECT_DOUBLE_EQ(channels[static_cast<size_t>(c)]->volume, 0.8);

  // Quit: Enter's press does nothing, its release tells the quit option.
  Script::setValueForScene("Scene Behavior", "_Position", Value(2));
  // Types 722 and 726 are placed by the test so that there are listeners for the quit and retry
  // messages. The list is cleared afterwards, so it holds only what the menu shouts from here on.
  Script::createRecycledActor(Value(Script::getActorType(722)), 0, 0, 0);
  Script::createRecycledActor(Value(Script::getActorType(726)), 0, 0, 0);
  LevelFlowListener::heard.clear();
  // Press and release are split here, unlike in choose, to show that the held key alone sends
  // nothing and leaves the menu open.
  hold("Enter");
  step();
  EXPECT_TRUE(LevelFlowListener::heard.empty());
  EXPECT_TRUE(menuOpen());
  release("Enter");
  step();
  EXPECT_EQ(LevelFlowListener::heard, (std::vector<std::string>{"_customEvent_Quiting"}));

  Script::setValueForScene("Scene Behavior", "_Position", Value(4));
  choose("Space");
  EXPECT_EQ(LevelFlowListener::heard.back(), "_customEvent_Retry");

  // Space on resume closes the menu.
  Script::setValueForScene("Scene Behavior", "_Position", Value(3));
  choose("Space");
  EXPECT_FALSE(Engine::paused);
  EXPECT_TRUE(live(724).empty());
}

TEST_F(PauseMenu, game_HiddenControlsStayHiddenOnResumeButStepBack) {
  Script::setGameAttribute("Hide Controls", Value(true));
  tap("Esc");
  ASSERT_TRUE(menuOpen());
  tap("Esc");
  step();
  EXPECT_FALSE(Engine::paused);
  EXPECT_FALSE(live(542)[0]->drawsImage());
  EXPECT_FALSE(live(548)[0]->drawsImage());
  // The position is restored independently of the setting: only drawing the images again is held
  // back by "Hide Controls".
  EXPECT_EQ(live(548)[0]->getX(), 50);
}

TEST_F(PauseMenu, game_OnceTheLevelIsLeftTheMenuNoLongerToggles) {
  tap("Esc");
  ASSERT_TRUE(menuOpen());
  // The event marks the level as being left. From then on the keys that toggle the menu are
  // ignored, in both directions, while the chosen item still acts, so a menu that was open can be
  // closed but not opened again.
  shout("Transition");
  tap("Esc");
  step();
  EXPECT_TRUE(menuOpen()) << "Esc no longer closes it";
  Script::setValueForScene("Scene Behavior", "_Position", Value(3));
  tap("Space");
  step();
  EXPECT_FALSE(Engine::paused) << "a choice still works";
  tap("Esc");
  tap("Enter");
  step();
  EXPECT_FALSE(Engine::paused) << "and the menu no longer opens";
}

}  // namespace
}  // namespace scripttest
