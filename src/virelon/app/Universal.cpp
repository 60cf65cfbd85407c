/*
 * Fits the game's fixed-size picture to the window or the full screen. Being added to the stage
 * triggers initScreen once; it picks an asset scale from the enabled ones, scales and places this
 * sprite according to Config::scaleMode, and publishes the results in Engine's static fields.
 * preloaderComplete later builds the Engine, which can then rely on those fields. Reload requests
 * and listeners are passed on to ApplicationMain.
 */
#include "virelon/app/Universal.h"

#include <algorithm>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "platform/display/Stage.h"
#include "virelon/Config.h"
#include "virelon/engine/Engine.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/app/Host.h"
#include "virelon/graphics/Scale.h"
#include "virelon/graphics/ScaleMode.h"

namespace virelon::app {
namespace {

std::string num(double v) { return core::formatNumber(v); }

// Compares addresses, not values: Config::scales must point at the shared Scale constants, and a
// copy with the same value would not count as enabled.
bool scaleEnabled(const Scale& s) {
  return std::find(Config::scales.begin(), Config::scales.end(), &s) != Config::scales.end();
}

std::string scalesText() {
  std::string text = "[";
  for (size_t i = 0; i < Config::scales.size(); ++i) {
    if (i > 0) text += ",";
    text += Config::scales[i]->name;
  }
  return text + "]";
}

}  // namespace

Universal::Universal() {
  addedListener_ = addEventListener(platform::events::kAddedToStage, [this](platform::Event&) { onAdded(); });
}

Universal::~Universal() = default;

void Universal::onAdded() {
  // Removed on the first call, so putting the sprite on a stage again does not set the screen up a
  // second time.
  removeEventListener(platform::events::kAddedToStage, addedListener_);
  // Must exist before initScreen, which draws the bars into it.
  maskLayer = std::make_shared<platform::Shape>();
  initScreen(Config::startInFullScreen);
}

// Returns the largest of 4, 3, 2, 1.5 and 1 at which the game fits in both directions; a space
// smaller than the game still gives 1. A 480x320 game on 1920x1080 gives 3: 4 would need a height
// of 1280, while 3 needs only 1440x960. The 64-bit factor keeps the products from overflowing.
double Universal::getDesiredScale(double w, double h, int32_t gw, int32_t gh) {
  auto fits = [&](int64_t factor) { return w >= double(factor * gw) && h >= double(factor * gh); };
  if (fits(4)) return 4;
  if (fits(3)) return 3;
  if (fits(2)) return 2;
  if (w >= double(int64_t(3) * gw) * 0.5 && h >= double(int64_t(3) * gh) * 0.5) return 1.5;
  return 1;
}

void Universal::initScreen(bool full) {
  core::trace("initScreen");
  platform::Stage* stage = this->stage();
  if (stage == nullptr) return;  // not on a stage: nothing to fit
  stage->setDisplayState(full ? platform::DisplayState::FullScreenInteractive : platform::DisplayState::Normal);
  const int32_t gameW = Config::stageWidth;
  const int32_t gameH = Config::stageHeight;
  const double gameScale = Config::gameScale;
  if (!full && host != nullptr) {
    host->window().resize(core::toInt32(gameW * gameScale), core::toInt32(gameH * gameScale));
  }
  if (auto* clip = parent(); clip != nullptr && clip != stage) {
    clip->setX(0);
    clip->setY(0);
    clip->setScaleX(1);
    clip->setScaleY(1);
  }
  // The position has to start from zero because the centring below adds to it; without the reset,
  // repeated calls would pile up offsets.
  setX(0);
  setY(0);
  setScaleX(1);
  setScaleY(1);
  Engine::stage = stage;

  windowWidth = full ? double(stage->fullScreenWidth()) : gameW * gameScale;
  windowHeight = full ? double(stage->fullScreenHeight()) : gameH * gameScale;
  core::trace("Game Width: " + core::formatInt(gameW));
  core::trace("Game Height: " + core::formatInt(gameH));
  core::trace("Game Scale: " + num(gameScale));
  core::trace("Window Width: " + num(windowWidth));
  core::trace("Window Height: " + num(windowHeight));
  core::trace("FullScreen Width: " + num(stage->fullScreenWidth()));
  core::trace("FullScreen Height: " + num(stage->fullScreenHeight()));
  core::trace("Enabled Scales: " + scalesText());
  const int32_t mode = Config::scaleMode;
  core::trace("Scale Mode: " + std::string(ScaleMode::toString(mode)));

  const double desired = getDesiredScale(windowWidth, windowHeight, gameW, gameH);
  // With forceHiResAssets the assets are chosen for the whole screen even in a small window, and
  // the sprite is then scaled down to match.
  const double theoretical = Config::forceHiResAssets
                                 ? getDesiredScale(stage->fullScreenWidth(), stage->fullScreenHeight(), gameW, gameH)
                                 : desired;
  // A scale that is not enabled falls through to the next smaller one: a theoretical 4 without X4
  // tries X3, then X2, then X1_5. X1 is the last resort even when it is not in the list.
  const Scale* chosen = &Scale::X1;
  if (theoretical == 4 && scaleEnabled(Scale::X4)) {
    chosen = &Scale::X4;
  } else if (theoretical >= 3 && scaleEnabled(Scale::X3)) {
    chosen = &Scale::X3;
  } else if (theoretical >= 2 && scaleEnabled(Scale::X2)) {
    chosen = &Scale::X2;
  } else if (theoretical >= 1.5 && scaleEnabled(Scale::X1_5)) {
    chosen = &Scale::X1_5;
  }
  Engine::SCALE = chosen->value;
  Engine::IMG_BASE = std::string(chosen->name);
  core::trace("Theoretical Scale: " + num(theoretical));
  core::trace("Asset Scale: " + Engine::IMG_BASE);

  const double scale = Engine::SCALE;
  if (Config::forceHiResAssets || windowWidth != gameW || windowHeight != gameH) {
    // The factors that stretch the scaled assets over the window. For a 480x320 game with asset
    // scale 3 on 1920x1080, sx is 1920/1440 = 1.333 and sy is 1080/960 = 1.125; letterbox takes
    // the smaller, fill the larger.
    const double sx = windowWidth / (scale * gameW);
    const double sy = windowHeight / (scale * gameH);
    switch (mode) {
      case ScaleMode::NO_SCALING:
      case ScaleMode::FULLSCREEN:
        // With asset scale 3 and a desired scale of 1, the sprite shrinks to a third.
        if (scale != desired) {
          setScaleX(desired / scale);
          setScaleY(desired / scale);
        }
        break;
      case ScaleMode::STRETCH_TO_FIT:
        setScaleX(sx);
        setScaleY(sy);
        break;
      case ScaleMode::SCALE_TO_FIT_LETTERBOX:
      case ScaleMode::SCALE_TO_FIT_FULLSCREEN:
        setScaleX(std::min(sx, sy));
        setScaleY(std::min(sx, sy));
        break;
      case ScaleMode::SCALE_TO_FIT_FILL:
        setScaleX(std::max(sx, sy));
        setScaleY(std::max(sx, sy));
        break;
      default:
        break;
    }
    // Centres the picture. In the example above, letterbox gives x = (1920 - 1620) / 2 = 150, and
    // fill gives y = (1080 - 1280) / 2 = -100, cropping top and bottom equally. The two excluded
    // modes stay at the corner and widen the logical area instead.
    if (mode != ScaleMode::FULLSCREEN && mode != ScaleMode::SCALE_TO_FIT_FULLSCREEN) {
      setX(x() + (windowWidth - scaleX() * scale * gameW) * 0.5);
      setY(y() + (windowHeight - scaleY() * scale * gameH) * 0.5);
    }
  }

  Engine::screenScaleX = scaleX();
  Engine::screenScaleY = scaleY();
  logicalWidth = gameW;
  logicalHeight = gameH;
  // Turns the spare screen space into extra game units. At asset scale 3 and sprite scale 1 on
  // 1920x1080, a 480x320 game gets 480 + 480/3 = 640 by 320 + 120/3 = 360. The zero checks guard
  // the divisions.
  if (full && (mode == ScaleMode::FULLSCREEN || mode == ScaleMode::SCALE_TO_FIT_FULLSCREEN) && scaleX() != 0 &&
      scaleY() != 0 && scale != 0) {
    logicalWidth = gameW + (windowWidth / scaleX() - scale * gameW) / scale;
    logicalHeight = gameH + (windowHeight / scaleY() - scale * gameH) / scale;
  }

  platform::Graphics& bars = maskLayer->graphics();
  // Cleared on each call, so bars from an earlier full-screen setup vanish when the mode no longer
  // needs them.
  bars.clear();
  if (full && (mode == ScaleMode::NO_SCALING || mode == ScaleMode::SCALE_TO_FIT_LETTERBOX)) {
    const uint32_t color = stage->color().value_or(0x000000);
    const double w = scale * gameW;
    const double h = scale * gameH;
    const double px = x();
    const double py = y();
    bars.beginFill(color, 1);
    bars.drawRect(-px, -py, windowWidth, py);
    bars.drawRect(-px, 0, px, h);
    bars.drawRect(w, 0, px, h);
    bars.drawRect(-px, h, windowWidth, py);
    bars.endFill();
  }

  core::trace("Logical Width: " + num(logicalWidth));
  core::trace("Logical Height: " + num(logicalHeight));
  core::trace("Scale X: " + num(scaleX()));
  core::trace("Scale Y: " + num(scaleY()));
}

void Universal::preloaderComplete() {
  // shared_from_this requires that a shared_ptr already owns this object. The engine is stored
  // before the events below go out, so their listeners can already reach it through
  // ApplicationMain.
  ApplicationMain::engine = std::make_shared<Engine>(std::static_pointer_cast<Universal>(shared_from_this()));
  if (platform::Stage* stage = this->stage()) {
    platform::Event resize(platform::events::kResize, false, false);
    stage->dispatchEvent(resize);
    if (host != nullptr && host->window().fullScreen()) {
      platform::FullScreenEvent fullScreen(platform::events::kFullScreen, false, false, true, true);
      stage->dispatchEvent(fullScreen);
    }
  }
}

void Universal::setupTracing(bool force) {
  // Silencing keeps the printer in force, so forcing tracing on again restores the first one.
  core::setTraceEnabled(force || !Config::releaseMode);
}

void Universal::reloadGame() { ApplicationMain::reloadGame(); }

void Universal::addReloadListener(std::function<void()> listener) {
  ApplicationMain::reloadListeners.push_back(std::move(listener));
}

}  // namespace virelon::app
