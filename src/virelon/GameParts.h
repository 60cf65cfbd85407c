#pragma once
// The parts of a running game that other subsystems build: what a loaded scene does in each
// fixed step and frame beyond its layers and tiles (tweens, physics, regions, actors, their
// drawing), scene transitions and the drawing context. The engine reaches them only through
// these interfaces; the stand-ins (standInParts) keep the engine, its frame loop and its input
// running with a scene of layers and tiles only, until each subsystem replaces its part.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Value.h"

namespace platform {
class AssetLibrary;
class Graphics;
}  // namespace platform

namespace virelon {

class Engine;
namespace models {
class Scene;
}

// A scene transition. The plain one does nothing; with duration 0 it is active and complete at once.
class Transition {
 public:
  explicit Transition(double durationSeconds = 0);
  virtual ~Transition() = default;

  virtual void start() {}
  virtual void cleanup() {}
  virtual void update(double /*elapsedMs*/) {}
  virtual void draw() {}

  bool isActive() const { return active_; }
  bool isComplete() const { return complete_; }
  void deactivate() { active_ = false; }
  void reset() { complete_ = false; }

  double duration;

 protected:
  bool active_;
  bool complete_;
};

// A timed task as the fixed step advances it (the scripting interface's timed tasks derive).
class ScheduledTask {
 public:
  virtual ~ScheduledTask() = default;
  // Set once the task has run for the last time or its actor is gone.
  virtual bool done() const = 0;
  virtual void update(int32_t elapsedMs) = 0;
};

// The one drawing context handed to draw listeners: the fields the engine sets before each call.
struct DrawingContext {
  platform::Graphics* graphics = nullptr;
  double x = 0, y = 0;
  double scaleX = 1, scaleY = 1;
  double alpha = 1;
  double strokeSize = 0;
  uint32_t fillColor = 0;
  uint32_t strokeColor = 0;
  core::Value font;
  core::Value defaultFont;
  bool drawActor = false;
  core::Value actor;

  void resetSettings() {
    alpha = 1.0;
    strokeSize = 0;
    fillColor = 0;
    strokeColor = 0;
    font = defaultFont;
  }
};

// What the current scene contributes to a fixed step and a frame, in the places Engine::update,
// Engine::postUpdate and Engine::draw call them. Every operation of the base does nothing.
class SceneContent {
 public:
  virtual ~SceneContent() = default;

  // ---- fixed step, in this order (between them the engine runs its own parts) --------------
  virtual void updateTweens(int32_t /*elapsedMs*/) {}
  // The physics world's screen box, physics units. Only called with the physics world on.
  virtual void setScreenBounds(double /*lowerX*/, double /*lowerY*/, double /*upperX*/, double /*upperY*/) {}
  // The world step of 0.01 s with 3 velocity and 3 position iterations, clearing forces, and the
  // debug view when asked. Only called with the physics world on.
  virtual void stepPhysics(bool /*debugDraw*/) {}
  virtual void updateRegions(double /*elapsedMs*/) {}
  // Empties the step's collision bookkeeping.
  virtual void clearCollisionPairs() {}
  virtual void updateAnimationClocks(double /*elapsedMs*/) {}
  // Every actor's own update with its on-screen test, recycling and the step's dead list.
  virtual void updateActors(double /*elapsedMs*/) {}
  // Stops collision handling of the actors found dead in this step.
  virtual void disableDeadActors() {}

  // ---- frame ---------------------------------------------------------------------------------
  // Refreshes the actors' bitmaps and drawing transforms and removes dead actors.
  virtual void refreshActors() {}
  // Calls the actors' drawing listeners with the context placed at each actor.
  virtual void drawActors(DrawingContext& /*g*/) {}
  // Ages the cache of drawn texts by one frame.
  virtual void visitStringCache() {}

  // ---- pausing and screen scale ---------------------------------------------------------------
  virtual void pauseActors() {}
  virtual void unpauseActors() {}
  // After the asset scale changed: the actors re-place themselves.
  virtual void scaleChanged() {}
};

struct GameParts {
  // What a scene just loaded (its model filled, its layers in the display tree) adds to the
  // steps and frames: the actors, regions, physics and behaviours of the scene. Null: nothing.
  std::function<std::unique_ptr<SceneContent>(Engine& engine, models::Scene& scene)> sceneContent;
  // Resets the static state of the classes of other subsystems, in the reload's order (script
  // interface, drawing context, actors, fonts, game model, sound channels, animations, collisions,
  // tile layers, tweens, utilities).
  std::function<void()> resetStatics;
};

// Stand-ins: a loaded scene has nothing beyond its layers and tiles.
GameParts standInParts();

}  // namespace virelon
