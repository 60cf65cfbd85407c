#pragma once
// The three bases of every game script: Script (the per-script state the engine and the
// scripting interface need, the by-name member access and the listener-adding methods, plus the
// scripting interface's static state), ActorScript (a script bound to one actor) and SceneScript
// (a script of the scene).
//
// By-name access: a script's members are its declared attributes and handlers (registered per
// instance by the script frame, ScriptClass.h, in declaration order), then the fields and methods
// of its class record and of its bases. Reading a name nothing answers gives null; writing one
// raises the thrown text "Invalid field:" + name. Methods read by name come back bound to their
// script (the function does nothing once the script is gone).
//
// Lifetime: a script is owned by its behaviour. Listener functions and timed tasks the frame makes
// for a script hold it weakly, so nothing a script registered ever runs on a freed script.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Object.h"
#include "core/Value.h"
#include "virelon/behavior/ScratchObjects.h"

class b2Fixture;
class b2Shape;
namespace platform {
class BitmapData;
class BitmapFilter;
class ColorMatrixFilter;
class HttpClient;
class UrlOpener;
}  // namespace platform

namespace virelon {
class Engine;
namespace graphics {
class BitmapWrapper;
class Transition;
}
namespace models {
class Actor;
class ActorType;
class Collision;
class CollisionPoint;
class Font;
class Group;
class Region;
class RegularLayer;
class Scene;
class Tile;
class TileLayer;
}  // namespace models
}  // namespace virelon

namespace platform {
enum class BlendMode : int;
}

namespace virelon::behavior {

class Behavior;
class TimedTask;
using TimedTaskPtr = std::shared_ptr<TimedTask>;

// One member a script instance declares (an attribute or a handler); kept in the script's list.
struct DeclaredMember {
  std::string_view name;
  // Attributes: read and write with conversion. Handlers: call.
  std::function<core::Value()> get;
  std::function<void(const core::Value&)> set;
  std::function<core::Value(std::span<const core::Value>)> call;
};

class Script : public core::Object {
  CORE_REFLECTED_CLASS()
 public:
  Script();
  ~Script() override;

  // ---- the three virtual operations ----------------------------------------------------------
  // Called with a message the script has no member for, or whose member threw a text.
  virtual void forwardMessage(const std::string& message);
  // The creation code: registers listeners and timed tasks.
  virtual void init();
  // Disables this script's own behaviour (the scene's manager here; the actor's in ActorScript).
  virtual void disableThisBehavior();

  // The text form: the class's own name without its package ("ActorScript", "Design_...").
  std::string toString() const override;

  // ---- by-name members -----------------------------------------------------------------------
  core::Value getMember(std::string_view name);
  // Throws core::ScriptError("Invalid field:" + name) for a name that is not writable.
  void setMember(std::string_view name, const core::Value& value);
  // The declared member or class method of that name, or nullptr; `call` runs it.
  bool hasCallable(std::string_view name) const;
  // Runs the handler or method of that name; nullopt when there is none.
  std::optional<core::Value> callMember(std::string_view name, std::span<const core::Value> args);
  // Field names: declared attributes, then the class record's fields up the base chain.
  std::vector<std::string> fieldNames() const;
  // The member names a generated event script's class record lists: the declared attributes,
  // then the declared handlers, each in declaration order, then "init" and "forwardMessage".
  std::vector<std::string> declaredMemberNames() const;
  // What an empty creation leaves: no behaviour, the four maps null and every declared attribute
  // at its blank value (0, false, "", null), as if no constructor had run.
  virtual void blankAfterEmptyCreation();

  // ---- attributes, messages ------------------------------------------------------------------
  std::string toInternalName(const std::string& displayName) const;
  void addPropertyChangeListener(const std::string& propertyKey, const core::Value& propertyKey2,
                                 const core::Value& listener);
  void propertyChanged(const std::string& propertyKey, const core::Value& value);
  void clearListeners();
  void pauseTweens();
  void unpauseTweens();
  // True while the owning behaviour exists and is enabled (every listener body tests it first).
  bool enabled() const;
  std::shared_ptr<Behavior> behavior() const { return wrapper_.lock(); }
  void setWrapper(const std::shared_ptr<Behavior>& b) { wrapper_ = b; }
  // The class name shown in error traces (the behaviour's class name; the class's own when none).
  std::string wrapperClassname() const;

  // The actor this script is bound to: its own for an actor script, null for a scene script.
  virtual std::shared_ptr<models::Actor> ownActor() const { return nullptr; }

  // ---- listeners (the adders take function Values; the frame wraps typed callables) -----------
  void addWhenCreatedListener(const std::shared_ptr<models::Actor>& actor, const core::Value& fn);
  void addWhenKilledListener(const std::shared_ptr<models::Actor>& actor, const core::Value& fn);
  void addWhenUpdatedListener(const std::shared_ptr<models::Actor>& actor, const core::Value& fn);
  void addWhenDrawingListener(const std::shared_ptr<models::Actor>& actor, const core::Value& fn);
  void addMouseOverActorListener(const std::shared_ptr<models::Actor>& actor, const core::Value& fn);
  void addActorPositionListener(const std::shared_ptr<models::Actor>& actor, const core::Value& fn);
  void addCollisionListener(const std::shared_ptr<models::Actor>& actor, const core::Value& fn);
  // Called with (actor, list) when an actor has entered (left) the region.
  void addActorEntersRegionListener(const std::shared_ptr<models::Region>& region, const core::Value& fn);
  void addActorExitsRegionListener(const std::shared_ptr<models::Region>& region, const core::Value& fn);
  void addKeyStateListener(const std::string& control, const core::Value& fn);
  // By actor type (or any object) given as a Value, or by a group.
  void addWhenTypeGroupCreatedListener(const core::Value& typeOrGroup, const core::Value& fn);
  void addWhenTypeGroupCreatedListener(const std::shared_ptr<models::Group>& group, const core::Value& fn);
  void addWhenTypeGroupKilledListener(const core::Value& typeOrGroup, const core::Value& fn);
  void addWhenTypeGroupKilledListener(const std::shared_ptr<models::Group>& group, const core::Value& fn);
  void addActorTypeGroupPositionListener(const core::Value& key, const core::Value& fn);
  void addSceneCollisionListener(const core::Value& key1, const core::Value& key2, const core::Value& fn);
  void addSoundListener(const core::Value& soundOrChannel, const core::Value& fn);
  void addAnyKeyPressedListener(const core::Value& fn);
  void addAnyKeyReleasedListener(const core::Value& fn);
  void addAnyGamepadPressedListener(const core::Value& fn);
  void addAnyGamepadReleasedListener(const core::Value& fn);
  void addMousePressedListener(const core::Value& fn);
  void addMouseReleasedListener(const core::Value& fn);
  void addMouseMovedListener(const core::Value& fn);
  void addMouseDraggedListener(const core::Value& fn);
  void addPauseListener(const core::Value& fn);
  void addFocusChangeListener(const core::Value& fn);
  void addFullscreenListener(const core::Value& fn);
  void addScreenSizeListener(const core::Value& fn);
  void addGameScaleListener(const core::Value& fn);
  void addSwipeListener(const core::Value& fn);
  void addMobileAdListener(const core::Value& code, const core::Value& fn);
  void addGameCenterListener(const core::Value& code, const core::Value& fn);
  void addMobileKeyboardListener(const core::Value& code, const core::Value& fn);
  // Multi-touch has no source on this platform: these exist by name and register nothing.
  void addMultiTouchStartListener(const core::Value&) {}
  void addMultiTouchMoveListener(const core::Value&) {}
  void addMultiTouchEndListener(const core::Value&) {}

  // ---- scripting interface: scene behaviours, timed tasks, actors ----------------------------
  static core::Value shoutToScene(const std::string& message, const core::Value& args = core::Value());
  static core::Value sayToScene(const std::string& behaviorName, const std::string& message,
                                const core::Value& args = core::Value());
  static core::Value getValueForScene(const std::string& behaviorName, const std::string& attributeName);
  static void setValueForScene(const std::string& behaviorName, const std::string& fieldName,
                               const core::Value& value);
  static bool sceneHasBehavior(const std::string& behaviorName);
  static void enableBehaviorForScene(const std::string& behaviorName);
  static void disableBehaviorForScene(const std::string& behaviorName);
  static bool isBehaviorEnabledForScene(const std::string& behaviorName);
  // A task with no function is refused (traced, null returned) instead of failing in the step.
  static TimedTaskPtr runLater(double delay, const core::Value& fn, const std::shared_ptr<models::Actor>& actor);
  static TimedTaskPtr runPeriodically(double interval, const core::Value& fn,
                                      const std::shared_ptr<models::Actor>& actor);
  static void recycleActor(const std::shared_ptr<models::Actor>& actor);
  static void makeActorNotPassThroughTerrain(const std::shared_ptr<models::Actor>& actor);
  static core::Value getGameAttribute(const std::string& name);
  static void setGameAttribute(const std::string& name, const core::Value& value);
  static int32_t getScreenHeight();
  // Scene changes with fades (a missing colour is black).
  static std::shared_ptr<graphics::Transition> createFadeOut(double seconds, std::optional<uint32_t> color = std::nullopt);
  static std::shared_ptr<graphics::Transition> createFadeIn(double seconds, std::optional<uint32_t> color = std::nullopt);
  static void reloadCurrentScene(std::shared_ptr<graphics::Transition> leave = nullptr,
                                 std::shared_ptr<graphics::Transition> enter = nullptr);
  static bool isTransitioning();

  // ---- scripting interface: input and pointer (ScriptInput.cpp) ------------------------------
  static bool isKeyDown(const std::string& control);
  static bool isKeyPressed(const std::string& control);
  static bool isKeyReleased(const std::string& control);
  static bool isShiftDown();
  static bool isCtrlDown();
  static void simulateKeyPress(const std::string& control);
  static void simulateKeyRelease(const std::string& control);
  static bool isMouseDown();
  static bool isMousePressed();
  static bool isMouseReleased();
  // Screen units: the pointer's game pixels divided by the asset scale.
  static double getMouseX();
  static double getMouseY();
  // Scene units: the screen position plus the camera's.
  static double getMouseWorldX();
  static double getMouseWorldY();
  // Whole screen units of the latest press and release (0 before the first one).
  static double getMousePressedX() { return mpx; }
  static double getMousePressedY() { return mpy; }
  static double getMouseReleasedX() { return mrx; }
  static double getMouseReleasedY() { return mry; }
  static void showCursor();
  static void hideCursor();
  // Called by the frame loop in every fixed step with the pointer's whole screen position.
  static void notePointer(double x, double y, bool pressed, bool released);
  // The group of one side of a collision: `shape` is that side's fixture (null: the actor's own
  // group, traced). Without physics the record's groupA or groupB, by the side the actor is on.
  std::shared_ptr<models::Group> internalGetGroup(const std::shared_ptr<models::Actor>& actor, const b2Fixture* shape,
                                                  const models::Collision& collision) const;

  // ---- scripting interface: actors and physics (ScriptActors.cpp) ----------------------------
  static std::shared_ptr<models::Actor> createActor(const core::Value& type, double x, double y, int32_t layerID);
  static std::shared_ptr<models::Actor> createRecycledActor(const core::Value& type, double x, double y,
                                                            int32_t layerOrder);
  static std::shared_ptr<models::Actor> createRecycledActorOnLayer(const core::Value& type, double x, double y,
                                                                   const std::shared_ptr<models::RegularLayer>& layer);
  static void createActorInNextScene(const core::Value& type, double x, double y, int32_t layerID);
  static std::shared_ptr<models::Actor> getActor(int32_t id);
  static std::shared_ptr<models::ActorType> getActorType(int32_t id);
  static std::shared_ptr<models::ActorType> getActorTypeByName(const std::string& name);
  static core::ListRef getAllActorTypes();
  static core::ListRef getActorsOfType(const core::Value& type);
  static std::shared_ptr<models::Group> getActorGroup(int32_t id);
  static std::shared_ptr<models::Group> getGroupByName(const std::string& name);
  static std::shared_ptr<models::Actor> getLastCreatedActor() { return lastCreatedActor; }
  // Regions: made (and remembered in lastCreatedRegion), found, listed and removed. Pixels.
  static std::shared_ptr<models::Region> getLastCreatedRegion();
  static std::shared_ptr<models::Region> createBoxRegion(double x, double y, double width, double height);
  static std::shared_ptr<models::Region> createCircularRegion(double x, double y, double radius);
  static std::shared_ptr<models::Region> getRegion(int32_t id);
  static core::ListRef getAllRegions();
  static void removeRegion(int32_t id);
  // False, with the trace "Region does not exist.", for a null or removed region.
  static bool isInRegion(const std::shared_ptr<models::Actor>& actor, const std::shared_ptr<models::Region>& region);
  // The region's actors by id in id order; an actor that is gone gives a null entry.
  static core::ListRef getActorsInRegion(const std::shared_ptr<models::Region>& region);
  static void makeActorPassThroughTerrain(const std::shared_ptr<models::Actor>& actor);
  // Switches the physics world's continuous collision on (nothing without the world).
  static void enableContinuousCollisions();
  // An invisible static "Terrain" actor of the tile group carrying one colliding tile's body
  // (shapes in physics units from the tile's top-left corner at pixel x, y), filed in the
  // engine's dynamicTiles under "ID-x-y-layer". An actor already filed under that key is removed
  // first, so no body is left that nothing can reach.
  static void createDynamicTile(const std::shared_ptr<const b2Shape>& shape, double x, double y, int32_t layerID,
                                double width, double height);
  static void createDynamicTile(const std::vector<std::shared_ptr<const b2Shape>>& shapes, double x, double y,
                                int32_t layerID, double width, double height);
  // (x, y), one shared list for the program, refilled on each call from the world's gravity (or
  // the engine's without the world). Writing into it changes nothing: use setGravity.
  static core::ListRef getGravity();
  static void setGravity(double x, double y);
  static double toPhysicalUnits(double value);
  static double toPixelUnits(double value);
  static void enableDebugDrawing();
  static void disableDebugDrawing();
  static void setOffscreenTolerance(double top, double left, double bottom, double right);

  // ---- scripting interface: values, text and tweens (ScriptText.cpp) -------------------------
  static bool asBoolean(const core::Value& value);
  static double asNumber(const core::Value& value);
  static bool isPrimitive(const core::Value& value);
  static bool hasValue(const core::Value& value);
  static core::Value getDefaultValue(const core::Value& value);
  static bool sameAs(const core::Value& a, const core::Value& b);
  static bool sameAsAny(const core::Value& value, const core::Value& first, const core::Value& second);
  static double randomFloat();
  static double randomFloatBetween(double low, double high);
  static int32_t randomInt(int32_t low, int32_t high);
  // Byte order of the UTF-8 forms; a null text (nullopt) sorts before every text.
  static bool strCompareBefore(const std::optional<std::string>& a, const std::optional<std::string>& b);
  static bool strCompareAfter(const std::optional<std::string>& a, const std::optional<std::string>& b);
  static bool strCompare(const std::optional<std::string>& a, const std::optional<std::string>& b,
                         int32_t direction);
  // Codes 32..126 and 160..255 give their character (UTF-8); any other code gives "".
  static std::string charFromCharCode(double code);
  static std::string convertToPseudoUnicode(const std::string& text);
  static std::string toBase64(std::string_view bytes);
  // Characters outside the alphabet are skipped.
  static std::string fromBase64(std::string_view text);
  // Tweens this script's numeric attribute `name` to `target` (null seconds: 1; null easing: linear).
  void tweenNumber(const std::string& name, double target, const core::Value& seconds, const core::Value& easing);
  void abortTweenNumber(const std::string& name);

  // ---- scripting interface: scenes, camera and screen (ScriptScene.cpp) ----------------------
  static void switchScene(int32_t sceneID, std::shared_ptr<graphics::Transition> leave = nullptr,
                          std::shared_ptr<graphics::Transition> enter = nullptr);
  static std::shared_ptr<graphics::Transition> createCrossfadeTransition(double seconds);
  // The shaped transitions (a null colour is black); the pixelize ones do not use their second
  // argument, the slide's direction is "up", "down", "left" or "right". (ScriptScene.cpp)
  static std::shared_ptr<graphics::Transition> createBlindsIn(double seconds, std::optional<uint32_t> color = std::nullopt);
  static std::shared_ptr<graphics::Transition> createBlindsOut(double seconds, std::optional<uint32_t> color = std::nullopt);
  static std::shared_ptr<graphics::Transition> createBubblesIn(double seconds, std::optional<uint32_t> color = std::nullopt);
  static std::shared_ptr<graphics::Transition> createBubblesOut(double seconds, std::optional<uint32_t> color = std::nullopt);
  static std::shared_ptr<graphics::Transition> createCircleIn(double seconds, std::optional<uint32_t> color = std::nullopt);
  static std::shared_ptr<graphics::Transition> createCircleOut(double seconds, std::optional<uint32_t> color = std::nullopt);
  static std::shared_ptr<graphics::Transition> createRectangleIn(double seconds,
                                                                 std::optional<uint32_t> color = std::nullopt);
  static std::shared_ptr<graphics::Transition> createRectangleOut(double seconds,
                                                                  std::optional<uint32_t> color = std::nullopt);
  static std::shared_ptr<graphics::Transition> createPixelizeIn(double seconds, int32_t unused = 0);
  static std::shared_ptr<graphics::Transition> createPixelizeOut(double seconds, int32_t unused = 0);
  static std::shared_ptr<graphics::Transition> createSlideTransition(double seconds, const std::string& direction);
  static std::shared_ptr<graphics::Transition> createSlideUpTransition(double seconds);
  static std::shared_ptr<graphics::Transition> createSlideDownTransition(double seconds);
  static std::shared_ptr<graphics::Transition> createSlideLeftTransition(double seconds);
  static std::shared_ptr<graphics::Transition> createSlideRightTransition(double seconds);
  static std::shared_ptr<models::Actor> getCamera();
  static std::shared_ptr<models::Scene> getScene();
  static std::shared_ptr<models::Font> getFont(int32_t id);
  static int32_t getCurrentScene();
  static std::string getCurrentSceneName();
  static int32_t getIDForScene(const std::string& name);
  static int32_t getSceneWidth();
  static int32_t getSceneHeight();
  static int32_t getScreenWidth();
  static double getScreenX();
  static double getScreenY();
  static double getScreenXCenter();
  static double getScreenYCenter();
  static int32_t getStageWidth();
  static int32_t getStageHeight();
  static int32_t getStepSize();
  static void startShakingScreen(double intensity = 0.05, double seconds = 0.5);
  static void stopShakingScreen();
  static void toggleFullScreen();
  static void pause();
  static void unpause();
  static void pauseAll();
  static void unpauseAll();
  // Ends the program with exit code 0: the host's main loop ends after the current frame, and
  // the program returns through its normal end (the exit save, the teardown), wherever the
  // engine runs. Leaving the process from inside a frame would tear the engine and the static
  // tables down while the frame still uses them. A test may set the exit hook to watch the call
  // instead; with neither a hook nor a host there is no loop to end and nothing happens.
  static void exitGame();
  static inline std::function<void(int)> exitHook;
  static void setTimeScale(double scale);
  static void loadAtlas(int32_t id);
  static void unloadAtlas(int32_t id);
  static bool atlasIsLoaded(int32_t id);

  // ---- scripting interface: layers and tiles (ScriptLayers.cpp) -----------------------------
  // A layer that is null or of the wrong kind gives the answer for no tile, or nothing is done.
  static int32_t getTopLayer();
  static int32_t getMiddleLayer();
  static int32_t getBottomLayer();
  static std::shared_ptr<models::TileLayer> getTileLayerAt(const std::shared_ptr<models::RegularLayer>& layer);
  static models::Tile* getTileAt(int32_t row, int32_t col, const std::shared_ptr<models::RegularLayer>& layer);
  static bool tileExistsAt(int32_t row, int32_t col, const std::shared_ptr<models::RegularLayer>& layer);
  // A null layer: any interactive layer.
  static bool tileCollisionAt(int32_t row, int32_t col, const std::shared_ptr<models::RegularLayer>& layer);
  static int32_t getTileIDAt(int32_t row, int32_t col, const std::shared_ptr<models::RegularLayer>& layer);
  static int32_t getTileColIDAt(int32_t row, int32_t col, const std::shared_ptr<models::RegularLayer>& layer);
  static int32_t getTilesetIDAt(int32_t row, int32_t col, const std::shared_ptr<models::RegularLayer>& layer);
  static std::string getTileDataAt(int32_t row, int32_t col, const std::shared_ptr<models::RegularLayer>& layer);
  static int32_t getTileWidth();
  static int32_t getTileHeight();
  // floor(value / tile size); axis 0 is x, any other (or null) y.
  static int32_t getTilePosition(const core::Value& axis, double value);
  static int32_t getTilesetIDByName(const std::string& name);
  static void removeTileAt(int32_t row, int32_t col, const std::shared_ptr<models::RegularLayer>& layer);
  // A tileset id or tile number that names no tile leaves the cell empty.
  static void setTileAt(int32_t row, int32_t col, const std::shared_ptr<models::RegularLayer>& layer,
                        int32_t tilesetID, int32_t tileNumber);
  static void hideTileLayer(const std::shared_ptr<models::RegularLayer>& layer);
  static void showTileLayer(const std::shared_ptr<models::RegularLayer>& layer);
  static double getTileLayerOpacity(const std::shared_ptr<models::RegularLayer>& layer);
  static void fadeTileLayerTo(const std::shared_ptr<models::RegularLayer>& layer, double alpha, double seconds,
                              const core::Value& easing = core::Value());
  static void setScrollFactorForLayer(const std::shared_ptr<models::RegularLayer>& layer, double x, double y);
  // A null layer: every background layer of the scene.
  static void setScrollSpeedForBackground(const std::shared_ptr<models::RegularLayer>& layer, double xSpeed,
                                          double ySpeed);
  // The layer's blend mode (none: normal), and its tile grid's when it is an interactive layer.
  static void setBlendModeForLayer(const std::shared_ptr<models::RegularLayer>& layer,
                                   std::optional<platform::BlendMode> mode);
  // The colliding tile of a collision record at one of its contact points, or null; its metadata.
  static models::Tile* getTileForCollision(const std::shared_ptr<models::Collision>& event,
                                           const std::shared_ptr<models::CollisionPoint>& point);
  static std::string getTileDataForCollision(const std::shared_ptr<models::Collision>& event,
                                             const std::shared_ptr<models::CollisionPoint>& point);
  // A new empty interactive layer, or a layer showing the named background, at that order.
  static void addTileLayer(const std::string& layerName, int32_t order);
  static void addBackground(const std::string& backgroundName, const std::string& layerName, int32_t order);
  // Shows another image background on a background layer.
  static void changeBackground(const std::shared_ptr<models::RegularLayer>& layer, const std::string& backgroundName);
  // Repaints the background colour layer: nothing for ColorBackground::TRANSPARENT (-2); a
  // gradient to color2 when it is given and not -2; else one colour.
  static void setColorBackground(int32_t color, std::optional<int32_t> color2 = std::nullopt);
  // Where the drawing context draws until the engine next points it somewhere: an interactive
  // layer's overlay, the overlay of an actor's layer, or the scene's (transition) layer.
  static void setDrawingLayer(const std::shared_ptr<models::RegularLayer>& layer);
  static void setDrawingLayerToActorLayer(const std::shared_ptr<models::Actor>& actor);
  static void setDrawingLayerToSceneLayer();

  // ---- scripting interface: sounds (ScriptSounds.cpp); channels outside 0..31 are ignored ----
  static void playSound(const core::Value& sound);
  static void loopSound(const core::Value& sound);
  static void playSoundOnChannel(const core::Value& sound, int32_t channel);
  static void loopSoundOnChannel(const core::Value& sound, int32_t channel);
  static void stopSoundOnChannel(int32_t channel);
  static void stopAllSounds();
  static void pauseSoundOnChannel(int32_t channel);
  static void resumeSoundOnChannel(int32_t channel);
  static void setVolumeForChannel(double volume, int32_t channel);
  static void setVolumeForAllSounds(double volume);
  static void fadeInSoundOnChannel(int32_t channel, double seconds);
  static void fadeOutSoundOnChannel(int32_t channel, double seconds);
  // Volume in percent.
  static void fadeSoundOnChannel(int32_t channel, double seconds, double volume);
  static void fadeInForAllSounds(double seconds);
  static void fadeOutForAllSounds(double seconds);
  static void fadeForAllSounds(double seconds, double volume);
  static double getPositionForChannel(int32_t channel);
  static void setPositionForChannel(int32_t channel, double position);
  static int32_t getSoundLength(const core::Value& sound);
  static int32_t getSoundLengthForChannel(int32_t channel);
  static core::Value getSound(int32_t id);
  static core::Value getSoundByName(const std::string& name);

  // ---- scripting interface: saved games (ScriptSaves.cpp) ------------------------------------
  // onComplete: a function of one boolean, or null. A refused store name raises
  // "Error #2134: Cannot create SharedObject." to the caller.
  static void saveGame(const std::string& name, const core::Value& onComplete = core::Value());
  static void loadGame(const std::string& name, const core::Value& onComplete = core::Value());
  static void saveData(const std::string& name, const std::string& tag, const core::Value& value,
                       const core::Value& onComplete = core::Value());
  static core::Value loadData(const std::string& name, const std::string& tag,
                              const core::Value& onComplete = core::Value());
  static bool checkData(const std::string& name, const std::string& tag);

  // ---- scripting interface: web links and outside services (ScriptWeb.cpp) -------------------
  static void openURLInBrowser(const std::string& url);
  // onComplete receives a map { url, status, data } once the response arrived; null: the default.
  static void visitURL(const std::string& url, const core::Value& onComplete = core::Value());
  static void postToURL(const std::string& url, const core::Value& data = core::Value(),
                        const core::Value& onComplete = core::Value());
  static void defaultURLHandler(const core::Value& event);
  static void simpleTweet(const std::string& message, const std::string& url);
  static std::string gameURL() { return std::string(); }
  // The browser launcher and the HTTP client the web calls use; made on first use (a launching
  // opener) unless a host or test installs its own. updateWeb, called by the frame loop between
  // frames, delivers the finished requests' callbacks.
  static platform::UrlOpener& urlOpener();
  static void useUrlOpener(std::unique_ptr<platform::UrlOpener> opener);
  static platform::HttpClient& httpClient();
  static int updateWeb();
  static inline std::string tweetAddress = "https://twitter.com/home?status=";
  static std::string kongregateGetUsername() { return "Guest"; }
  static int32_t kongregateGetUserID() { return 0; }
  static bool kongregateIsGuest() { return true; }
  static void kongregateSubmitStat(const std::string&, double) {}
  static void newgroundsHelper(const core::Value&) {}
  static void newgroundsSetMedalPosition(int32_t, int32_t) {}
  static void newgroundsSubmitScore(const std::string&, double) {}
  static void newgroundsShowScore(const std::string&) {}
  static void newgroundsUnlockMedal(const std::string&) {}
  static std::string gameCenterGetPlayerID() { return "None"; }
  static std::string gameCenterGetPlayerName() { return "None"; }
  static bool gameCenterIsAuthenticated() { return false; }
  static void gameCenterSubmitScore(double, const std::string&) {}
  static void gameCenterSubmitAchievement(const std::string&, double) {}
  static void gameCenterShowLeaderboard(const std::string&) {}
  static void gameCenterShowBanner(const std::string&, const std::string&) {}
  static void showGPGLeaderboard(const std::string&) {}
  static void submitGPGScore(const std::string&, int32_t) {}
  static void unlockGPGAchievement(const std::string&) {}
  static void incrementGPGAchievement(const std::string&, int32_t) {}
  static void updateGPGEvent(const std::string&, int32_t) {}
  static core::ListRef getCompletedGPGQuests();
  static bool getGPGConnectionInfo(int32_t) { return false; }
  static void showAlert(const std::string&, const std::string&) {}
  static void vibrate(double) {}
  static void setKeyboardText(const std::string&) {}

  // ---- scripting interface: attached images, filters and image data (ScriptImages.cpp) -------
  // Positions of attached images are scene units. A none image makes a function return at once
  // (the order query answers -1). Easing is an easing object or null (linear).
  using Image = std::shared_ptr<platform::BitmapData>;
  using Wrapper = std::shared_ptr<graphics::BitmapWrapper>;
  using Filter = std::shared_ptr<platform::BitmapFilter>;
  static void attachImageToActor(const Wrapper& img, const std::shared_ptr<models::Actor>& actor, int32_t x,
                                 int32_t y, int32_t pos = 1);
  static void attachImageToHUD(const Wrapper& img, int32_t x, int32_t y);
  // Only an interactive layer takes an image; any other layer, or none, does nothing.
  static void attachImageToLayer(const Wrapper& img, const std::shared_ptr<models::RegularLayer>& layer, int32_t x,
                                 int32_t y, int32_t pos = 1);
  static void removeImage(const Wrapper& img);
  static void bringImageBack(const Wrapper& img);
  static void bringImageForward(const Wrapper& img);
  static void bringImageToBack(const Wrapper& img);
  static void bringImagetoFront(const Wrapper& img);
  static int32_t getOrderForImage(const Wrapper& img);
  static void setOrderForImage(const Wrapper& img, int32_t order);
  static void setOriginForImage(const Wrapper& img, double x, double y);
  static void setXForImage(const Wrapper& img, double x);
  static void setYForImage(const Wrapper& img, double y);
  static void moveImageTo(const Wrapper& img, double x, double y, double duration = 1,
                          const core::Value& easing = core::Value());
  static void moveImageBy(const Wrapper& img, double x, double y, double duration = 1,
                          const core::Value& easing = core::Value());
  static void spinImageTo(const Wrapper& img, double angle, double duration = 1,
                          const core::Value& easing = core::Value());
  static void spinImageBy(const Wrapper& img, double angle, double duration = 1,
                          const core::Value& easing = core::Value());
  static void fadeImageTo(const Wrapper& img, double value, double duration = 1,
                          const core::Value& easing = core::Value());
  static void growImageTo(const Wrapper& img, double scaleX = 1, double scaleY = 1, double duration = 1,
                          const core::Value& easing = core::Value());
  static void setFilterForImage(const Wrapper& img, const Filter& filter);
  static void clearFiltersForImage(const Wrapper& img);
  static std::shared_ptr<platform::ColorMatrixFilter> createBrightnessFilter(double amount);
  static std::shared_ptr<platform::ColorMatrixFilter> createHueFilter(double h);
  static std::shared_ptr<platform::ColorMatrixFilter> createSaturationFilter(double s);
  static std::shared_ptr<platform::ColorMatrixFilter> createTintFilter(int32_t color, double amount = 1);
  static std::shared_ptr<platform::ColorMatrixFilter> createGrayscaleFilter();
  static std::shared_ptr<platform::ColorMatrixFilter> createNegativeFilter();
  static std::shared_ptr<platform::ColorMatrixFilter> createSepiaFilter();

  // Image data: sizes and positions of the functions marked "scaled" are scene units while
  // imageApiAutoscale is on. Sizes from scripts and from text are bounded (an empty image, traced).
  static Image newImage(int32_t width, int32_t height);  // scaled
  static Image getImageForActor(const std::shared_ptr<models::Actor>& actor);
  static Image getSubImage(const Image& img, int32_t x, int32_t y, int32_t width, int32_t height);  // scaled
  static Image getExternalImage(const std::string& filename);
  // onComplete (a function of one image) runs between frames, from updateWeb, once the picture
  // arrived and decoded; a failed load calls nothing.
  static void loadImageFromURL(const std::string& url, const core::Value& onComplete);
  static Image captureScreenshot();
  static void clearImage(const Image& img);
  static void clearImagePartially(const Image& img, int32_t x, int32_t y, int32_t width, int32_t height);  // scaled
  static void clearImageUsingMask(const Image& img, const Image& mask, int32_t x, int32_t y);              // scaled
  static void retainImageUsingMask(const Image& img, const Image& mask, int32_t x, int32_t y);             // scaled
  // blendMode: a blend-mode number or null (normal drawing); 10 merges the source over dest.
  static void drawImageOnImage(const Image& source, const Image& dest, int32_t x, int32_t y,
                               const core::Value& blendMode = core::Value());  // scaled
  static void drawTextOnImage(const Image& img, const std::string& text, int32_t x, int32_t y,
                              const std::shared_ptr<models::Font>& font);  // scaled
  static void fillImage(const Image& img, int32_t color);
  static void filterImage(const Image& img, const Filter& filter);
  static void flipImageHorizontal(const Image& img);
  static void flipImageVertical(const Image& img);
  static Image resizeImage(const Image& img, double xScale = 1, double yScale = 1, bool smoothing = true);
  static int32_t imageGetPixel(const Image& img, int32_t x, int32_t y);              // scaled
  static void imageSetPixel(const Image& img, int32_t x, int32_t y, int32_t color);  // scaled, in blocks
  static void imageSwapColor(const Image& img, int32_t fromColor, int32_t toColor);
  static std::string imageToText(const Image& img);
  static Image imageFromText(const std::string& text);
  static void addBackgroundFromImage(const Image& img, bool tile, const std::string& layerName, int32_t order);
  static void changeBackgroundImage(const std::shared_ptr<models::RegularLayer>& layer, const Image& img);

  // ---- image calls by name: their own table (ScriptImages.cpp), which getStatic joins -------
  // Each takes untyped arguments; a missing or null optional argument takes its default.
  struct StaticMember {
    std::string_view name;
    core::Value (*call)(std::span<const core::Value> args) = nullptr;
  };
  static std::span<const StaticMember> imageStatics();

  // ---- static state --------------------------------------------------------------------------
  static inline Engine* engine = nullptr;
  static inline std::shared_ptr<models::Actor> lastCreatedActor;
  static inline core::Value lastCreatedRegion, lastCreatedJoint, lastCreatedTerrainRegion;
  // The image functions' switch (the one graphics::ImageData reads).
  static bool& imageApiAutoscale;
  static inline double mpx = 0, mpy = 0, mrx = 0, mry = 0;
  // Scratch objects, made once for the run (resetStatics keeps them).
  static const std::shared_ptr<ScratchVector> dummyVec;
  static const std::shared_ptr<ScratchRectangle> dummyRect;
  static const std::shared_ptr<ScratchPoint> dummyPoint;
  static void resetStatics();
  // The statics by name: each function of the scripting interface reads as a function value, the
  // static state above as its value; an unknown name reads as null. Only the static state can be
  // written: any other name raises "Invalid field:" + name. (ScriptStatics.cpp)
  static core::Value getStatic(std::string_view name);
  static void setStatic(std::string_view name, const core::Value& value);
  // Registers Script, ActorScript and SceneScript under their dotted names.
  static void registerClasses();

  // ---- instance fields -----------------------------------------------------------------------
  core::MapRef propertyChangeListeners;
  // [listener, [list of the first key, list of the second key]] for every two-key listener.
  core::ListRef equalityPairs;
  bool checkProperties = false;
  core::MapRef nameMap;
  core::MapRef attributeTweens;
  bool scriptInit = false;

  // Used by the frame while the script is constructed.
  void declare(DeclaredMember member) { declared_.push_back(std::move(member)); }
  // Enters display name -> field name in nameMap, as a constructor does for each attribute.
  void enterName(std::string_view display, std::string_view field);

  // The tables of a script that a new script of the same behaviour replaces. A recycled actor
  // gets new scripts every time it comes back; when nothing but the old script holds its
  // tables, the new one takes them over instead of making its own: the three listener and tween
  // tables emptied, the name table as it is (the same class enters the same names, which are
  // then only checked; entries that differ are made anew). No one can tell them from new ones,
  // and the new script is a new object all the same, so what was bound to the old one stops.
  struct Tables {
    core::MapRef propertyChangeListeners, nameMap, attributeTweens;
    core::ListRef equalityPairs;
    std::vector<DeclaredMember> declared;
  };
  // Moves out each table only this script holds (the script is about to go).
  void giveUpTables(Tables& into);
  // While one exists, the next script constructed on this thread takes `tables` over.
  class TakeOver {
   public:
    explicit TakeOver(Tables& tables);
    ~TakeOver();
    TakeOver(const TakeOver&) = delete;
    TakeOver& operator=(const TakeOver&) = delete;
  };
  // Ends a take-over once the constructor has run: name entries it did not confirm go.
  void settleNames();

 protected:
  // Appends a function to a list and records it on this script's actor.
  void addRecorded(const core::ListRef& list, const core::Value& fn);
  void traceNullTarget(const char* what) const;

 private:
  const DeclaredMember* findDeclared(std::string_view name) const;
  // Replaces a taken-over name table by a new one holding only its confirmed entries.
  void renewNames();
  std::weak_ptr<Behavior> wrapper_;
  std::vector<DeclaredMember> declared_;
  // While a taken-over name table is checked: its entries confirmed so far (they are its first
  // ones) and whether the check is still under way.
  size_t namesConfirmed_ = 0;
  bool checkingNames_ = false;
};

class ActorScript : public Script {
  CORE_REFLECTED_CLASS()
 public:
  explicit ActorScript(std::shared_ptr<models::Actor> actor = nullptr);
  void disableThisBehavior() override;
  std::shared_ptr<models::Actor> ownActor() const override { return actor; }
  void blankAfterEmptyCreation() override;

  core::Value shout(const std::string& message, const core::Value& args = core::Value());
  core::Value getValue(const std::string& behaviorName, const std::string& attributeName);
  void setValue(const std::string& behaviorName, const std::string& attributeName, const core::Value& value);

  std::shared_ptr<models::Actor> actor;
};

class SceneScript : public Script {
  CORE_REFLECTED_CLASS()
};

using ScriptPtr = std::shared_ptr<Script>;

// Completes the class record of a generated scene or actor-type event script whose factory is
// set: its empty creation (an instance made by the factory from no arguments, then blanked) and
// its member-name list (that of such an instance). `self` is the record's final address.
void describeEventScriptRecord(core::ClassInfo& record, const core::ClassInfo* self);
// True for the names of generated event script classes ("scripts.SceneEvents_" or
// "scripts.ActorEvents_" and a number).
bool isEventScriptName(std::string_view dottedName);

}  // namespace virelon::behavior
