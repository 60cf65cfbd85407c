// Engine: entering a scene (its model, its atlases, its layers in the display tree) and the
// per-step and per-frame work on its layers and tiles.
#include <algorithm>
#include <stdexcept>

#include "core/Numbers.h"
#include "virelon/Data.h"
#include "virelon/Engine.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/background/BackgroundLayer.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/models/scene/Tileset.h"

namespace virelon {

// Releases everything the engine holds of the current scene. animatedTiles holds raw pointers, so
// it is emptied before the model unloads. It is also harmless when no scene was loaded, since the
// null members are tested.
void Engine::clearSceneLayers() {
  for (const auto& layer : interactiveLayers) layer->clear();
  if (hudLayer) hudLayer->clear();
  if (master) master->removeChildren();
  layers.clear();
  interactiveLayers.clear();
  backgroundLayers.clear();
  animatedTiles.clear();
  if (sceneModel) sceneModel->unload();
  sceneModel = nullptr;
}

// The old scene's layers and model go before the new one is looked up, so an unknown ID throws
// with sceneModel already null.
void Engine::loadSceneModel(int32_t sceneID) {
  clearSceneLayers();
  std::shared_ptr<models::Scene> next = models::GameModel::get().scene(sceneID);
  if (!next) throw std::runtime_error("Scene - the game has no scene " + core::formatInt(sceneID));
  next->load();
  sceneModel = next;
  sceneWidth = next->sceneWidth;
  sceneHeight = next->sceneHeight;
  gravityX = next->gravityX;
  gravityY = next->gravityY;
  switchAtlases(*next);
  initLayers();
  if (colorLayer) {
    platform::Graphics& graphics = colorLayer->graphics();
    const int32_t w = core::toInt32(screenWidth * SCALE), h = core::toInt32(screenHeight * SCALE);
    if (next->colorBackground) {
      next->colorBackground->draw(graphics, 0, 0, w, h);
    } else {
      models::ColorBackground(0x000000).draw(graphics, 0, 0, w, h);
    }
  }
  scene = parts.sceneContent ? parts.sceneContent(*this, *next) : nullptr;
  // Without a factory, or when it returns null, the empty base content is used, so scene is not
  // null after a successful load.
  if (!scene) scene = std::make_unique<SceneContent>();
}

// Works out the set of atlases to keep, then unloads and loads only the differences. With 1, 2 and
// 3 loaded, 1 marked allScenes and a next scene listing 3 and 4, atlas 2 is unloaded, 4 is loaded,
// and 1 and 3 stay untouched.
void Engine::switchAtlases(const models::Scene& next) {
  models::GameModel& model = models::GameModel::get();
  std::vector<int32_t> needed;
  auto add = [&needed](int32_t id) {
    if (std::find(needed.begin(), needed.end(), id) == needed.end()) needed.push_back(id);
  };
  // A retaining scene starts from the whole loaded set and its own atlas list is not consulted.
  if (next.retainsAtlases) {
    for (const int32_t id : loadedAtlases) add(id);
  } else {
    for (const int32_t id : loadedAtlases) {
      if (const models::Atlas* atlas = model.atlas(id); atlas != nullptr && atlas->allScenes) add(id);
    }
    for (const int32_t id : next.atlases) add(id);
  }
  for (const int32_t id : atlasesToLoad) add(id);
  // Unload requests are applied last, so they win over allScenes, the scene's list and
  // atlasesToLoad.
  std::erase_if(needed, [this](int32_t id) {
    return std::find(atlasesToUnload.begin(), atlasesToUnload.end(), id) != atlasesToUnload.end();
  });
  Data& data = Data::get();
  // Iterates over a copy because the loop erases from loadedAtlases.
  for (const int32_t id : std::vector<int32_t>(loadedAtlases)) {
    if (std::find(needed.begin(), needed.end(), id) != needed.end()) continue;
    data.unloadAtlas(id);
    std::erase(loadedAtlases, id);
  }
  // The unloaded graphics are released with their last reference: there is no collection to run.
  for (const int32_t id : needed) {
    if (std::find(loadedAtlases.begin(), loadedAtlases.end(), id) != loadedAtlases.end()) continue;
    data.loadAtlas(id);
    loadedAtlases.push_back(id);
  }
  // Both request lists serve a single scene change.
  atlasesToLoad.clear();
  atlasesToUnload.clear();
}

void Engine::initLayers() {
  models::Scene& current = *sceneModel;
  if (current.layers->empty()) {
    const int32_t tw = current.tileWidth, th = current.tileHeight;
    // Only whole tiles count: a width of 650 with 32-pixel tiles gives 20 columns. A tile size of
    // zero gives none instead of dividing by zero.
    const int32_t cols = tw != 0 ? core::toInt32(std::floor(double(current.sceneWidth) / tw)) : 0;
    const int32_t rows = th != 0 ? core::toInt32(std::floor(double(current.sceneHeight) / th)) : 0;
    auto tiles = std::make_shared<models::TileLayer>(0, &current, cols, rows);
    (*current.layers)[0] =
        std::make_shared<models::Layer>(0, "default", 0, 1, 1, 1, platform::BlendMode::Normal, std::move(tiles));
  }
  std::vector<std::shared_ptr<models::RegularLayer>> ordered;
  for (const auto& [id, layer] : *current.layers) {
    layers[id] = layer;
    ordered.push_back(layer);
  }
  // The stable sort keeps layers of equal order in the sequence the model's map gives them.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
  for (const auto& layer : ordered) {
    if (auto background = std::dynamic_pointer_cast<models::BackgroundLayer>(layer)) {
      backgroundLayers.push_back(background);
    } else if (auto interactive = std::dynamic_pointer_cast<models::Layer>(layer)) {
      interactiveLayers.push_back(interactive);
    }
  }
  for (const auto& background : backgroundLayers) background->load();
  if (NO_PHYSICS) {
    for (const auto& layer : interactiveLayers) {
      if (layer->tiles) layer->tiles->mountGrid();
    }
  }
  // Adding in sorted order makes the child order of master match the layer order, with backgrounds
  // and interactive layers interleaved as their order values say.
  for (const auto& layer : ordered) master->addChild(layer);
  animatedTiles = current.animatedTiles ? *current.animatedTiles : std::vector<models::Tile*>{};
}

void Engine::updateTiles(double elapsed) {
  for (models::Tile* tile : animatedTiles) {
    tile->update(elapsed);
    // The flag is only raised here and is lowered by draw, so a change in any of a frame's several
    // steps still causes a redraw.
    if (tile->updateSource) tileUpdated = true;
  }
}

// Redraws every interactive layer's tiles when all is set, otherwise only those whose camera
// moved. A scroll factor of 0.5 with cameraX 200 draws from 100.
void Engine::drawTileLayers(bool all) {
  for (const auto& layer : interactiveLayers) {
    if (!all && !layer->cameraMoved) continue;
    layer->cameraMoved = false;
    if (layer->tiles) {
      layer->tiles->draw(core::toInt32(cameraX * layer->scrollFactorX), core::toInt32(cameraY * layer->scrollFactorY));
    }
  }
}

}  // namespace virelon
