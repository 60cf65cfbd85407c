#pragma once
// A small game for actor tests, written as a description for the content packer
// and packed into the engine fixture's game folder: groups, one atlas for every
// scene, a sprite of two animations (a still 16 x 16 box with a rectangle
// shape, and a looping two-frame walk), actor types in simple and minimal
// physics, scene 0 with three interactive layers and two placed actors, and
// scene 1 without layers.
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/EngineFixture.h"
#include "packer/Packer.h"
#include "scene/SceneData.h"
#include "virelon/Data.h"
#include "virelon/models/actor/Actor.h"
namespace actortest {

using namespace scenetest;
using virelon::Engine;
using virelon::models::Actor;
using virelon::models::ActorPtr;

inline constexpr int32_t kBoxType = 20, kHazardType = 21, kMinimalType = 22, kSprite = 7;

inline const char *kSimpleConfig = R"({
  "scaleMode": "NO_SCALING", "stageWidth": 320, "stageHeight": 180, "initSceneID": 0,
  "physicsMode": "SIMPLE_PHYSICS", "gameScale": 1, "scales": ["1x"], "keys": {}})";

struct PlacedActor {
  int32_t aid, type, x, y, layer;
  double angle = 0;
};

struct SceneSpec {
  int32_t id;
  std::vector<std::tuple<int32_t, std::string, int32_t>> layers;  // id, name, stored order
  std::vector<PlacedActor> actors;
};

// A scene of 320 x 180 pixels and 20-pixel tiles, as description text.
inline std::string sceneJson(const SceneSpec &spec) {
  std::string layers, actors;
  for (const auto &[id, name, order] : spec.layers) {
    (void)order;  // the description lists layers front to back: their position
                  // is the stored order
    layers +=
        std::string(layers.empty() ? "" : ", ") + R"({ "id": )" + std::to_string(id) + R"(, "name": ")" + name + "\" }";
  }
  for (const PlacedActor &a : spec.actors) {
    actors += std::string(actors.empty() ? "" : ", ") + R"({ "id": )" + std::to_string(a.aid) + R"(, "type": )" +
              std::to_string(a.type) + R"(, "x": )" + std::to_string(a.x) + R"(, "y": )" + std::to_string(a.y) +
              R"(, "layer": )" + std::to_string(a.layer) + R"(, "angle": )" + std::to_string(a.angle) + " }";
  }
  return R"({ "id": )" + std::to_string(spec.id) + R"(, "name": ")" +
         (spec.id == 0 ? "Main" : spec.id == 1 ? "Other" : "Other " + std::to_string(spec.id)) +
         R"(", "width": 320, "height": 180, "tileWidth": 20, "tileHeight": 20, "layers": [ )" + layers +
         R"( ], "actors": [ )" + actors + " ] }";
}

inline packer::DescriptionFiles actorGame() {
  return {
      {"game.json",
       R"({ "config": { "stageWidth": 320, "stageHeight": 180, "initSceneID": 0, "physicsMode": "SIMPLE_PHYSICS",
                    "scaleMode": "NO_SCALING" },
        "groups": [ { "id": 4, "name": "Hazards" } ],
        "atlases": [ { "id": 1, "name": "Everything", "allScenes": true, "members": [7] } ] })"},
      {"sprites/box.png", packer::pngOf(*picture(16, 16, [](int, int) { return 0xFFE04040u; }))},
      {"sprites/walk.png",
       packer::pngOf(*picture(32, 16, [](int x, int) { return x < 16 ? 0xFF40E040u : 0xFF4040E0u; }))},
      {"sprites/box.json",
       R"({ "id": 7, "name": "Box", "atlas": 1, "animations": [
        { "name": "Idle", "image": "box.png", "shapes": [ { "box": [0, 0, 16, 16] } ] },
        { "name": "Walk", "image": "walk.png", "across": 2, "loop": true, "origin": [8, 8] } ] })"},
      {"actors/types.json", R"([
        { "id": 20, "name": "Box", "sprite": 7, "atlas": 1, "group": "Actors", "physicsMode": "simple" },
        { "id": 21, "name": "Hazard", "sprite": 7, "atlas": 1, "group": "Hazards", "physicsMode": "simple" },
        { "id": 22, "name": "Minimal", "sprite": 7, "atlas": 1, "group": "Actors", "physicsMode": "minimal" } ])"},
  };
}

// The same scene written with the MBS writer, for the one case no description
// can hold: actors in a scene without layers (the packer refuses it; the engine
// gives such a scene a default layer).
inline std::vector<uint8_t> sceneImage(const SceneSpec &spec) {
  return image([&](auto &w) {
    auto s = make<MbsScene>(w);
    s->setId(spec.id);
    s->setWidth(320);
    s->setHeight(180);
    s->setTileWidth(20);
    s->setTileHeight(20);
    s->setEventSnippetID(-1);
    auto &layers = s->createLayers(int32_t(spec.layers.size()));
    for (const auto &[id, name, order] : spec.layers) {
      auto layer = make<MbsInteractiveLayer>(w);
      layer->setId(id);
      layer->setName(name);
      layer->setOrder(order);
      layer->setOpacity(100);
      layer->setScrollFactorX(1);
      layer->setScrollFactorY(1);
      layer->setBlendmode("normal");
      layers.writeObject(Obj(layer));
    }
    auto &actors = s->createActorInstances(int32_t(spec.actors.size()));
    for (const PlacedActor &a : spec.actors) {
      MbsActorInstance &i = actors.getNextObject();
      i.setAid(a.aid);
      i.setId(a.type);
      i.setX(a.x);
      i.setY(a.y);
      i.setZ(a.layer);
      i.setScaleX(1);
      i.setScaleY(1);
      i.setAngle(a.angle);
    }
    return mbs::MbsDynamic{Obj(s)};
  });
}

class ActorWorld : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    files_ = actorGame();
    scenes_[0] = {0,
                  {{10, "Front", 0}, {11, "Middle", 1}, {12, "Back", 2}},
                  {{57, kBoxType, 20, 30, 10}, {5, kHazardType, 100, 40, 12}}};
    scenes_[1] = {1, {}, {{3, kBoxType, 50, 50, 0}}};
    pack();
  }

  // Replaces a scene and packs the game again.
  void writeScene(const SceneSpec &spec) {
    scenes_[spec.id] = spec;
    pack();
  }

  // Replaces one of the game's description files and packs the game again.
  void writeGameFile(const std::string &path, std::string text) {
    files_[path] = std::move(text);
    pack();
  }

  std::shared_ptr<virelon::models::ActorType> type(int32_t id) {
    return std::dynamic_pointer_cast<virelon::models::ActorType>(virelon::Data::get().resources.get(id));
  }

 private:
  void pack() {
    packer::DescriptionFiles files = files_;
    for (const auto &[id, spec] : scenes_) {
      SceneSpec described = spec;
      if (spec.layers.empty()) described.actors.clear();
      files["scenes/scene-" + std::to_string(id) + ".json"] = sceneJson(described);
    }
    std::filesystem::copy(packer::sharedPackedGame(files), folder.root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    for (const auto &[id, spec] : scenes_) {
      if (spec.layers.empty() && !spec.actors.empty()) {
        folder.writeBytes("assets/data/scene-" + std::to_string(id) + ".mbs", sceneImage(spec));
      }
    }
  }

  packer::DescriptionFiles files_;
  std::map<int32_t, SceneSpec> scenes_;
};

}  // namespace actortest
