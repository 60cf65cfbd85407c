// The actor-type scripts of the screen covers, the character's own actor types, the level goal
// and the floor switches, as headless scenarios on the test level: covers over a reload and a
// scene switch, the body's motion and looks, the kit character's friction and restart, the goal's
// "Win" and what each switch changes.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include "scripts/GameScenario.h"
#include "virelon/behavior/ScriptClass.h"

namespace scripttest {
namespace {

using Log = std::vector<std::string>;
Log& eventLog() {
  static Log log;
  return log;
}

// Test behaviours that write down every message reaching them: "<type id> <message>" for an
// actor, "scene <message>" for the scene.
class TestEventRecorder : public virelon::behavior::ActorBehavior<TestEventRecorder> {
 public:
  using Frame::Frame;
  void forwardMessage(const std::string& message) override {
    eventLog().push_back(std::to_string(actor->typeID) + " " + message);
  }
};
class TestSceneEventRecorder : public virelon::behavior::SceneBehavior<TestSceneEventRecorder> {
 public:
  void forwardMessage(const std::string& message) override { eventLog().push_back("scene " + message); }
};

constexpr int32_t kDynamicCrate = 104;  // a dynamic actor outside the players' group

// The once-only flag some of these scripts keep.
constexpr const char* kHitFlag = R"({ "name": "_Hit", "fullname": "Hit?", "type": "boolean", "default": false })";

// The test level with the recorders, the scripted types of these tests and sound 503; the
// character (type 100) carries only the event recorder, and scene 1 the scene recorder.
packer::DescriptionFiles actorScriptsGame(const std::string& sceneActors = "") {
  packer::DescriptionFiles files = testGame();
  std::string definitions = R"([
    { "name": "Event Recorder", "class": "scripts.TestEventRecorder", "type": "actor", "attributes": [] },
    { "name": "Scene Event Recorder", "class": "scripts.TestSceneEventRecorder", "type": "scene", "attributes": [] })";
  for (int id : {479, 566}) definitions += "," + actorEventsDefinition(id);
  for (int id : {501, 738, 740, 840}) definitions += "," + actorEventsDefinition(id, kHitFlag);
  files["behaviors/test.json"] = definitions + "]";

  const std::vector<std::string> hero = {"Idle R", "Idle RG", "Idle L", "Idle LG", "Run Sack", "Run Sack G",
                                         "Shock L", "Shock LG", "Flex", "Flex G", "Fall R"};
  // The goal and the switches are walked through, so the character keeps touching them.
  files["sprites/more.json"] = "[" + spriteJson("Hero", "square.png", 32, 32, hero, false) + "," +
                               spriteJson("Door", "square.png", 32, 32, {"Closed", "Up", "Down"}, false) + "," +
                               spriteJson("Pad", "square.png", 32, 32, {"1", "2"}, true, true) + "]";
  std::string support = files["actors/support.json"];
  const std::string goal = R"("name": "Goal", "sprite": "Block")";
  support.replace(support.find(goal), goal.size(), R"("name": "Goal", "sprite": "Pad")");
  files["actors/support.json"] = support;

  files["actors/character.json"] = R"([
    { "id": 100, "name": "Character", "sprite": "Character", "group": "Players", "body": "dynamic",
      "fixedRotation": true, "ignoreGravity": true, "behaviors": [ { "behavior": "Event Recorder" } ] } ])";
  std::string types = R"([
    { "id": 104, "name": "Crate", "sprite": "Block", "group": "Solid Objects", "ignoreGravity": true },
    { "id": 479, "name": "Kit Character", "sprite": "Character", "group": "Players", "fixedRotation": true,
      "ignoreGravity": true, "friction": 0.5, "events": "ActorEvents 479" },
    { "id": 487, "name": "Level Character", "sprite": "Character", "group": "Players", "ignoreGravity": true,
      "events": "ActorEvents 487" },
    { "id": 566, "name": "Cut-scene Hero", "sprite": "Hero", "group": "Doodads", "ignoreGravity": true,
      "events": "ActorEvents 566" },
    { "id": 556, "name": "Countdown", "sprite": "Block", "group": "Doodads", "body": "static",
      "behaviors": [ { "behavior": "Event Recorder" } ] },
    { "id": 734, "name": "Door", "sprite": "Door", "group": "Doodads", "body": "static" })";
  for (int id : {499, 742, 744, 748, 750, 752, 754, 756, 758}) {
    types += R"(, { "id": )" + std::to_string(id) + R"(, "name": "Piece )" + std::to_string(id) +
             R"(", "sprite": "Block", "group": "Doodads", "body": "static" })";
  }
  for (int id : {501, 738, 740, 840}) {
    types += R"(, { "id": )" + std::to_string(id) + R"(, "name": "Switch )" + std::to_string(id) +
             R"(", "sprite": "Pad", "group": "Actors", "body": "static", "events": "ActorEvents )" +
             std::to_string(id) + "\" }";
  }
  files["actors/scripted.json"] = types + "]";

  std::string sounds = files["sounds/sounds.json"];
  sounds.insert(sounds.rfind(']'), R"(, { "id": 503, "name": "Switch", "file": "dash.ogg" })");
  files["sounds/sounds.json"] = sounds;
  files["scenes/movement.json"] = sceneJson(1, "Movement", sceneActors, R"([ { "behavior": "Scene Event Recorder" } ])");
  files["scenes/target.json"] = sceneJson(3, "Target", "", R"([ { "behavior": "Scene Event Recorder" } ])", false);
  return files;
}

class ActorScripts : public GameScenario {
 protected:
  void SetUp() override {
    GameScenario::SetUp();
    eventLog().clear();
    core::registry().add(virelon::behavior::registerScriptClass<TestEventRecorder>("scripts.TestEventRecorder"));
    core::registry().add(
        virelon::behavior::registerScriptClass<TestSceneEventRecorder>("scripts.TestSceneEventRecorder"));
  }
  void startWith(const std::string& sceneActors = "") { start(actorScriptsGame(sceneActors)); }

  static ActorPtr create(int32_t typeID, double x, double y, int32_t layer = 0) {
    return Script::createRecycledActor(Value(Script::getActorType(typeID)), x, y, layer);
  }
  static Log eventsNamed(const std::string& suffix) {
    Log out;
    for (const std::string& e : eventLog()) {
      if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0) out.push_back(e);
    }
    return out;
  }
  static double scaleX(const ActorPtr& a) { return a->realScaleX; }
  static double scaleY(const ActorPtr& a) { return a->realScaleY; }
};

// ---- screen covers -----------------------------------------------------------------------------

TEST_F(ActorScripts, game_DeathCoverFadesInReloadsAndTheUncoverFadesOutInTheNewScene) {
  startWith();
  const ActorPtr oldCharacter = character();
  const ActorPtr cover = create(1226, 0, 0);
  // At once: on the screen layer, 12 x 8, transparent, and the change announced.
  EXPECT_TRUE(cover->isAnchoredToScreen());
  EXPECT_DOUBLE_EQ(scaleX(cover), 12);
  EXPECT_DOUBLE_EQ(scaleY(cover), 8);
  EXPECT_DOUBLE_EQ(cover->alpha(), 0);
  EXPECT_EQ(eventsNamed("Transition"), Log{"scene _customEvent_Transition"});

  step(35);
  EXPECT_NEAR(cover->alpha(), 0.5, 0.02);
  step(35);
  EXPECT_NEAR(cover->alpha(), 1, 1e-9);
  step(9);  // 790 ms: still covered, the scene not yet reloaded
  EXPECT_EQ(character(), oldCharacter);
  EXPECT_FALSE(Script::isTransitioning());
  step();  // 800 ms: the restart task
  EXPECT_TRUE(Script::isTransitioning());

  // The new scene opens with the uncover queued by the cover: opaque, fading out over 0.4 s.
  int waited = 0;
  while (firstOfType(1228) == nullptr && waited < 20) {
    step();
    ++waited;
  }
  const ActorPtr uncover = firstOfType(1228);
  ASSERT_NE(uncover, nullptr);
  EXPECT_NE(character(), oldCharacter);
  EXPECT_EQ(firstOfType(1226), nullptr);
  EXPECT_TRUE(uncover->isAnchoredToScreen());
  EXPECT_DOUBLE_EQ(scaleX(uncover), 12);
  EXPECT_DOUBLE_EQ(scaleY(uncover), 8);
  // It was made as the step that loaded the scene began, and that step counts as its first 10 ms.
  EXPECT_NEAR(uncover->alpha(), 0.975, 1e-9);
  step(19);
  EXPECT_NEAR(uncover->alpha(), 0.5, 1e-9);
  step(19);
  EXPECT_TRUE(uncover->isAlive());
  step();  // 400 ms
  EXPECT_FALSE(uncover->isAlive());
  EXPECT_EQ(eventsNamed("Transition").size(), 1u);  // the uncover announces nothing
}

TEST_F(ActorScripts, game_DeathCoverRefusedItsReloadLeavesTheUncoverForTheSceneThatComes) {
  startWith();
  const ActorPtr cover = create(1226, 0, 0);
  step(50);
  // Another scene change is under way when the cover's time is up: its reload is refused.
  Script::switchScene(3, Script::createFadeOut(1), Script::createFadeIn(0));
  step(30);
  EXPECT_TRUE(Script::isTransitioning());
  EXPECT_EQ(Script::getCurrentScene(), 1);
  EXPECT_NEAR(cover->alpha(), 1, 1e-9);
  int waited = 0;
  while (Script::getCurrentScene() != 3 && waited < 200) {
    step();
    ++waited;
  }
  step();
  EXPECT_EQ(Script::getCurrentScene(), 3);
  EXPECT_EQ(actorsOfType(1228).size(), 1u);
}

TEST_F(ActorScripts, game_WinCoverStaysOpaqueAndTheQueuedUncoverOpensTheNextScene) {
  startWith();
  // As the level behaviour does after a win: a cover here, an uncover for the next scene.
  const ActorPtr cover = create(1230, 0, 0);
  Script::createActorInNextScene(Value(Script::getActorType(1228)), 0, 0, 0);
  EXPECT_DOUBLE_EQ(cover->alpha(), 0);
  EXPECT_EQ(eventsNamed("Transition"), Log{"scene _customEvent_Transition"});
  step(20);
  EXPECT_NEAR(cover->alpha(), 0.5, 0.02);
  step(25);
  EXPECT_NEAR(cover->alpha(), 1, 1e-9);
  step(100);  // it never removes itself
  EXPECT_TRUE(cover->isAlive());
  EXPECT_NEAR(cover->alpha(), 1, 1e-9);

  Script::switchScene(3, Script::createFadeOut(0), Script::createFadeIn(0));
  int waited = 0;
  while (firstOfType(1228) == nullptr && waited < 20) {
    step();
    ++waited;
  }
  const ActorPtr uncover = firstOfType(1228);
  ASSERT_NE(uncover, nullptr);
  EXPECT_EQ(Script::getCurrentScene(), 3);
  EXPECT_EQ(firstOfType(1230), nullptr);
  step(40);
  EXPECT_FALSE(uncover->isAlive());
}

// ---- the character's own actor types --------------------------------------------------------------

TEST_F(ActorScripts, game_BodyRisesAndAsksForAnAdvertOutsideTimeTrials) {
  startWith();
  const ActorPtr body = create(495, 200, 300);
  body->setAnimation("R");
  EXPECT_EQ(eventsNamed("ShowAd"), Log{"scene _customEvent_ShowAd"});
  step(100);
  // -4 is 40 px per second upwards; no gravity in the test scene.
  EXPECT_NEAR(body->getY(false), 300 - 40, 0.5);
  EXPECT_NEAR(body->getX(false), 200, 1e-4);
  EXPECT_EQ(body->getAnimation(), "R");  // the normal skin
  EXPECT_EQ(firstOfType(619), nullptr);

  // In a time trial nothing is sent; a missing mode counts as normal play.
  Script::setGameAttribute("Time Trial Mode", Value(3));
  create(495, 200, 300);
  EXPECT_EQ(eventsNamed("ShowAd").size(), 1u);
  Script::setGameAttribute("Time Trial Mode", Value());
  create(495, 200, 300);
  EXPECT_EQ(eventsNamed("ShowAd").size(), 2u);
}

TEST_F(ActorScripts, game_GoldenSkinSparklesOverTheActorAndGildsItsAnimations) {
  startWith();
  Script::setGameAttribute("Player Skin", Value(999));
  const ActorPtr body = create(495, 200, 300);
  body->setAnimation("L");
  step();
  EXPECT_EQ(body->getAnimation(), "LG");

  // One sparkle every 500 ms, at a whole-pixel point over the body where it was then.
  std::vector<ActorPtr> seen;
  for (int i = 2; i <= 100; ++i) {
    const double x0 = body->getX(), y0 = body->getY();
    step();
    const auto sparkles = actorsOfType(619);
    if (sparkles.size() == seen.size()) continue;
    ASSERT_EQ(sparkles.size(), seen.size() + 1) << "step " << i;
    EXPECT_TRUE(i == 50 || i == 100) << "step " << i;
    const ActorPtr s = sparkles.back();
    // Its body keeps the whole pixel it was made at in single precision: the bounds hold for
    // that pixel.
    const double sx = s->getX(), sy = s->getY();
    EXPECT_NEAR(s->getX(false), sx, 1e-4);
    EXPECT_NEAR(s->getY(false), sy, 1e-4);
    EXPECT_GE(sx, x0 + 4);
    EXPECT_LE(sx, x0 + 40);
    EXPECT_GE(sy, y0);
    EXPECT_LE(sy, y0 + body->getHeight());
    EXPECT_EQ(s->getLayerOrder(), engine().topLayer->order);
    seen = sparkles;
  }
  EXPECT_EQ(seen.size(), 2u);

  // The level character: every 300 ms, nothing else.
  const ActorPtr hero = create(487, 100, 100);
  const size_t before = actorsOfType(619).size();
  step(300);
  EXPECT_EQ(actorsOfType(619).size(), before + 6 + 10);
  EXPECT_TRUE(hero->isAlive());
}

TEST_F(ActorScripts, game_GoldenNamesOfTheCutSceneHeroFollowTheSkinAtEachDrawing) {
  startWith();
  const ActorPtr hero = create(566, 100, 100);
  hero->setAnimation("Idle R");
  step();
  EXPECT_EQ(hero->getAnimation(), "Idle R");  // normal skin
  // Chosen after creation: the names turn golden at the next drawing, but no sparkles start.
  Script::setGameAttribute("Player Skin", Value(999));
  struct Case {
    const char* set;
    const char* shown;
  };
  for (const Case& c : {Case{"Idle R", "Idle RG"}, Case{"Run Sack", "Run Sack G"}, Case{"Run Sack G", "Run Sack G"},
                        Case{"Shock L", "Shock LG"}, Case{"Flex", "Flex G"}, Case{"Fall R", "Fall R"}}) {
    hero->setAnimation(c.set);
    step();
    EXPECT_EQ(hero->getAnimation(), c.shown) << c.set;
  }
  step(100);
  EXPECT_EQ(firstOfType(619), nullptr);
  // 998 is not the golden skin; a disabled script changes nothing either.
  Script::setGameAttribute("Player Skin", Value(998));
  hero->setAnimation("Idle L");
  step();
  EXPECT_EQ(hero->getAnimation(), "Idle L");
  Script::setGameAttribute("Player Skin", Value(999.0));
  hero->disableBehavior("ActorEvents 566");
  step();
  EXPECT_EQ(hero->getAnimation(), "Idle L");
  hero->enableBehavior("ActorEvents 566");
  step();
  EXPECT_EQ(hero->getAnimation(), "Idle LG");
}

TEST_F(ActorScripts, game_SparklesGoOnWhileTheScriptIsDisabled) {
  startWith();
  Script::setGameAttribute("Player Skin", Value(999));
  const ActorPtr hero = create(566, 100, 100);
  hero->setAnimation("Idle R");
  hero->disableBehavior("ActorEvents 566");
  step(100);
  EXPECT_EQ(actorsOfType(619).size(), 2u);
  EXPECT_EQ(hero->getAnimation(), "Idle R");
}

TEST_F(ActorScripts, game_KitCharacterLosesItsFrictionOffTheGround) {
  startWith();
  auto friction = [](const ActorPtr& a) { return double(a->body->GetFixtureList()->GetFriction()); };
  struct Case {
    Value onGround;
    bool keeps;
  };
  const std::vector<Case> cases = {{Value(true), true},    {Value(1), true},       {Value("true"), true},
                                   {Value(false), false},  {Value(), false},       {Value("false"), false},
                                   {Value("True"), false}, {Value(0.5), false}};
  for (const Case& c : cases) {
    const ActorPtr kit = create(479, 200, 200);  // a new actor each time: none is recycled
    ASSERT_NEAR(friction(kit), 0.5, 1e-6);
    if (!c.onGround.isNull()) kit->setActorValue("On Ground?", c.onGround);
    step();
    EXPECT_NEAR(friction(kit), c.keeps ? 0.5 : 0.0, 1e-6) << c.onGround.toString();
    // Drawn above the actors already in its layer.
    EXPECT_EQ(kit->getZIndex(), int32_t(kit->parent()->numChildren()) - 1);
  }
  // Disabled, it leaves the friction alone.
  const ActorPtr kit = create(479, 200, 200);
  kit->disableBehavior("ActorEvents 479");
  step();
  EXPECT_NEAR(friction(kit), 0.5, 1e-6);
}

TEST_F(ActorScripts, game_KitCharacterRestartsOnAPressOfRestart) {
  startWith(R"(, { "type": 479, "x": 200, "y": 200, "layer": "Middle" })");
  const ActorPtr kit = firstOfType(479);
  // Disabled, a press does nothing; a release never does.
  kit->disableBehavior("ActorEvents 479");
  hold("Restart");
  step();
  EXPECT_FALSE(Script::isTransitioning());
  kit->enableBehavior("ActorEvents 479");
  release("Restart");
  step();
  EXPECT_FALSE(Script::isTransitioning());
  tap("Restart");
  EXPECT_TRUE(Script::isTransitioning());
  // No leaving transition: the scene is made again at once and opens with a 0.4 s crossfade.
  int entering = 0;
  while (Script::isTransitioning() && entering < 100) {
    step();
    ++entering;
  }
  EXPECT_NEAR(entering, 40, 2);
  EXPECT_NE(firstOfType(479), kit);
  EXPECT_EQ(Script::getCurrentScene(), 1);
}

// ---- the goal and the floor switches --------------------------------------------------------------

TEST_F(ActorScripts, game_GoalSendsWinToTheSceneEachCountdownAndTheCharacterOnce) {
  startWith(R"(, { "type": 510, "x": 300, "y": 416, "layer": "Middle" },
                { "type": 556, "x": 10, "y": 10, "layer": "Middle" },
                { "type": 556, "x": 50, "y": 10, "layer": "Middle" },
                { "type": 104, "x": 300, "y": 400, "layer": "Middle" })");
  const ActorPtr goal = firstOfType(510);
  ASSERT_NE(goal, nullptr);
  EXPECT_FALSE(goal->drawsImage());
  step(5);
  EXPECT_TRUE(eventsNamed("Win").empty());  // the crate touching it is no player
  EXPECT_TRUE(goal->isAlive());

  // Disabled, it ignores the character; enabled again, it reacts to the next touch.
  goal->disableBehavior("ActorEvents 510");
  character()->setX(290);
  step(5);
  EXPECT_TRUE(eventsNamed("Win").empty());
  goal->enableBehavior("ActorEvents 510");
  step(2);
  EXPECT_EQ(eventsNamed("Win"), (Log{"scene _customEvent_Win", "556 _customEvent_Win", "556 _customEvent_Win",
                                      "100 _customEvent_Win"}));
  EXPECT_FALSE(goal->isAlive());
  step(10);
  EXPECT_EQ(eventsNamed("Win").size(), 4u);
}

TEST_F(ActorScripts, game_GoalWithoutCountdownsStillWinsAndARecycledGoalIsArmedAgain) {
  startWith();
  const ActorPtr goal = create(510, 300, 416, 1);
  character()->setX(290);
  step(2);
  EXPECT_EQ(eventsNamed("Win"), (Log{"scene _customEvent_Win", "100 _customEvent_Win"}));
  ASSERT_FALSE(goal->isAlive());
  // Back from the pool with a new script whose flag starts clear.
  const ActorPtr again = create(510, 300, 416, 1);
  step(2);
  EXPECT_EQ(eventsNamed("Win").size(), 4u);
}

struct SwitchCase {
  int id;
  const char* doorShows;   // what the 734s show afterwards
  const char* pieceShows;  // what the 499s show afterwards
  bool replaces;
  bool shakes;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << "switch " << c.id; }

class FloorSwitches : public ActorScripts, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(FloorSwitches, game_FirstTouchOfTheCharacterChangesTheLevelOnce) {
  const SwitchCase c = GetParam();
  std::string actors = R"(, { "type": )" + std::to_string(c.id) + R"(, "x": 300, "y": 416, "layer": "Middle" })";
  int x = 20;
  for (int type : {499, 499, 734, 734, 750, 750, 752, 754, 758, 758}) {
    actors += R"(, { "type": )" + std::to_string(type) + R"(, "x": )" + std::to_string(x) +
              R"(, "y": 40, "layer": "Middle" })";
    x += 40;
  }
  startWith(actors);
  const ActorPtr sw = firstOfType(c.id);
  EXPECT_EQ(sw->getZIndex(), 0);  // beneath the others of its layer
  std::vector<std::pair<int, double>> replaced;
  for (int type : {750, 752, 754, 758}) {
    for (const ActorPtr& a : actorsOfType(type)) replaced.emplace_back(type, a->getX());
  }
  step(3);
  EXPECT_EQ(sw->getAnimation(), "1");
  EXPECT_TRUE(soundsPlayed().empty());

  character()->setX(290);
  step(2);
  EXPECT_EQ(sw->getAnimation(), "2");
  EXPECT_TRUE(sw->isAlive());
  for (const ActorPtr& door : actorsOfType(734)) EXPECT_EQ(door->getAnimation(), c.doorShows);
  for (const ActorPtr& piece : actorsOfType(499)) EXPECT_EQ(piece->getAnimation(), c.pieceShows);
  const std::map<int, int> into{{750, 748}, {752, 744}, {754, 742}, {758, 756}};
  for (const auto& pair : into) {
    const int from = pair.first, to = pair.second;  // named, so that the lambdas below can capture them
    const size_t before = size_t(std::count_if(replaced.begin(), replaced.end(), [&](auto& r) { return r.first == from; }));
    EXPECT_EQ(actorsOfType(from).size(), c.replaces ? 0u : before) << from;
    const auto made = actorsOfType(to);
    ASSERT_EQ(made.size(), c.replaces ? before : 0u) << to;
    for (const ActorPtr& m : made) {
      EXPECT_EQ(m->getLayerOrder(), engine().bottomLayer->order);
      EXPECT_DOUBLE_EQ(m->getY(), 40);
      EXPECT_TRUE(std::any_of(replaced.begin(), replaced.end(),
                              [&](auto& r) { return r.first == from && r.second == m->getX(); }));
    }
  }
  EXPECT_EQ(soundsPlayed(), (std::vector<std::pair<int32_t, int32_t>>{{503, 2}}));
  EXPECT_EQ(engine().isShaking, c.shakes);
  if (c.shakes) {
    EXPECT_DOUBLE_EQ(engine().shakeIntensity, 0.01);
  }

  // Spent: later touches do nothing.
  for (const ActorPtr& door : actorsOfType(734)) door->setAnimation("Closed");
  step(10);
  EXPECT_EQ(soundsPlayed().size(), 1u);
  for (const ActorPtr& door : actorsOfType(734)) EXPECT_EQ(door->getAnimation(), "Closed");
}

INSTANTIATE_TEST_SUITE_P(, FloorSwitches,
                         ::testing::Values(SwitchCase{501, "Closed", "2", false, false},
                                           SwitchCase{738, "Up", "1", false, false},
                                           SwitchCase{740, "Down", "1", true, true},
                                           SwitchCase{840, "Closed", "1", true, true}),
                         [](const auto& info) { return "switch" + std::to_string(info.param.id); });

}  // namespace
}  // namespace scripttest
