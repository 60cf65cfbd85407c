#pragma once
// The bundled sample game packed once for the whole test program, with three small test scenes
// beside it: 900 "Button Lab" (one actor for each menu button behaviour), 901 "Switch Lab"
// (the stage-select switches) and 902 "Pause Lab" (an empty level: the level scene behaviour
// alone, for its pause menu). Scenarios start the real program on it headless, over a save
// store folder of their own, and can restart it on the same folder.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "core/Numbers.h"
#include "scripts/GameScenario.h"
#include "scripts/LevelTables.h"
#include "virelon/utils/PlatformSaveStores.h"
#include "platform/store/SharedObject.h"
#include "virelon/utils/SaveText.h"
#include "virelon/utils/Utils.h"

namespace scripttest {

namespace fs = std::filesystem;

inline constexpr int32_t kLevelButton = 1381, kBackButton = 1298, kTimeTrialEntry = 1220, kCursor = 1371;

inline std::string buttonLabScene() {
  const auto button = [](int id, int type, int x, const std::string& behavior, const std::string& attributes) {
    return R"(, { "type": )" + std::to_string(type) + R"(, "x": )" + std::to_string(x) +
           R"(, "y": 60, "layer": "Middle", "id": )" + std::to_string(id) + R"(, "behaviors": [ { "behavior": ")" +
           behavior + R"(", "attributes": { )" + attributes + " } } ] }";
  };
  std::string actors =
      button(10, kLevelButton, 10, "Switch Scene Button",
             R"("Normal Animation": "1", "Pressed Animation": "2", "Hover Animation": "3", "Next Scene": 45,
                "Out Time": 0.4, "In Time": 0.2, "Transition Style": "Fade", "Play Sound": 605)") +
      button(11, kLevelButton, 40, "Stage Select Button Behavior",
             R"("Unlock Number": 1, "Scene to Move to": 15, "Level Music": 614)") +
      button(12, kLevelButton, 70, "Temple Selection Button", R"("Unlock Number": 30, "Scene to Move to": 59)") +
      button(13, kBackButton, 100, "Back Button Behavior", R"("Scene to Move to": 46)") +
      button(14, kTimeTrialEntry, 130, "Time Trial Button Behavior", R"("Scene to Move to": 165)") +
      button(15, kLevelButton, 160, "Trophy Button Behavior", R"("Temple Number": 2)") +
      button(16, kLevelButton, 190, "Button Positioning Behavior", R"("X Position": 5)");
  return R"({ "id": 900, "name": "Button Lab", "width": 320, "height": 180, "tileWidth": 20, "tileHeight": 20,
    "layers": [ { "name": "Front" }, { "name": "Middle" }, { "name": "Back" } ],
    "actors": [ { "type": 1190, "x": 0, "y": 0, "layer": "Back" })" +
         actors + R"( ], "behaviors": [] })";
}

inline std::string switchLabScene() {
  std::string behaviors;
  for (int i = 1; i <= 4; ++i) {
    behaviors += std::string(i > 1 ? ", " : "") + R"({ "behavior": "Scene Switch Stage Select 0)" + std::to_string(i) +
                 R"(", "attributes": { "Level Music": 614 } })";
  }
  return R"({ "id": 901, "name": "Switch Lab", "width": 320, "height": 180, "tileWidth": 20, "tileHeight": 20,
    "layers": [ { "name": "Front" }, { "name": "Middle" }, { "name": "Back" } ], "actors": [],
    "behaviors": [ )" + behaviors + " ] }";
}

inline std::string pauseLabScene() {
  return R"({ "id": 902, "name": "Pause Lab", "width": 320, "height": 180, "tileWidth": 20, "tileHeight": 20,
    "layers": [ { "name": "Front" }, { "name": "Middle" }, { "name": "Back" } ], "actors": [],
    "behaviors": [ { "behavior": "Scene Behavior", "attributes": { "Level Number": 2, "Dungeon Number": 1 } } ] })";
}

// The sample game with the three test scenes, packed once for every test of the program.
inline const fs::path& frontEndGame() {
  static const fs::path& game = [] {
    packer::DescriptionFiles files = packer::readDescription(VIRELON_SAMPLE_GAME);
    files["scenes/test-button-lab.json"] = buttonLabScene();
    files["scenes/test-switch-lab.json"] = switchLabScene();
    files["scenes/test-pause-lab.json"] = pauseLabScene();
    return std::cref(packer::sharedPackedGame(files));
  }();
  return game;
}

class FrontEndScenario : public GameScenario {
 protected:
  void SetUp() override {
    GameScenario::SetUp();
    // One folder per test; a parameterised test's name holds a '/'.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    storeFolder = fs::temp_directory_path() / ("vosk-front-end-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(storeFolder);
  }
  void TearDown() override {
    stop();
    virelon::utils::Utils::setSaveStores(nullptr);
    fs::remove_all(storeFolder);
  }

  // The program ended (its stores flushed); nothing when it is not running.
  void stop() {
    if (!running_) return;
    GameScenario::TearDown();
    running_ = false;
  }
  // The program started on the packed game over the test's store folder (its boot scene first);
  // a program still running is ended first.
  void boot() {
    stop();
    running_ = true;
    virelon::Input::store =
        std::make_shared<platform::SharedObjectStore>(storeFolder, std::make_shared<virelon::utils::SaveTextCodec>());
    virelon::utils::Utils::setSaveStores(std::make_shared<virelon::utils::PlatformSaveStores>(virelon::Input::store));
    startPacked(frontEndGame());
    seen_ = 0;
  }
  // The program ended and started again on the same folder.
  void restart() { boot(); }
  // The program started, then taken straight to a scene, once its entering fade is over.
  void bootInto(int32_t scene) {
    boot();
    Engine::engine->switchScene(scene);
    step(2);
    waitWhileTransitioning();
  }
  void waitWhileTransitioning(int limit = 400) {
    for (int i = 0; i < limit && Script::isTransitioning(); ++i) step();
  }
  // Runs until the current scene is `scene` and no transition runs; the steps taken, or -1.
  int runUntilScene(int32_t scene, int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
      if (Script::getCurrentScene() == scene && !Script::isTransitioning()) return i;
      step();
    }
    return -1;
  }

  // Plays the current level to its goal with the control table its description carries,
  // counted from now; answers whether the win started the leave within 10 s.
  bool winFirstTempleLevel() {
    const int32_t scene = Script::getCurrentScene();
    std::vector<ControlEvent> events = sampleTableOf(scene);
    const int from = steps();
    for (ControlEvent& e : events) e.step += from;
    while (steps() < from + 1000 && Script::getCurrentScene() == scene && !Script::isTransitioning()) {
      runTo(steps() + 1, events);
    }
    // A control still held when the level ended is let go.
    std::map<std::string, bool> down;
    for (const ControlEvent& e : events) {
      if (e.step <= steps()) down[e.control] = e.down;
    }
    for (const auto& [control, held] : down) {
      if (held) release(control);
    }
    return Script::isTransitioning() || Script::getCurrentScene() != scene;
  }

  // A scene behaviour's attribute by field name, and written by field name.
  Value sceneValue(const std::string& behavior, const std::string& field) {
    const auto script = scriptOf(behavior);
    return script ? script->getMember(field) : Value();
  }
  void setSceneValue(const std::string& behavior, const std::string& field, const Value& v) {
    if (const auto script = scriptOf(behavior)) script->setMember(field, v);
  }

  // The progress list replaced by these numbers.
  static void progress(std::initializer_list<int32_t> numbers) {
    auto list = std::make_shared<core::List>();
    for (int32_t n : numbers) list->push_back(Value(n));
    Script::setGameAttribute("Levels Completed List", Value(list));
  }

  // Sounds played since the last call.
  std::vector<std::pair<int32_t, int32_t>> newSounds() {
    auto all = soundsPlayed();
    std::vector<std::pair<int32_t, int32_t>> out(all.begin() + std::min(all.size(), seen_), all.end());
    seen_ = all.size();
    return out;
  }

  fs::path storeFolder;

 private:
  size_t seen_ = 0;
  bool running_ = false;
};

}  // namespace scripttest
