#pragma once
// The one engine of a running game: it owns the current scene's world (its layers, actors, groups,
// camera, timed tasks and listener lists, all made by loadScene and dropped by cleanup), the
// display tree the game is drawn in, the drawing context, the sound channels and the game
// attributes, and it runs the frame loop: each "enterFrame" turns the time since the last frame
// (at most 200 ms) into fixed steps of STEP_SIZE (10) milliseconds, runs them, refreshes the actors
// and draws. Scene changes go through switchScene and are handed over at the start of a frame.
//
// Exactly one instance exists at a time (Engine::engine); the state the whole program reads
// (screen size, camera, asset scale, time) lives in statics. Main thread only.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/FileError.h"
#include "core/Object.h"
#include "core/Value.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/EventDispatcher.h"
#include "virelon/engine/IdPairSet.h"
#include "virelon/engine/ScheduledTask.h"
#include "virelon/graphics/G.h"
#include "virelon/graphics/transitions/Transition.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/models/actor/Group.h"
#include "virelon/models/scene/Layers.h"
#include "virelon/models/scene/SceneElements.h"
#include "virelon/event/EventMaster.h"
#include "virelon/input/InputTargets.h"
#include "virelon/utils/EngineState.h"

class b2Body;

namespace platform {
class Stage;
}

namespace virelon::graphics {
class PostProcess;
}

namespace virelon {

namespace app {
class Universal;
}
namespace behavior {
class BehaviorManager;
}
namespace io {
struct BehaviorInstanceData;
}
namespace models {
class Actor;
class ActorType;
class Background;
class Collision;
class BackgroundLayer;
class Layer;
class RegularLayer;
class Scene;
class SoundChannel;
class Tile;
class Region;
class Terrain;
}  // namespace models
namespace physics {
class PhysicsWorld;
class ContactSink;
class DebugDraw;
struct JointRecord;
}  // namespace physics

// The statics every part reads (the scale, the physics mode, the screen, the camera ...) are
// EngineState's: `Engine::SCALE` is `EngineState::SCALE`.
class Engine : public core::Object, public EngineState, public InputTargets, public models::SceneWorld {
 public:
  // ---- statics -------------------------------------------------------------------------------
  static inline Engine* engine = nullptr;
  static inline std::string ngID, ngKey;
  static inline bool checkedWideScreen = false, isStandardIOS = false, isExtendedIOS = false, isIPhone6 = false,
                     isIPhone6Plus = false, isIPhoneX = false, isIPhoneXMax = false, isIPhoneXR = false,
                     isTabletIOS = false;
  // The internal controls begin defines: Shift and Control.
  static constexpr const char* INTERNAL_SHIFT = "iSHIFT";
  static constexpr const char* INTERNAL_CTRL = "iCTRL";
  // The most game time one frame adds.
  static constexpr double kMaxFrameTime = 200;

  // ---- fields --------------------------------------------------------------------------------
  double physicalWidth = 0, physicalHeight = 0;
  std::shared_ptr<graphics::Transition> leave, enter;
  int32_t sceneToEnter = 0;
  int32_t shakeTimer = 0;
  double shakeIntensity = 0.01;
  bool isShaking = false;
  std::shared_ptr<models::Actor> camera;
  // Layers: by id, by name, by drawing index (0 at the back), the interactive and background
  // ones, and the front-most, middle and back-most interactive layer.
  std::map<int32_t, std::shared_ptr<models::RegularLayer>> layers;
  std::map<std::string, std::shared_ptr<models::RegularLayer>> layersByName;
  std::map<int32_t, std::shared_ptr<models::RegularLayer>> layersToDraw;
  std::vector<std::shared_ptr<models::Layer>> interactiveLayers;
  std::shared_ptr<models::Layer> topLayer, middleLayer, bottomLayer;
  std::map<int32_t, platform::SpritePtr> actorsPerLayer;
  std::vector<models::Tile*> animatedTiles;
  core::MapRef dynamicTiles;
  // Actors: every one in play by id, those of each type (parked ones too), the reuse pool of each
  // type, the last id handed out, those placed by the scene (their scripts start after loading),
  // the ones found dead in the last step, and those asked for in the next scene.
  // Change it only where actorsChanged() is called too: the step's walk over the actors reuses
  // its order while the table stays as it was.
  // Recycled actors leave it and come back all the time: its nodes come from the pool.
  using ActorTable = std::map<int32_t, std::shared_ptr<models::Actor>, std::less<int32_t>,
                              core::PoolAllocator<std::pair<const int32_t, std::shared_ptr<models::Actor>>>>;
  ActorTable allActors;
  void actorsChanged() { ++actorsVersion_; }
  std::map<int32_t, std::vector<std::shared_ptr<models::Actor>>> actorsOfType, recycledActorsOfType;
  int32_t nextID = 0;
  std::vector<std::shared_ptr<models::Actor>> actorsToCreate;
  std::vector<std::shared_ptr<models::Actor>> disableCollisionList;
  std::vector<models::DeferredActor> actorsToCreateInNextScene;
  // Change it only where groupsChanged() is called too: the overlap queries read the groups
  // through a flat index by id (groupById) that it rebuilds.
  std::map<int32_t, models::GroupPtr> groups;
  void groupsChanged();
  std::map<std::string, models::GroupPtr> reverseGroups;
  // Pairs of actor ids whose engine-level collision listeners ran in this step.
  IdPairSet collisionPairs;
  bool sceneInitialized = false;
  // The 32 sound channels, by number.
  std::vector<std::shared_ptr<models::SoundChannel>> channels;
  std::vector<std::shared_ptr<ScheduledTask>> tasks;

  std::shared_ptr<app::Universal> root;
  platform::SpritePtr debugLayer;
  platform::SpritePtr shaderLayer;
  std::shared_ptr<graphics::G> g;

  std::vector<int32_t> loadedAtlases, atlasesToLoad, atlasesToUnload;
  core::MapRef gameAttributes;
  double lastTime = 0;
  double acc = 0;
  double mx = 0, my = 0;

  // Listener lists, made new for every scene. Each listener is called with its values followed by
  // the list itself (core::invokeListeners).
  // (The key, gamepad, swipe and touch lists are InputTargets'.)
  bool hasKeyPressedListeners = false;
  core::ListRef whenUpdatedListeners, whenDrawingListeners;
  core::ListRef whenMousePressedListeners, whenMouseReleasedListeners, whenMouseMovedListeners,
      whenMouseDraggedListeners;
  core::ListRef whenPausedListeners;
  core::ListRef fullscreenListeners, screenSizeListeners, gameScaleListeners, whenFocusChangedListeners;
  core::ListRef nativeListeners;
  // Created and dies listeners by actor type or group (the object's address is the key), and
  // position and collision listeners by type id or group id + Actor::GROUP_OFFSET.
  std::map<const void*, core::ListRef> whenTypeGroupCreatedListeners, whenTypeGroupDiesListeners;
  // Scene collision listeners: first key -> second key -> list.
  // Sound-finished listeners by sound (its address) and by channel number.
  std::map<const void*, core::ListRef> soundListeners;
  std::map<int32_t, core::ListRef> channelListeners;
  // The scene's behaviours; made by loadScene, destroyed by cleanup.
  std::shared_ptr<behavior::BehaviorManager> behaviors;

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

  // ---- scene life cycle ----------------------------------------------------------------------
  // Asks for a scene change (refused while a transition runs); it happens at the start of the
  // frame in which the leaving transition is complete. Null transitions are plain ones.
  void switchScene(int32_t sceneID, std::shared_ptr<graphics::Transition> leaveTransition = nullptr,
                   std::shared_ptr<graphics::Transition> enterTransition = nullptr);
  void reloadCurrentScene(std::shared_ptr<graphics::Transition> leaveTransition = nullptr,
                          std::shared_ptr<graphics::Transition> enterTransition = nullptr);
  void enterScene();
  // Tears the current scene down: layers emptied, actors released, listeners and tasks dropped.
  void cleanup();
  // Builds a scene (an unknown id, or -1, is the configured first scene). False (traced, frames
  // stopped) when neither exists or its files cannot be read; sceneFailure() then says why.
  bool loadScene(int32_t sceneID);
  // Why the last loadScene that failed did: "Could not load scene: " and the id, with the file
  // and its problem; none before any failed.
  const std::optional<core::FileError>& sceneFailure() const { return sceneFailure_; }
  void initLayers();
  void loadTerrain();
  void loadActors();
  void loadCamera();
  void loadDeferredActors();
  std::vector<models::DeferredActor> deferredBeingMade_;  // the entries loadDeferredActors is making
  void initActorScripts();
  // Builds an owner's behaviours from its placements (none: nothing) and, when `initialize`,
  // creates and starts their scripts.
  static void initBehaviors(behavior::BehaviorManager& manager,
                            const std::vector<io::BehaviorInstanceData>* behaviorValues,
                            core::Object* parent, Engine* game, bool initialize);

  // ---- scene behaviours, game attributes, timed tasks ----------------------------------------
  core::Value shout(const std::string& message, const core::Value& args = core::Value());
  core::Value say(const std::string& behaviorName, const std::string& message, const core::Value& args = core::Value());
  core::Value getValue(const std::string& behaviorName, const std::string& attributeName);
  void setValue(const std::string& behaviorName, const std::string& attributeName, const core::Value& value);
  core::Value getGameAttribute(const std::string& name) const;
  // The name is stored under its text form ("3" for 3).
  void setGameAttribute(const core::Value& name, const core::Value& value);
  void addTask(const std::shared_ptr<ScheduledTask>& task);
  // Hands one collision record of `actor` to the scene collision listeners filed for the pair's
  // actor types and groups, once per pair of actors and step (the actor model calls it right
  // after the actor's own collision listeners).
  void handleCollision(const std::shared_ptr<models::Actor>& actor, const std::shared_ptr<models::Collision>& event);
  void removeTask(const std::shared_ptr<ScheduledTask>& task);

  // ---- actors in the world -------------------------------------------------------------------
  std::shared_ptr<models::Actor> createActor(const models::ActorInstance& instance);
  std::shared_ptr<models::Actor> createActorOfType(const std::shared_ptr<models::ActorType>& type, double x, double y,
                                                   int32_t layerID);
  void createActorInNextScene(const std::shared_ptr<models::ActorType>& type, double x, double y, int32_t layerID);
  std::shared_ptr<models::Actor> getRecycledActorOfType(const std::shared_ptr<models::ActorType>& type, double x,
                                                        double y, int32_t order);
  std::shared_ptr<models::Actor> getRecycledActorOfTypeOnLayer(const std::shared_ptr<models::ActorType>& type,
                                                               double x, double y, int32_t layerID);
  void recycleActor(const std::shared_ptr<models::Actor>& actor);
  void removeActor(const std::shared_ptr<models::Actor>& actor);
  void removeActorFromLayer(const std::shared_ptr<models::Actor>& actor, models::Layer* layer);
  std::shared_ptr<models::Actor> getActor(int32_t id) const override;
  // The type's list itself, or a new empty list (not stored).
  std::vector<std::shared_ptr<models::Actor>> getActorsOfType(const std::shared_ptr<models::ActorType>& type) const;
  const std::vector<std::shared_ptr<models::Actor>>* getRecycledActorsOfType(
      const std::shared_ptr<models::ActorType>& type) const;
  int32_t getNumberOfActorsWithinLayer(const std::shared_ptr<models::RegularLayer>& layer) const;
  void optimizePool();
  // The actors in play, in the table's order, as a snapshot safe against changes while walking.
  std::vector<std::shared_ptr<models::Actor>> actorList() const override;
  models::GroupPtr groupOf(int32_t id) const override;
  // The group of that id; -1000 with an actor stands for that actor's own group. Null when the
  // scene has no such group.
  models::GroupPtr getGroup(int32_t id, const models::Actor* actor = nullptr) const;
  // The group of that name; a name that is no group gives the built-in "Actors" group (id 3).
  models::GroupPtr getGroupByName(const std::string& name) const;
  core::ListRef diesListenersOf(const void* key) const override;
  core::ListRef createdListenersOf(const void* key) const;

  // ---- physics world, regions, terrain regions and joints (EnginePhysics.cpp) ----------------
  // The scene's physics world (null under NO_PHYSICS or between scenes).
  std::unique_ptr<physics::PhysicsWorld> world;
  std::unique_ptr<physics::ContactSink> contactSink;  // files the world's contacts with the actors
  std::map<int32_t, std::shared_ptr<models::Region>> regions;
  std::map<int32_t, std::shared_ptr<models::Terrain>> terrainRegions;
  std::map<int32_t, physics::JointRecord*> joints;
  std::vector<std::shared_ptr<models::Actor>> terrainActors;  // the scene's terrain outlines
  void initPhysics();
  void loadRegions();
  void loadTerrainRegions();
  void loadJoints();
  // The fixed step's physics: the screen box from the camera (before the step's listeners)...
  void updateScreenBounds();
  // ...and the world step with its contact filing, then every region's update.
  void stepPhysics(double elapsed);
  // Destroys every joint and body and the world; every actor forgets its body first.
  void releasePhysics();
  // The scene world's debug view (null under NO_PHYSICS or between scenes): a game's debugging
  // aids set its line thickness and which parts of the world it draws.
  static physics::DebugDraw* debugDrawer();
  static double toPhysicalUnits(double pixels) { return pixels / physicsScale; }
  static double toPixelUnits(double units) { return units * physicsScale; }
  // The vector itself, converted in place.
  static b2Vec2& vToPhysicalUnits(b2Vec2& v) {
    v.x = float(v.x / physicsScale);
    v.y = float(v.y / physicsScale);
    return v;
  }
  static b2Vec2& vToPixelUnits(b2Vec2& v) {
    v.x = float(v.x * physicsScale);
    v.y = float(v.y * physicsScale);
    return v;
  }
  // Whether the scene world lets resting bodies sleep (off when a scene loads); nothing without
  // a world.
  void enableGlobalSleeping();
  void disableGlobalSleeping();

  std::shared_ptr<models::Region> createRegion(double x, double y, std::shared_ptr<const b2Shape> shape,
                                               bool offset = false);
  std::shared_ptr<models::Region> createBoxRegion(double x, double y, double w, double h);
  std::shared_ptr<models::Region> createCircularRegion(double x, double y, double r);
  void addRegion(const std::shared_ptr<models::Region>& region);
  void removeRegion(int32_t id);
  std::shared_ptr<models::Region> getRegion(int32_t id) const;
  bool isInRegion(const models::Actor* actor, const models::Region* region) const;
  int32_t nextRegionID() const;
  std::shared_ptr<models::Terrain> createTerrainRegion(double x, double y, std::shared_ptr<const b2Shape> shape,
                                                       bool offset = false, int32_t groupID = 1);
  std::shared_ptr<models::Terrain> createBoxTerrainRegion(double x, double y, double w, double h,
                                                          int32_t groupID = 1);
  std::shared_ptr<models::Terrain> createCircularTerrainRegion(double x, double y, double r, int32_t groupID = 1);
  void addTerrainRegion(const std::shared_ptr<models::Terrain>& terrain);
  void removeTerrainRegion(int32_t id);
  std::shared_ptr<models::Terrain> getTerrainRegion(int32_t id) const;
  int32_t nextTerrainRegionID() const;
  // Joints between bodies (null as body two: the world's ground body). Lengths in pixels; a
  // jointID of -1 takes nextJointID(). Null when the world refuses the joint.
  physics::JointRecord* createStickJoint(b2Body* one, b2Body* two, int32_t jointID = -1, bool collide = false,
                                         double damping = 0, double frequency = 0);
  physics::JointRecord* createCustomStickJoint(b2Body* one, double x1, double y1, b2Body* two, double x2, double y2);
  physics::JointRecord* createHingeJoint(b2Body* one, b2Body* two = nullptr, std::optional<b2Vec2> anchor = {},
                                         int32_t jointID = -1, bool collide = false, bool limit = false,
                                         bool motor = false, double lower = 0, double upper = 0, double torque = 0,
                                         double speed = 0);
  physics::JointRecord* createSlidingJoint(b2Body* one, b2Body* two = nullptr, std::optional<b2Vec2> axis = {},
                                           int32_t jointID = -1, bool collide = false, bool limit = false,
                                           bool motor = false, double lower = 0, double upper = 0, double force = 0,
                                           double speed = 0);
  void addJoint(physics::JointRecord* joint);
  physics::JointRecord* getJoint(int32_t id) const;
  void destroyJoint(physics::JointRecord* joint);
  int32_t nextJointID() const;

  // ---- layers, camera and screen effects -----------------------------------------------------
  std::shared_ptr<models::RegularLayer> getLayerById(int32_t id, bool showError = true) const override;
  std::shared_ptr<models::RegularLayer> getLayerByName(const std::string& name, bool showError = true) const;
  std::shared_ptr<models::Layer> getLayerByOrder(int32_t order) const;
  std::shared_ptr<models::RegularLayer> getLayer(int32_t refType, const core::Value& ref) const;
  int32_t getTopLayer() const;
  int32_t getMiddleLayer() const;
  int32_t getBottomLayer() const;
  int32_t getNumberOfLayers() const;
  int32_t getOrderOfLayer(const std::shared_ptr<models::RegularLayer>& layer) const { return layer ? layer->order : -1; }
  int32_t getNextLayerID() const override;
  void insertLayer(const std::shared_ptr<models::RegularLayer>& layer, int32_t order) override;
  void removeLayer(const std::shared_ptr<models::RegularLayer>& layer);
  void moveLayerToOrder(const std::shared_ptr<models::RegularLayer>& layer, int32_t order);
  void refreshLayers();
  void moveActorToLayer(const std::shared_ptr<models::Actor>& actor,
                        const std::shared_ptr<models::RegularLayer>& layer) override;
  void bringToFront(const std::shared_ptr<models::Actor>& actor) override;
  void sendToBack(const std::shared_ptr<models::Actor>& actor) override;
  void bringForward(const std::shared_ptr<models::Actor>& actor) override;
  void sendBackward(const std::shared_ptr<models::Actor>& actor) override;
  void setScrollFactor(int32_t layerID, double x, std::optional<double> y);
  void setLayerScrollFactor(const std::shared_ptr<models::RegularLayer>& layer, double x, std::optional<double> y);
  void setColorBackground(const std::shared_ptr<models::Background>& background);
  void moveCamera(double x, double y);
  void cameraFollow(const models::Actor& actor, bool lockX = true, bool lockY = true);
  void setZoom(double zoom);
  void shakeScreen(double intensity, double duration);
  void stopShakingScreen();
  static void setOffscreenTolerance(int32_t top, int32_t left, int32_t bottom, int32_t right);
  // The shared layer object for a layer the engine holds (the HUD layer or a scene layer).
  std::shared_ptr<models::Layer> layerPtr(const models::Layer* layer) const override;
  // The post-processing passes in use: installs the chain that ends in the pass's effect (first
  // effect first) on the shader layer, removes every installed pass, remakes their targets at
  // the window's size, and moves the HUD between being drawn through the passes and over them.
  void addShader(const std::shared_ptr<graphics::PostProcess>& pass) override;
  void clearShaders() override;
  void resetShaders();
  void toggleShadersForHUD();
  std::optional<std::vector<std::shared_ptr<graphics::PostProcess>>> shaders;
  static inline bool shadersSupported = false;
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
  // The leaving transition is running.
  bool isTransitioningOut() const { return leave && leave->isActive(); }
  static bool isPaused() { return paused; }

  // ---- what the scene's actors and layers ask of the world they live in
  physics::PhysicsWorld* physicsWorld() const override { return world.get(); }
  std::shared_ptr<platform::DisplayObjectContainer> displayRoot() const override;
  std::shared_ptr<platform::BitmapData> assetImage(const std::string& path) const override;

  // ---- what the input hands its events to
  platform::DisplayObjectContainer* swipeRoot() const override;
  int64_t clockMillis() const override;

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
  void makeCurrent();
  void dropCurrent();
  void makeSceneLists();
  std::array<core::ListRef*, 20> sceneListeners();
  void dropSceneLists();
  void updateActors(double elapsed);
  // The order of the last walk over allActors (ids and actors), and the table's version it was
  // taken at; rebuilt only when the table changed.
  std::vector<std::pair<int32_t, models::Actor*>> updateOrder_;
  // Above this many actors the walk fetches the state of the actors ahead (see updateActors):
  // about what a core's own cache holds of their step state (some 1.4 KiB an actor).
  static constexpr size_t kFetchAheadFrom = 256;
  uint64_t actorsVersion_ = 0, updateOrderVersion_ = ~uint64_t(0);
  // The step's walk updates each actor through that pointer, taking no reference of its own: an
  // actor that leaves the table while a walk is under way (taken out, replaced under its id, the
  // scene emptied) is held here until the walk ends, so the walk's pointer to it stays good.
  void holdDuringWalk(const std::shared_ptr<models::Actor>& actor) {
    if (actorWalks_ > 0 && actor) heldDuringWalk_.push_back(actor);
  }
  std::vector<std::shared_ptr<models::Actor>> heldDuringWalk_;
  int actorWalks_ = 0;
  // The storage of the step's walk over the regions, kept between steps.
  std::vector<std::shared_ptr<models::Region>> regionWalk_;
  // The same for the frame's walks over the actors (refreshing and drawing).
  std::vector<std::shared_ptr<models::Actor>> actorWalk_;
  void refreshActors();
  void drawActors();
  void registerHandlers();
  void removeHandlers();
  void stopFrames();
  void runTimedTasks();
  void pollKeys();
  void pointerStep();
  void shakeStep();
  // restart: the scene being built is the one already running (reloaded), whose renderer
  // storage stays.
  void switchAtlases(const models::Scene& next, bool restart);
  int32_t lastBuiltSceneID_ = -1;
  std::optional<core::FileError> sceneFailure_;
  // Releases the frames of lazily decoded animations that the scene now running has not shown
  // (Animation::releaseFrames): those of sprites in atlases that stayed active from the start
  // (their members load when first built) and in no atlas loaded whole, with no actor of the
  // sprite alive or recycled. Run once, kFramesBeforeGraphicsRelease frames after a scene was
  // built, so that what the scene makes at its start counts as shown.
  // With a GPU renderer it then lets every decoded frame and tileset sheet that can be decoded
  // again from its file give up its CPU copy: what the scene has drawn by then lives in
  // textures, and the rest (an animation not shown yet) is decoded again when first drawn.
  void releaseUnshownGraphics();
  static constexpr int32_t kFramesBeforeGraphicsRelease = 2;
  int32_t framesToGraphicsRelease_ = 0;
  // Where the scene last entered is with its first picture: the frame after the one that drew it
  // takes its time from when the window showed it.
  enum class FirstPicture : uint8_t { Shown, Undrawn, Drawn };
  FirstPicture firstPicture_ = FirstPicture::Shown;
  static constexpr int32_t kFramesBetweenHeapChecks = 30;
  static constexpr size_t kHeapGrowthToCollect = size_t{1} << 20;
  int32_t framesToHeapCheck_ = 0;
  void updateTiles(double elapsed);
  void drawTileLayers(bool all);

  std::weak_ptr<core::Object> stageRef_;  // the stage the handlers are on
  std::vector<std::pair<std::string, platform::ListenerId>> stageListeners_;
  platform::ListenerId enterFrameId_ = 0;
};

}  // namespace virelon
