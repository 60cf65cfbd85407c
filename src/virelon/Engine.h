#pragma once
// The one engine of a running game: it owns the current scene's world (through the scene
// content of GameParts), the listener lists scripts register with, the display tree the game is
// drawn in, the drawing context, the sound channels and the game attributes, and it runs the
// frame loop: each "enterFrame" turns the time since the last frame (at most 200 ms) into fixed
// steps of STEP_SIZE (10) milliseconds, runs them, refreshes the actors and draws.
//
// Exactly one instance exists at a time (Engine::engine); the state the whole program reads
// (screen size, camera, asset scale, time) lives in statics. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/Value.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/EventDispatcher.h"
#include "virelon/GameParts.h"
#include "virelon/event/EventMaster.h"

namespace platform {
class Stage;
}

namespace virelon {

namespace app {
class Universal;
}
namespace models {
class BackgroundLayer;
class Layer;
class RegularLayer;
class Scene;
class SoundChannel;
class Tile;
}  // namespace models

class Engine : public core::Object {
 public:
  // ---- statics -------------------------------------------------------------------------------
  static inline Engine* engine = nullptr;
  static inline platform::Stage* stage = nullptr;
  static inline int32_t STEP_SIZE = 10;
  static inline int32_t MS_PER_SEC = 1000;
  static inline int32_t ITERATIONS = 3;
  static inline double physicsScale = 10.0;
  static inline double timeScale = 1.0;
  static inline double SCALE = 1.0;
  static inline std::string IMG_BASE;
  static inline bool NO_PHYSICS = false;
  static inline bool DEBUG_DRAW = false;
  static inline bool paused = false;
  static inline bool started = false;
  static inline bool inFocus = true;
  static inline bool debug = false;
  static inline bool landscape = false;
  static inline bool limitCameraToScene = true;
  static inline double cameraX = 0, cameraY = 0;
  static inline int32_t screenWidth = 0, screenHeight = 0;
  static inline int32_t screenWidthHalf = 0, screenHeightHalf = 0;
  static inline int32_t sceneWidth = 0, sceneHeight = 0;
  static inline double screenScaleX = 0, screenScaleY = 0, unzoomedScaleX = 0, unzoomedScaleY = 0;
  static inline int32_t screenOffsetX = 0, screenOffsetY = 0;
  static inline int32_t paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  static inline double elapsedTime = 0;
  static inline int32_t totalElapsedTime = 0;
  static inline std::shared_ptr<event::EventMaster> events = std::make_shared<event::EventMaster>();
  static inline std::string ngID, ngKey;
  static inline bool checkedWideScreen = false, isStandardIOS = false, isExtendedIOS = false, isIPhone6 = false,
                     isIPhone6Plus = false, isIPhoneX = false, isIPhoneXMax = false, isIPhoneXR = false,
                     isTabletIOS = false;
  // The internal controls begin defines: Shift and Control.
  static constexpr const char* INTERNAL_SHIFT = "iSHIFT";
  static constexpr const char* INTERNAL_CTRL = "iCTRL";
  // The most game time one frame adds.
  static constexpr double kMaxFrameTime = 200;

  // The parts built by other subsystems (stand-ins until they land). Set before construction.
  static inline GameParts parts;

  // ---- fields --------------------------------------------------------------------------------
  double zoomMultiplier = 1.0;
  bool isHUDZoomable = false;
  double gravityX = 0, gravityY = 0;
  double physicalWidth = 0, physicalHeight = 0;
  std::shared_ptr<Transition> leave, enter;
  int32_t sceneToEnter = 0;
  int32_t shakeTimer = 0;
  double shakeIntensity = 0.01;
  bool isShaking = false;
  // What the loaded scene adds to the steps and frames; null while no scene is loaded.
  std::unique_ptr<SceneContent> scene;
  // The model of the loaded scene, its layers by id (drawing order in the display tree), its
  // interactive and background layers, and the tiles that animate in it.
  std::shared_ptr<models::Scene> sceneModel;
  std::map<int32_t, std::shared_ptr<models::RegularLayer>> layers;
  std::vector<std::shared_ptr<models::Layer>> interactiveLayers;
  std::vector<std::shared_ptr<models::BackgroundLayer>> backgroundLayers;
  std::vector<models::Tile*> animatedTiles;
  bool sceneInitialized = false;
  // The 32 sound channels, by number.
  std::vector<std::shared_ptr<models::SoundChannel>> channels;
  std::vector<std::shared_ptr<ScheduledTask>> tasks;

  std::shared_ptr<app::Universal> root;
  platform::ShapePtr colorLayer;
  platform::SpritePtr master;
  std::shared_ptr<models::Layer> hudLayer;
  platform::SpritePtr transitionLayer;
  platform::SpritePtr debugLayer;
  platform::SpritePtr shaderLayer;
  DrawingContext g;

  std::vector<int32_t> loadedAtlases, atlasesToLoad, atlasesToUnload;
  core::MapRef gameAttributes;
  double lastTime = 0;
  double acc = 0;
  double mx = 0, my = 0;
  bool keyPollOccurred = false;
  bool tileUpdated = false;

  // Listener lists, made new for every scene. Each listener is called with its values followed by
  // the list itself (core::invokeListeners).
  core::MapRef whenKeyPressedListeners;  // control name -> list of (pressed, released) listeners
  bool hasKeyPressedListeners = false;
  core::ListRef whenAnyKeyPressedListeners, whenAnyKeyReleasedListeners;
  core::ListRef whenAnyGamepadPressedListeners, whenAnyGamepadReleasedListeners;
  core::ListRef whenUpdatedListeners, whenDrawingListeners;
  core::ListRef whenMousePressedListeners, whenMouseReleasedListeners, whenMouseMovedListeners,
      whenMouseDraggedListeners;
  core::ListRef whenPausedListeners;
  core::ListRef fullscreenListeners, screenSizeListeners, gameScaleListeners, whenFocusChangedListeners;
  core::ListRef whenSwipedListeners, whenMTStartListeners, whenMTDragListeners, whenMTEndListeners;
  core::ListRef nativeListeners;

  bool isFullScreen = false;
  bool ignoreResize = false;
  platform::SpritePtr stats;

  // ---- life ----------------------------------------------------------------------------------
  // Registers the stage and window handlers and starts the game (begin). A failure while doing
  // so (the game data, the first scene) leaves nothing registered and propagates.
  explicit Engine(std::shared_ptr<app::Universal> root);
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void begin(int32_t initSceneID);
  static void resetStatics();

  // Loads a scene: new listener lists, the scene's model from its files, the atlases it needs,
  // its layers in the display tree, then what later parts add. False (traced, frames stopped)
  // when it cannot be loaded.
  bool loadScene(int32_t sceneID);
  // The layers of the loaded scene (a default one when it has none), in order, in the display tree.
  void initLayers();
  // A sound has finished on a channel: the channel becomes free.
  void soundFinished(int32_t channelNum);

  // ---- frame loop ----------------------------------------------------------------------------
  void onUpdate();
  void postUpdate(double currentTime);
  void update(double elapsed);
  void draw();
  void pause();
  void unpause();
  bool isTransitioning() const;

  // ---- screen, window, focus -----------------------------------------------------------------
  void reloadScreen();
  void setFullScreen(bool value);
  void toggleFullScreen() { setFullScreen(!isFullScreen); }
  bool isInFullScreen() const;
  void focusChanged(bool lost);
  void setStatsVisible(bool visible);
  void onFocus();
  void onFocusLost();
  void onWindowResize();
  void onWindowRestore();
  void onWindowFullScreen();

 private:
  void makeSceneLists();
  void registerHandlers();
  void removeHandlers();
  void stopFrames();
  void runTimedTasks();
  void pollKeys();
  void pointerStep();
  void shakeStep();
  void loadSceneModel(int32_t sceneID);
  void switchAtlases(const models::Scene& next);
  void clearSceneLayers();
  void updateTiles(double elapsed);
  void drawTileLayers(bool all);

  std::weak_ptr<core::Object> stageRef_;  // the stage the handlers are on
  std::vector<std::pair<std::string, platform::ListenerId>> stageListeners_;
  platform::ListenerId enterFrameId_ = 0;
};

}  // namespace virelon
