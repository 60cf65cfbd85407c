// Engine: layers (lookup, insertion, order), moving actors between them and to the HUD, the
// camera, zoom, screen shake, the off-screen tolerance and the shader chain's bookkeeping.
#include <algorithm>
#include <cmath>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "virelon/engine/Engine.h"
#include "virelon/graphics/shaders/BasicShader.h"
#include "virelon/app/Universal.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/physics/PhysicsWorld.h"
#include "virelon/models/background/BackgroundLayer.h"
#include "virelon/models/background/Backgrounds.h"
#include "virelon/models/scene/Scene.h"

namespace virelon {

// Keeps the layers of the scene and sets the view over them. The child order of master is the
// drawing order: insertLayer, removeLayer and moveLayerToOrder change it and then run
// refreshLayers, which renumbers the layers and picks the bottom, middle and top ones that failed
// lookups fall back on and actor moves aim at. The camera turns a scene position into the scaled
// offsets cameraX and cameraY, and setZoom recomputes the screen size before it places the camera
// again. A shake is only started or stopped here; the fixed step counts it down. One shader chain
// is installed at a time.
std::shared_ptr<models::RegularLayer> Engine::getLayerById(int32_t id, bool showError) const {
  if (id == -1) return nullptr;
  // When the engine pointer is set, its tables are searched rather than those of the instance the
  // call was made on.
  const Engine* e = engine != nullptr ? engine : this;
  if (const auto it = e->layers.find(id); it != e->layers.end()) return it->second;
  if (!showError) return nullptr;
  core::trace("Layer ID \"" + core::formatInt(id) + "\" does not exist");
  core::trace("Assuming top layer");
  return e->topLayer;
}

std::shared_ptr<models::RegularLayer> Engine::getLayerByName(const std::string& name, bool showError) const {
  if (const auto it = layersByName.find(name); it != layersByName.end()) return it->second;
  if (!showError) return nullptr;
  core::trace("Layer name \"" + name + "\" does not exist");
  core::trace("Assuming top layer");
  return topLayer;
}

std::shared_ptr<models::Layer> Engine::getLayerByOrder(int32_t order) const {
  switch (order) {
    case 0: return topLayer;
    case 1: return middleLayer;
    case 2: return bottomLayer;
    default:
      core::trace("Layer order identifier \"" + core::formatInt(order) + "\" is not FRONT, MIDDLE, or BACK.");
      core::trace("Assuming top layer");
      return topLayer;
  }
}

// A refType of 0 reads the reference as an ID, any other value as a name. Text that does not parse
// as a number counts as ID 0. Both lookups report a miss and fall back to the top layer.
std::shared_ptr<models::RegularLayer> Engine::getLayer(int32_t refType, const core::Value& ref) const {
  const std::string text = ref.toString();
  if (refType == 0) {
    return getLayerById(core::parseInt(text).value_or(0), true);
  }
  return getLayerByName(text, true);
}

// The -1 for a missing layer is the ID that getLayerById answers with null and no message.
int32_t Engine::getTopLayer() const { return topLayer ? topLayer->ID : -1; }
int32_t Engine::getMiddleLayer() const { return middleLayer ? middleLayer->ID : -1; }
int32_t Engine::getBottomLayer() const { return bottomLayer ? bottomLayer->ID : -1; }
int32_t Engine::getNumberOfLayers() const { return master ? master->numChildren() : 0; }

// One above the largest ID in use, so gaps are not filled: IDs 0, 2 and 5 give 6.
int32_t Engine::getNextLayerID() const {
  if (layers.empty()) return 0;
  int32_t largest = INT32_MIN;
  for (const auto& [id, layer] : layers) largest = std::max(largest, layer->ID);
  return largest + 1;
}

void Engine::refreshLayers() {
  if (!master) return;
  const int32_t n = master->numChildren();
  int32_t k = 0;
  bool middleFound = false;
  // Counts interactive layers only, rounding down: with 3 of them the middle is index 1, with 4 it
  // is index 2. The list must therefore be up to date before this runs.
  const int32_t middleIndex = int32_t(std::floor(double(interactiveLayers.size()) * 0.5));
  for (int32_t i = 0; i < n; ++i) {
    auto child = std::dynamic_pointer_cast<models::RegularLayer>(master->getChildAt(i));
    if (!child) continue;
    layersToDraw[i] = child;
    child->order = i;
    if (auto layer = std::dynamic_pointer_cast<models::Layer>(child)) {
      // k counts interactive layers from the back, while i counts every child. The first
      // interactive layer is the bottom one, and topLayer is overwritten until the last one stays.
      if (k == 0) bottomLayer = layer;
      if (!middleFound && k == middleIndex) {
        middleLayer = layer;
        middleFound = true;
      }
      topLayer = layer;
      ++k;
    }
  }
}

// The order is clamped to the child count, so a value that is too large puts the layer in front.
// The tables are filled before refreshLayers because the middle layer depends on the size of
// interactiveLayers.
void Engine::insertLayer(const std::shared_ptr<models::RegularLayer>& layer, int32_t order) {
  if (!layer || !master) return;
  master->addChildAt(layer, std::clamp(order, 0, master->numChildren()));
  if (auto background = std::dynamic_pointer_cast<models::BackgroundLayer>(layer)) {
    backgroundLayers.push_back(background);
  } else if (auto interactive = std::dynamic_pointer_cast<models::Layer>(layer)) {
    interactiveLayers.push_back(interactive);
    actorsPerLayer[interactive->ID] = interactive->actorContainer;
  }
  layers[layer->ID] = layer;
  layersByName[layer->layerName] = layer;
  refreshLayers();
}

void Engine::removeLayer(const std::shared_ptr<models::RegularLayer>& layer) {
  if (!layer || !master) return;
  master->removeChild(layer.get());
  std::erase_if(backgroundLayers, [&layer](const auto& l) { return l == layer; });
  std::erase_if(interactiveLayers, [&layer](const auto& l) { return l == layer; });
  layers.erase(layer->ID);
  layersByName.erase(layer->layerName);
  refreshLayers();
}

void Engine::moveLayerToOrder(const std::shared_ptr<models::RegularLayer>& layer, int32_t order) {
  if (!layer || !master || master->numChildren() == 0) return;
  // The layer is already a child, so the last valid position is one less than the child count;
  // insertLayer may go one further.
  order = std::clamp(order, 0, master->numChildren() - 1);
  if (order == layer->order) return;
  master->setChildIndex(layer.get(), order);
  refreshLayers();
}

// Finds the shared pointer that belongs to a raw one, among the HUD and the interactive layers.
// The raw pointer is only compared, not read through; an unknown one gives null.
std::shared_ptr<models::Layer> Engine::layerPtr(const models::Layer* layer) const {
  if (layer == nullptr) return nullptr;
  if (layer == hudLayer.get()) return hudLayer;
  for (const auto& l : interactiveLayers) {
    if (l.get() == layer) return l;
  }
  return nullptr;
}

void Engine::moveActorToLayer(const models::ActorPtr& actor, const std::shared_ptr<models::RegularLayer>& target) {
  auto layer = std::dynamic_pointer_cast<models::Layer>(target);
  if (!actor || !layer || layer.get() == actor->layer) return;
  // A different scroll factor changes where the actor is drawn, so its matrix is flagged here and
  // rebuilt by refreshActors at the next frame.
  if (actor->layer == nullptr || actor->layer->scrollFactorX != layer->scrollFactorX ||
      actor->layer->scrollFactorY != layer->scrollFactorY) {
    actor->updateMatrix = true;
  }
  if (layer == hudLayer) {
    if (world && actor->hasBody()) world->setAlwaysActive(actor->bodyRecord(), true);
    actor->isHUD = true;
    // Must come before the actor leaves its layer below, while actor->layer still names the one it
    // came from.
    actor->cachedLayer = actor->layer;
  }
  if (actor->layer != nullptr) removeActorFromLayer(actor, actor->layer);
  layer->actorContainer->addChild(actor);
  actor->layer = layer.get();
}

void Engine::bringToFront(const models::ActorPtr& actor) {
  if (actor && !actor->isHUD) moveActorToLayer(actor, topLayer);
}

void Engine::sendToBack(const models::ActorPtr& actor) {
  if (actor && !actor->isHUD) moveActorToLayer(actor, bottomLayer);
}

// Looks upward from the actor's layer for the next interactive one and skips backgrounds: with
// interactive layers at 0 and 2 and a background at 1, an actor on 0 moves to 2. The actor stays
// put when the orders run out.
void Engine::bringForward(const models::ActorPtr& actor) {
  if (!actor || actor->isHUD || actor->layer == nullptr) return;
  for (int32_t i = actor->layer->order + 1;; ++i) {
    const auto it = layersToDraw.find(i);
    if (it == layersToDraw.end()) return;
    if (std::dynamic_pointer_cast<models::Layer>(it->second)) {
      moveActorToLayer(actor, it->second);
      return;
    }
  }
}

void Engine::sendBackward(const models::ActorPtr& actor) {
  if (!actor || actor->isHUD || actor->layer == nullptr) return;
  for (int32_t i = actor->layer->order - 1;; --i) {
    const auto it = layersToDraw.find(i);
    if (it == layersToDraw.end()) return;
    if (std::dynamic_pointer_cast<models::Layer>(it->second)) {
      moveActorToLayer(actor, it->second);
      return;
    }
  }
}

void Engine::setScrollFactor(int32_t layerID, double x, std::optional<double> y) {
  setLayerScrollFactor(getLayerById(layerID, true), x, y);
}

void Engine::setLayerScrollFactor(const std::shared_ptr<models::RegularLayer>& layer, double x,
                                  std::optional<double> y) {
  if (!layer) return;
  layer->scrollFactorX = x;
  // Without a y factor the layer scrolls by x on both axes.
  layer->scrollFactorY = y.value_or(x);
}

void Engine::setColorBackground(const std::shared_ptr<models::Background>& background) {
  if (!colorLayer) return;
  // The fill covers the current screen size in scaled pixels, which is why setZoom calls this
  // again after changing that size. Without a background the layer is painted black.
  const int32_t w = core::toInt32(screenWidth * SCALE), h = core::toInt32(screenHeight * SCALE);
  if (background) {
    background->draw(colorLayer->graphics(), 0, 0, w, h);
  } else {
    models::ColorBackground(0x000000).draw(colorLayer->graphics(), 0, 0, w, h);
  }
}

void Engine::moveCamera(double x, double y) {
  if (!camera) return;
  camera->setLocation(x, y);
  // The camera's location is the centre of the view, so half a screen is taken off to get the top
  // left corner.
  double cx = camera->realX - screenWidthHalf;
  double cy = camera->realY - screenHeightHalf;
  if (limitCameraToScene) {
    // The upper limit comes first, so that 0 wins in a scene smaller than the screen. A 1000 wide
    // scene on a 640 wide screen turns a corner of 580 into 360; a 500 wide scene has a limit of
    // -140 and ends at 0.
    cx = std::max(std::min(cx, double(sceneWidth - screenWidth)), 0.0);
    cy = std::max(std::min(cy, double(sceneHeight - screenHeight)), 0.0);
  }
  cameraX = cx * SCALE;
  cameraY = cy * SCALE;
  if (zoomMultiplier != 1 && isHUDZoomable && hudLayer) {
    hudLayer->setX(-cameraX / SCALE);
    hudLayer->setY(-cameraY / SCALE);
  }
}

// Centres the camera on the actor's box. The two flags have no effect.
void Engine::cameraFollow(const models::Actor& actor, bool, bool) {
  moveCamera(actor.colX + actor.cacheWidth * 0.5, actor.colY + actor.cacheHeight * 0.5);
}

void Engine::setZoom(double zoom) {
  if (zoom <= 0) {
    core::trace("You cannot set Zoom less than or equal to 0");
    return;
  }
  zoomMultiplier = zoom;
  screenScaleX = unzoomedScaleX * zoom;
  screenScaleY = unzoomedScaleY * zoom;
  if (root) {
    root->setScaleX(screenScaleX);
    root->setScaleY(screenScaleY);
  }
  // A larger zoom shows less of the scene: a logical width of 640 at zoom 2 gives a screen width
  // of 320 and a half width of 160.
  screenWidth = core::toInt32(app::Universal::logicalWidth / zoom);
  screenWidthHalf = core::toInt32(screenWidth * 0.5);
  screenHeight = core::toInt32(app::Universal::logicalHeight / zoom);
  screenHeightHalf = core::toInt32(screenHeight * 0.5);
  if (scene) setColorBackground(scene->colorBackground);
  if (root) root->setScrollRect(platform::Rectangle(0, 0, screenWidth * SCALE, screenHeight * SCALE));
  // Setting the same location again recomputes the offsets and scene limits, which depend on the
  // new screen size.
  if (camera) moveCamera(camera->realX, camera->realY);
  if (!isHUDZoomable && hudLayer) {
    // The inverse scale cancels the zoom that root applies to its children, so the HUD keeps its
    // size.
    hudLayer->setScaleX(1 / zoom);
    hudLayer->setScaleY(1 / zoom);
  }
}

// The intensity is a fraction of the screen size: 0.05 on a 640 wide screen moves master up to 32
// pixels either way, before SCALE. The timer holds milliseconds, and shakeStep takes STEP_SIZE off
// it.
void Engine::shakeScreen(double intensity, double duration) {
  shakeTimer = core::toInt32(MS_PER_SEC * duration);
  shakeIntensity = intensity;
  isShaking = true;
}

void Engine::stopShakingScreen() {
  shakeTimer = 0;
  isShaking = false;
  if (master) {
    // Without this, master would keep the last random offset.
    master->setX(0);
    master->setY(0);
  }
}

// Mind the argument order: top, left, bottom, right. These margins widen the on-screen test for
// actors and the screen bounds given to the physics world.
void Engine::setOffscreenTolerance(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  paddingTop = top;
  paddingLeft = left;
  paddingBottom = bottom;
  paddingRight = right;
}

void Engine::addShader(const std::shared_ptr<graphics::PostProcess>& pass) {
  if (!shadersSupported) {
    core::trace("Shaders are not supported on this platform.");
    return;
  }
  std::shared_ptr<graphics::BasicShader> effect = pass ? pass->basicShader.lock() : nullptr;
  if (!effect) return;
  // Only a chain that is actually installed is cleared with a word; after a clear the list is
  // empty and a new install is quiet.
  if (shaders && !shaders->empty()) {
    core::trace("Enabling a shader over an existing shader. Clearing existing shader first.");
    clearShaders();
  }
  std::vector<std::shared_ptr<graphics::PostProcess>> passes = effect->chainPasses();
  // The last pass holds the last effect, and with it the chain, while installed.
  passes.back()->keepEffect(effect);
  for (const auto& p : passes) shaderLayer->addChild(p);
  shaders = std::move(passes);
}

// Each pass lets go of its effect before the list is replaced. The list ends up empty rather than
// unset, and both addShader and draw test for that.
void Engine::clearShaders() {
  if (shaderLayer) shaderLayer->removeChildren();
  if (shaders) {
    for (const auto& p : *shaders) p->keepEffect(nullptr);
  }
  if (graphics::PostProcess::renderer) graphics::PostProcess::renderer->setRenderTarget(nullptr);
  shaders = std::vector<std::shared_ptr<graphics::PostProcess>>{};
}

void Engine::resetShaders() {
  if (!shaders) return;
  for (const auto& p : *shaders) p->rebuild();
}

void Engine::toggleShadersForHUD() {
  if (!shaderLayer || !hudLayer || !root) return;
  // Both positions are read before either child moves, since moving one can shift the other.
  const int32_t s = root->getChildIndex(shaderLayer.get()), h = root->getChildIndex(hudLayer.get());
  if (s < 0 || h < 0) return;
  root->setChildIndex(shaderLayer.get(), h);
  root->setChildIndex(hudLayer.get(), s);
}

}  // namespace virelon
