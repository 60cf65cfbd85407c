#pragma once
// A packed game run headless for behaviour tests: the game's description is written in the test
// (game.json, a box sprite, actor types, behaviour definitions and scene 0, each replaceable),
// packed, and started on the headless host with every script class registered, plus the test's
// own classes. step(n) runs n fixed steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Trace.h"
#include "engine/EngineFixture.h"
#include "packer/Packer.h"
#include "scene/LoadedGameStatics.h"
#include "platform/display/BitmapData.h"
#include "scripts/Scripts.h"
#include "virelon/Data.h"
#include "virelon/behavior/BehaviorManager.h"
#include "virelon/behavior/ScriptClass.h"
#include "virelon/models/Font.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/Sound.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/scene/TileLayer.h"

namespace behaviortest {

using core::Value;
using virelon::Engine;
using virelon::behavior::Behavior;
using virelon::behavior::Script;
using virelon::models::Actor;
using virelon::models::ActorPtr;

inline std::string boxPng() { return packer::pngOf(*platform::BitmapData::create(16, 16, true, 0xFF336699)); }

inline packer::DescriptionFiles baseGame() {
  return {
      {"game.json", R"({
        "config": { "stageWidth": 320, "stageHeight": 180, "initSceneID": 0, "scales": ["1x"],
                    "physicsMode": "SIMPLE_PHYSICS", "scaleMode": "NO_SCALING", "keys": { "Left": ["LEFT"] } },
        "groups": [ { "id": 4, "name": "Hazards" } ],
        "attributes": { "Score": 0 } })"},
      {"sprites/box.png", boxPng()},
      {"sprites/box.json", R"({ "name": "Box", "animations": [
        { "name": "Idle", "image": "box.png", "across": 1, "shapes": [ { "box": [0, 0, 16, 16] } ] } ] })"},
  };
}

class BehaviorWorld : public enginetest::EngineTest {
 protected:
  // Starts the engine on `files` packed (once for all the tests of the program that pack them).
  void startGame(const packer::DescriptionFiles& files) { startPackedGame(packer::sharedPackedGame(files)); }
  // Starts the engine on a game packed beforehand (one packing shared by several tests).
  void startPackedGame(const std::filesystem::path& out) {
    if (refuseStartOverRunningGame()) return;
    virelon::app::setProgramFolder(out);
    scripts::registerAll();
    std::ifstream in(out / "config/game-config.json");
    std::stringstream config;
    config << in.rdbuf();
    host = std::make_unique<virelon::app::HeadlessHost>(out);
    virelon::app::Universal::host = host.get();
    virelon::Config::loadFromString(config.str());
    virelon::Input::loadInputConfig();
    virelon::app::ApplicationMain::installConfigHooks();
    virelon::models::Media::assets = host->assetsPtr();
    virelon::Input::joysticks = host->joysticks();
    virelon::app::ApplicationMain::create(core::Value());
    ASSERT_NE(Engine::engine, nullptr);
  }

  void TearDown() override {
    EngineTest::TearDown();
    scenetest::resetLoadedGameStatics();
  }

  // n fixed steps of 10 ms: the engine's step alone, without the frame loop around it (no drawing,
  // no transitions, no clearing of the step's presses; GameScenario steps through the frame loop).
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine().update(Engine::STEP_SIZE);
  }

  // The live actors of a type, in id order.
  std::vector<ActorPtr> actorsOfType(int32_t typeID) {
    std::vector<ActorPtr> out;
    for (const auto& actor : engine().actorList()) {
      if (actor->typeID == typeID) out.push_back(actor);
    }
    return out;
  }
  ActorPtr firstOfType(int32_t typeID) {
    auto all = actorsOfType(typeID);
    return all.empty() ? nullptr : all.front();
  }
  std::shared_ptr<virelon::models::ActorType> type(int32_t id) {
    return std::dynamic_pointer_cast<virelon::models::ActorType>(virelon::Data::get().resources.get(id));
  }
  // The script of a behaviour of an actor (or of the scene, with no actor).
  std::shared_ptr<Script> scriptOf(const std::string& behaviorName, const ActorPtr& actor = nullptr) {
    auto& manager = actor ? *actor->behaviors : *engine().behaviors;
    auto b = manager.find(behaviorName);
    return b ? b->script : nullptr;
  }
  // Trace lines without their "file:line: " prefix.
  static std::vector<std::string> messages(const core::TraceCapture& capture) {
    std::vector<std::string> out;
    for (const std::string& line : capture.lines()) {
      const size_t at = line.find(": ");
      out.push_back(at == std::string::npos ? line : line.substr(at + 2));
    }
    return out;
  }
};

}  // namespace behaviortest
