#pragma once
// A small game for actor tests, written with the MBS writer into the engine fixture's game
// folder: groups, one atlas for every scene, a sprite of two animations (a still 16 x 16 box with
// a rectangle shape, and a looping two-frame walk), actor types in simple and minimal physics,
// scene 0 with three interactive layers and two placed actors, and scene 1 without layers.
#include "engine/EngineFixture.h"
#include "scene/SceneData.h"
#include "platform/display/Png.h"
#include "virelon/Data.h"
#include "virelon/models/actor/Actor.h"

namespace actortest {

using namespace scenetest;
using virelon::Engine;
using virelon::models::Actor;
using virelon::models::ActorPtr;

inline constexpr int32_t kBoxType = 20, kHazardType = 21, kMinimalType = 22, kSprite = 7;

inline const char* kSimpleConfig = R"({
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

inline std::vector<uint8_t> sceneImage(const SceneSpec& spec) {
  return image([&](auto& w) {
    auto s = make<MbsScene>(w);
    s->setId(spec.id);
    s->setWidth(320);
    s->setHeight(180);
    s->setTileWidth(20);
    s->setTileHeight(20);
    s->setEventSnippetID(-1);
    auto& layers = s->createLayers(int32_t(spec.layers.size()));
    for (const auto& [id, name, order] : spec.layers) {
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
    auto& actors = s->createActorInstances(int32_t(spec.actors.size()));
    for (const PlacedActor& a : spec.actors) {
      MbsActorInstance& i = actors.getNextObject();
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

inline void rectangle(mbs::tools::MbsWriter& w, MbsAnimShape& shape, double x, double y, double wd, double ht) {
  auto poly = make<MbsPolygon>(w);
  auto& points = poly->createPoints(4);
  for (auto [px, py] : {std::pair{x, y}, {x + wd, y}, {x + wd, y + ht}, {x, y + ht}}) {
    MbsPoint& p = points.getNextObject();
    p.setX(px);
    p.setY(py);
  }
  shape.setShape(mbs::MbsDynamic{Obj(poly)});
}

class ActorWorld : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    writeGame();
    writeScene({0, {{10, "Front", 0}, {11, "Middle", 1}, {12, "Back", 2}},
                {{57, kBoxType, 20, 30, 10}, {5, kHazardType, 100, 40, 12}}});
    writeScene({1, {}, {{3, kBoxType, 50, 50, 0}}});
  }

  void writeScene(const SceneSpec& spec) {
    folder.writeBytes("assets/data/scene-" + std::to_string(spec.id) + ".mbs", sceneImage(spec));
  }

  void writeGame() {
    folder.writeBytes("assets/data/game.mbs", image([](auto& w) {
                        auto g = make<MbsGame>(w);
                        auto& groups = g->createGroups(3);
                        for (auto [id, name] : {std::pair{0, "Players"}, {3, "Actors"}, {4, "Hazards"}}) {
                          MbsCollisionGroup& group = groups.getNextObject();
                          group.setId(id);
                          group.setName(name);
                        }
                        MbsAtlas& atlas = g->createAtlases(1).getNextObject();
                        atlas.setId(1);
                        atlas.setAllScenes(true);
                        atlas.createMembers(1).writeInt(kSprite);
                        return mbs::MbsDynamic{Obj(g)};
                      }));
    folder.writeBytes("assets/data/resources.mbs", image([](auto& w) {
                        auto sprite = make<MbsSprite>(w);
                        sprite->setId(kSprite);
                        sprite->setAtlasID(1);
                        sprite->setName("Box");
                        sprite->setDefaultAnimation(0);
                        auto& anims = sprite->createAnimations(2);
                        MbsAnimation& idle = anims.getNextObject();
                        idle.setId(0);
                        idle.setName("Idle");
                        idle.setWidth(16);
                        idle.setHeight(16);
                        idle.setAcross(1);
                        idle.setDown(1);
                        idle.setNumFrames(1);
                        idle.setOriginX(8);
                        idle.setOriginY(8);
                        idle.createDurations(1).writeInt(100);
                        MbsAnimShape& shape = idle.createShapes(1).getNextObject();
                        rectangle(w, shape, 0, 0, 16, 16);
                        MbsAnimation& walk = anims.getNextObject();
                        walk.setId(1);
                        walk.setName("Walk");
                        walk.setWidth(32);
                        walk.setHeight(16);
                        walk.setAcross(2);
                        walk.setDown(1);
                        walk.setNumFrames(2);
                        walk.setLoop(true);
                        walk.setOriginX(8);
                        walk.setOriginY(8);
                        auto& d = walk.createDurations(2);
                        d.writeInt(100);
                        d.writeInt(100);
                        std::vector<Obj> list{Obj(sprite)};
                        for (auto [id, name, group, mode] : {std::tuple{kBoxType, "Box", 3, 1},
                                                             {kHazardType, "Hazard", 4, 1},
                                                             {kMinimalType, "Minimal", 3, 2}}) {
                          auto type = make<MbsActorType>(w);
                          type->setId(id);
                          type->setName(name);
                          type->setAtlasID(1);
                          type->setSprite(kSprite);
                          type->setGroupID(group);
                          type->setPhysicsMode(mode);
                          type->setPausable(true);
                          type->setEventSnippetID(-1);
                          type->setBodyType(2);
                          list.push_back(Obj(type));
                        }
                        return dynamicList(w, list);
                      }));
    folder.writeBytes("assets/data/scenes.mbs", image([](auto& w) {
                        auto headers = std::make_shared<mbs::MbsListOf<MbsSceneHeader>>(w);
                        headers->allocateNew(2);
                        for (auto [id, name] : {std::pair{0, "Main"}, {1, "Other"}}) {
                          MbsSceneHeader& h = headers->getNextObject();
                          h.setId(id);
                          h.setName(name);
                        }
                        return mbs::MbsDynamic{Obj(headers)};
                      }));
    folder.writeBytes("assets/data/behaviors.mbs", emptyList());
    std::filesystem::create_directories(folder.root() / "assets/graphics/1x");
    writePng("assets/graphics/1x/sprite-7-0.png", *picture(16, 16, [](int, int) { return 0xFFE04040u; }));
    writePng("assets/graphics/1x/sprite-7-1.png",
             *picture(32, 16, [](int x, int) { return x < 16 ? 0xFF40E040u : 0xFF4040E0u; }));
  }

  void writePng(const std::string& path, const platform::BitmapData& b) {
    folder.writeBytes(path, platform::encodePng(b));
  }

  std::shared_ptr<virelon::models::ActorType> type(int32_t id) {
    return std::dynamic_pointer_cast<virelon::models::ActorType>(virelon::Data::get().resources.get(id));
  }
};

}  // namespace actortest
