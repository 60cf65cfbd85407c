// The scripting interface's layers and tiles: the layers by position, tile queries, changing
// tiles with their collision, and layer opacity and scrolling.
#include <cmath>

#include "core/Numbers.h"
#include "virelon/Data.h"
#include "virelon/Engine.h"
#include "virelon/behavior/Script.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/background/BackgroundLayer.h"
#include "virelon/models/scene/Layers.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/models/scene/TileLayer.h"
#include "virelon/models/scene/Tileset.h"
#include "virelon/utils/motion/Easing.h"
#include "virelon/utils/motion/Tween.h"

namespace virelon::behavior {

using core::Value;
using models::RegularLayer;

namespace {

models::Layer* interactive(const std::shared_ptr<RegularLayer>& layer) { return dynamic_cast<models::Layer*>(layer.get()); }

models::Tile* tileOf(models::Layer* layer, int32_t row, int32_t col) {
  return layer != nullptr && layer->tiles ? layer->tiles->getTileAt(row, col) : nullptr;
}

int32_t tileWidth() { return Script::engine != nullptr && Script::engine->scene ? Script::engine->scene->tileWidth : 0; }
int32_t tileHeight() { return Script::engine != nullptr && Script::engine->scene ? Script::engine->scene->tileHeight : 0; }

// The key under which the actor carrying a colliding tile's body is filed.
std::string dynamicTileKey(int32_t x, int32_t y, int32_t layerID) {
  return "ID-" + core::formatInt(x) + "-" + core::formatInt(y) + "-" + core::formatInt(layerID);
}

}  // namespace

int32_t Script::getTopLayer() { return engine != nullptr ? engine->getTopLayer() : 0; }
int32_t Script::getMiddleLayer() { return engine != nullptr ? engine->getMiddleLayer() : 0; }
int32_t Script::getBottomLayer() { return engine != nullptr ? engine->getBottomLayer() : 0; }

std::shared_ptr<models::TileLayer> Script::getTileLayerAt(const std::shared_ptr<RegularLayer>& layer) {
  models::Layer* l = interactive(layer);
  return l != nullptr ? l->tiles : nullptr;
}

models::Tile* Script::getTileAt(int32_t row, int32_t col, const std::shared_ptr<RegularLayer>& layer) {
  return tileOf(interactive(layer), row, col);
}
bool Script::tileExistsAt(int32_t row, int32_t col, const std::shared_ptr<RegularLayer>& layer) {
  return getTileAt(row, col, layer) != nullptr;
}
bool Script::tileCollisionAt(int32_t row, int32_t col, const std::shared_ptr<RegularLayer>& layer) {
  if (!layer) {
    if (engine == nullptr) return false;
    for (const auto& l : engine->interactiveLayers) {
      const models::Tile* t = tileOf(l.get(), row, col);
      if (t != nullptr && t->collisionID != -1) return true;
    }
    return false;
  }
  const models::Tile* t = getTileAt(row, col, layer);
  return t != nullptr && t->collisionID != -1;
}
int32_t Script::getTileIDAt(int32_t row, int32_t col, const std::shared_ptr<RegularLayer>& layer) {
  const models::Tile* t = getTileAt(row, col, layer);
  return t != nullptr ? t->tileID : -1;
}
int32_t Script::getTileColIDAt(int32_t row, int32_t col, const std::shared_ptr<RegularLayer>& layer) {
  const models::Tile* t = getTileAt(row, col, layer);
  return t != nullptr ? t->collisionID : -1;
}
int32_t Script::getTilesetIDAt(int32_t row, int32_t col, const std::shared_ptr<RegularLayer>& layer) {
  const models::Tile* t = getTileAt(row, col, layer);
  return t != nullptr && t->parent != nullptr ? t->parent->ID : -1;
}
std::string Script::getTileDataAt(int32_t row, int32_t col, const std::shared_ptr<RegularLayer>& layer) {
  const models::Tile* t = getTileAt(row, col, layer);
  return t != nullptr ? t->metadata : std::string();
}

int32_t Script::getTileWidth() { return tileWidth(); }
int32_t Script::getTileHeight() { return tileHeight(); }

int32_t Script::getTilePosition(const Value& axis, double value) {
  const bool x = axis.isNumber() && axis.asFloat() == 0;
  const int32_t size = x ? tileWidth() : tileHeight();
  if (size == 0) return 0;
  return core::toInt32(std::floor(value / size));
}

int32_t Script::getTilesetIDByName(const std::string& name) {
  const auto tileset = std::dynamic_pointer_cast<models::Tileset>(Data::get().resourceMap.get(name));
  return tileset ? tileset->ID : -1;
}

void Script::removeTileAt(int32_t row, int32_t col, const std::shared_ptr<RegularLayer>& layer) {
  models::Layer* l = interactive(layer);
  models::Tile* old = tileOf(l, row, col);
  if (old == nullptr || engine == nullptr) return;
  if (old->collisionID != -1) {
    if (!Engine::NO_PHYSICS) {
      const std::string key = dynamicTileKey(col * tileWidth(), row * tileHeight(), l->ID);
      if (engine->dynamicTiles) {
        if (const Value* held = engine->dynamicTiles->find(key)) {
          if (auto actor = held->objectAs<models::Actor>()) engine->removeActor(actor);
          engine->dynamicTiles->remove(key);
        }
      }
    } else if (l->tiles->grid) {
      l->tiles->grid->clearTile(col, row);
    }
  }
  l->tiles->setTileAt(row, col, nullptr);
  engine->tileUpdated = true;
}

void Script::setTileAt(int32_t row, int32_t col, const std::shared_ptr<RegularLayer>& layer, int32_t tilesetID,
                       int32_t tileNumber) {
  models::Layer* l = interactive(layer);
  if (l == nullptr || !l->tiles || engine == nullptr) return;
  removeTileAt(row, col, layer);
  const auto tileset = std::dynamic_pointer_cast<models::Tileset>(Data::get().resources.get(tilesetID));
  if (!tileset || tileNumber < 0 || size_t(tileNumber) >= tileset->tiles.size() || !tileset->tiles[size_t(tileNumber)]) {
    return;  // no such tile: the cell stays empty
  }
  models::Tile* tile = tileset->tiles[size_t(tileNumber)].get();
  l->tiles->setTileAt(row, col, tile);
  if (tile->pixels && tile->frameCount() > 1 &&
      std::find(engine->animatedTiles.begin(), engine->animatedTiles.end(), tile) == engine->animatedTiles.end()) {
    engine->animatedTiles.push_back(tile);
  }
  if (tile->collisionID != -1 && Engine::NO_PHYSICS && l->tiles->grid) l->tiles->grid->setTile(col, row, true);
  engine->tileUpdated = true;
}

void Script::hideTileLayer(const std::shared_ptr<RegularLayer>& layer) {
  if (layer) layer->setAlpha(0);
}
void Script::showTileLayer(const std::shared_ptr<RegularLayer>& layer) {
  if (layer) layer->setAlpha(1);
}
double Script::getTileLayerOpacity(const std::shared_ptr<RegularLayer>& layer) {
  return layer ? layer->alpha() * 100 : 0;
}

void Script::fadeTileLayerTo(const std::shared_ptr<RegularLayer>& layer, double alpha, double seconds,
                             const Value& easing) {
  if (!layer) return;
  if (!layer->alphaTween) {
    layer->alphaTween = std::make_shared<utils::motion::TweenFloat>();
    const std::weak_ptr<RegularLayer> weakLayer = layer;
    const std::weak_ptr<utils::motion::TweenFloat> weakTween = layer->alphaTween;
    layer->alphaTween->doOnUpdate([weakLayer, weakTween] {
      auto l = weakLayer.lock();
      auto t = weakTween.lock();
      if (l && t) l->setAlpha(t->value);
    });
  }
  const double ms = std::trunc(seconds * 1000);
  const int32_t duration = ms >= 2147483647.0 ? 2147483647 : (ms > 0 ? int32_t(ms) : 0);
  layer->alphaTween->tween(layer->alpha(), alpha, easing.objectAs<utils::motion::EasingFunction>(), duration);
}

void Script::setScrollFactorForLayer(const std::shared_ptr<RegularLayer>& layer, double x, double y) {
  if (auto* background = dynamic_cast<models::BackgroundLayer*>(layer.get())) {
    background->setScrollFactor(x, y);
  } else if (interactive(layer) != nullptr) {
    layer->scrollFactorX = x;
    layer->scrollFactorY = y;
  }
}

void Script::setScrollSpeedForBackground(const std::shared_ptr<RegularLayer>& layer, double xSpeed, double ySpeed) {
  if (!layer) {
    if (engine == nullptr) return;
    for (const auto& background : engine->backgroundLayers) {
      if (background) background->setScrollSpeed(xSpeed, ySpeed);
    }
    return;
  }
  if (auto* background = dynamic_cast<models::BackgroundLayer*>(layer.get())) background->setScrollSpeed(xSpeed, ySpeed);
}

}  // namespace virelon::behavior
