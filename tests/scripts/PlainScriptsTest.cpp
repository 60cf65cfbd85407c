// The script classes that carry no events: the level scene scripts without events or with a short
// start-up block, and the event-less actor-type scripts. Each is its own registered class with
// its own text form; the short start-up blocks run through the real scene load.
#include <string>
#include <vector>

#include "core/ScriptError.h"
#include "core/Trace.h"
#include "scripts/GameScenario.h"

namespace scripttest {
namespace {

using virelon::behavior::ActorScript;
using virelon::behavior::SceneScript;

std::shared_ptr<Script> create(const std::string& name, const std::vector<Value>& args) {
  const core::ClassInfo* info = core::registry().find(name);
  if (info == nullptr) return nullptr;
  return std::dynamic_pointer_cast<Script>(info->create(args));
}

// Replaces the first `from` in `text` by `to`; the test fails when there is none.
void replaceIn(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

class PlainScripts : public GameScenario {};

TEST_F(PlainScripts, game_SceneClassesAreTheirOwnClassesAnsweringOnlyTheScriptMembers) {
  start();
  const std::vector<std::string> scriptFields = SceneScript().fieldNames();
  const core::ClassInfo* previous = nullptr;
  for (int id : {14, 15, 43, 99, 101, 197, 13, 165, 169, 173}) {
    const std::string name = "SceneEvents_" + std::to_string(id);
    const auto script = create("scripts." + name, {Value(0), Value()});
    ASSERT_NE(script, nullptr) << name;
    EXPECT_EQ(script->toString(), name);
    EXPECT_EQ(script->classInfo().name(), "scripts." + name);
    EXPECT_EQ(script->classInfo().base(), &SceneScript::staticClassInfo()) << name;
    EXPECT_NE(&script->classInfo(), previous) << name;
    previous = &script->classInfo();
    EXPECT_EQ(script->fieldNames(), scriptFields) << name;
    EXPECT_TRUE(script->nameMap && script->nameMap->empty()) << name;
    EXPECT_FALSE(script->scriptInit);
    EXPECT_TRUE(script->getMember("init").isFunction());
    EXPECT_TRUE(script->getMember("forwardMessage").isFunction());
    for (const char* other : {"Init", "init ", "_customEvent_Die"}) {
      EXPECT_TRUE(script->getMember(other).isNull()) << other;
    }
    // A message it has no member for is no error.
    EXPECT_NO_THROW(script->forwardMessage("_customEvent_Die"));
  }
  // Creation ignores what the list holds, or a list too short.
  for (const std::vector<Value>& args : {std::vector<Value>{}, {Value(7), Value()}, {Value("x")}}) {
    const auto script = create("scripts.SceneEvents_99", args);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->toString(), "SceneEvents_99");
  }
  // Scenes without a script class, and names that only look like one.
  for (const char* name : {"scripts.SceneEvents_18", "scripts.SceneEvents_133", "scripts.SceneEvents_155",
                           "scripts.SceneEvents_162", "scripts.SceneEvents_193", "scripts.SceneEvents_201",
                           "scripts.SceneEvents_014", "SceneEvents_14", "scripts.SceneEvents_14 "}) {
    EXPECT_EQ(core::registry().find(name), nullptr) << name;
  }
}

// Of the five second halves of the temple endings only the volcano's answers the lava event.
TEST_F(PlainScripts, game_OnlyTheVolcanoEndingAnswersTheLavaEvent) {
  start();
  for (int id : {55, 91, 123, 160, 207}) {
    const auto script = create("scripts.SceneEvents_" + std::to_string(id), {Value(0), Value()});
    ASSERT_NE(script, nullptr) << id;
    EXPECT_EQ(script->getMember("_customEvent_Lava").isFunction(), id == 160) << id;
    EXPECT_EQ(script->hasCallable("_customEvent_Lava"), id == 160) << id;
    EXPECT_TRUE(script->getMember("_customEvent_Skip").isFunction()) << id;
  }
}

// The class records of the generated event scripts list their instance members: the attribute
// fields, then the custom events, then "init" and "forwardMessage"; they have no statics.
TEST_F(PlainScripts, game_EventScriptRecordsListTheirMembersAttributesFirst) {
  start();
  using Names = std::vector<std::string>;
  const struct {
    const char* name;
    Names members;
  } cases[] = {
      {"scripts.SceneEvents_99", {"init", "forwardMessage"}},
      {"scripts.SceneEvents_13", {"init", "forwardMessage"}},
      {"scripts.SceneEvents_55", {"_customEvent_Skip", "init", "forwardMessage"}},
      {"scripts.SceneEvents_160", {"_customEvent_Skip", "_customEvent_Lava", "init", "forwardMessage"}},
      {"scripts.ActorEvents_999", {"init", "forwardMessage"}},
      {"scripts.ActorEvents_1381", {"init", "forwardMessage"}},
      {"scripts.ActorEvents_988", {"_customEvent_MuteSounds", "init", "forwardMessage"}},
      {"scripts.ActorEvents_722", {"_Quiting", "_LevelNumber", "_customEvent_Quiting", "init", "forwardMessage"}},
      {"scripts.ActorEvents_601", {"_CanBePressed", "init", "forwardMessage"}},
      {"scripts.ActorEvents_1196", {"_FinalTime", "_ScoretoSend", "init", "forwardMessage"}},
      {"scripts.ActorEvents_870",
       {"_UnlockNumberText", "_UnlockNumber", "_ScenetoMoveto", "_LevelMusic", "init", "forwardMessage"}},
  };
  for (const auto& c : cases) {
    const core::ClassInfo* info = core::registry().find(c.name);
    ASSERT_NE(info, nullptr) << c.name;
    EXPECT_EQ(info->memberNames(), c.members) << c.name;
    EXPECT_TRUE(info->statics().empty()) << c.name;
    EXPECT_TRUE(info->getStatic("MBS_X").isNull()) << c.name;
    EXPECT_FALSE(info->setStatic("x", Value(1))) << c.name;
  }
  // Every registered event script class has a list ending in the two operations, and an empty
  // creation that leaves the maps, the behaviour, the actor and the attributes blank.
  int classes = 0;
  for (const char* prefix : {"scripts.SceneEvents_", "scripts.ActorEvents_"}) {
    for (int id = 0; id < 2000; ++id) {
      const core::ClassInfo* info = core::registry().find(prefix + std::to_string(id));
      if (info == nullptr) continue;
      ++classes;
      const Names names = info->memberNames();
      ASSERT_GE(names.size(), 2u) << info->name();
      EXPECT_EQ(Names(names.end() - 2, names.end()), (Names{"init", "forwardMessage"})) << info->name();
      const auto blank = std::dynamic_pointer_cast<Script>(info->createEmpty());
      ASSERT_NE(blank, nullptr) << info->name();
      EXPECT_EQ(&blank->classInfo(), info);
      EXPECT_EQ(blank->nameMap, nullptr) << info->name();
      EXPECT_EQ(blank->propertyChangeListeners, nullptr) << info->name();
      EXPECT_EQ(blank->behavior(), nullptr) << info->name();
      if (const auto actorScript = std::dynamic_pointer_cast<ActorScript>(blank)) {
        EXPECT_EQ(actorScript->actor, nullptr) << info->name();
      }
    }
  }
  EXPECT_GT(classes, 400);
  const auto blank = std::dynamic_pointer_cast<Script>(core::registry().find("scripts.ActorEvents_1196")->createEmpty());
  EXPECT_EQ(blank->getMember("_FinalTime"), Value(0.0));
  const auto made = create("scripts.ActorEvents_1196", {Value(0), Value(), Value()});
  EXPECT_TRUE(made->nameMap && made->nameMap->find("Final Time") != nullptr) << "a creation runs the constructor";
}

TEST_F(PlainScripts, game_EventlessActorClassesKeepTheirActorAndNothingElse) {
  start();
  const ActorPtr hero = character();
  const std::vector<std::string> actorFields = ActorScript().fieldNames();
  ASSERT_FALSE(actorFields.empty());
  EXPECT_EQ(actorFields.front(), "actor");
  for (int id : {490, 619, 999, 1001, 1190, 1255, 1371, 1381}) {
    const std::string name = "ActorEvents_" + std::to_string(id);
    const auto script =
        std::dynamic_pointer_cast<ActorScript>(create("scripts." + name, {Value(0), Value(hero), Value()}));
    ASSERT_NE(script, nullptr) << name;
    EXPECT_EQ(script->toString(), name);
    EXPECT_EQ(script->classInfo().base(), &ActorScript::staticClassInfo()) << name;
    EXPECT_EQ(script->actor, hero);
    EXPECT_EQ(script->getMember("actor"), Value(hero));
    EXPECT_EQ(script->fieldNames(), actorFields) << name;
    EXPECT_TRUE(script->getMember("init").isFunction());
    EXPECT_TRUE(script->getMember("forwardMessage").isFunction());
    EXPECT_TRUE(script->getMember("initialize").isNull());
    EXPECT_TRUE(script->getMember("_customEvent_Die").isNull());
    EXPECT_THROW(script->setMember("init", Value(1)), core::ScriptError);
    // A value in the actor's place that is no actor, or a short list, gives a script without one.
    for (const std::vector<Value>& args : {std::vector<Value>{}, {Value(0)}, {Value("a"), Value("b"), Value("c")}}) {
      const auto bare = std::dynamic_pointer_cast<ActorScript>(create("scripts." + name, args));
      ASSERT_NE(bare, nullptr);
      EXPECT_EQ(bare->actor, nullptr);
    }
  }
  // Two classes of the list are two classes.
  EXPECT_NE(core::registry().find("scripts.ActorEvents_980"), core::registry().find("scripts.ActorEvents_999"));
  for (const char* name : {"scripts.ActorEvents_0999", "scripts.ActorEvents_491", "ActorEvents_999"}) {
    EXPECT_EQ(core::registry().find(name), nullptr) << name;
  }
}

// A game whose first scene is `width` x `height`, without the character, holding a figure that
// stands in its first animation as actor 2, and naming the scene script `events`.
packer::DescriptionFiles startUpGame(const std::string& events, int width = 640, int height = 480) {
  packer::DescriptionFiles files = testGame();
  std::string scene = sceneJson(1, "Movement", R"(, { "type": 104, "x": 200, "y": 416, "layer": "Middle", "id": 2 })",
                                "[]", false);
  replaceIn(scene, R"("width": 640, "height": 480)",
            R"("width": )" + std::to_string(width) + R"(, "height": )" + std::to_string(height));
  scene.insert(scene.rfind('}'), R"(, "events": ")" + events + "\" ");
  files["scenes/movement.json"] = scene;
  files["sprites/figure.json"] = spriteJson("Figure", "square.png", 32, 32, {"Stand", "Idle R"});
  files["actors/figure.json"] = R"([ { "id": 104, "name": "Figure", "sprite": "Figure", "group": "Doodads",
                                       "body": "kinematic", "ignoreGravity": true } ])";
  files["behaviors/start-up-scenes.json"] = R"([
    { "name": "SceneEvents 13", "class": "scripts.SceneEvents_13", "type": "scene", "attributes": [] },
    { "name": "SceneEvents 99", "class": "scripts.SceneEvents_99", "type": "scene", "attributes": [] },
    { "name": "SceneEvents 166", "class": "scripts.SceneEvents_166", "type": "scene", "attributes": [] },
    { "name": "SceneEvents 173", "class": "scripts.SceneEvents_173", "type": "scene", "attributes": [] } ])";
  std::string& game = files["game.json"];
  replaceIn(game, R"("Death Counter": 0)", R"("Death Counter": 12)");
  replaceIn(game, R"("Time Trial Mode": 0)", R"("Time Trial Mode": 1)");
  replaceIn(game, R"("Time Trial Time": 0.0)", R"("Time Trial Time": 83.25)");
  return files;
}

struct StartUpCase {
  int scene;
  bool centred, idle, reset;
};

class PlainSceneStartUp : public GameScenario, public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(PlainSceneStartUp, game_ShortStartUpBlocksRunWhenTheSceneLoads) {
  const StartUpCase& c = GetParam();
  const std::string behavior = "SceneEvents " + std::to_string(c.scene);
  start(startUpGame(behavior, 240, 161));
  const auto script = scriptOf(behavior);
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->toString(), "SceneEvents_" + std::to_string(c.scene));
  EXPECT_TRUE(script->scriptInit);
  EXPECT_TRUE(script->getMember("wrapper").isObject());
  ASSERT_NE(Engine::engine->camera, nullptr);
  if (c.centred) {
    // An odd height puts the camera on a half pixel.
    EXPECT_DOUBLE_EQ(Engine::engine->camera->realX, 120.0);
    EXPECT_DOUBLE_EQ(Engine::engine->camera->realY, 80.5);
  }
  const ActorPtr figure = firstOfType(104);
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->getAnimation(), c.idle ? "Idle R" : "Stand");
  EXPECT_EQ(attribute("Death Counter"), c.reset ? Value(0) : Value(12));
  EXPECT_EQ(attribute("Time Trial Mode"), c.reset ? Value(0) : Value(1));
  EXPECT_EQ(attribute("Time Trial Time"), c.reset ? Value(0) : Value(83.25));
}

INSTANTIATE_TEST_SUITE_P(Scenes, PlainSceneStartUp,
                         ::testing::Values(StartUpCase{99, false, false, false}, StartUpCase{13, true, false, false},
                                           StartUpCase{166, true, true, false}, StartUpCase{173, true, false, true}),
                         [](const auto& info) { return "scene" + std::to_string(info.param.scene); });

// The idle block leaves a scene that places no actor 2 alone.
TEST_F(PlainScripts, game_IdleBlockWithoutActorTwoOnlyCentres) {
  packer::DescriptionFiles files = startUpGame("SceneEvents 166");
  replaceIn(files["scenes/movement.json"], R"("id": 2 })", R"("id": 3 })");
  start(files);
  EXPECT_TRUE(scriptOf("SceneEvents 166")->scriptInit);
  EXPECT_DOUBLE_EQ(Engine::engine->camera->realX, 320.0);
  EXPECT_DOUBLE_EQ(Engine::engine->camera->realY, 240.0);
  EXPECT_EQ(firstOfType(104)->getAnimation(), "Stand");
}

// The sample levels name their scene scripts by these classes: the scene loads without a trace.
TEST_F(PlainScripts, game_LevelSceneWithoutEventsLoadsItsOwnScript) {
  core::TraceCapture capture;
  start(startUpGame("SceneEvents 14"));
  const auto script = scriptOf("SceneEvents 14");
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->classInfo().name(), "scripts.SceneEvents_14");
  EXPECT_TRUE(script->scriptInit);
  for (const std::string& line : messages(capture)) {
    EXPECT_EQ(line.find("Could not init Behavior"), std::string::npos) << line;
  }
  // Nothing else happens at the load: the figure keeps its first look.
  EXPECT_EQ(firstOfType(104)->getAnimation(), "Stand");
}

}  // namespace
}  // namespace scripttest
