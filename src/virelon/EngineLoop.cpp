// Engine: the frame loop, the fixed step, drawing, and pausing.
#include <algorithm>
#include <random>

#include "core/Listeners.h"
#include "core/Numbers.h"
#include "platform/display/Stage.h"
#include "virelon/Engine.h"
#include "virelon/Input.h"
#include "virelon/app/Host.h"
#include "virelon/app/Universal.h"
#include "virelon/models/Media.h"
#include "virelon/models/scene/Layers.h"

namespace virelon {
namespace {

// The fixed seed makes the sequence of shake offsets the same in every run; the generator is
// shared, so a later shake continues the sequence instead of restarting it.
std::mt19937& shakeRandom() {
  static std::mt19937 random(20240601u);
  return random;
}

}  // namespace

void Engine::onUpdate() {
  const double currentTime = app::Universal::host != nullptr ? double(app::Universal::host->getTimer()) : lastTime;
  // A stall adds at most kMaxFrameTime to acc in one frame, which limits the catch-up steps it
  // causes.
  const double elapsed = std::min(kMaxFrameTime, currentTime - lastTime);
  acc += elapsed;
  elapsedTime = elapsed;
  totalElapsedTime += core::toInt32(elapsed);
  // Sounds that ended since the last frame report it now, on this thread.
  if (models::Media::audio) models::Media::audio->update(elapsed);

  // A leaving transition takes precedence: the entering one is not looked at until leave is null.
  // If loadScene returns false, the frame ends here without a step or a draw.
  if (leave) {
    if (leave->isComplete()) {
      leave->deactivate();
      // The scene hand-over (entering transition, cleanup, loading) belongs to the scene life
      // cycle; until it exists the transition simply ends here.
      leave = nullptr;
      if (!loadScene(sceneToEnter)) return;
    }
  } else {
    if (enter && enter->isComplete()) {
      enter->deactivate();
      enter->cleanup();
      enter = nullptr;
    }
    if (!sceneInitialized) return;
  }
  postUpdate(currentTime);
}

// Spends acc in fixed steps and carries the rest over to the next frame, then draws once however
// many steps ran. With a step of 10, an acc of 25 gives two steps and leaves 5, while exactly 10
// waits for the next frame.
void Engine::postUpdate(double currentTime) {
  const double step = STEP_SIZE;
  while (acc > step) {
    update(step);
    acc -= step;
    Input::update();
  }
  lastTime = currentTime;
  if (scene) scene->refreshActors();
  draw();
}

void Engine::update(double elapsed) {
  if (!scene) return;
  scene->updateTweens(core::toInt32(elapsed));
  if (!NO_PHYSICS) {
    // Dividing by SCALE and then by physicsScale turns camera units into physics units. With
    // cameraX 200, SCALE 2, physicsScale 10, no padding and screenWidth 640, the box runs from 10
    // to 74.
    const double lowerX = (cameraX / SCALE - paddingLeft) / physicsScale;
    const double lowerY = (cameraY / SCALE - paddingTop) / physicsScale;
    scene->setScreenBounds(lowerX, lowerY, lowerX + (paddingRight + screenWidth + paddingLeft) / physicsScale,
                           lowerY + (paddingBottom + screenHeight + paddingTop) / physicsScale);
  }
  pointerStep();
  runTimedTasks();
  pollKeys();
  core::invokeListeners(whenUpdatedListeners, elapsed);
  if (!scene) return;  // a listener may have ended the scene (game reload)
  if (!NO_PHYSICS) scene->stepPhysics(DEBUG_DRAW);
  scene->updateRegions(elapsed);
  scene->clearCollisionPairs();
  scene->updateAnimationClocks(elapsed);
  scene->updateActors(elapsed);
  // The flag set by pollKeys stays up through updateActors, so code run from there can tell that
  // the keys were already polled in this step.
  keyPollOccurred = false;
  scene->disableDeadActors();
  updateTiles(elapsed);
  if (leave && leave->isActive()) {
    leave->update(elapsed);
  } else if (enter && enter->isActive()) {
    enter->update(elapsed);
  }
  // Layers follow the camera only after listeners and actors have run, so a camera move made
  // earlier in this step already counts.
  for (const auto& [id, layer] : layers) layer->updatePosition(cameraX, cameraY, elapsed);
  if (!NO_PHYSICS && DEBUG_DRAW && debugLayer) {
    debugLayer->setX(-cameraX);
    debugLayer->setY(-cameraY);
  }
  shakeStep();
}

void Engine::pointerStep() {
  const double px = core::toInt32(Input::mouseX / SCALE);
  const double py = core::toInt32(Input::mouseY / SCALE);
  if (Input::mousePressed) {
    // The scripting interface's press position (Script.mpx, mpy) is kept by that subsystem.
    core::invokeListeners(whenMousePressedListeners);
  }
  if (Input::mouseReleased) core::invokeListeners(whenMouseReleasedListeners);
  if (px != mx || py != my) {
    // Stored before the listeners run, so they read the new position. Moves too small to change
    // the whole-number position raise no event.
    mx = px;
    my = py;
    core::invokeListeners(whenMouseMovedListeners);
    // The step in which the button goes down counts as a press, not as a drag.
    if (Input::mouseDown && !Input::mousePressed) core::invokeListeners(whenMouseDraggedListeners);
  }
}

void Engine::runTimedTasks() {
  for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(tasks.size()); ++i) {
    const std::shared_ptr<ScheduledTask> task = tasks[size_t(i)];  // held: the task may end the list's entry
    bool finished = task == nullptr || task->done();
    if (!finished) {
      task->update(STEP_SIZE);
      finished = task->done();
    }
    if (finished) {
      // Searched for again by pointer, because the task's update may have changed the list and
      // made the index stale. Null entries are dropped here too.
      if (const auto it = std::find(tasks.begin(), tasks.end(), task); it != tasks.end()) tasks.erase(it);
      // The following entries have moved down by one, so the index steps back to avoid skipping
      // one. It can reach -1, hence the signed type.
      --i;
    }
  }
}

void Engine::pollKeys() {
  if (!hasKeyPressedListeners || !whenKeyPressedListeners) return;
  // The size is read again on each pass because a listener may add or remove keys.
  for (size_t i = 0; i < whenKeyPressedListeners->size(); ++i) {
    const auto& entry = whenKeyPressedListeners->entryAt(i);
    const bool isPressed = Input::pressed(entry.key);
    const bool isReleased = Input::released(entry.key);
    if (!isPressed && !isReleased) continue;
    const core::Value list = entry.value;  // held: a listener may change the map
    if (list.isList()) core::invokeListeners(list.asList(), isPressed, isReleased);
  }
  keyPollOccurred = true;
}

void Engine::shakeStep() {
  if (!isShaking) return;
  shakeTimer -= STEP_SIZE;
  if (shakeTimer > 0) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double r1 = unit(shakeRandom());
    const double r2 = unit(shakeRandom());
    // Maps a random number from 0 to 1 onto an offset of either sign. With intensity 0.05, width
    // 640 and SCALE 1, x falls between -32 and 32.
    master->setX(SCALE * (2 * shakeIntensity * screenWidth * r1 - screenWidth * shakeIntensity));
    master->setY(SCALE * (2 * shakeIntensity * screenHeight * r2 - screenHeight * shakeIntensity));
  } else {
    isShaking = false;
    master->setX(0);
    master->setY(0);
  }
}

void Engine::draw() {
  for (const auto& layer : interactiveLayers) layer->overlay->graphics().clear();
  if (hudLayer) hudLayer->overlay->graphics().clear();
  transitionLayer->graphics().clear();
  // Drawing starts on the transition layer, and the same target is set again below because
  // drawActors receives g by reference and may leave it pointing elsewhere.
  g.graphics = &transitionLayer->graphics();
  g.resetSettings();
  if (scene) {
    scene->drawActors(g);
  }
  drawTileLayers(tileUpdated);
  tileUpdated = false;
  g.graphics = &transitionLayer->graphics();
  g.drawActor = false;
  g.actor = core::Value();
  g.x = g.y = 0;
  g.resetSettings();
  // The drawing context object itself is the drawing subsystem's; until then listeners get null.
  core::invokeListeners(whenDrawingListeners, core::Value(), 0, 0);
  if (scene) scene->visitStringCache();
  if (leave && leave->isActive()) {
    leave->draw();
  } else if (enter && enter->isActive()) {
    enter->draw();
  }
}

bool Engine::isTransitioning() const { return (enter && enter->isActive()) || (leave && leave->isActive()); }

void Engine::pause() {
  // A pause requested during a transition is dropped, not postponed: no flag is set and no
  // listener is called.
  if (isTransitioning()) return;
  paused = true;
  if (scene) scene->pauseActors();
  core::invokeListeners(whenPausedListeners, true);
}

void Engine::unpause() {
  paused = false;
  if (scene) scene->unpauseActors();
  core::invokeListeners(whenPausedListeners, false);
}

}  // namespace virelon
