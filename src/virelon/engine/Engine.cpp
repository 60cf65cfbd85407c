// Engine: construction, the start of the game and the reset of its statics.
#include "core/Listeners.h"
#include "virelon/engine/Engine.h"
#include "virelon/behavior/Script.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/Collision.h"

#include "core/Numbers.h"
#include "core/Random.h"
#include "core/Trace.h"
#include "platform/display/Stage.h"
#include "virelon/Config.h"
#include "virelon/Data.h"
#include "virelon/input/Input.h"
#include "virelon/app/Host.h"
#include "virelon/app/Universal.h"
#include "platform/headless/AssetLibrary.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/PhysicsMode.h"
#include "virelon/models/Sound.h"
#include "virelon/models/background/BackgroundLayer.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/graphics/GLUtil.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/Region.h"
#include "virelon/physics/PhysicsWorld.h"

namespace virelon {

Engine::Engine(std::shared_ptr<app::Universal> rootObject) {
  graphics::GLUtil::initialize();
  // Each engine draws the numbers the first one did, so a game started again in the same process
  // plays as it did the first time.
  core::restartRandom();
  shaderLayer = std::make_shared<platform::Sprite>();
  rootObject->setMouseChildren(false);
  rootObject->setMouseEnabled(false);
  if (Config::debugDraw) DEBUG_DRAW = true;
  // Set before begin, which loads the first scene, so that the statics already lead to this engine
  // during the load.
  makeCurrent();
  // Each collision an actor delivers reaches the scene's listeners by type and group after the
  // actor's own.
  models::Actor::engineCollisionHandler = [](models::SceneWorld* e, const models::ActorPtr& actor,
                                             const models::CollisionPtr& record) {
    // The handler captures no engine and uses the one passed in, so it can stay installed across
    // engines. The cast relies on the scene world being an Engine.
    if (e != nullptr) static_cast<Engine*>(e)->handleCollision(actor, record);
  };
  // rootObject is empty after this move; everything below has to go through root.
  root = std::move(rootObject);
  isFullScreen = Config::startInFullScreen;
  screenScaleX = unzoomedScaleX = root->scaleX();
  screenScaleY = unzoomedScaleY = root->scaleY();
  screenOffsetX = core::toInt32(root->x());
  screenOffsetY = core::toInt32(root->y());
  NO_PHYSICS = Config::physicsMode == PhysicsMode::SIMPLE_PHYSICS;
  // The lists have to exist, and the handlers be in place, before begin loads a scene.
  makeSceneLists();
  registerHandlers();
  try {
    // A constructor that throws does not get its destructor run, so the catch block has to undo
    // the registrations itself and then pass the error on.
    begin(Config::initSceneID);
  } catch (...) {
    // Nothing of a half-started engine may stay reachable.
    removeHandlers();
    // Comes after removeHandlers, which clears the window callbacks only while this engine is
    // still the current one.
    dropCurrent();
    throw;
  }
}

Engine::~Engine() {
  // The actors and layers of the last scene go with the engine.
  if (scene) cleanup();
  removeHandlers();
  // An installed chain holds its effects through its last pass; let them go with the engine.
  if (shaders && !shaders->empty()) clearShaders();
  dropCurrent();
}

// The engine is the one the scripts, the scene's actors and the input reach while it runs.
void Engine::makeCurrent() {
  engine = this;
  behavior::Script::engine = this;
  InputTargets::current = this;
  SceneWorld::current = this;
}

// Each static is cleared only if it still points here, so an engine destroyed after a newer one
// was made leaves the newer one in place.
void Engine::dropCurrent() {
  if (engine == this) engine = nullptr;
  if (behavior::Script::engine == this) behavior::Script::engine = nullptr;
  if (InputTargets::current == this) InputTargets::current = nullptr;
  if (SceneWorld::current == this) SceneWorld::current = nullptr;
}

std::shared_ptr<platform::DisplayObjectContainer> Engine::displayRoot() const { return root; }

std::shared_ptr<platform::BitmapData> Engine::assetImage(const std::string& path) const {
  return app::Universal::host != nullptr ? app::Universal::host->assets().getBitmapData(path) : nullptr;
}

platform::DisplayObjectContainer* Engine::swipeRoot() const { return root.get(); }

int64_t Engine::clockMillis() const {
  return app::Universal::host != nullptr ? int64_t(app::Universal::host->getTimer()) : int64_t(0);
}

// The engine's plain listener lists that live as long as a scene.
std::array<core::ListRef*, 20> Engine::sceneListeners() {
  // Returns the addresses of the members, so that makeSceneLists and dropSceneLists can replace
  // the lists themselves. A new plain scene list has to be added here, and the array size raised,
  // to be made and dropped with the rest.
  return {&whenAnyKeyPressedListeners, &whenAnyKeyReleasedListeners, &whenAnyGamepadPressedListeners,
          &whenAnyGamepadReleasedListeners, &whenUpdatedListeners, &whenDrawingListeners, &whenMousePressedListeners,
          &whenMouseReleasedListeners, &whenMouseMovedListeners, &whenMouseDraggedListeners, &whenPausedListeners,
          &fullscreenListeners, &screenSizeListeners, &gameScaleListeners, &whenFocusChangedListeners,
          &whenSwipedListeners, &whenMTStartListeners, &whenMTDragListeners, &whenMTEndListeners, &nativeListeners};
}

// Gives every list a fresh object rather than emptying the old one, so whoever still holds a list
// from before keeps it unchanged and detached from the new scene.
void Engine::makeSceneLists() {
  whenKeyPressedListeners = core::makeMap();
  hasKeyPressedListeners = false;
  for (core::ListRef* list : sceneListeners()) *list = core::makeList();
  dynamicTiles = core::makeMap();
  whenTypeGroupCreatedListeners.clear();
  whenTypeGroupDiesListeners.clear();
  typeGroupPositionListeners.clear();
  collisionListeners.clear();
  soundListeners.clear();
  channelListeners.clear();
}

// Leaves the plain lists null, not empty, which lets go of this engine's hold on the handlers in
// them. makeSceneLists has to run before listeners can be added again.
void Engine::dropSceneLists() {
  whenKeyPressedListeners = nullptr;
  hasKeyPressedListeners = false;
  for (core::ListRef* list : sceneListeners()) *list = nullptr;
  whenTypeGroupCreatedListeners.clear();
  whenTypeGroupDiesListeners.clear();
  typeGroupPositionListeners.clear();
  collisionListeners.clear();
  soundListeners.clear();
  channelListeners.clear();
}

void Engine::registerHandlers() {
  // Without a stage nothing is registered, the window callbacks included.
  if (stage == nullptr) return;
  // Remembers the very stage the listeners were added to, weakly, so removeHandlers still finds it
  // after the static stage was changed or set to null, and skips it once it is freed.
  stageRef_ = stage->weak_from_this();
  auto on = [this](std::string_view type, std::function<void()> fn) {
    stageListeners_.emplace_back(std::string(type),
                                 stage->addEventListener(type, [fn = std::move(fn)](platform::Event&) { fn(); }));
  };
  on(platform::events::kEnterFrame, [this] { onUpdate(); });
  // Has to follow the enter-frame registration directly, because it takes the id of the last
  // entry; stopFrames needs that id.
  enterFrameId_ = stageListeners_.back().second;
  on(platform::events::kDeactivate, [this] { onFocusLost(); });
  on(platform::events::kActivate, [this] { onFocus(); });
  on(platform::events::kResize, [this] { onWindowResize(); });
  if (app::Universal::host != nullptr) {
    app::HostWindow& window = app::Universal::host->window();
    window.onRestore = [this] { onWindowRestore(); };
    window.onFullScreen = [this] { onWindowFullScreen(); };
  }
}

// Can run more than once: the first call empties the list and the stage reference, so a later one,
// such as the destructor's after resetStatics, has no listener left to remove.
void Engine::removeHandlers() {
  if (auto s = stageRef_.lock()) {
    auto* dispatcher = static_cast<platform::EventDispatcher*>(s.get());
    for (const auto& [type, id] : stageListeners_) dispatcher->removeEventListener(type, id);
  }
  stageListeners_.clear();
  stageRef_.reset();
  enterFrameId_ = 0;
  // Only the current engine clears the window callbacks; otherwise the end of an older engine
  // would wipe those a newer one has set.
  if (app::Universal::host != nullptr && engine == this) {
    app::HostWindow& window = app::Universal::host->window();
    window.onRestore = nullptr;
    window.onFullScreen = nullptr;
  }
}

// Ends the per-frame updates but keeps the focus and resize listeners. The entry is erased and the
// id zeroed, so neither a second call nor removeHandlers removes it again.
void Engine::stopFrames() {
  if (auto s = stageRef_.lock(); s && enterFrameId_ != 0) {
    static_cast<platform::EventDispatcher*>(s.get())->removeEventListener(platform::events::kEnterFrame, enterFrameId_);
  }
  std::erase_if(stageListeners_, [this](const auto& l) { return l.second == enterFrameId_; });
  enterFrameId_ = 0;
}

void Engine::begin(int32_t initSceneID) {
  loadedAtlases.clear();
  atlasesToLoad.clear();
  atlasesToUnload.clear();
  Input::enable();
  Input::define(INTERNAL_SHIFT, {16});
  Input::define(INTERNAL_CTRL, {17});
  landscape = Config::landscape;
  const double w = app::Universal::logicalWidth;
  const double h = app::Universal::logicalHeight;
  screenWidth = core::toInt32(w);
  screenHeight = core::toInt32(h);
  screenWidthHalf = core::toInt32(w * 0.5);
  screenHeightHalf = core::toInt32(h * 0.5);
  Data::get();
  models::GameModel& model = models::GameModel::get();
  model.loadScenes();
  // A configuration that names no usable first scene starts on the lowest scene id there is.
  if (Config::initSceneIsLowest && model.scenes && !model.scenes->empty()) {
    // Config is updated too, so both places name the scene that is really started.
    initSceneID = Config::initSceneID = model.scenes->begin()->first;
  }
  // Active atlases are only queued here, ahead of the loadScene call at the end of this method.
  for (const auto& [id, atlas] : model.atlases) {
    if (atlas.active) atlasesToLoad.push_back(id);
  }
  g = std::make_shared<graphics::G>();
  g->scaleX = g->scaleY = SCALE;
  started = true;
  tileUpdated = false;
  shakeTimer = 0;
  shakeIntensity = 0.01;
  isShaking = false;
  leave = enter = nullptr;
  cameraX = cameraY = 0;
  acc = 0;
  sceneWidth = core::toInt32(w);
  sceneHeight = core::toInt32(h);

  // Later children draw over earlier ones, so the order of the list below sets the stacking: the
  // color layer lies at the bottom, the HUD above the scene's master sprite, and the mask, if
  // there is one, on top of all.
  colorLayer = std::make_shared<platform::Shape>();
  master = std::make_shared<platform::Sprite>();
  hudLayer = std::make_shared<models::Layer>(-1, "__hud__", -1, 0, 0, 1, platform::BlendMode::Normal, nullptr);
  hudLayer->setName("__hud__");
  transitionLayer = std::make_shared<platform::Sprite>();
  debugLayer = std::make_shared<platform::Sprite>();
  for (const platform::DisplayObjectPtr& layer :
       {platform::DisplayObjectPtr(colorLayer), platform::DisplayObjectPtr(master), platform::DisplayObjectPtr(hudLayer),
        platform::DisplayObjectPtr(transitionLayer), platform::DisplayObjectPtr(debugLayer),
        platform::DisplayObjectPtr(shaderLayer)}) {
    root->addChild(layer);
  }
  if (root->maskLayer) root->addChild(root->maskLayer);

  // The game writes to its own map, so setting an attribute does not replace the entry the model
  // loaded.
  gameAttributes = core::makeMap();
  if (model.gameAttributes) {
    for (const auto& entry : *model.gameAttributes) gameAttributes->set(entry.key, entry.value);
  }
  setStatsVisible(Config::showConsole);
  channels.clear();
  // Channels are made in order, so the index in the list equals the channel number; soundFinished
  // relies on that.
  for (int32_t i = 0; i < 32; ++i) channels.push_back(std::make_shared<models::SoundChannel>(i));
  models::SoundChannel::channels = channels;
  // Goes through the static engine instead of capturing this one, so a sound that ends when no
  // engine is current does nothing.
  models::SoundChannel::soundFinished = [](int32_t channelNum) {
    if (engine != nullptr) engine->soundFinished(channelNum);
  };
  sceneToEnter = initSceneID;
  // A first scene that cannot be loaded ends the start-up with its message: an empty window
  // that never updates helps nobody.
  actorsToCreateInNextScene.clear();
  // The exception reaches the constructor's catch block, which removes the handlers and drops this
  // engine before passing it on.
  if (!loadScene(initSceneID)) throw *sceneFailure_;
  sceneInitialized = true;
  // The first scene's steps count from the end of its load, as every later scene's do.
  lastTime = app::Universal::host != nullptr ? double(app::Universal::host->getTimer()) : 0.0;
  firstPicture_ = FirstPicture::Undrawn;
}

void Engine::soundFinished(int32_t channelNum) {
  // Numbers outside 0 to 31 are ignored.
  if (channelNum < 0 || size_t(channelNum) >= channels.size()) return;
  const std::shared_ptr<models::SoundChannel> channel = channels[size_t(channelNum)];
  const auto bySound = soundListeners.find(channel->currentClip.get());
  // Holds its own reference to the list, so a listener that changes soundListeners does not take
  // away the list being walked.
  const core::ListRef soundList = bySound != soundListeners.end() ? bySound->second : nullptr;
  // Cleared before the listeners run: a listener that starts another sound on this channel would
  // otherwise have it wiped afterwards.
  channel->currentSound = nullptr;
  core::invokeListeners(soundList);
  // Looked up only now, so that channel listeners added or removed by the sound's listeners above
  // are taken into account.
  const auto byChannel = channelListeners.find(channelNum);
  if (byChannel != channelListeners.end()) core::invokeListeners(core::ListRef(byChannel->second));
}

void Engine::resetStatics() {
  if (engine != nullptr) {
    // The engine object is detached, not destroyed, and its owner may still delete it later. This
    // call comes before dropCurrent because the window callbacks are cleared only for the current
    // engine.
    engine->removeHandlers();
    engine->setStatsVisible(false);
    engine->dropCurrent();
  }
  SCALE = 1.0;
  IMG_BASE.clear();
  cameraX = cameraY = 0;
  screenScaleX = screenScaleY = unzoomedScaleX = unzoomedScaleY = 0;
  checkedWideScreen = isStandardIOS = isExtendedIOS = isIPhone6 = isIPhone6Plus = isTabletIOS = false;
  engine = nullptr;
  landscape = false;
  screenOffsetX = screenOffsetY = screenWidth = screenHeight = sceneWidth = sceneHeight = 0;
  screenWidthHalf = screenHeightHalf = 0;
  paused = started = NO_PHYSICS = DEBUG_DRAW = false;
  events = std::make_shared<event::EventMaster>();
  elapsedTime = 0;
  timeScale = 1.0;
  physicsScale = 10.0;
  ITERATIONS = 3;
  paddingLeft = paddingRight = paddingTop = paddingBottom = 0;
  ngID.clear();
  ngKey.clear();
  stage = nullptr;
  STEP_SIZE = 10;
  MS_PER_SEC = 1000;
  totalElapsedTime = 0;
  debug = false;
  behavior::Script::resetStatics();
}

}  // namespace virelon
