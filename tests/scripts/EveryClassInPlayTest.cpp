// Every script class of the game runs in the program: each scene of the bundled sample game is
// loaded in turn on the headless host and played for a few steps with no input, then the first
// level is played for what only play makes (the pause screen, a death, a win); the script of
// every behaviour attached meanwhile to the scene or to any actor (recycled ones included) is
// noted. The table of which scenes create which class also tells what the gallery (scene 47)
// still has to hold: set VOSK_CLASS_SCENES to a file name to have it written there, and give it
// to tools/rooms/make_rooms.py.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "scripts/LevelTables.h"
#include "virelon/models/GameModel.h"

namespace scripttest {
namespace {

constexpr int32_t kClassTestGallery = 47;
constexpr int32_t kClassTestLab = 13;
constexpr int32_t kClassTestCredits = 48;
constexpr int32_t kClassTestFirstLevel = 14;
constexpr const char* kClassTestNoScript = "scripts.MyScripts";
// Steps each scene is played for once it is in place: its placed actors' scripts and whatever
// they make at once are what count.
constexpr int kClassTestStepsPerScene = 30;

// What loading every scene showed: per script class the scenes that created it, and the trace
// lines that speak of something missing, each with the scene it came from.
struct ClassesInPlay {
  std::map<std::string, std::set<int32_t>> scenesOf;
  std::vector<std::string> missingTraces;
  std::set<int32_t> galleryTypes;  // the types the gallery's data places
};

// Trace lines the engine writes when the data names a class, an actor type, a behaviour, a scene,
// a region or a resource that is not there.
bool speaksOfSomethingMissing(const std::string& line) {
  for (const char* mark : {"Could not", "does not exist", "Non-Existent", "null or invalid type",
                           "uninitialized sound", "Error: resource", "Resource with name", "missing description",
                           "is not in the game", "No scene", "failed to init"}) {
    if (line.find(mark) != std::string::npos) return true;
  }
  return false;
}

// The game's script classes the registry holds: the classes of the numbered families (one per
// actor type and per scene), the ones the script list names one to a line, and the stage-select
// switches its table makes. A class registered under some other name would be missed, but the
// count below holds every family to its size.
std::vector<std::string> registeredScriptClasses() {
  std::set<std::string> out;
  const auto add = [&](const std::string& name) {
    if (core::registry().find(name) != nullptr) out.insert(name);
  };
  for (int id = 0; id < 2000; ++id) {
    add("scripts.ActorEvents_" + std::to_string(id));
    add("scripts.SceneEvents_" + std::to_string(id));
  }
  const std::string root(VIRELON_SAMPLE_GAME);
  std::ifstream list(root + "/../../src/scripts/ScriptList.inc");
  const std::string head = "VIRELON_SCRIPT_CLASS(";
  for (std::string line; std::getline(list, line);) {
    if (!line.starts_with(head) || line.back() != ')') continue;
    add("scripts." + line.substr(head.size(), line.size() - head.size() - 1));
  }
  for (int k = 1; k <= 4; ++k) {
    const std::string id = std::to_string(458 + k);
    add("scripts.Design_" + id + "_" + id + "_SceneSwitchStageSelect0" + std::to_string(k));
  }
  return {out.begin(), out.end()};
}

class EveryClassInPlay : public SampleLevelScenario {
 protected:
  // The scene ids of the packed game, in order.
  static std::vector<int32_t> sceneIds() {
    std::vector<int32_t> out;
    for (const auto& [id, scene] : *virelon::models::GameModel::get().scenes) out.push_back(id);
    return out;
  }

  // Notes the script class of every behaviour of the scene and of every actor, parked ones too.
  void noteScripts(int32_t scene, ClassesInPlay& seen) {
    const auto note = [&](const virelon::behavior::BehaviorManager& manager) {
      for (const auto& b : manager.behaviors()) {
        if (b == nullptr || b->script == nullptr) continue;
        const std::string& name = b->script->classInfo().name();
        if (name.starts_with("scripts.")) seen.scenesOf[name].insert(scene);
      }
    };
    if (engine().behaviors) note(*engine().behaviors);
    for (const auto& [type, actors] : engine().actorsOfType) {
      for (const ActorPtr& actor : actors) {
        if (actor && actor->behaviors) note(*actor->behaviors);
      }
    }
  }

  // Takes the game to `scene` (waiting out any transition the scene before started), then plays it.
  void visit(int32_t scene, ClassesInPlay& seen) {
    for (int i = 0; i < 400 && Script::getCurrentScene() != scene; ++i) {
      if (!Engine::engine->isTransitioning()) Engine::engine->switchScene(scene);
      step();
    }
    ASSERT_EQ(Script::getCurrentScene(), scene);
    if (scene == kClassTestGallery) {
      for (const auto& [id, placed] : *virelon::models::GameModel::get().scenes->at(scene)->actors) {
        if (placed.actorType) seen.galleryTypes.insert(placed.actorType->ID);
      }
    }
    for (int i = 0; i < kClassTestStepsPerScene && Script::getCurrentScene() == scene; ++i) {
      noteScripts(scene, seen);
      step();
    }
  }

  // Plays `controls` in `scene` from its first step for `steps` steps, noting the scripts made.
  void play(int32_t scene, const std::vector<ControlEvent>& controls, int steps, ClassesInPlay& seen) {
    visit(kClassTestCredits, seen);  // leaves the level, so that it starts afresh
    enter(scene);
    std::vector<ControlEvent> events = controls;
    for (ControlEvent& e : events) e.step += this->steps();
    const int last = this->steps() + steps;
    while (this->steps() < last) {
      runTo(this->steps() + 1, events);
      noteScripts(scene, seen);
    }
    releaseAll();
  }
  ClassesInPlay loadEveryScene() {
    ClassesInPlay seen;
    startPacked(samplePackedGame());
    core::TraceCapture capture;
    for (const int32_t scene : sceneIds()) {
      capture.clear();
      visit(scene, seen);
      for (const std::string& line : capture.lines()) {
        if (speaksOfSomethingMissing(line)) seen.missingTraces.push_back("scene " + std::to_string(scene) + ": " + line);
      }
    }
    // What only play makes: in the first level the pause screen (opened with Esc and left with
    // Enter on its Resume), a dash along the floor into the spikes (the dust, the body, the death
    // cover and the uncover of the restart) and then the level's own winning table (the win cover).
    play(kClassTestFirstLevel, {{20, "Esc", true}, {21, "Esc", false}, {60, "Enter", true}, {61, "Enter", false}}, 100, seen);
    play(kClassTestFirstLevel, {{5, "Right", true}, {7, "Right", false}}, 200, seen);
    play(kClassTestFirstLevel, sampleTableOf(kClassTestFirstLevel), 600, seen);
    return seen;
  }

  static void writeTable(const ClassesInPlay& seen) {
    const char* path = std::getenv("VOSK_CLASS_SCENES");
    if (path == nullptr || *path == '\0') return;
    std::ofstream out(path);
    for (const std::string& name : registeredScriptClasses()) {
      out << name << ':';
      const auto it = seen.scenesOf.find(name);
      if (it != seen.scenesOf.end()) {
        for (const int32_t scene : it->second) out << ' ' << scene;
      }
      out << '\n';
    }
  }
};

TEST_F(EveryClassInPlay, game_LoadingEverySceneCreatesEveryRegisteredScriptClassAndMissesNothing) {
  ClassesInPlay seen = loadEveryScene();
  writeTable(seen);

  std::vector<std::string> never;
  size_t registered = 0;
  for (const std::string& name : registeredScriptClasses()) {
    ++registered;
    // The empty scripts.MyScripts is registered but is no script: nothing refers to it, and a
    // behaviour naming it would be refused.
    if (name == kClassTestNoScript) continue;
    if (!seen.scenesOf.contains(name)) never.push_back(name);
  }
  // The game's own classes: 72 behaviours and the empty one, 191 scene scripts, 407 type scripts.
  EXPECT_GE(registered, 72u + 1u + 191u + 407u);
  std::string neverText;
  for (const std::string& name : never) neverText += "\n  " + name;
  EXPECT_TRUE(never.empty()) << never.size() << " registered script classes never created:" << neverText;
  std::string traceText;
  for (const std::string& line : seen.missingTraces) traceText += "\n  " + line;
  EXPECT_TRUE(seen.missingTraces.empty()) << "traced as missing:" << traceText;

  // The gallery holds only types whose scripts no other scene creates but the levels (where the
  // level objects it shows are met in play), the lab carries the movement kit and the game
  // debugger, and the credits reach both.
  std::set<int32_t> levels;
  for (const LevelScene& level : levelScenesOf(sampleDescription())) levels.insert(level.id);
  EXPECT_GT(seen.galleryTypes.size(), 1u);
  for (const int32_t type : seen.galleryTypes) {
    const std::string name = "scripts.ActorEvents_" + std::to_string(type);
    std::set<int32_t> elsewhere;
    for (const int32_t scene : seen.scenesOf[name]) {
      if (scene != kClassTestGallery && !levels.contains(scene)) elsewhere.insert(scene);
    }
    EXPECT_TRUE(seen.scenesOf[name].contains(kClassTestGallery)) << name;
    EXPECT_EQ(elsewhere, std::set<int32_t>{}) << name << " is in the gallery and created outside the levels too";
  }
  for (const char* kit : {"scripts.ActorEvents_479", "scripts.Design_169_169_AnimationManager",
                          "scripts.Design_181_181_GroundPound", "scripts.Design_903_903_GameDebugger",
                          "scripts.Design_321_321_SwitchSceneButton"}) {
    EXPECT_TRUE(seen.scenesOf[kit].contains(kClassTestLab)) << kit << " is not in the lab";
  }
  EXPECT_TRUE(seen.scenesOf["scripts.Design_321_321_SwitchSceneButton"].contains(kClassTestCredits));
}

}  // namespace
}  // namespace scripttest
