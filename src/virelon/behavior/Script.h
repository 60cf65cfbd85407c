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

namespace virelon {
class Engine;
namespace graphics {
class Transition;
}
namespace models {
class Actor;
class ActorType;
class Group;
}  // namespace models
}  // namespace virelon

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

  // ---- static state --------------------------------------------------------------------------
  static inline Engine* engine = nullptr;
  static inline std::shared_ptr<models::Actor> lastCreatedActor;
  static inline core::Value lastCreatedRegion, lastCreatedJoint, lastCreatedTerrainRegion;
  static inline bool imageApiAutoscale = true;
  static inline double mpx = 0, mpy = 0, mrx = 0, mry = 0;
  static void resetStatics();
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

 protected:
  // Appends a function to a list and records it on this script's actor.
  void addRecorded(const core::ListRef& list, const core::Value& fn);
  void traceNullTarget(const char* what) const;

 private:
  const DeclaredMember* findDeclared(std::string_view name) const;
  std::weak_ptr<Behavior> wrapper_;
  std::vector<DeclaredMember> declared_;
};

class ActorScript : public Script {
  CORE_REFLECTED_CLASS()
 public:
  explicit ActorScript(std::shared_ptr<models::Actor> actor = nullptr);
  void disableThisBehavior() override;
  std::shared_ptr<models::Actor> ownActor() const override { return actor; }

  core::Value shout(const std::string& message, const core::Value& args = core::Value());
  core::Value getValue(const std::string& behaviorName, const std::string& attributeName);
  void setValue(const std::string& behaviorName, const std::string& attributeName, const core::Value& value);

  std::shared_ptr<models::Actor> actor;
};

class SceneScript : public Script {
  CORE_REFLECTED_CLASS()
};

using ScriptPtr = std::shared_ptr<Script>;

}  // namespace virelon::behavior
