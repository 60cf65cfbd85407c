// The actor-type scripts of the screen decorations as headless scenarios on the test level (a
// 640 x 480 screen, 32 x 32 decorations): the run timer's backings showing their number's digits,
// the pause screen's overlay and panel, the banners and title entries placed on the screen, the
// dialog corner fading in, the record badge's "Confetti" and the self-removing types.
#include <string>
#include <vector>

#include "scripts/GameScenario.h"
#include "virelon/behavior/ScriptClass.h"

namespace scripttest {
namespace {

// The log is a function-local static, so it outlives each test: the recorder appends to it while
// the game runs, the tests read it afterwards, and SetUp() has to empty it or counts would carry
// over from an earlier test.
std::vector<std::string>& sceneLog() {
  static std::vector<std::string> log;
  return log;
}
// Stands in the scene as a behavior and keeps each message forwarded to it, in order, which is how
// confetti() can tell that an actor's script called out to the scene.
class TestDecorationSceneRecorder : public virelon::behavior::SceneBehavior<TestDecorationSceneRecorder> {
 public:
  void forwardMessage(const std::string& message) override { sceneLog().push_back(message); }
};

// Each id here gets both a behavior definition and an actor type in decorationsGame(). Type 574 is
// left out because it carries no script.
const std::vector<int> kScripted = {560, 568, 572, 578, 580, 720, 992, 1198, 1208, 1222};

// Starts from the test game's files and overwrites or adds entries by path, so a path used here
// replaces the whole file of that name.
packer::DescriptionFiles decorationsGame() {
  packer::DescriptionFiles files = testGame();
  std::string definitions = R"([
    { "name": "Decoration Scene Recorder", "class": "scripts.TestDecorationSceneRecorder", "type": "scene",
      "attributes": [] })";
  for (int id : kScripted) {
    // The definition's name, such as "ActorEvents 560", is the link: the actor type below names
    // the same text in its "events", so both must be spelled alike. Only 578 is given an
    // attribute.
    definitions += R"(, { "name": "ActorEvents )" + std::to_string(id) + R"(", "class": "scripts.ActorEvents_)" +
                   std::to_string(id) + R"(", "type": "actor", "attributes": [)" +
                   (id == 578 ? R"({ "name": "_Transitioning", "fullname": "Transitioning", "type": "boolean",
                                     "default": false })"
                              : "") +
                   "] }";
  }
  files["behaviors/test.json"] = definitions + "]";  // 631 and 633 come with the game's own definitions

  // The harness's backings, with their scripts.
  std::string support = files["actors/support.json"];
  for (const char* name : {"Time Plate", "Deaths Plate"}) {
    const std::string key = std::string(R"("name": ")") + name + "\",";
    // The script reference goes in straight after the name's comma and brings its own comma, which
    // keeps the JSON well formed. It relies on the key standing in the file with exactly this
    // spacing.
    support.insert(support.find(key) + key.size(),
                   std::string(R"( "events": "ActorEvents )") + (name[0] == 'T' ? "631" : "633") + "\",");
  }
  files["actors/support.json"] = support;

  // The collapse banner is as tall as its slide: just above the screen, it is still simulated.
  files["sprites/banner.png"] = squarePng(640, 192, 0xFF202020u);
  files["sprites/more.json"] = "[" + spriteJson("Banner", "banner.png", 640, 192, {"1"}, false) + "]";
  std::string types = "[";
  // Each entry ends in a comma, so the list is valid only because the Neighbour entry always
  // follows and closes it.
  for (int id : kScripted) {
    types += R"({ "id": )" + std::to_string(id) + R"(, "name": "Decoration )" + std::to_string(id) +
             R"(", "sprite": ")" + (id == 560 ? "Banner" : "Block") + R"(", "group": "Doodads", "body": "kinematic", "ignoreGravity": true,
               "events": "ActorEvents )" + std::to_string(id) + "\" },";
  }
  types += R"({ "id": 574, "name": "Neighbour", "sprite": "Block", "group": "Doodads", "body": "kinematic",
              "ignoreGravity": true } ])";
  files["actors/decorations.json"] = types;
  // Scene 1 is written anew so that it carries the recorder; without it no message would reach
  // sceneLog().
  files["scenes/movement.json"] = sceneJson(1, "Movement", "", R"([ { "behavior": "Decoration Scene Recorder" } ])");
  return files;
}

class ScreenDecorations : public GameScenario {
 protected:
  // The recorder's class is registered before start(), because the game's description refers to it
  // by that string.
  void SetUp() override {
    GameScenario::SetUp();
    sceneLog().clear();
    core::registry().add(
        virelon::behavior::registerScriptClass<TestDecorationSceneRecorder>("scripts.TestDecorationSceneRecorder"));
    start(decorationsGame());
  }
  static ActorPtr create(int32_t typeID, double x = 0, double y = 0) {
    return Script::createRecycledActor(Value(Script::getActorType(typeID)), x, y, 0);
  }
  static void setAttribute(const std::string& name, const Value& v) { Script::setGameAttribute(name, v); }
  // Counts exact matches only; each comparison adds 0 or 1.
  static int confetti() {
    int n = 0;
    for (const std::string& m : sceneLog()) n += m == "_customEvent_Confetti";
    return n;
  }
};

// ---- the timer's backings -----------------------------------------------------------------------

TEST_F(ScreenDecorations, game_BackingsShowTheDigitsOfTheirNumberOnEveryDrawnFrame) {
  // As the timer makes them: on the front layer, then on the screen.
  const ActorPtr time = create(631, 0, 0);
  time->anchorToScreen();
  const ActorPtr deaths = create(633, 0, 12);
  deaths->anchorToScreen();
  struct Case {
    const char* attribute;
    Value value;
    const char* look;
  };
  // The edges differ: a count changes look on reaching 10 and 100, while a time of exactly 600 or
  // 6000 keeps the smaller look and only 600.01 or 6000.01 moves on. An empty value shows "1".
  const std::vector<Case> cases{
      {"Death Counter", Value(0), "1"},         {"Death Counter", Value(9), "1"},
      {"Death Counter", Value(10), "2"},        {"Death Counter", Value(99), "2"},
      {"Death Counter", Value(100), "3"},       {"Death Counter", Value(), "1"},
      {"Time Trial Time", Value(600.0), "1"},   {"Time Trial Time", Value(600.01), "2"},
      {"Time Trial Time", Value(6000.0), "2"},  {"Time Trial Time", Value(6000.01), "3"},
      {"Time Trial Time", Value(0.0), "1"},     {"Time Trial Time", Value(), "1"},
  };
  // The same two actors serve all cases in turn, so each step must also bring a look back down, as
  // from "3" to "1" when the count is emptied.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.attribute) + " " + c.value.toString());
    setAttribute(c.attribute, c.value);
    step();
    EXPECT_EQ((c.attribute[0] == 'D' ? deaths : time)->getAnimation(), c.look);
  }
  // Disabled, a backing keeps its look.
  setAttribute("Death Counter", Value(50));
  step();
  deaths->disableBehavior("ActorEvents 633");
  // 500 would call for look "3", so the "2" left from 50 shows that the disabled script no longer
  // runs.
  setAttribute("Death Counter", Value(500));
  step();
  EXPECT_EQ(deaths->getAnimation(), "2");
}

// ---- placed on the screen -----------------------------------------------------------------------

TEST_F(ScreenDecorations, game_DecorationsArePlacedFromTheScreenAndTheirSize) {
  struct Case {
    int32_t type;
    bool anchored;
    double x, y;
  };
  // All are created at (50, 60), and only 578 stays there. The others follow from the sizes: 304
  // is (640 - 32) / 2, and 608 and 448 are 640 - 32 and 480 - 32.
  for (const Case& c : std::vector<Case>{{568, true, 304, 2},
                                         {572, false, 578, 448},
                                         {578, true, 50, 60},
                                         {580, true, 608, 448},
                                         {720, true, 0, 0},
                                         {992, true, 304, 220}}) {
    SCOPED_TRACE(c.type);
    const ActorPtr a = create(c.type, 50, 60);
    EXPECT_EQ(a->isAnchoredToScreen(), c.anchored);
    EXPECT_EQ(a->getX(), c.x);
    EXPECT_EQ(a->getY(), c.y);
  }
  // The title entry's neighbour sits just to its left, made anew with each entry.
  create(572);
  const core::ListRef neighbours = Script::getActorsOfType(Value(Script::getActorType(574)));
  // The loop above already made one 572 and with it one neighbour, so this second entry brings the
  // count to two and the newest is at index 1. Its x is 578 - 32 = 546.
  ASSERT_EQ(neighbours->size(), 2u);
  const ActorPtr neighbour = neighbours->at(1).objectAs<Actor>();
  EXPECT_EQ(neighbour->getX(), 546);
  EXPECT_EQ(neighbour->getY(), 448);
}

// The overlay is checked before any step, so its look must be set during creation. A step is 10
// ms: the corner is half visible after 0.2 s and full after 0.41 s.
TEST_F(ScreenDecorations, game_OverlayIsHalfTransparentAtOnceAndTheCornerFadesInShowingTwo) {
  const ActorPtr overlay = create(720);
  EXPECT_DOUBLE_EQ(overlay->alpha(), 0.5);
  EXPECT_TRUE(overlay->alwaysSimulates());
  const ActorPtr corner = create(580);
  EXPECT_EQ(corner->getAnimation(), "2");
  EXPECT_DOUBLE_EQ(corner->alpha(), 0);
  step(20);
  EXPECT_NEAR(corner->alpha(), 0.5, 0.03);
  step(21);
  EXPECT_DOUBLE_EQ(corner->alpha(), 1);
  EXPECT_EQ(corner->getAnimation(), "2");
}

// The banner ignores the position it is created at and starts its own height of 192 above the top.
// At 65 of 130 steps it is halfway, at -96; the 135 steps in all run just past the end, where it
// must rest at 0.
TEST_F(ScreenDecorations, game_CollapseBannerSlidesDownToTheSceneTopIn1point3Seconds) {
  const ActorPtr banner = create(560, 100, 100);
  EXPECT_EQ(banner->getX(), 0);
  EXPECT_EQ(banner->getY(), -192);
  step(65);
  EXPECT_NEAR(banner->getY(false), -96, 2);
  step(70);
  EXPECT_EQ(banner->getY(), 0);
  EXPECT_EQ(banner->getX(), 0);
}

// ---- the badge and the self-removing types ------------------------------------------------------

TEST_F(ScreenDecorations, game_RecordBadgeCallsForConfettiAfter100MsUnlessItIsGoneFirst) {
  // Of the two badges only the first stays, so a total of 2 would mean the recycled one was still
  // heard. Nine steps are 90 ms and eleven are 110 ms, on either side of the delay; the last 20
  // show that the call is not repeated.
  create(1198);
  const ActorPtr later = create(1198);
  Script::recycleActor(later);  // gone within 100 ms: never heard
  step(9);
  EXPECT_EQ(confetti(), 0);
  step(2);
  EXPECT_EQ(confetti(), 1);
  step(20);
  EXPECT_EQ(confetti(), 1);
}

// No step runs between creation and check, so the removal must happen within create() itself; the
// pointer held here still lets the dead actor be asked.
TEST_F(ScreenDecorations, game_SelfRemovingTypesLeavePlayAsTheyAreCreated) {
  for (int32_t type : {1208, 1222}) {
    const ActorPtr a = create(type, 10, 10);
    EXPECT_FALSE(a->isAlive()) << type;
  }
}

}  // namespace
}  // namespace scripttest
