// The frame loop: steps per frame, the order of one step, timed tasks, pointer listeners,
// pausing, screen shake, tile layers drawn again as the camera crosses cells, and what the
// engine's construction leaves behind.
#include <algorithm>
#include <deque>

#include "engine/EngineFixture.h"
#include "platform/headless/HeadlessPlatform.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/scene/Layers.h"
#include "virelon/models/scene/Tileset.h"
#include "virelon/utils/motion/Tween.h"

using enginetest::EngineTest;
using enginetest::Probe;
using virelon::Engine;

namespace {

using FrameLoop = EngineTest;

TEST_F(FrameLoop, StepsAndAccumulator) {
  struct Row {
    double accBefore;
    int64_t advance;     // clock advance before the frame
    double lastTimeLag;  // lastTime set this far ahead of the clock (a clock "going backwards")
    int steps;
    double accAfter;
  };
  const Row rows[] = {
      {0, 10, 0, 0, 10},      // exactly 10 ms: no step
      {0.5, 10, 0, 1, 0.5},   // 10.5 ms: one step, 0.5 kept
      {0, 25, 0, 2, 5},       //
      {0, 5000, 0, 19, 10},   // capped at 200 ms; an empty accumulator runs 19 steps
      {0.5, 5000, 0, 20, 0.5},
      {12, 0, 5, 0, 7},       // the timer behind the last frame: the accumulator shrinks
  };
  start();
  Probe updated;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "acc " << row.accBefore << " + " << row.advance);
    engine().whenUpdatedListeners = core::makeList({updated.fn});
    updated.calls = 0;
    engine().acc = row.accBefore;
    engine().lastTime = host->getTimer() + row.lastTimeLag;
    const int32_t totalBefore = Engine::totalElapsedTime;
    const int reportedBefore = host->stepsTaken();
    frame(row.advance);
    EXPECT_EQ(updated.calls, row.steps);
    EXPECT_EQ(host->stepsTaken() - reportedBefore, row.steps) << "each step is reported to the host";
    EXPECT_DOUBLE_EQ(engine().acc, row.accAfter);
    EXPECT_DOUBLE_EQ(engine().lastTime, host->getTimer());
    const double elapsed = std::min(200.0, double(row.advance) - row.lastTimeLag);
    EXPECT_EQ(Engine::elapsedTime, elapsed);
    EXPECT_EQ(Engine::totalElapsedTime - totalBefore, int32_t(elapsed));
    for (const auto& args : updated.args) EXPECT_EQ(args, std::vector<core::Value>{core::Value(10.0)});
    updated.args.clear();
  }
}

TEST_F(FrameLoop, OneStepRunsItsPartsInOrder) {
  start();
  std::vector<std::string> log;
  auto logger = [&log](std::string what) {
    return core::Value::function([&log, what](std::span<const core::Value>) {
      log.push_back(what);
      return core::Value();
    });
  };
  // A simple-physics actor on the HUD layer, with update and drawing listeners.
  auto type = std::make_shared<virelon::models::ActorType>(
      900, -1, "Probe", 3, -1, virelon::io::BehaviorPlacements{},
      std::make_shared<virelon::models::BodyDefinition>(), virelon::models::kSimplePhysics, true, true, true);
  auto actor = engine().createActorOfType(type, 10, 10, -1);
  ASSERT_NE(actor, nullptr);
  engine().moveActorToLayer(actor, engine().hudLayer);
  actor->whenUpdatedListeners->push_back(logger("actor updated"));
  actor->whenDrawingListeners->push_back(logger("actor drawn"));
  engine().whenUpdatedListeners = core::makeList({logger("scene updated")});
  engine().whenDrawingListeners = core::makeList({core::Value::function([&](std::span<const core::Value> a) {
    log.push_back("scene drawn");
    EXPECT_EQ(a.size(), 4u);  // (g, 0, 0, list)
    EXPECT_NE(a[0].objectAs<virelon::graphics::G>(), nullptr);
    return core::Value();
  })});
  virelon::utils::motion::TweenFloat tween;
  tween.tween(0, 1, nullptr, 1000);
  tween.doOnUpdate(std::function<void()>([&log] { log.push_back("tween"); }));
  frame(11);
  const std::vector<std::string> expected{"tween", "scene updated", "actor updated", "actor drawn", "scene drawn"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(tween.time, 10);
}

TEST_F(FrameLoop, AnActorTakenOutByItsOwnUpdateLivesUntilTheStepsWalkEnds) {
  start();
  auto type = std::make_shared<virelon::models::ActorType>(
      901, -1, "Leaver", 3, -1, virelon::io::BehaviorPlacements{},
      std::make_shared<virelon::models::BodyDefinition>(), virelon::models::kSimplePhysics, true, true, true);
  std::weak_ptr<virelon::models::Actor> leaver;
  bool aliveAfterRemoval = false;
  int laterUpdates = 0;
  {
    auto first = engine().createActorOfType(type, 10, 10, -1);
    auto second = engine().createActorOfType(type, 20, 10, -1);
    ASSERT_TRUE(first && second);
    ASSERT_LT(first->ID, second->ID);  // the walk goes by id: the leaver updates first
    leaver = first;
    first->whenUpdatedListeners->push_back(core::Value::function([&](std::span<const core::Value>) {
      if (const auto self = leaver.lock()) engine().removeActor(self);
      // The listener's own handle is gone here: only the step's walk can still hold the actor.
      aliveAfterRemoval = !leaver.expired();
      return core::Value();
    }));
    second->whenUpdatedListeners->push_back(core::Value::function([&](std::span<const core::Value>) {
      ++laterUpdates;
      return core::Value();
    }));
    // The type's pool keeps a removed actor by rule; it lets go of the leaver here, so that once
    // removed it is held by nothing but the walk.
    std::erase(engine().recycledActorsOfType[type->ID], first);
  }
  frame(11);
  // The walk still reads the leaver after its update: it is held until the walk is over, then
  // goes, and the actor after it is updated as usual.
  EXPECT_TRUE(aliveAfterRemoval);
  EXPECT_TRUE(leaver.expired());
  EXPECT_EQ(laterUpdates, 1);
}

struct CountdownTask : virelon::ScheduledTask {
  explicit CountdownTask(int runs, int& advanced) : left(runs), advanced(advanced) {}
  bool done() const override { return left <= 0; }
  void update(int32_t ms) override {
    EXPECT_EQ(ms, 10);
    --left;
    ++advanced;
  }
  int left;
  int& advanced;
};

TEST_F(FrameLoop, AFinishedTaskLeavesInItsStepAndTheNextStillAdvances) {
  start();
  int firstRuns = 0, secondRuns = 0;
  auto first = std::make_shared<CountdownTask>(1, firstRuns);
  auto second = std::make_shared<CountdownTask>(3, secondRuns);
  engine().tasks = {first, second};
  frame(11);
  EXPECT_EQ(firstRuns, 1);
  EXPECT_EQ(secondRuns, 1);
  ASSERT_EQ(engine().tasks.size(), 1u);
  EXPECT_EQ(engine().tasks[0], second);
}

TEST_F(FrameLoop, PointerMovedThenDraggedOnlyWhenThePositionChanges) {
  start();
  Probe pressed, moved, dragged;
  engine().whenMousePressedListeners = core::makeList({pressed.fn});
  engine().whenMouseMovedListeners = core::makeList({moved.fn});
  engine().whenMouseDraggedListeners = core::makeList({dragged.fn});
  platform().mouseMove(0, 0);
  frame(11);
  platform().mouseDown();
  frame(10);  // the press is seen; the position is unchanged
  EXPECT_EQ(pressed.calls, 1);
  EXPECT_EQ(moved.calls, 0);
  platform().mouseMove(30, 20);
  frame(10);  // the pointer position is refreshed after the step...
  frame(10);  // ...and seen by the next one: moved, then dragged
  EXPECT_EQ(moved.calls, 1);
  EXPECT_EQ(dragged.calls, 1);
  EXPECT_EQ(engine().mx, 30);
  EXPECT_EQ(engine().my, 20);
  frame(50);  // held without moving: neither
  EXPECT_EQ(moved.calls, 1);
  EXPECT_EQ(dragged.calls, 1);
}

TEST_F(FrameLoop, PauseIsRefusedDuringATransitionUnpauseIsNot) {
  start();
  Probe paused;
  engine().whenPausedListeners = core::makeList({paused.fn});
  engine().enter = std::make_shared<virelon::graphics::Transition>(0);  // active at once
  engine().pause();
  EXPECT_FALSE(Engine::paused);
  EXPECT_EQ(paused.calls, 0);
  engine().enter = nullptr;
  engine().pause();
  EXPECT_TRUE(Engine::paused);
  engine().unpause();
  EXPECT_FALSE(Engine::paused);
  ASSERT_EQ(paused.args.size(), 2u);
  EXPECT_EQ(paused.args[0][0], core::Value(true));
  EXPECT_EQ(paused.args[1][0], core::Value(false));
  // Paused, the step still runs: the listeners keep being called.
  engine().pause();
  Probe updated;
  engine().whenUpdatedListeners = core::makeList({updated.fn});
  frame(31);
  EXPECT_EQ(updated.calls, 3);
}

TEST_F(FrameLoop, ShakeMovesTheMasterLayerThenPutsItBack) {
  start();
  engine().isShaking = true;
  engine().shakeTimer = 500;
  engine().shakeIntensity = 0.1;
  int moves = 0;
  for (int step = 1; step <= 50; ++step) {
    engine().update(10);
    if (engine().isShaking) {
      ++moves;
      EXPECT_LE(std::abs(engine().master->x()), 0.1 * Engine::screenWidth);
    }
  }
  EXPECT_EQ(moves, 49);
  EXPECT_EQ(engine().master->x(), 0);
  EXPECT_EQ(engine().master->y(), 0);
}

TEST_F(FrameLoop, KeyStateListenersGetPressedAndReleasedInTheStep) {
  start();
  Probe left;
  engine().whenKeyPressedListeners->set("Left", core::Value(core::makeList({left.fn})));
  engine().hasKeyPressedListeners = true;
  platform().keyDown(37);
  platform().keyUp(37);
  frame(11);
  ASSERT_EQ(left.calls, 1);
  EXPECT_EQ(left.args[0], (std::vector<core::Value>{core::Value(true), core::Value(true)}));
  frame(10);
  EXPECT_EQ(left.calls, 1);
}

TEST_F(FrameLoop, DisplayTreeFromBottomToTop) {
  start();
  const auto children = virelon::app::ApplicationMain::universal->children();
  const std::vector<platform::DisplayObjectPtr> expected{
      engine().colorLayer, engine().master, engine().hudLayer, engine().transitionLayer,
      engine().debugLayer, engine().shaderLayer, virelon::app::ApplicationMain::universal->maskLayer};
  EXPECT_EQ(std::vector<platform::DisplayObjectPtr>(children.begin(), children.end()), expected);
  EXPECT_EQ(engine().hudLayer->name(), "__hud__");
  EXPECT_EQ(engine().channels.size(), 32u);
}

// A scene layer whose every cell holds one tile of a tileset of its own (32 x 32, the scene's
// tile size), added to the running scene. A drawing of the layer takes in the tile's frame change:
// setting `updateSource` before a frame and finding it cleared after tells that the layer was drawn.
struct TiledLayer {
  std::shared_ptr<virelon::models::Tileset> tileset;
  std::shared_ptr<virelon::models::Layer> layer;
  virelon::models::Tile& tile() const { return *tileset->tile(0); }
};

TiledLayer addTiledLayer(Engine& engine, int32_t id, double scrollX, double scrollY) {
  TiledLayer t;
  t.tileset = std::make_shared<virelon::models::Tileset>(id, -1, "T", 1, 1, 32, 32, false);
  t.tileset->tiles.push_back(std::make_unique<virelon::models::Tile>(
      0, -1, "", 0, std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{100}), nullptr, nullptr,
      t.tileset.get()));
  t.tileset->flTileset = std::make_shared<platform::Tileset>(platform::BitmapData::create(34, 34));
  t.tileset->sheetCells = {t.tileset->flTileset->addRect(platform::Rectangle(1, 1, 32, 32))};
  auto tiles = std::make_shared<virelon::models::TileLayer>(id, engine.scene.get(), 40, 20);
  for (int32_t row = 0; row < 20; ++row)
    for (int32_t col = 0; col < 40; ++col) tiles->setTileAt(row, col, t.tileset->tile(0));
  t.layer = std::make_shared<virelon::models::Layer>(id, "Tiles " + std::to_string(id), 0, scrollX, scrollY, 1,
                                                     platform::BlendMode::Normal, tiles);
  engine.insertLayer(t.layer, 0);
  return t;
}

TEST_F(FrameLoop, TileLayersAreDrawnAgainOnlyInFramesWhoseCameraEnteredAnotherCell) {
  start();
  ASSERT_EQ(engine().scene->tileWidth, 32);
  engine().scene->tileHeight = 16;  // cells higher than wide would hide a swap of the two
  frame(11);  // one step a frame from here on
  // Following the camera fully, and at half its speed across and not at all down.
  const TiledLayer full = addTiledLayer(engine(), 50, 1, 1), half = addTiledLayer(engine(), 51, 0.5, 0);
  struct Row {
    double x, y;
    int32_t col, row;  // the full layer's cell
    bool fullDrawn;
    int32_t halfCol;
    bool halfDrawn;
  };
  const Row rows[] = {
      {0, 0, 0, 0, true, 0, true},  // a new layer is drawn in its first frame
      {0, 0, 0, 0, false, 0, false},
      {31.9, 15.9, 0, 0, false, 0, false},
      {-1, -1, 0, 0, false, 0, false},  // truncated toward zero: -31 to 31 is one column
      {-31.9, -15.9, 0, 0, false, 0, false},
      {-32, 0, -1, 0, true, 0, false},  // half: -16
      {-33, -32, -1, -2, true, 0, false},
      {32, 0, 1, 0, true, 0, false},  // half: 16
      {63, 15, 1, 0, false, 0, false},
      {64, 48, 2, 3, true, 1, true},    // half: 32
      {127, 48, 3, 3, true, 1, false},  // half: 63
      {128, 200, 4, 12, true, 2, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "camera " << r.x << ", " << r.y);
    Engine::cameraX = r.x;
    Engine::cameraY = r.y;
    full.tile().updateSource = half.tile().updateSource = true;
    frame(10);
    EXPECT_EQ(full.layer->cameraOldX, r.col);
    EXPECT_EQ(full.layer->cameraOldY, r.row);
    EXPECT_EQ(half.layer->cameraOldX, r.halfCol);
    EXPECT_EQ(half.layer->cameraOldY, 0);
    EXPECT_EQ(!full.tile().updateSource, r.fullDrawn);
    EXPECT_EQ(!half.tile().updateSource, r.halfDrawn);
    EXPECT_FALSE(full.layer->cameraMoved);  // the frame's drawing took the flag in
    EXPECT_FALSE(half.layer->cameraMoved);
  }
  // Frames of two steps, the camera placed before each: into the next column and on within it,
  // then into the one after and back. Both frames draw the layer.
  std::deque<double> cameraPerStep{160, 170, 200, 170};
  engine().whenUpdatedListeners = core::makeList({core::Value::function([&](std::span<const core::Value>) {
    if (!cameraPerStep.empty()) Engine::cameraX = cameraPerStep.front(), cameraPerStep.pop_front();
    return core::Value();
  })});
  for (size_t left : {2u, 0u}) {
    SCOPED_TRACE(testing::Message() << "steps left " << left);
    full.tile().updateSource = true;
    frame(20);
    EXPECT_EQ(cameraPerStep.size(), left);
    EXPECT_EQ(full.layer->cameraOldX, 5);
    EXPECT_FALSE(full.tile().updateSource);
  }
}

TEST_F(FrameLoop, ClearingALayerEmptiesItAndKeepsItsTilesChildAndCameraCell) {
  start();
  frame(11);
  const TiledLayer t = addTiledLayer(engine(), 50, 1, 1);
  Engine::cameraX = 100;
  frame(10);
  const auto& layer = *t.layer;
  ASSERT_EQ(layer.cameraOldX, 3);
  auto image = std::make_shared<platform::Shape>();
  t.layer->attachedImages.push_back(image);
  t.layer->addChild(image);
  t.layer->actorContainer->addChild(std::make_shared<platform::Sprite>());
  t.layer->overlay->graphics().drawRect(0, 0, 4, 4);
  ASSERT_GT(layer.tiles->placedTiles(), 0);
  t.layer->clear();
  EXPECT_TRUE(layer.attachedImages.empty());
  EXPECT_FALSE(layer.contains(image.get()));
  EXPECT_EQ(layer.actorContainer->numChildren(), 0);
  EXPECT_TRUE(layer.overlay->graphics().empty());
  EXPECT_EQ(layer.tiles->getTileAt(0, 0), nullptr);
  EXPECT_EQ(layer.tiles->placedTiles(), 0);
  // Tile layer, actor container and overlay stay its children, bottom to top; the cell is kept.
  EXPECT_EQ(layer.numChildren(), 3);
  EXPECT_EQ(layer.getChildIndex(layer.tiles.get()), 0);
  EXPECT_EQ(layer.getChildIndex(layer.overlay.get()), 2);
  EXPECT_EQ(layer.cameraOldX, 3);
}

TEST_F(FrameLoop, ResetStaticsUnhooksTheEngineAndKeepsTheCameraLimit) {
  start();
  Probe updated;
  engine().whenUpdatedListeners = core::makeList({updated.fn});
  Engine::limitCameraToScene = false;
  Engine* old = &engine();
  Engine::resetStatics();
  EXPECT_EQ(Engine::engine, nullptr);
  EXPECT_FALSE(Engine::limitCameraToScene);
  Engine::limitCameraToScene = true;
  EXPECT_FALSE(platform().stage().hasEventListener(platform::events::kEnterFrame));
  frame(100);
  EXPECT_EQ(updated.calls, 0);
  (void)old;
}

}  // namespace
