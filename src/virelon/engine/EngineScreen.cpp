// Engine: the screen after a change of size or scale, full screen, focus and the statistics
// overlay.
#include "core/Listeners.h"
#include "core/Numbers.h"
#include "core/Trace.h"
#include "platform/display/Stage.h"
#include "virelon/engine/Engine.h"
#include "virelon/Data.h"
#include "virelon/models/background/Backgrounds.h"
#include "virelon/models/scene/Layers.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/engine/StatsOverlay.h"
#include "virelon/app/Host.h"
#include "virelon/app/Universal.h"

namespace virelon {

// Keeps the engine's screen state in step with the window, and tells listeners about changes of
// scale, size, full screen and focus. Window events and direct requests for full screen meet in
// setFullScreen, which records the new mode and has reloadScreen recompute everything derived from
// it. reloadScreen saves the old image base, scale and size before initScreen, since comparing
// against them decides which resources, tiles and actors are refreshed. Its listeners run last, so
// they find the new values in place.
void Engine::reloadScreen() {
  const std::string oldBase = IMG_BASE;
  const double oldScale = SCALE;
  const int32_t oldWidth = screenWidth;
  const int32_t oldHeight = screenHeight;
  root->initScreen(isFullScreen);
  screenWidth = core::toInt32(app::Universal::logicalWidth);
  screenWidthHalf = core::toInt32(screenWidth * 0.5);
  screenHeight = core::toInt32(app::Universal::logicalHeight);
  screenHeightHalf = core::toInt32(screenHeight * 0.5);
  if (scene) setColorBackground(scene->colorBackground);
  const bool sizeChanged = screenWidth != oldWidth || screenHeight != oldHeight;
  const bool scaleChanged = SCALE != oldScale;
  if (IMG_BASE != oldBase && Data::instance() != nullptr) Data::instance()->reloadScaledResources();
  if (scaleChanged) {
    for (const auto& layer : interactiveLayers) {
      if (layer->tiles) layer->tiles->updateScale();
    }
    tileUpdated = true;
    g->scaleX = g->scaleY = SCALE;
    g->font = g->defaultFont;
    for (const auto& actor : actorList()) {
      if (!actor->dead && !actor->recycled) actor->updateMatrix = true;
    }
    // Pooled actors marked as recycled were skipped by the loop above; their current animation and
    // matrix are brought up to the new scale here, ready for reuse.
    for (const auto& [id, pool] : recycledActorsOfType) {
      for (const auto& actor : pool) {
        if (!actor->recycled) continue;
        if (actor->currAnimation) actor->currAnimation->framesUpdated();
        actor->updateMatrix = true;
      }
    }
  }
  screenScaleX = unzoomedScaleX = root->scaleX();
  screenScaleY = unzoomedScaleY = root->scaleY();
  screenOffsetX = core::toInt32(root->x());
  screenOffsetY = core::toInt32(root->y());
  if (stats && stage != nullptr) {
    // Keeps the overlay against the right edge: a stage 800 wide and an overlay 70 wide give x =
    // 730.
    stats->setX(stage->stageWidth() - stats->width());
    stats->setY(0);
  }
  resetShaders();
  if (scaleChanged) core::invokeListeners(gameScaleListeners);
  if (sizeChanged) core::invokeListeners(screenSizeListeners);
}

void Engine::setFullScreen(bool value) {
  core::trace(std::string("Set fullScreen: ") + (value ? "true" : "false"));
  if (value == isFullScreen) return;
  // Stays set through the reload and the listeners, so a resize event arriving meanwhile cannot
  // make onWindowResize switch full screen off again halfway.
  ignoreResize = true;
  isFullScreen = value;
  reloadScreen();
  core::invokeListeners(fullscreenListeners);
  ignoreResize = false;
}

bool Engine::isInFullScreen() const {
  // Asks the stage for its display state instead of reading isFullScreen; without a root or stage
  // the answer is false.
  const platform::Stage* s = root ? root->stage() : nullptr;
  return s != nullptr && s->displayState() == platform::DisplayState::FullScreenInteractive;
}

void Engine::onFocus() {
  // Repeated focus events stop here, so listeners hear only real changes.
  if (inFocus) return;
  inFocus = true;
  focusChanged(false);
}

void Engine::onFocusLost() {
  if (!inFocus) return;
  inFocus = false;
  focusChanged(true);
}

void Engine::focusChanged(bool lost) { core::invokeListeners(whenFocusChangedListeners, lost); }

void Engine::onWindowResize() {
  if (!isFullScreen || ignoreResize || app::Universal::host == nullptr) return;
  const app::HostWindow& window = app::Universal::host->window();
  // A minimized window is left out, so minimizing does not end full screen mode.
  if (!window.fullScreen() && !window.minimized()) setFullScreen(false);
}

void Engine::onWindowRestore() {
  if (!isFullScreen || app::Universal::host == nullptr) return;
  app::HostWindow& window = app::Universal::host->window();
  if (!window.fullScreen()) window.setFullScreenFlag(true);
}

void Engine::onWindowFullScreen() {
  if (!isFullScreen) setFullScreen(true);
}

void Engine::setStatsVisible(bool visible) {
  if (visible == (stats != nullptr)) return;
  if (visible) {
    stats = std::make_shared<StatsOverlay>([] {
      return app::Universal::host != nullptr ? app::Universal::host->getTimer() : 0;
    });
    if (stage != nullptr) {
      stage->addChild(stats);
      stats->setX(stage->stageWidth() - stats->width());
    }
    stats->setY(0);
  } else {
    // The overlay has no parent if it was made without a stage. It is detached while stats still
    // holds it, as removeChild takes a raw pointer.
    if (stats->parent() != nullptr) stats->parent()->removeChild(stats.get());
    stats = nullptr;
  }
}

}  // namespace virelon
