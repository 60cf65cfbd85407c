#pragma once
// Headless physics scenarios: a small game written as a description for the content packer,
// packed into the engine fixture's game folder and started on the headless host. Tests then
// run fixed steps and read positions and values.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/EngineFixture.h"
#include "packer/Packer.h"
#include "platform/display/BitmapData.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/Region.h"
#include "virelon/physics/PhysicsWorld.h"

namespace physicstest {

using virelon::Engine;
using virelon::models::Actor;
using virelon::models::ActorPtr;

// A square PNG of one colour, as description bytes.
inline std::string squarePng(int size, uint32_t argb = 0xFFC08040u) {
  auto image = std::make_shared<platform::BitmapData>(size, size, true, argb);
  return packer::pngOf(*image);
}

// game.json with normal physics, a 320 x 240 stage, the built-in groups and the pairs given.
inline std::string gameJson(const std::string& pairs = R"([["Actors", "Terrain"], ["Actors", "Actors"]])",
                            const std::string& physicsMode = "NORMAL_PHYSICS") {
  return R"({ "config": { "stageWidth": 320, "stageHeight": 240, "scaleMode": "NO_SCALING", "initSceneID": 0,
              "physicsMode": ")" +
         physicsMode + R"(" },
    "groups": [ { "id": 4, "name": "Kill" } ],
    "collisionPairs": )" +
         pairs + " }";
}

// A 10 x 10 crate whose one animation is a full-frame box; and a 40 x 10 plank.
inline packer::DescriptionFiles crateGame(const std::string& scene, const std::string& extraActors = "") {
  return {
      {"game.json", gameJson()},
      {"sprites/crate.png", squarePng(10)},
      {"sprites/plank.png", packer::pngOf(platform::BitmapData(40, 10, true, 0xFF8080C0u))},
      {"sprites/sprites.json", R"([
        { "name": "Crate", "animations": [ { "name": "Still", "image": "crate.png",
            "shapes": [ { "box": [0, 0, 10, 10] } ] } ] },
        { "name": "Plank", "animations": [ { "name": "Still", "image": "plank.png",
            "shapes": [ { "box": [0, 0, 40, 10] } ] } ] } ])"},
      {"actors/actors.json", R"([
        { "id": 30, "name": "Crate", "sprite": "Crate", "group": "Actors", "body": "dynamic" },
        { "id": 31, "name": "Plank", "sprite": "Plank", "group": "Actors", "body": "dynamic" },
        { "id": 32, "name": "Slider", "sprite": "Plank", "group": "Actors", "body": "dynamic",
          "fixedRotation": true, "ignoreGravity": true }
        )" + extraActors + "]"},
      {"scenes/scene.json", scene},
  };
}

class PhysicsScene : public enginetest::EngineTest {
 protected:
  void TearDown() override {
    EngineTest::TearDown();
    virelon::models::GameModel::resetStatics();
    virelon::Engine::resetStatics();
  }

  // Packs the description into the game folder and starts the game on its first scene.
  void startGame(const packer::DescriptionFiles& files) {
    std::filesystem::copy(packer::sharedPackedGame(files), folder.root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::ifstream config(folder.root() / "config/game-config.json");
    std::stringstream text;
    text << config.rdbuf();
    start(text.str());
  }

  // Packs a description folder into the game folder and starts the game (on firstScene if given).
  void startGameFrom(const std::filesystem::path& source, int firstScene = -1) {
    std::filesystem::copy(packer::sharedPackedGame(packer::readDescription(source)), folder.root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::ifstream config(folder.root() / "config/game-config.json");
    std::stringstream text;
    text << config.rdbuf();
    std::string json = text.str();
    if (firstScene >= 0) {
      const std::string key = "\"initSceneID\": ";
      const size_t at = json.find(key);
      if (at != std::string::npos) {
        const size_t end = json.find_first_of(",}", at);
        json.replace(at + key.size(), end - at - key.size(), std::to_string(firstScene));
      }
    }
    start(json);
  }

  // One fixed step of the engine.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine().update(Engine::STEP_SIZE);
  }

  // The placed actor with this name (the first one).
  ActorPtr actorNamed(const std::string& name) {
    for (const ActorPtr& a : engine().actorList()) {
      if (a->name() == name) return a;
    }
    return nullptr;
  }
  virelon::physics::PhysicsWorld& world() { return *engine().world; }
};

}  // namespace physicstest
