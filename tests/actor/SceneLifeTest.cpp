// The scene life cycle and the layers: switching scenes with plain transitions, what cleanup
// leaves behind (nothing of the old scene), the fall-back scene, a scene that cannot be loaded,
// actors asked for the next scene, layer lookup and stacking, the camera, and a golden picture of
// a scene with actors.
#include <functional>
#include <string>
#include <vector>

#include "actor/ActorWorld.h"
#include "platform/GoldenImage.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/graphics/GLUtil.h"
#include "virelon/models/actor/Animation.h"
#include "virelon/models/scene/Layers.h"
#include "virelon/utils/motion/Tween.h"

namespace {

using namespace actortest;
using enginetest::Probe;

class SceneLife : public ActorWorld {};

TEST_F(SceneLife, StoredOrderZeroIsTheFrontLayer) {
  start(kSimpleConfig);
  auto& e = engine();
  EXPECT_EQ(e.topLayer->layerName, "Front");
  EXPECT_EQ(e.middleLayer->layerName, "Middle");
  EXPECT_EQ(e.bottomLayer->layerName, "Back");
  // Drawing order counts from the back: the back layer is the master's first child.
  ASSERT_EQ(e.master->numChildren(), 3);
  EXPECT_EQ(e.master->getChildAt(0), e.bottomLayer);
  EXPECT_EQ(e.master->getChildAt(2), e.topLayer);
  EXPECT_EQ(e.topLayer->order, 2);
  EXPECT_EQ(e.layersToDraw.at(0), e.bottomLayer);
  EXPECT_EQ(e.actorsPerLayer.at(10), e.topLayer->actorContainer);
}

TEST_F(SceneLife, LayerLookupByIdNameAndOrderCode) {
  start(kSimpleConfig);
  auto& e = engine();
  struct Row {
    std::function<std::shared_ptr<virelon::models::RegularLayer>()> lookup;
    std::string layer;  // empty: null
    std::vector<std::string> traces;
  };
  const std::vector<Row> rows{
      {[&] { return e.getLayerById(11); }, "Middle", {}},
      {[&] { return e.getLayerById(99); }, "Front", {"Layer ID \"99\" does not exist", "Assuming top layer"}},
      {[&] { return e.getLayerById(99, false); }, "", {}},
      {[&] { return e.getLayerById(-1); }, "", {}},
      {[&] { return e.getLayerByName("Back"); }, "Back", {}},
      {[&] { return e.getLayerByName("Sky"); }, "Front", {"Layer name \"Sky\" does not exist", "Assuming top layer"}},
      {[&] { return e.getLayerByOrder(0); }, "Front", {}},
      {[&] { return e.getLayerByOrder(1); }, "Middle", {}},
      {[&] { return e.getLayerByOrder(2); }, "Back", {}},
      {[&] { return e.getLayerByOrder(3); },
       "Front",
       {"Layer order identifier \"3\" is not FRONT, MIDDLE, or BACK.", "Assuming top layer"}},
      {[&] { return e.getLayer(0, core::Value("12")); }, "Back", {}},
      {[&] { return e.getLayer(1, core::Value("Middle")); }, "Middle", {}},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    core::TraceCapture traces;
    auto layer = rows[i].lookup();
    EXPECT_EQ(layer ? layer->layerName : std::string(), rows[i].layer);
    std::vector<std::string> lines;
    for (const std::string& line : traces.lines()) lines.push_back(line.substr(line.find(": ") + 2));
    EXPECT_EQ(lines, rows[i].traces);
  }
  EXPECT_EQ(e.getNextLayerID(), 13);
}

TEST_F(SceneLife, InsertedLayersRecomputeTheOrderBookkeeping) {
  start(kSimpleConfig);
  auto& e = engine();
  auto extra = std::make_shared<virelon::models::Layer>(20, "Deep", 0, 1, 1, 1, platform::BlendMode::Normal, nullptr);
  e.insertLayer(extra, 0);
  EXPECT_EQ(e.bottomLayer, extra);
  EXPECT_EQ(e.middleLayer->layerName, "Middle");  // index 2 of 4 from the back
  EXPECT_EQ(e.topLayer->layerName, "Front");
  for (int32_t i = 0; i < e.master->numChildren(); ++i) {
    EXPECT_EQ(std::dynamic_pointer_cast<virelon::models::RegularLayer>(e.master->getChildAt(i))->order, i);
  }
  e.moveLayerToOrder(extra, 99);
  EXPECT_EQ(e.topLayer, extra);
  e.removeLayer(extra);
  EXPECT_EQ(e.topLayer->layerName, "Front");
  EXPECT_EQ(e.getLayerById(20, false), nullptr);
}

TEST_F(SceneLife, ASceneWithoutLayersGetsOneDefaultLayer) {
  folder.writeText("config/game-config.json", kSimpleConfig);
  start(std::string(kSimpleConfig).replace(std::string(kSimpleConfig).find("\"initSceneID\": 0"), 16,
                                           "\"initSceneID\": 1"));
  auto& e = engine();
  ASSERT_NE(e.topLayer, nullptr);
  EXPECT_EQ(e.topLayer->layerName, "default");
  EXPECT_EQ(e.topLayer, e.middleLayer);
  EXPECT_EQ(e.topLayer, e.bottomLayer);
  EXPECT_EQ(e.topLayer->tiles->numCols, 16);
  core::TraceCapture traces;
  ASSERT_NE(e.getActor(3), nullptr);  // placed on layer 0, which is the default layer
  EXPECT_EQ(e.getActor(3)->layer, e.topLayer.get());
}

TEST_F(SceneLife, SwitchingHappensAtTheNextFrameAndCleansTheOldSceneUp) {
  start(kSimpleConfig);
  auto& e = engine();
  std::weak_ptr<Actor> oldBox = e.getActor(57);
  Probe updated, old;
  e.whenUpdatedListeners->push_back(old.fn);
  struct Task : virelon::ScheduledTask {
    bool done() const override { return false; }
    void update(int32_t) override { ++runs; }
    int runs = 0;
  };
  auto task = std::make_shared<Task>();
  e.tasks.push_back(task);
  e.createActorInNextScene(type(kHazardType), 70, 80, 0);
  e.switchScene(1);
  EXPECT_TRUE(e.isTransitioning());
  e.switchScene(0);  // refused while the change is pending
  EXPECT_EQ(e.sceneToEnter, 1);
  frame(11);
  EXPECT_FALSE(e.isTransitioning());  // the entering transition is an inert plain one
  ASSERT_NE(e.scene, nullptr);
  EXPECT_EQ(e.scene->ID, 1);
  EXPECT_TRUE(oldBox.expired());  // released with its scene
  EXPECT_EQ(old.calls, 0);
  EXPECT_EQ(task->runs, 0);
  EXPECT_TRUE(e.whenUpdatedListeners->empty());
  ASSERT_EQ(e.allActors.size(), 2u);  // the placed box and the deferred hazard
  auto hazards = e.getActorsOfType(type(kHazardType));
  ASSERT_EQ(hazards.size(), 1u);
  EXPECT_DOUBLE_EQ(hazards[0]->getX(), 70);
  EXPECT_TRUE(e.actorsToCreateInNextScene.empty());
}

TEST_F(SceneLife, ActorsAskedForTheNextSceneAreMadeThereOnceInTheOrderAsked) {
  start(kSimpleConfig);
  auto& e = engine();
  e.createActorInNextScene(type(kHazardType), 70, 80, 0);
  e.createActorInNextScene(type(kBoxType), 90, 100, 0);
  e.switchScene(1);
  frame(11);
  ASSERT_EQ(e.scene->ID, 1);
  ASSERT_EQ(e.allActors.size(), 3u);  // the placed box and the two asked for
  const auto hazards = e.getActorsOfType(type(kHazardType));
  ASSERT_EQ(hazards.size(), 1u);
  EXPECT_DOUBLE_EQ(hazards[0]->getX(), 70);
  const auto boxes = e.getActorsOfType(type(kBoxType));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_DOUBLE_EQ(boxes[1]->getX(), 90);
  EXPECT_GT(boxes[1]->ID, hazards[0]->ID) << "made in the order asked";
  // Made once: the scene started again, and another after it, hold only what they place.
  e.reloadCurrentScene();
  frame(11);
  EXPECT_EQ(e.allActors.size(), 1u);
  e.switchScene(0);
  frame(11);
  EXPECT_EQ(e.allActors.size(), 2u);
  EXPECT_EQ(e.getActorsOfType(type(kHazardType)).size(), 1u);  // the placed one
}

TEST_F(SceneLife, AnUnknownSceneIdLoadsTheFirstScene) {
  start(kSimpleConfig);
  engine().switchScene(42);
  frame(11);
  ASSERT_NE(engine().scene, nullptr);
  EXPECT_EQ(engine().scene->ID, 0);
  EXPECT_NE(engine().getActor(57), nullptr);
}

TEST_F(SceneLife, ASceneThatCannotBeLoadedStopsTheGameAndStandardErrorNamesItsFile) {
  struct Row {
    const char* name;
    std::function<void(const enginetest::GameFolder&)> breakIt;
    int32_t scene;
    const char* logged;  // after "Error: " and the game's folder
  };
  const Row rows[] = {
      {"missing data file", [](auto& f) { f.remove("assets/data/scene-1.mbs"); }, 1,
       "assets/data/scene-1.mbs: no such file (Could not load scene: 1)"},
      {"data file of the wrong version",
       [](auto& f) {
         auto bytes = enginetest::validImage();
         bytes[3] = 2;
         f.writeBytes("assets/data/scene-1.mbs", bytes);
       },
       1, "assets/data/scene-1.mbs: Can't read mbs. Wrong version. (Could not load scene: 1)"},
      {"short tile file", [](auto& f) { f.writeText("assets/data/scene-0.scn", "x"); }, 0,
       "assets/data/scene-0.scn: End of file was encountered. (Could not load scene: 0)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    start(kSimpleConfig);
    row.breakIt(folder);
    // Said with tracing off too, as a released game runs.
    core::setTraceEnabled(false);
    engine().switchScene(row.scene);
    frame(11);
    EXPECT_EQ(host->errorLines(), std::vector<std::string>{"Error: " + (folder.root() / row.logged).string()});
    EXPECT_TRUE(host->messages().empty());  // no box: the game goes on, on its last picture
    EXPECT_FALSE(host->exitCode().has_value());
    EXPECT_FALSE(platform().stage().hasEventListener(platform::events::kEnterFrame));
    TearDown();
    SetUp();
  }
}

TEST_F(SceneLife, AHundredSwitchesLeaveNothingOfTheOldScenes) {
  start(kSimpleConfig);
  std::vector<std::weak_ptr<Actor>> seen;
  std::vector<std::weak_ptr<core::List>> lists;
  for (int i = 0; i < 100; ++i) {
    auto& e = engine();
    for (const auto& [id, actor] : e.allActors) {
      seen.push_back(actor);
      // A listener that holds its actor: cleanup must break the cycle.
      actor->whenUpdatedListeners->push_back(core::Value::function([actor = actor](std::span<const core::Value>) {
        return core::Value();
      }));
    }
    lists.push_back(e.whenUpdatedListeners);
    e.reloadCurrentScene();
    frame(11);
  }
  for (const auto& w : seen) EXPECT_TRUE(w.expired());
  for (const auto& w : lists) EXPECT_TRUE(w.expired());
  EXPECT_EQ(engine().allActors.size(), 2u);
}

TEST_F(SceneLife, AnActorBuiltAgainByAReloadHasNoneOfItsPredecessorsValues) {
  start(kSimpleConfig);
  auto& e = engine();
  const ActorPtr before = e.getActor(57);
  ASSERT_NE(before, nullptr);
  // More values than a small table searches in a line, so that it is indexed too.
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("value " + std::to_string(i));
  for (size_t i = 0; i < names.size(); ++i) before->setActorValue(names[i], core::Value(int32_t(i)));
  e.reloadCurrentScene();
  frame(11);
  const ActorPtr after = e.getActor(57);
  ASSERT_NE(after, nullptr);
  ASSERT_NE(after, before);
  for (const std::string& name : names) {
    EXPECT_FALSE(before->hasActorValue(name)) << "a destroyed actor holds no values";
    for (const auto& [id, actor] : e.allActors) EXPECT_FALSE(actor->hasActorValue(name)) << id << " " << name;
  }
  // The new table holds what is set in it, in its own order, beside the other actor's.
  for (size_t i = names.size(); i-- > 0;) after->setActorValue(names[i], core::Value(int32_t(100 + i)));
  e.getActor(5)->setActorValue(names[0], core::Value("hazard"));
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(after->getActorValue(names[i]).asInt(), int32_t(100 + i));
  ASSERT_EQ(after->registry->size(), names.size());
  EXPECT_EQ(after->registry->entryAt(0).key, names.back());
  EXPECT_EQ(e.getActor(5)->getActorValue(names[0]).asString(), "hazard");
}

TEST_F(SceneLife, TheRendererGivesBackItsStorageOnASwitchButNotOnAReload) {
  start(kSimpleConfig);
  auto& e = engine();
  int releases = 0;
  virelon::graphics::GLUtil::releaseStorage = [&releases] { ++releases; };
  struct Unhook {
    ~Unhook() { virelon::graphics::GLUtil::releaseStorage = nullptr; }
  } unhook;
  e.reloadCurrentScene();  // a restart after a death needs the same storage at once
  frame(11);
  EXPECT_EQ(releases, 0);
  e.switchScene(1);
  frame(11);
  ASSERT_EQ(e.scene->ID, 1);
  EXPECT_EQ(releases, 1);
  e.switchScene(0);
  frame(11);
  EXPECT_EQ(releases, 2);
}

TEST_F(SceneLife, CameraStaysInsideTheScene) {
  start(kSimpleConfig);
  auto& e = engine();
  e.moveCamera(320, 180);  // the scene is as large as the screen: pinned at 0
  EXPECT_EQ(Engine::cameraX, 0);
  Engine::sceneWidth = 1000;
  e.moveCamera(1000, 90);
  EXPECT_EQ(Engine::cameraX, 1000 - 320);
  e.cameraFollow(*e.getActor(57));
  EXPECT_EQ(Engine::cameraX, 0);
  core::TraceCapture traces;
  e.setZoom(0);
  EXPECT_TRUE(traced(traces, "You cannot set Zoom less than or equal to 0"));
  e.setZoom(2);
  EXPECT_EQ(Engine::screenWidth, 160);
  EXPECT_DOUBLE_EQ(e.hudLayer->scaleX(), 0.5);
  e.shakeScreen(0.1, 0.25);
  EXPECT_EQ(e.shakeTimer, 250);
}

TEST_F(SceneLife, AGameReloadResetsTweensAndAnimationClocks) {
  start(kSimpleConfig);
  virelon::utils::motion::TweenFloat tween;
  tween.tween(0, 1, nullptr, 1000);
  ASSERT_FALSE(virelon::utils::motion::TweenManager::activeObjects().empty());
  virelon::app::ApplicationMain::reloadGame();
  const auto& active = virelon::utils::motion::TweenManager::activeObjects();
  EXPECT_EQ(std::find(active.begin(), active.end(), &tween), active.end());
  // The new engine's scene made its own clocks; none is left over from the old one.
  for (const auto* animation : virelon::models::Animation::allAnimations()) {
    EXPECT_NE(animation->parent, nullptr);
  }
  ASSERT_NE(Engine::engine, nullptr);
  EXPECT_NE(Engine::engine->getActor(57), nullptr);
}

TEST_F(SceneLife, GoldenSceneWithTurnedScaledAndTranslucentActorsOnThreeLayers) {
  writeScene({0,
              {{10, "Front", 0}, {11, "Middle", 1}, {12, "Back", 2}},
              {{1, kBoxType, 40, 40, 10, 0},
               {2, kBoxType, 46, 46, 12, 0},
               {3, kBoxType, 100, 40, 11, 30},
               {4, kBoxType, 160, 40, 11, -30},
               {5, kBoxType, 220, 40, 12, 0}}});
  start(kSimpleConfig);
  auto& e = engine();
  e.getActor(4)->switchAnimation("Walk");
  e.getActor(5)->growTo(2, 1.5, 0);
  e.getActor(2)->fadeTo(0.5, 0);
  e.getActor(3)->fadeTo(0.5, 0);
  frame(11);
  auto picture = platform::BitmapData::create(320, 180, true, 0);
  picture->draw(*virelon::app::ApplicationMain::universal);
  // The front box (red) covers the back one where they overlap.
  EXPECT_EQ(picture->getPixel32(50, 50), 0xFFE04040u);
  EXPECT_TRUE(platform::testing::matchesGolden(*picture, "actors_on_layers"));
}

}  // namespace
