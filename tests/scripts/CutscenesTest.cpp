// The cut-scenes, the dialog box, the skip control, the credits and the final sequence as headless
// scenarios on one small game packed once for the whole program: every cut-scene scene with its
// hero, scene pieces and rubble emitters placed, the dialog boxes, the scenes they lead to as
// empty stand-ins, and a last level of temple 1 whose win leads into the ending. Keys are pressed
// as the platform reports them, so the dialog boxes' any-key listeners hear them too.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "scripts/GameScenario.h"
#include "scripts/SampleGame.h"
#include "virelon/graphics/transitions/FadeTransitions.h"
#include "virelon/models/actor/Region.h"
#include "virelon/utils/SaveStore.h"
#include "virelon/utils/Utils.h"

namespace scripttest {
namespace {

constexpr uint32_t kEnterKey = 13, kEscKey = 27, kSpaceKey = 32, kZeroKey = 48, kLetterKey = 65;
constexpr int32_t kHero = 566, kSkip = 606, kPrompt = 580, kCursor = 1371, kCreditLine = 120;
constexpr int32_t kDialogScene = 5, kCreditsScene = 48, kLastLevel = 44;

// Hears what is shouted to its scene and has no member of its own for.
class TestCutsceneRecorder : public virelon::behavior::SceneBehavior<TestCutsceneRecorder> {
 public:
  using Frame::Frame;
  void forwardMessage(const std::string& message) override { heard.push_back(message); }
  static inline std::vector<std::string> heard;
};

// The dialog boxes: (type, part).
struct DialogType {
  int32_t id, part;
};
constexpr DialogType kDialogs[] = {{601, 1},  {603, 2},  {764, 1},  {766, 2},  {930, 1},  {934, 2},  {1013, 1},
                                   {1015, 2}, {1352, 1}, {1354, 2}, {621, 1},  {623, 2},  {768, 1},  {770, 2},
                                   {936, 1},  {938, 2},  {1145, 1}, {1147, 2}, {1356, 1}, {1358, 2}};
// Props without scripts: scene pieces, rubble emitters, debris, milestones, crossing actors.
constexpr int32_t kProps[] = {594, 760, 942,  1007, 1346, 1210, 1212, 1214, 1218, 1348, 558,  736,  866, 1011,
                              1249, 617, 772, 928,  1149, 1344, 627,  635,  637,  1152, 1371, 556, 560, 1196};

std::string heroAnimations() {
  std::string out;
  for (const char* name : {"Run R", "Run L", "Idle R", "Idle L", "Flex", "Press", "Shock R", "Shock L", "Dash R",
                           "Dash L", "Run Sack", "Fall R"}) {
    out += std::string(out.empty() ? "" : ",") + R"({ "name": ")" + name + R"(", "image": "hero.png" })";
  }
  return R"({ "name": "Hero", "animations": [)" + out + "] }";
}

std::string typesJson() {
  std::string out = R"([
    { "id": 566, "name": "Hero", "sprite": "Hero", "group": "Doodads", "ignoreGravity": true, "events": "ActorEvents 566" },
    { "id": 606, "name": "Skip", "sprite": "Dot", "group": "Doodads", "ignoreGravity": true, "events": "ActorEvents 606" },
    { "id": 580, "name": "Prompt", "sprite": "Dot", "group": "Doodads", "ignoreGravity": true, "events": "ActorEvents 580" },
    { "id": 120, "name": "Credit Line", "sprite": "Dialog", "group": "Doodads", "ignoreGravity": true,
      "behaviors": [ { "behavior": "Ending Credits Text" }, { "behavior": "Always Simulate" } ] })";
  for (const DialogType& d : kDialogs) {
    out += R"(, { "id": )" + std::to_string(d.id) + R"(, "name": "Dialog )" + std::to_string(d.id) +
           R"(", "sprite": "Dialog", "group": "Doodads", "ignoreGravity": true,
                "behaviors": [ { "behavior": "Dialog Behavior", "attributes": { "Part": )" +
           std::to_string(d.part) + " } } ] }";
  }
  for (const int32_t id : kProps) {
    out += R"(, { "id": )" + std::to_string(id) + R"(, "name": "Prop )" + std::to_string(id) +
           R"(", "sprite": "Prop", "group": "Doodads", "ignoreGravity": true })";
  }
  return out + "]";
}

// A 320 x 180 cut-scene scene with three layers; `actors` is a JSON list body.
std::string cutScene(int id, const std::string& actors = "", const std::string& extra = "") {
  return R"({ "id": )" + std::to_string(id) + R"(, "name": "Scene )" + std::to_string(id) +
         R"(", "width": 320, "height": 180, "tileWidth": 32, "tileHeight": 36,
    "layers": [ { "name": "Front" }, { "name": "Middle" }, { "name": "Back" } ],
    "actors": [ )" + actors + " ]" + extra + " }";
}
std::string placed(int32_t type, int x, int y, int id = -1) {
  return R"({ "type": )" + std::to_string(type) + R"(, "x": )" + std::to_string(x) + R"(, "y": )" +
         std::to_string(y) + R"(, "layer": "Middle")" + (id >= 0 ? R"(, "id": )" + std::to_string(id) : "") + " }";
}
std::string events(int id) { return R"(, "events": "SceneEvents )" + std::to_string(id) + "\""; }

packer::DescriptionFiles cutsceneGame() {
  packer::DescriptionFiles files = testGame(3);
  for (const char* name : {"cutscenes", "always-simulate"}) {
    const std::string path = std::string("behaviors/") + name + ".json";
    files[path] = sampleFile(path);
  }
  files["behaviors/recorder.json"] =
      R"({ "name": "Cutscene Recorder", "class": "scripts.TestCutsceneRecorder", "type": "scene", "attributes": [] })";
  files["sprites/hero.png"] = squarePng(16, 24, 0xFFE0A040u);
  files["sprites/dialog.png"] = squarePng(160, 40, 0xFF202020u);
  files["sprites/cutscenes.json"] = "[" + heroAnimations() + "," +
                                    spriteJson("Dialog", "dialog.png", 160, 40, {"1"}, false) + "," +
                                    spriteJson("Prop", "dot.png", 8, 8, {"1", "2", "3", "Idle"}, false) + "]";
  files["actors/cutscenes.json"] = typesJson();
  std::string sounds = "[";
  for (const int id : {584, 605, 608, 610, 611, 612, 613, 625, 626, 775, 884, 1017, 1151, 1186, 1297}) {
    sounds += std::string(sounds.size() > 1 ? "," : "") + R"({ "id": )" + std::to_string(id) + R"(, "name": "Sound )" +
              std::to_string(id) + R"(", "file": "dash.ogg" })";
  }
  files["sounds/cutscenes.json"] = sounds + "]";

  auto add = [&files](int id, const std::string& body) { files["scenes/s" + std::to_string(id) + ".json"] = body; };
  add(kDialogScene, cutScene(kDialogScene, "", R"(, "behaviors": [ { "behavior": "Cutscene Recorder" } ])"));
  for (const int id : {14, 56, 57, 58, 171, 45, 46}) add(id, cutScene(id));
  // The intros: the hero off the left edge, the row's scene piece and rubble emitter.
  const int intros[][3] = {{50, 594, 1210}, {89, 760, 1212}, {124, 942, 1214}, {125, 1007, 1218}, {205, 1346, 1348}};
  for (const auto& [id, piece, emitter] : intros) {
    add(id, cutScene(id, placed(kHero, -40, 104) + "," + placed(piece, 200, 60) + "," + placed(emitter, 100, 0),
                     events(id)));
  }
  // The endings' first halves; in 206 the hero is actor 2 and actors 10 and 11 stand by.
  add(54, cutScene(54, placed(kHero, 330, 104), events(54)));
  for (const int id : {90, 122, 159}) add(id, cutScene(id, placed(kHero, -40, 104), events(id)));
  add(206, cutScene(206, placed(kHero, 96, 0, 2) + "," + placed(1249, 40, 100, 10) + "," + placed(1249, 260, 100, 11),
                    events(206)));
  // The second halves: the hero comes in from the right; 160 has its region 0 at the bottom.
  const int seconds[][2] = {{55, 594}, {91, 760}, {123, 942}, {160, 1007}, {207, 1346}};
  for (const auto& [id, emitter] : seconds) {
    add(id, cutScene(id, placed(kHero, 330, 104, 2) + "," + placed(emitter, 150, 0),
                     events(id) + (id == 160 ? R"(, "regions": [ { "id": 0, "x": 0, "y": 170, "box": [320, 10] } ])" : "")));
  }
  for (const int id : {164, 163}) add(id, cutScene(id, "", events(id)));
  add(161, cutScene(161, placed(kHero, 200, 104), events(161)));
  add(kCreditsScene, cutScene(kCreditsScene, placed(kCreditLine, 80, 150), events(kCreditsScene)));
  // Temple 1's last level: won, it leads to the first half of the ending.
  files["scenes/level-30.json"] =
      sceneJson(kLastLevel, "Level 30", "",
                R"([ { "behavior": "Scene Behavior", "attributes": { "Level Number": 30, "Last Level?": true,
                                                                     "Next Scene": 54, "Dungeon Number": 1 } },
                     { "behavior": "Time Count", "attributes": { "Save Game Attribute": "Time Trial Time" } } ])");
  return files;
}

const std::filesystem::path& sharedGame() {
  static const std::filesystem::path& game = packer::sharedPackedGame(cutsceneGame());
  return game;
}

// A scene switch asked for: when (steps after the scene was entered), where, and its fades.
struct Switch {
  int at;
  int32_t scene;
  double fadeOut, fadeIn;
};

class CutsceneScenario : public GameScenario {
 protected:
  // The packed game the tests run on.
  virtual const std::filesystem::path& game() const = 0;

  void SetUp() override {
    GameScenario::SetUp();
    static const bool registered = [] {
      core::registry().add(virelon::behavior::registerScriptClass<TestCutsceneRecorder>("scripts.TestCutsceneRecorder"));
      return true;
    }();
    (void)registered;
    TestCutsceneRecorder::heard.clear();
    saves = std::make_shared<virelon::utils::MemorySaveStores>();
    virelon::utils::Utils::setSaveStores(saves);
    startPacked(game());
  }
  void TearDown() override {
    virelon::utils::Utils::setSaveStores(nullptr);
    GameScenario::TearDown();
  }

  // Enters a scene with no fades; the progress list is set first (null: left as the data has it).
  // Counting starts again from the scene's first step.
  void enter(int32_t scene, const std::vector<int>* progress = nullptr, double fadeIn = 0) {
    if (progress) {
      const core::ListRef list = core::makeList();
      for (const int n : *progress) {
        const Value number(n);
        list->push_back(number);
      }
      Script::setGameAttribute("Levels Completed List", Value(list));
    }
    for (int i = 0; i < 1000 && Script::isTransitioning(); ++i) step();
    if (Script::getCurrentScene() == scene) {
      Script::switchScene(3);
      for (int i = 0; i < 5 && Script::getCurrentScene() != 3; ++i) step();
    }
    Script::switchScene(scene, nullptr, fadeIn > 0 ? Script::createFadeIn(fadeIn, 0) : nullptr);
    for (int i = 0; i < 5 && Script::getCurrentScene() != scene; ++i) step();
    ASSERT_EQ(Script::getCurrentScene(), scene);
    entered_ = steps();
    switches.clear();
  }
  int sinceEntered() const { return steps() - entered_; }

  // Runs until `ms` after the scene was entered, noting the switches asked for.
  void until(int ms) {
    while (sinceEntered() * 10 < ms) {
      step();
      const Engine& e = *Engine::engine;
      if (!e.leave || e.leave == lastLeave_) continue;
      lastLeave_ = e.leave;
      const auto* out = dynamic_cast<const virelon::graphics::FadeOutTransition*>(e.leave.get());
      const auto* in = dynamic_cast<const virelon::graphics::FadeInTransition*>(e.enter.get());
      switches.push_back({sinceEntered() * 10, e.sceneToEnter, out ? out->getDuration() : 0, in ? in->getDuration() : 0});
    }
  }
  // Runs on until the scene is `scene` (at most `ms` more), then counts from there.
  void arriveAt(int32_t scene, int ms) {
    const int last = sinceEntered() * 10 + ms;
    while (Script::getCurrentScene() != scene && sinceEntered() * 10 < last) until(sinceEntered() * 10 + 10);
    ASSERT_EQ(Script::getCurrentScene(), scene);
    entered_ = steps();
    switches.clear();
  }

  // A key as the platform reports it: down before the next step, up before the one after.
  void key(uint32_t code) {
    platform().keyDown(code);
    step();
    platform().keyUp(code);
  }

  static std::vector<ActorPtr> live(int32_t type) {
    std::vector<ActorPtr> out;
    for (const ActorPtr& a : Engine::engine->getActorsOfType(Script::getActorType(type))) {
      if (a && a->isAlive()) out.push_back(a);
    }
    return out;
  }
  static ActorPtr hero() {
    auto all = live(kHero);
    return all.empty() ? nullptr : all.front();
  }
  static std::vector<int> progress() {
    std::vector<int> out;
    const Value v = Script::getGameAttribute("Levels Completed List");
    if (v.isList()) {
      for (const Value& n : *v.asList()) out.push_back(static_cast<int>(n.asFloat()));
    }
    return out;
  }
  int played(int32_t sound, int32_t channel) const {
    const auto all = soundsPlayed();
    return static_cast<int>(std::count(all.begin(), all.end(), std::make_pair(sound, channel)));
  }

  std::vector<Switch> switches;
  std::shared_ptr<virelon::utils::MemorySaveStores> saves;

 private:
  int entered_ = 0;
  std::shared_ptr<virelon::graphics::Transition> lastLeave_;
};

class Cutscenes : public CutsceneScenario {
 protected:
  const std::filesystem::path& game() const override { return sharedGame(); }
};

// The game's own content, packed once.
class SampleCutscenes : public CutsceneScenario {
 protected:
  const std::filesystem::path& game() const override { return samplePackedGame(); }
};

std::vector<int> numbers(int first, int last) {
  std::vector<int> out;
  for (int n = first; n <= last; ++n) out.push_back(n);
  return out;
}

// ---- the dialog box ----------------------------------------------------------------------------

TEST_F(Cutscenes, game_ADialogBoxTakesPressesOnlyAfter800msAndShoutsItsPartOnce) {
  enter(kDialogScene);
  const ActorPtr box = Script::createRecycledActor(Value(Script::getActorType(601)), 80, 32, 0);
  EXPECT_EQ(box->alpha(), 0);
  until(500);
  key(kLetterKey);  // any key, named by no control
  EXPECT_TRUE(TestCutsceneRecorder::heard.empty());
  EXPECT_NEAR(box->alpha(), 1, 1e-9);
  until(900);
  key(kLetterKey);
  EXPECT_EQ(TestCutsceneRecorder::heard, std::vector<std::string>{"_customEvent_Continue1"});
  EXPECT_EQ(played(605, 2), 1);
  until(1050);
  EXPECT_TRUE(box->isAlive());
  platform().mouseDown();  // a press during the fade-out does nothing
  step();
  platform().mouseUp();
  until(1230);
  EXPECT_FALSE(box->isAlive());
  EXPECT_EQ(TestCutsceneRecorder::heard.size(), 1u);
  EXPECT_EQ(played(605, 2), 1);
}

TEST_F(Cutscenes, game_ADialogBoxGainsThePromptAt2sAndEachInputDismissesIt) {
  // (type, part setting, input): part 2 shouts Continue2, part 3 nothing.
  struct Case {
    int32_t type;
    double part;
    int input;  // 0 mouse press anywhere, 1 gamepad button, 2 Enter
    const char* heard;
  };
  for (const Case& c : {Case{603, 2, 0, "_customEvent_Continue2"}, Case{601, 1, 1, "_customEvent_Continue1"},
                        Case{601, 3, 2, ""}}) {
    enter(kDialogScene);
    TestCutsceneRecorder::heard.clear();
    const ActorPtr box = Script::createRecycledActor(Value(Script::getActorType(c.type)), 80, 32, 0);
    box->setValue("Dialog Behavior", "_Part", Value(c.part));
    until(1970);
    EXPECT_TRUE(live(kPrompt).empty());
    until(2030);
    ASSERT_EQ(live(kPrompt).size(), 1u) << c.type;
    if (c.input == 0) {
      platform().mouseMove(5, 5);
      platform().mouseDown();
      step();
      platform().mouseUp();
    } else if (c.input == 1) {
      host->fakeJoysticks().setListening(true);
      host->fakeJoysticks().connect(0, "pad", 2);
      host->fakeJoysticks().buttonDown(0, 3);
      step();
      host->fakeJoysticks().buttonUp(0, 3);
    } else {
      key(kEnterKey);
    }
    EXPECT_TRUE(live(kPrompt).empty()) << "the prompt goes at once";
    EXPECT_EQ(TestCutsceneRecorder::heard, c.heard[0] ? std::vector<std::string>{c.heard} : std::vector<std::string>{})
        << c.type << " part " << c.part;
    until(2400);
    EXPECT_FALSE(box->isAlive());
  }
}

// ---- the skip control and the credits text ----------------------------------------------------

TEST_F(Cutscenes, game_TheSkipControlIsNeverSeenAndSkipsOnTheReleaseOfEsc) {
  enter(kDialogScene);
  const ActorPtr skip = Script::createRecycledActor(Value(Script::getActorType(kSkip)), 0, 0, 0);
  EXPECT_FALSE(skip->isAlive());
  platform().keyDown(kEscKey);
  step(20);
  EXPECT_TRUE(TestCutsceneRecorder::heard.empty()) << "holding Esc does nothing";
  platform().keyUp(kEscKey);
  step();
  EXPECT_EQ(TestCutsceneRecorder::heard, std::vector<std::string>{"_customEvent_Skip"});
  // Made again in the same scene, it still holds one listener.
  Script::createRecycledActor(Value(Script::getActorType(kSkip)), 0, 0, 0);
  key(kEscKey);
  step();
  EXPECT_EQ(TestCutsceneRecorder::heard.size(), 2u);
  // During a transition the release sends nothing.
  Script::switchScene(3, Script::createFadeOut(0.5, 0), nullptr);
  step();
  key(kEscKey);
  step();
  EXPECT_EQ(TestCutsceneRecorder::heard.size(), 2u);
}

TEST_F(Cutscenes, game_CreditLinesWait1500msThenRiseUntilTheirBottomPassesTheTop) {
  enter(kCreditsScene);
  ASSERT_EQ(live(kCreditLine).size(), 1u);
  const ActorPtr line = live(kCreditLine).front();
  const double y = line->getY(false);
  until(1480);
  EXPECT_EQ(line->getY(false), y);
  until(1600);
  EXPECT_LT(line->getY(false), y);
  // A line whose bottom is exactly on the top edge stays; one above it goes in the next step.
  const ActorPtr onEdge = Script::createRecycledActor(Value(Script::getActorType(kCreditLine)), 0, -40, 0);
  const ActorPtr above = Script::createRecycledActor(Value(Script::getActorType(kCreditLine)), 0, -41, 0);
  step();
  EXPECT_TRUE(onEdge->isAlive());
  EXPECT_FALSE(above->isAlive());
  // The first line leaves once its whole height has passed the edge.
  for (int i = 0; i < 2000 && line->isAlive(); ++i) step();
  EXPECT_FALSE(line->isAlive());
}

// ---- the credits scene ---------------------------------------------------------------------------

TEST_F(Cutscenes, game_TheCreditsUnlockAppendsATempleAPressAndStartsOverAfterFive) {
  const std::vector<int> none;
  enter(kCreditsScene, &none);
  key(kZeroKey);
  EXPECT_EQ(progress(), numbers(0, 30));
  EXPECT_EQ(played(605, 2), 1);
  for (int i = 0; i < 4; ++i) key(kZeroKey);
  EXPECT_EQ(progress(), numbers(0, 150));
  key(kZeroKey);  // the sixth: the sound, nothing appended
  EXPECT_EQ(progress(), numbers(0, 150));
  EXPECT_EQ(played(605, 2), 6);
  key(kZeroKey);
  std::vector<int> again = numbers(0, 150);
  for (int n = 0; n <= 30; ++n) again.push_back(n);
  EXPECT_EQ(progress(), again);
}

TEST_F(Cutscenes, game_TheCreditsKeepTheCursorInTheCornerAndReturnToTheTitleOnce) {
  for (const uint32_t code : {kEnterKey, kSpaceKey, kEscKey}) {
    enter(kCreditsScene);
    step();
    ASSERT_EQ(live(kCursor).size(), 1u);
    EXPECT_EQ(live(kCursor).front()->getAnimation(), "3");
    EXPECT_NEAR(live(kCursor).front()->getScreenX(), 30, 1e-9);
    EXPECT_NEAR(live(kCursor).front()->getScreenY(), Script::getScreenHeight() - 20, 1e-9);
    const int backBefore = static_cast<int>(soundsPlayed().size());
    platform().keyDown(code);
    until(sinceEntered() * 10 + 10);
    platform().keyUp(code);
    key(kEscKey);  // a second key during the fade changes nothing
    ASSERT_EQ(switches.size(), 1u) << code;
    EXPECT_EQ(switches[0].scene, 45);
    EXPECT_EQ(switches[0].fadeOut, 0.3);
    EXPECT_EQ(switches[0].fadeIn, 0.3);
    const auto all = soundsPlayed();
    EXPECT_EQ(std::count(all.begin() + backBefore, all.end(), std::make_pair(584, 0)) +
                  std::count(all.begin() + backBefore, all.end(), std::make_pair(584, 1)),
              1);
    arriveAt(45, 1000);
  }
}

// ---- the temple intros --------------------------------------------------------------------------

TEST_F(Cutscenes, game_ANewGameRunsIntro50ThroughBothDialogsIntoLevel01) {
  const std::vector<int> fresh;
  enter(50, &fresh);
  EXPECT_EQ(progress(), std::vector<int>{0}) << "the start marker";
  until(4050);
  ASSERT_NE(hero(), nullptr);
  EXPECT_NEAR(hero()->getX(false), 80, 0.5);
  EXPECT_NEAR(hero()->getY(false), 104, 0.5);
  EXPECT_EQ(hero()->getAnimation(), "Idle R");
  until(5100);
  EXPECT_TRUE(live(601).empty());
  until(5250);
  ASSERT_EQ(live(601).size(), 1u);
  EXPECT_EQ(hero()->getAnimation(), "Flex");
  EXPECT_NEAR(live(601).front()->getX(false), 80, 1e-3);
  until(6200);
  key(kEnterKey);
  const int continued = sinceEntered() * 10;
  // The walk on, the press with its rumble, the look round, then the shock.
  until(continued + 2850);
  EXPECT_EQ(hero()->getAnimation(), "Press");
  EXPECT_EQ(played(608, 1), 1);
  until(continued + 6900);
  EXPECT_EQ(hero()->getAnimation(), "Shock R");
  EXPECT_NEAR(hero()->getX(false), 144, 0.5);
  EXPECT_EQ(played(610, 1), 1) << "temple 1 rumbles on channel 1";
  EXPECT_EQ(played(611, 2), 1);
  for (const int32_t broken : {594, 1210}) {
    ASSERT_EQ(live(broken).size(), 1u);
    EXPECT_EQ(live(broken).front()->getAnimation(), "2");
  }
  until(continued + 9100);
  EXPECT_TRUE(live(603).empty());
  until(continued + 9250);
  ASSERT_EQ(live(603).size(), 1u);
  until(continued + 10200);
  key(kEnterKey);
  const int dismissed = sinceEntered() * 10;
  until(dismissed + 1050);
  EXPECT_EQ(hero()->getAnimation(), "Dash R");
  EXPECT_GT(hero()->getXVelocity(), 0);
  ASSERT_EQ(live(490).size(), 1u);
  EXPECT_GT(live(490).front()->getXVelocity(), 0);
  until(dismissed + 2350);
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].scene, 14);
  EXPECT_NEAR(switches[0].at, dismissed + 1500, 30);
  EXPECT_EQ(switches[0].fadeOut, 0.9);
  EXPECT_EQ(switches[0].fadeIn, 0.6);
  EXPECT_EQ(loops(614, 0), 1) << "the temple's music starts before the level shows";
  arriveAt(14, 2000);
}

TEST_F(Cutscenes, game_EachIntroSkipsToItsFirstLevelOnceItIsShown) {
  struct Row {
    int32_t scene, level, music;
    bool marksStart;
  };
  for (const Row& r : {Row{50, 14, 614, true}, Row{89, 56, 775, false}, Row{124, 57, 884, true},
                       Row{125, 58, 1017, false}, Row{205, 171, 1297, false}}) {
    const std::vector<int> fresh;
    enter(r.scene, &fresh, 0.5);
    EXPECT_EQ(progress(), r.marksStart ? std::vector<int>{0} : std::vector<int>{}) << r.scene;
    until(200);
    key(kEscKey);  // during the fade-in: ignored
    until(700);
    EXPECT_TRUE(switches.empty()) << r.scene;
    key(kEscKey);
    until(1200);
    ASSERT_EQ(switches.size(), 1u) << r.scene;
    EXPECT_EQ(switches[0].scene, r.level);
    EXPECT_EQ(switches[0].fadeOut, 0.5);
    EXPECT_EQ(switches[0].fadeIn, 0.5);
    EXPECT_EQ(loops(r.music, 0), 1) << r.scene;
    arriveAt(r.level, 1000);
  }
}

// ---- the temple endings --------------------------------------------------------------------------

TEST_F(Cutscenes, game_WinningLevel30LeadsThroughBothEndingHalvesToTheHubWithTheTempleDone) {
  const std::vector<int> played29 = numbers(0, 29);
  enter(kLastLevel, &played29);
  Script::shoutToScene("_customEvent_Win");
  arriveAt(54, 3000);
  std::vector<int> done = numbers(0, 30);
  EXPECT_EQ(progress(), done);
  EXPECT_EQ(played(625, 0), 1) << "the ending's music";
  until(3950);
  EXPECT_TRUE(live(621).empty());
  until(4050);
  ASSERT_EQ(live(621).size(), 1u);
  EXPECT_NEAR(live(621).front()->getX(false), 144, 1e-3);
  EXPECT_NEAR(hero()->getX(false), 176, 0.5);
  until(5000);
  key(kEnterKey);
  const int continued = sinceEntered() * 10;
  until(continued + 1650);
  std::vector<std::string> looks;
  for (const ActorPtr& d : live(558)) looks.push_back(d->getAnimation());
  EXPECT_EQ(looks, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(hero()->getAnimation(), "Shock R");
  until(continued + 3650);
  EXPECT_EQ(live(558).size(), 6u);
  ASSERT_EQ(live(623).size(), 1u);
  until(continued + 4700);
  key(kEnterKey);
  arriveAt(55, 2500);
  EXPECT_EQ(switches.size(), 0u);
  // The second half: the crossing, the run off and the hub with the menu music again.
  until(4200);
  ASSERT_EQ(live(627).size(), 1u);
  EXPECT_LT(live(627).front()->getXVelocity(), 0);
  ASSERT_EQ(live(617).size(), 1u);
  until(7600);
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].scene, 46);
  EXPECT_EQ(switches[0].fadeOut, 1.2);
  until(8700);
  EXPECT_EQ(loops(612, 0), 1);
  arriveAt(46, 1000);
  EXPECT_EQ(progress(), done) << "temple 1 stays marked complete";
}

TEST_F(Cutscenes, game_TheWholeEndingCanBeSkipped) {
  const std::vector<int> played29 = numbers(0, 29);
  enter(54, &played29, 1.0);
  until(500);
  key(kEscKey);
  until(1500);
  EXPECT_TRUE(switches.empty()) << "not while it fades in";
  key(kEscKey);
  until(1600);
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].scene, 55);
  EXPECT_EQ(switches[0].fadeOut, 0.5);
  arriveAt(55, 1000);
  until(600);
  key(kEscKey);
  until(1100);
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].scene, 46);
  EXPECT_EQ(switches[0].fadeOut, 0.5);
  EXPECT_EQ(loops(612, 0), 1) << "the menu music 400 ms after the skip";
  arriveAt(46, 1000);
  EXPECT_EQ(progress(), numbers(0, 30));
}

TEST_F(Cutscenes, game_TheEndingsMarkTheirTempleInTheProgressList) {
  struct Row {
    int32_t scene;
    std::vector<int> before, after;
  };
  const Row rows[] = {
      {90, {}, {60}},
      {90, {60}, {60}},
      {55, {0}, {0, 30}},
      {91, {60}, {60}},
      {91, {1}, {1, 60, 1}},
      {123, {90}, {90, 0}},
      {160, {}, {0, 1, 120, 90}},
      {207, {120, 0}, {120, 0, 1, 90}},
  };
  for (const Row& r : rows) {
    enter(r.scene, &r.before);
    EXPECT_EQ(progress(), r.after) << r.scene;
  }
}

TEST_F(Cutscenes, game_TheLastTempleEndingBurstsTheMilestonesAndGoesToTheFinalSequence) {
  const std::vector<int> fresh;
  enter(207, &fresh);
  until(3200);
  const std::pair<int32_t, double> burst[] = {{617, 148}, {772, 128}, {928, 188}, {1149, 208}, {1344, 168}};
  for (const auto& [milestone, x] : burst) {
    ASSERT_EQ(live(milestone).size(), 1u) << milestone;
    EXPECT_NEAR(live(milestone).front()->getX(false), x, 1e-3) << milestone;
  }
  until(7900);
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].scene, 164);
  EXPECT_NEAR(switches[0].at, 7800, 30);
  EXPECT_EQ(switches[0].fadeOut, 1.0);
  EXPECT_EQ(switches[0].fadeIn, 0.5);
}

// ---- the final sequence --------------------------------------------------------------------------

TEST_F(Cutscenes, game_TheFinalSequenceKeepsItsTimingsToTheTitle) {
  struct Row {
    int32_t scene;
    int at;
    int32_t next;
    double fadeOut, fadeIn;
  };
  const std::vector<int> unseen = numbers(0, 150);
  for (const Row& r : {Row{164, 3000, 161, 0, 1.0}, Row{161, 73000, 163, 3.0, 0}, Row{163, 2000, 45, 0, 0.8}}) {
    enter(r.scene, r.scene == 164 ? &unseen : nullptr);
    until(r.at + 50);
    ASSERT_EQ(switches.size(), 1u) << r.scene;
    EXPECT_NEAR(switches[0].at, r.at, 30) << r.scene;
    EXPECT_EQ(switches[0].scene, r.next);
    EXPECT_EQ(switches[0].fadeOut, r.fadeOut);
    EXPECT_EQ(switches[0].fadeIn, r.fadeIn);
  }
  EXPECT_EQ(loops(612, 0), 1) << "scene 163 restarts the menu music";
  EXPECT_EQ(played(1186, 0), 2) << "the final music, once for each of the two visits of 161";
  // The final cut-scene recorded itself as seen, once, and saved that.
  std::vector<int> seen = unseen;
  seen.push_back(1000);
  EXPECT_EQ(progress(), seen);
  ASSERT_NE(saves->find("mySave"), nullptr);
  ASSERT_TRUE(saves->find("mySave")->written());
  EXPECT_NE(saves->find("mySave")->written()->get("Levels Completed List").toString().find("1000"), std::string::npos);
}

TEST_F(Cutscenes, game_TheFinalCutsceneSendsTheHeroOffAndIsSkippedOnlyOnceSeen) {
  const std::vector<int> unseen = numbers(0, 150);
  enter(161, &unseen);
  EXPECT_EQ(hero()->getAnimation(), "Run Sack");
  until(2000);
  key(kEscKey);
  until(3000);
  EXPECT_TRUE(switches.empty()) << "no skip before it has been seen through";
  until(60050);
  EXPECT_LT(hero()->getXVelocity(), 0);
  until(66400);
  EXPECT_NE(hero(), nullptr);
  until(66600);
  EXPECT_EQ(hero(), nullptr) << "taken out of the scene at 66.5 s";

  std::vector<int> seen = unseen;
  seen.push_back(1000);
  enter(161, &seen, 1.0);
  until(300);
  key(kEscKey);
  until(1500);
  EXPECT_TRUE(switches.empty()) << "not while it fades in";
  key(kEscKey);
  until(1600);
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].scene, 163);
  EXPECT_EQ(switches[0].fadeOut, 0.6);
  EXPECT_EQ(progress(), seen) << "1000 is not added twice";
  ASSERT_NE(saves->find("mySave"), nullptr);
}

// ---- the shipped content -----------------------------------------------------------------------

TEST_F(SampleCutscenes, game_TheShippedIntroTellsItsStoryAndLeadsIntoLevel01) {
  const std::vector<int> fresh;
  enter(50, &fresh);
  until(5300);
  ASSERT_EQ(live(601).size(), 1u) << "the first dialog box";
  until(6200);
  key(kEnterKey);
  until(sinceEntered() * 10 + 9300);
  ASSERT_EQ(live(603).size(), 1u) << "the first box ended part 1, so the second one came";
  until(sinceEntered() * 10 + 900);
  key(kEnterKey);
  arriveAt(14, 3000);
  EXPECT_EQ(loops(614, 0), 1);
  EXPECT_EQ(progress(), std::vector<int>{0});
}

// By 2.1 s into the volcano ending its own music has been started once on channel 0, and the
// music the other endings share has not been started.
TEST_F(SampleCutscenes, game_TheShippedVolcanoEndingPlaysItsOwnMusic) {
  enter(160);
  until(2100);
  EXPECT_EQ(played(1151, 0), 1);
  EXPECT_EQ(played(626, 0), 0);
}

// Times are counted from the step after the one that loaded the scene, and a step scheduled by an
// earlier step of the timeline runs one fixed step (10 ms) before the sum of the delays, since a
// task made by a task is advanced in the walk that made it: the n-th link of a chain comes
// 10 x (n + 1) ms before its written time, here.
int chained(int written, int links) { return written - 10 * (links + 1); }

// The shipped cut-scenes, each played through as a player would: every dialog box dismissed with
// "Enter" once it takes presses, and each scene followed into the next at the times its script
// gives (counted from the scene's first step), with its fades and music.
TEST_F(SampleCutscenes, game_TheShippedIntrosLeadIntoTheirFirstLevelsOnTime) {
  struct Intro {
    int32_t scene, firstBox, secondBox;
    int secondAfter;  // ms from the first box's dismissal to the second box
    int32_t level, music;
  };
  for (const Intro& t : {Intro{50, 601, 603, 9200, 14, 614}, Intro{89, 764, 766, 9000, 56, 775},
                         Intro{124, 930, 934, 9000, 57, 884}, Intro{125, 1013, 1015, 9200, 58, 1017},
                         Intro{205, 1352, 1354, 5200, 171, 1297}}) {
    SCOPED_TRACE("intro " + std::to_string(t.scene));
    const std::vector<int> fresh;
    enter(t.scene, &fresh);
    until(5150);
    EXPECT_TRUE(live(t.firstBox).empty());
    until(5250);
    ASSERT_EQ(live(t.firstBox).size(), 1u) << "the first box at 5200 ms";
    until(6200);
    key(kEnterKey);
    const int continued = sinceEntered() * 10;
    until(continued + t.secondAfter - 100);
    EXPECT_TRUE(live(t.secondBox).empty());
    until(continued + t.secondAfter + 50);
    ASSERT_EQ(live(t.secondBox).size(), 1u);
    until(continued + t.secondAfter + 1000);
    key(kEnterKey);
    const int dismissed = sinceEntered() * 10;
    const int loopsBefore = loops(t.music, 0);
    until(dismissed + 2250);
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0].scene, t.level);
    EXPECT_NEAR(switches[0].at, dismissed + 1500 - 10, 10) << "step P, made by step O";
    EXPECT_EQ(switches[0].fadeOut, 0.9);
    EXPECT_EQ(switches[0].fadeIn, 0.6);
    EXPECT_EQ(loops(t.music, 0), loopsBefore) << "not before 2300 ms";
    until(dismissed + 2350);
    EXPECT_EQ(loops(t.music, 0), loopsBefore + 1) << "the temple's music before the level shows";
    arriveAt(t.level, 1000);
  }
}

TEST_F(SampleCutscenes, game_TheShippedEndingsLeadThroughBothHalvesToTheHubOrTheFinalSequence) {
  struct Ending {
    int32_t first, firstBox, secondBox;
    int firstBoxAt;
    int32_t second, milestone, target;
    int leaveAt;  // step F, the fifth link after the step that init schedules (the second in 207)
    double fadeOut;
    int musicAt;  // the menu music looped again, the link after F (0: none)
  };
  const Ending endings[] = {{54, 621, 623, 4000, 55, 617, 46, 7500, 1.2, 8600},
                            {90, 768, 770, 4200, 91, 772, 46, 7500, 1.2, 8600},
                            {122, 936, 938, 4200, 123, 928, 46, 7500, 1.2, 8600},
                            {159, 1145, 1147, 4200, 160, 1149, 46, 8400, 1.7, 10000},
                            {206, 1356, 1358, 4200, 207, 1344, 164, 7800, 1.0, 0}};
  for (const Ending& t : endings) {
    SCOPED_TRACE("ending " + std::to_string(t.first));
    const std::vector<int> fresh;
    enter(t.first, &fresh);
    until(t.firstBoxAt - 100);
    EXPECT_TRUE(live(t.firstBox).empty());
    until(t.firstBoxAt + 50);
    ASSERT_EQ(live(t.firstBox).size(), 1u);
    until(t.firstBoxAt + 1000);
    key(kEnterKey);
    const int continued = sinceEntered() * 10;
    until(continued + 3500);
    EXPECT_TRUE(live(t.secondBox).empty());
    until(continued + 3650);
    ASSERT_EQ(live(t.secondBox).size(), 1u) << "3600 ms after the first box";
    until(continued + 4600);
    key(kEnterKey);
    const int dismissed = sinceEntered() * 10;
    until(dismissed + 1050);
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0].scene, t.second);
    EXPECT_NEAR(switches[0].at, dismissed + 1000, 10);
    EXPECT_EQ(switches[0].fadeOut, 1.0);
    EXPECT_EQ(switches[0].fadeIn, 1.0);
    arriveAt(t.second, 1500);

    // The second half: the milestone at 2800 ms (step B), the leave, and the menu music inside
    // its fade-out.
    until(chained(2800, 1) - 10);
    EXPECT_TRUE(live(t.milestone).empty());
    until(chained(2800, 1) + 10);
    EXPECT_EQ(live(t.milestone).size(), 1u);
    const int menuLoops = loops(612, 0);
    const int links = t.target == 164 ? 2 : 5;
    until(chained(t.leaveAt, links) + 50);
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0].scene, t.target);
    EXPECT_NEAR(switches[0].at, chained(t.leaveAt, links), 10);
    EXPECT_EQ(switches[0].fadeOut, t.fadeOut);
    EXPECT_EQ(switches[0].fadeIn, 0.5);
    if (t.musicAt > 0) {
      until(chained(t.musicAt, links + 1) - 10);
      EXPECT_EQ(loops(612, 0), menuLoops);
      until(chained(t.musicAt, links + 1) + 10);
      EXPECT_EQ(loops(612, 0), menuLoops + 1) << "before the hub shows";
    }
    arriveAt(t.target, 2500);
  }
  // Scene 207 left for the final sequence: 164 for 3 s, the final cut-scene seen through for the
  // first time (73 s), 163 for 2 s, then the title.
  struct Step {
    int32_t scene;
    int at;
    int32_t next;
    double fadeOut, fadeIn;
  };
  ASSERT_EQ(Script::getCurrentScene(), 164);
  const int menuLoops = loops(612, 0);
  for (const Step& s : {Step{164, 3000, 161, 0, 1.0}, Step{161, 73000, 163, 3.0, 0}, Step{163, 2000, 45, 0, 0.8}}) {
    SCOPED_TRACE("scene " + std::to_string(s.scene));
    // Step by step from just before the switch: a leave of 0 s brings the next scene at once.
    until(chained(s.at, 0) - 20);
    while (switches.empty() && sinceEntered() * 10 < chained(s.at, 0) + 50) until(sinceEntered() * 10 + 10);
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_NEAR(switches[0].at, chained(s.at, 0), 10);
    EXPECT_EQ(switches[0].scene, s.next);
    EXPECT_EQ(switches[0].fadeOut, s.fadeOut);
    EXPECT_EQ(switches[0].fadeIn, s.fadeIn);
    arriveAt(s.next, 3500);
  }
  EXPECT_EQ(loops(612, 0), menuLoops + 1) << "scene 163 restarts the menu music";
  const std::vector<int> list = progress();
  EXPECT_EQ(std::count(list.begin(), list.end(), 1000), 1) << "the final cut-scene recorded as seen";
}

// What the volcano ending's second half did, step by step, from its first step until it was
// left: the actors of its middle part as they came and went, the sounds, the hero's looks and
// the screen shake.
struct VolcanoRecord {
  struct Made {
    int at;
    int32_t type;
    double x, y, xVelocity;
    int layer;  // the layer order of the scripts: 0 front, 1 middle, 2 back (-1 another)
  };
  struct Gone {
    int at, madeAt;
    int32_t type;
    double lastBottom;  // its bottom edge where it was last seen in play
  };
  std::vector<Made> made;
  std::vector<Gone> gone;
  std::vector<std::tuple<int, int32_t, int32_t>> sounds;  // (at, sound, channel)
  std::vector<std::pair<int, std::string>> looks;         // the hero's animation, at each change
  std::vector<std::pair<int, bool>> shaking;              // the screen shake, at each change
  int leftAt = 0;
  double heroDashSpeed = 0;
};

// Scene 160 played once from its first step until scene 46 takes its place; the record is read
// after. A recycled drop made again in the same step keeps its actor, so a drop seen higher up
// than a step before counts as gone and made anew.
TEST_F(SampleCutscenes, game_TheShippedVolcanoEndingRainsLavaAndTakesTheMilestoneAway) {
  enter(160);
  const auto region = Script::getRegion(0);
  ASSERT_NE(region, nullptr);
  const double regionTop = region->getY(false);
  const Engine& engine = *Engine::engine;
  const auto layerOrder = [&](const virelon::models::Layer* layer) {
    if (layer == engine.topLayer.get()) return 0;
    if (layer == engine.middleLayer.get()) return 1;
    return layer == engine.bottomLayer.get() ? 2 : -1;
  };
  VolcanoRecord record;
  struct Tracked {
    ActorPtr actor;
    int madeAt;
    double y, bottom;
  };
  std::vector<Tracked> tracked;
  size_t calls = 0;
  std::string look = hero()->getAnimation();
  bool shaking = false;
  while (Script::getCurrentScene() == 160 && sinceEntered() < 1200) {
    until(sinceEntered() * 10 + 10);
    const int at = sinceEntered() * 10;
    if (Script::getCurrentScene() != 160) {
      record.leftAt = at;
      break;
    }
    std::vector<Tracked> now;
    for (const int32_t type : {1149, 1152, 490}) {
      for (const ActorPtr& a : live(type)) {
        const auto before =
            std::find_if(tracked.begin(), tracked.end(), [&](const Tracked& t) { return t.actor == a; });
        const double y = a->getY(false), bottom = y + a->getHeight();
        if (before != tracked.end() && y >= before->y) {
          now.push_back({a, before->madeAt, y, bottom});
          continue;
        }
        if (before != tracked.end()) record.gone.push_back({at, before->madeAt, type, before->bottom});
        record.made.push_back({at, type, a->getX(false), y, a->getXVelocity(), layerOrder(a->getLayer())});
        now.push_back({a, at, y, bottom});
      }
    }
    for (const Tracked& t : tracked) {
      if (std::none_of(now.begin(), now.end(), [&](const Tracked& n) { return n.actor == t.actor; })) {
        record.gone.push_back({at, t.madeAt, t.actor->typeID, t.bottom});
      }
    }
    tracked = std::move(now);
    const auto& all = audio->calls();
    for (; calls < all.size(); ++calls) {
      const platform::NullAudioCall& call = all[calls];
      const size_t id = call.sound.rfind("sound-");
      if (call.kind == platform::NullAudioCall::Kind::Play && id != std::string::npos) {
        record.sounds.emplace_back(at, std::atoi(call.sound.c_str() + id + 6), call.channel);
      }
    }
    if (const ActorPtr h = hero(); h && h->getAnimation() != look) {
      look = h->getAnimation();
      record.looks.emplace_back(at, look);
      if (look == "Dash L") record.heroDashSpeed = h->getXVelocity();
    }
    if (Engine::engine->isShaking != shaking) {
      shaking = Engine::engine->isShaking;
      record.shaking.emplace_back(at, shaking);
    }
  }
  ASSERT_GT(record.leftAt, 0) << "scene 46 came";

  // The steps of the middle part, each at its place in the chain from init: A 2000 (link 0),
  // B 2800, C 4600, D 4900, E 6400 (link 4).
  const int b = chained(2800, 1), c = chained(4600, 2), d = chained(4900, 3), e = chained(6400, 4);
  struct Expected {
    int at;
    int32_t type;
    double x, y, xVelocity;
    int layer;
  };
  // The milestone at B, a drop at C and at D, the dust beside actor 2 (the hero, at its walk's
  // end, 152 x 104) at E and the first drop of the rain with it. A moving actor is seen after one
  // step of its motion: 1.35 px down for a drop, 0.2 px right for the dust.
  const Expected firsts[] = {{b, 1149, 168, 90, 0, 0},
                             {c, 1152, 122, -16, 0, 1},
                             {d, 1152, 208, -16, 0, 1},
                             {e, 1152, -1, -16, 0, 1},
                             {e, 490, 152 + 24, 104 + 20, 2, 2}};
  ASSERT_GE(record.made.size(), std::size(firsts));
  for (size_t i = 0; i < std::size(firsts); ++i) {
    const Expected& want = firsts[i];
    const VolcanoRecord::Made& got = record.made[i];
    SCOPED_TRACE("made #" + std::to_string(i) + ", type " + std::to_string(want.type));
    EXPECT_EQ(got.at, want.at);
    EXPECT_EQ(got.type, want.type);
    if (want.x >= 0) {
      EXPECT_NEAR(got.x, want.x, 0.25);
    }
    EXPECT_NEAR(got.y, want.y, 1.5);
    EXPECT_EQ(got.xVelocity, want.xVelocity);
    EXPECT_EQ(got.layer, want.layer);
  }
  // From E on, one drop each link of the rain's chain until the scene is left, the closing
  // fade-out included: 150 ms a link, less the step that each link, made inside the walk of the
  // tasks, is advanced in at once. Each at a whole x from 48 to 272, 16 px above the scene.
  std::vector<VolcanoRecord::Made> rain;
  for (size_t i = 3; i < record.made.size(); ++i) {
    if (record.made[i].type == 1152) rain.push_back(record.made[i]);
  }
  EXPECT_EQ(std::count_if(record.made.begin(), record.made.end(), [](const auto& m) { return m.type != 1152; }), 2)
      << "one milestone and one dust, nothing else";
  ASSERT_GE(rain.size(), 2u);
  for (size_t i = 0; i < rain.size(); ++i) {
    SCOPED_TRACE("rain drop #" + std::to_string(i));
    EXPECT_EQ(rain[i].at, e + 140 * static_cast<int>(i));
    EXPECT_GE(rain[i].x, 48);
    EXPECT_LE(rain[i].x, 272);
    EXPECT_NEAR(rain[i].x, std::round(rain[i].x), 1e-3);
    EXPECT_NEAR(rain[i].y, -16, 1.5);
  }
  EXPECT_GT(rain.back().at, record.leftAt - 140) << "the rain goes on until the scene is left";
  EXPECT_GT(rain.back().at, chained(8400, 5) + 1000) << "well into the closing fade-out";

  // The milestone goes at E; the dust is the data's to fade. Every drop goes where its bottom
  // reaches region 0, and each made more than the fall's time before the scene was left has gone.
  int dropsGone = 0;
  for (const VolcanoRecord::Gone& g : record.gone) {
    if (g.type == 1149) {
      EXPECT_EQ(g.at, e) << "the milestone";
    }
    if (g.type != 1152) continue;
    ++dropsGone;
    EXPECT_NEAR(g.lastBottom, regionTop, 3) << "drop made at " << g.madeAt << ", gone at " << g.at;
  }
  EXPECT_EQ(std::count_if(record.gone.begin(), record.gone.end(), [](const auto& g) { return g.type == 1149; }), 1);
  int fallen = 0;
  for (const VolcanoRecord::Made& m : record.made) fallen += m.type == 1152 && m.at < record.leftAt - 1400 ? 1 : 0;
  EXPECT_GE(dropsGone, fallen);
  EXPECT_GT(fallen, 10);

  // The shock at C with its sound and the shake of 0.2 s, the dash at E with its sound.
  EXPECT_EQ(record.looks, (std::vector<std::pair<int, std::string>>{{chained(2000, 0), "Idle R"},
                                                                     {b, "Flex"},
                                                                     {c, "Shock L"},
                                                                     {e, "Dash L"}}));
  EXPECT_EQ(record.heroDashSpeed, -21);
  ASSERT_EQ(record.shaking.size(), 2u);
  EXPECT_EQ(record.shaking[0], std::make_pair(c, true));
  EXPECT_NEAR(record.shaking[1].first, c + 200, 10);
  const auto heard = [&](int32_t sound, int32_t channel) {
    std::vector<int> out;
    for (const auto& [at, s, ch] : record.sounds) {
      if (s == sound && ch == channel) out.push_back(at);
    }
    return out;
  };
  EXPECT_EQ(heard(611, 2), std::vector<int>{c});
  EXPECT_EQ(heard(489, 1), std::vector<int>{e});
}

}  // namespace
}  // namespace scripttest
