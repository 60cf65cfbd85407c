// Engine: the frame loop, the fixed step, drawing, and pausing.
#include <algorithm>
#include <cmath>

#include "core/Listeners.h"
#include "core/Numbers.h"
#include "core/Pool.h"
#include "core/Random.h"
#include "core/Scratch.h"
#include "platform/display/Stage.h"
#include "virelon/engine/Engine.h"
#include "virelon/graphics/shaders/PostProcess.h"
#include "virelon/input/Input.h"
#include "virelon/app/Host.h"
#include "virelon/behavior/Script.h"
#include "virelon/app/Universal.h"
#include "virelon/graphics/G.h"
#include "virelon/Config.h"
#include "virelon/engine/Engine.h"
#include "virelon/models/Media.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/scene/Layers.h"
#include "virelon/utils/motion/Tween.h"

namespace virelon {

void Engine::onUpdate() {
  double currentTime = app::Universal::host != nullptr ? double(app::Universal::host->getTimer()) : lastTime;
  if (firstPicture_ == FirstPicture::Drawn) {
    // The last frame drew the scene's first picture: its time runs from when that picture was on
    // the screen, not from the end of its load (a window takes longer over a scene's first
    // picture, its images going to the graphics card, and nobody has seen the scene meanwhile).
    firstPicture_ = FirstPicture::Shown;
    if (app::Universal::host != nullptr) lastTime = std::max(lastTime, double(app::Universal::host->frameShownAt()));
  }
  const double elapsed = std::min(kMaxFrameTime, currentTime - lastTime);
  acc += elapsed;
  elapsedTime = elapsed;
  totalElapsedTime += core::toInt32(elapsed);
  // Sounds that ended since the last frame report it now, on this thread.
  if (models::Media::audio) models::Media::audio->update(elapsed);
  // Web requests that finished since the last frame call their handlers now, on this thread.
  behavior::Script::updateWeb();

  if (leave) {
    if (leave->isComplete()) {
      leave->deactivate();
      enterScene();
      // A scene that could not be loaded stopped the frames: nothing more of this one runs.
      if (!sceneInitialized) return;
      // The time the scene took to load is none of its own: its steps count from the end of it.
      if (app::Universal::host != nullptr) currentTime = double(app::Universal::host->getTimer());
      firstPicture_ = FirstPicture::Undrawn;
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

void Engine::postUpdate(double currentTime) {
  const double step = STEP_SIZE;
  while (acc > step) {
    update(step);
    acc -= step;
    Input::update();
    if (app::Universal::host != nullptr) app::Universal::host->stepTaken();
  }
  lastTime = currentTime;
  refreshActors();
  draw();
  if (firstPicture_ == FirstPicture::Undrawn) firstPicture_ = FirstPicture::Drawn;
  if (framesToGraphicsRelease_ > 0 && --framesToGraphicsRelease_ == 0) releaseUnshownGraphics();
  // Blocks freed since the last collection (by the driver, late, among others) give their pages
  // back within half a second once they add up to a megabyte.
  if (++framesToHeapCheck_ >= kFramesBetweenHeapChecks) {
    framesToHeapCheck_ = 0;
    core::heap::trimIfGrown(kHeapGrowthToCollect);
  }
}

void Engine::update(double elapsed) {
  if (!scene) return;
  utils::motion::TweenManager::update(core::toInt32(elapsed));
  if (!NO_PHYSICS) updateScreenBounds();
  pointerStep();
  runTimedTasks();
  pollKeys();
  core::invokeListeners(whenUpdatedListeners, elapsed);
  if (!scene) return;  // a listener may have ended the scene (game reload)
  stepPhysics(elapsed);  // the world step, when there is a world; the regions in both modes
  disableCollisionList.clear();
  collisionPairs.clear();
  models::Animation::updateAll(elapsed);
  updateActors(elapsed);
  keyPollOccurred = false;
  for (const auto& actor : disableCollisionList) actor->handlesCollisions = false;
  updateTiles(elapsed);
  if (leave && leave->isActive()) {
    leave->update(elapsed);
  } else if (enter && enter->isActive()) {
    enter->update(elapsed);
  }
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
  behavior::Script::notePointer(px, py, Input::mousePressed, Input::mouseReleased);
  if (Input::mousePressed) core::invokeListeners(whenMousePressedListeners);
  if (Input::mouseReleased) core::invokeListeners(whenMouseReleasedListeners);
  if (px != mx || py != my) {
    mx = px;
    my = py;
    core::invokeListeners(whenMouseMovedListeners);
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
      if (const auto it = std::find(tasks.begin(), tasks.end(), task); it != tasks.end()) tasks.erase(it);
      --i;
    }
  }
}

void Engine::pollKeys() {
  if (!hasKeyPressedListeners || !whenKeyPressedListeners) return;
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
    const double r1 = core::randomFloat();
    const double r2 = core::randomFloat();
    master->setX(SCALE * (2 * shakeIntensity * screenWidth * r1 - screenWidth * shakeIntensity));
    master->setY(SCALE * (2 * shakeIntensity * screenHeight * r2 - screenHeight * shakeIntensity));
  } else {
    stopShakingScreen();
  }
}

void Engine::updateActors(double elapsed) {
  const double left = cameraX / SCALE - paddingLeft, top = cameraY / SCALE - paddingTop;
  const double right = cameraX / SCALE + screenWidth + paddingRight;
  const double bottom = cameraY / SCALE + screenHeight + paddingBottom;
  if (updateOrderVersion_ != actorsVersion_ || updateOrder_.size() != allActors.size()) {
    updateOrder_.clear();
    for (const auto& [id, actor] : allActors) updateOrder_.emplace_back(id, actor.get());
    updateOrderVersion_ = actorsVersion_;
  }
  const uint64_t version = actorsVersion_;
  // The walk goes over the table as it was when the step began; an actor that an earlier
  // actor's update took out of play (or replaced under its id) is not updated. The walk's
  // pointers stay good while it runs: whatever leaves the table meanwhile is held until it ends.
  ++actorWalks_;
  struct EndWalk {
    Engine& engine;
    ~EndWalk() {
      if (--engine.actorWalks_ == 0) engine.heldDuringWalk_.clear();
    }
  } endWalk{*this};
  const size_t count = updateOrder_.size();
  // The actors just ahead fetch what their updates will read (see prefetchStepStates): the four
  // after the one updated, in a window that slides on by one actor a turn, so that each is looked
  // up in the order once. An actor gone from the table meanwhile is still held, so its memory may
  // be read. A walk of a few hundred actors finds their state in the core's own cache from the
  // step before: it fetches nothing, which would only cost it the instructions.
  const bool fetchAhead = count > kFetchAheadFrom;
  const auto listedAt = [this, fetchAhead](size_t k) {
    return fetchAhead && k < updateOrder_.size() ? updateOrder_[k].second : nullptr;
  };
  const models::Actor* next = listedAt(1);
  const models::Actor* second = listedAt(2);
  const models::Actor* third = listedAt(3);
  for (size_t i = 0; i < count && i < updateOrder_.size(); ++i) {
    if (fetchAhead) {
      const models::Actor* fourth = listedAt(i + 4);
      models::Actor::prefetchStepStates(next, second, third, fourth);
      next = second;
      second = third;
      third = fourth;
    }
    const auto [id, actor] = updateOrder_[i];
    if (actor == nullptr) continue;
    if (version != actorsVersion_) {
      const auto it = allActors.find(id);
      if (it == allActors.end() || it->second.get() != actor) continue;
    }
    if (actor->dead || actor->recycled) continue;
    const bool bodiless = actor->physicsMode == models::kNormalPhysics && actor->body == nullptr;
    const bool active = actor->physicsMode != models::kNormalPhysics || (!bodiless && actor->body->IsEnabled());
    const bool onScreen = !bodiless && active && actor->colX + actor->cacheWidth >= left &&
                          actor->colY + actor->cacheHeight >= top && actor->colX < right && actor->colY < bottom;
    actor->isOnScreenCache = onScreen || actor->isHUD;
    if (!bodiless) {
      if (actor->killLeaveScreen && !onScreen) {
        recycleActor(std::static_pointer_cast<models::Actor>(actor->shared_from_this()));
      } else {
        // Normal physics: updated while the world keeps its body active, even off screen.
        const bool update = actor->physicsMode == models::kNormalPhysics ? active : onScreen;
        // Only a region overrides the update: any other actor's is called directly, so the step
        // does not read the actor's class table, a line of memory of its own.
        if (update || actor->alwaysSimulate || actor->isHUD) {
          if (actor->isRegion) actor->innerUpdate(elapsed, false);
          else actor->Actor::innerUpdate(elapsed, false);
        }
      }
    }
    if (actor->dead) disableCollisionList.push_back(std::static_pointer_cast<models::Actor>(actor->shared_from_this()));
  }
}

void Engine::refreshActors() {
  // Removing an actor changes the table: walk a copy of it.
  core::ScratchList list(actorWalk_);
  for (const auto& [id, actor] : allActors) list->push_back(actor);
  for (const models::ActorPtr& actor : *list) {
    if (!actor || (actor->physicsMode == models::kNormalPhysics && actor->body == nullptr && !actor->dead &&
                   !actor->dying)) {
      continue;
    }
    if (actor->currAnimation && actor->currAnimation->needsBitmapUpdate()) actor->currAnimation->updateBitmap();
    if (actor->dead || actor->dying) {
      removeActor(actor);
    } else if (actor->updateMatrix || actor->resetOrigin) {
      actor->updateDrawingMatrix(true);
      actor->updateMatrix = actor->resetOrigin = false;
    } else if (actor->smoothMove && (actor->drawX != actor->realX || actor->drawY != actor->realY)) {
      actor->updateDrawingMatrix(true);
    }
  }
}

void Engine::drawActors() {
  // Draw listeners may change the table: walk a copy of it.
  core::ScratchList list(actorWalk_);
  for (const auto& [id, actor] : allActors) list->push_back(actor);
  for (const models::ActorPtr& actor : *list) {
    if (!actor || actor->layer == nullptr || !actor->whenDrawingListeners || actor->whenDrawingListeners->empty()) {
      continue;
    }
    g->graphics = &actor->layer->overlay->graphics();
    g->translateToActor(actor);
    g->resetGraphicsSettings();
    core::invokeListeners(actor->whenDrawingListeners, core::Value(g), 0, 0);
  }
}

void Engine::draw() {
  for (const auto& layer : interactiveLayers) layer->overlay->graphics().clear();
  if (hudLayer) hudLayer->overlay->graphics().clear();
  transitionLayer->graphics().clear();
  g->graphics = &transitionLayer->graphics();
  g->resetGraphicsSettings();
  drawActors();
  drawTileLayers(tileUpdated);
  tileUpdated = false;
  g->graphics = &transitionLayer->graphics();
  g->translateToScreen();
  g->resetGraphicsSettings();
  core::invokeListeners(whenDrawingListeners, core::Value(g), 0, 0);
  graphics::G::visitStringCache();
  if (leave && leave->isActive()) {
    leave->draw();
  } else if (enter && enter->isActive()) {
    enter->draw();
  }
  // The first pass of an installed chain takes the frame the display list is about to draw.
  if (shaders && !shaders->empty()) shaders->front()->capture();
}

bool Engine::isTransitioning() const { return (enter && enter->isActive()) || (leave && leave->isActive()); }

void Engine::pause() {
  if (isTransitioning()) return;
  paused = true;
  for (const auto& actor : actorList()) actor->pause();
  core::invokeListeners(whenPausedListeners, true);
}

void Engine::unpause() {
  paused = false;
  for (const auto& actor : actorList()) actor->unpause();
  core::invokeListeners(whenPausedListeners, false);
}

}  // namespace virelon
