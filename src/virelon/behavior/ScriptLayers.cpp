// The scripting interface's layers and tiles: the layers by position, tile queries, changing
// tiles with their collision, and layer opacity and scrolling.
#include <cmath>

#include "core/Numbers.h"
#include "virelon/Data.h"
#include "virelon/engine/Engine.h"
#include "virelon/behavior/Script.h"
#include "virelon/io/ShapeReader.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/Collision.h"
#include "virelon/models/background/BackgroundLayer.h"
#include "virelon/models/background/Backgrounds.h"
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

// A null layer and a layer of another kind both come back as null, since dynamic_cast passes null
// through. Callers therefore need a single check to cover both cases.
models::Layer* interactive(const std::shared_ptr<RegularLayer>& layer) { return dynamic_cast<models::Layer*>(layer.get()); }

// Accepts the unchecked result of interactive(): a null layer or one without tiles reads as an
// empty cell.
models::Tile* tileOf(models::Layer* layer, int32_t row, int32_t col) {
  return layer != nullptr && layer->tiles ? layer->tiles->getTileAt(row, col) : nullptr;
}

// Both sizes are 0 while there is no engine or scene, so code that divides by them has to test for
// 0 first.
int32_t tileWidth() { return Script::engine != nullptr && Script::engine->scene ? Script::engine->scene->tileWidth : 0; }
int32_t tileHeight() { return Script::engine != nullptr && Script::engine->scene ? Script::engine->scene->tileHeight : 0; }

// The key under which the actor carrying a colliding tile's body is filed.
std::string dynamicTileKey(int32_t x, int32_t y, int32_t layerID) {
  // The position is the tile's top-left corner in pixels, not its row and column. With 32-pixel
  // tiles, column 2 of row 1 on layer 5 gives "ID-64-32-5".
  return "ID-" + core::formatInt(x) + "-" + core::formatInt(y) + "-" + core::formatInt(layerID);
}

// The tile's stored collision shape (drawn for 32-pixel tiles, physics units from the tile's
// top-left corner) fitted to the scene's tile size: each convex piece scaled and checked again.
std::vector<std::shared_ptr<const b2Shape>> tileShapes(int32_t collisionID, int32_t width, int32_t height) {
  std::vector<std::shared_ptr<const b2Shape>> out;
  const models::GameModel* model = models::GameModel::instance();
  if (model == nullptr) return out;
  const auto it = model->shapes.find(collisionID);
  if (it == model->shapes.end()) return out;
  // The casts keep the fraction that integer division would drop: a 48-pixel tile scales by 1.5
  // and a 16-pixel tile by 0.5. The two axes scale separately, so tiles need not be square.
  const float sx = float(width) / 32.0f, sy = float(height) / 32.0f;
  for (const b2PolygonShape& piece : it->second) {
    std::vector<b2Vec2> vertices;
    for (int32_t i = 0; i < piece.m_count; ++i) vertices.emplace_back(piece.m_vertices[i].x * sx, piece.m_vertices[i].y * sy);
    // One stored piece may yield several shapes here, so the result need not have as many entries
    // as the stored list. Each polygon is copied into its own shared object, leaving the model's
    // shapes untouched.
    for (const b2PolygonShape& scaled : io::ShapeReader::convexPieces(vertices)) {
      out.push_back(std::make_shared<b2PolygonShape>(scaled));
    }
  }
  return out;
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
// A null layer means a search through the interactive layers that stops at the first colliding
// tile; a given layer is searched alone. A collisionID of -1 marks a tile without a collision
// shape.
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
// -1 has two meanings here: the cell is empty, or its tile has no collision shape. tileExistsAt
// tells the two apart.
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
  // Only a numeric 0 selects the x axis; another number or a value that is not a number selects y.
  const bool x = axis.isNumber() && axis.asFloat() == 0;
  const int32_t size = x ? tileWidth() : tileHeight();
  if (size == 0) return 0;
  // Rounding down rather than towards zero keeps positions left of or above the origin out of cell
  // 0: with 32-pixel tiles, -5 gives -1 and 70 gives 2.
  return core::toInt32(std::floor(value / size));
}

int32_t Script::getTilesetIDByName(const std::string& name) {
  // The cast also rejects a resource that has this name but is not a tileset, which gives -1 like
  // an unknown name.
  const auto tileset = std::dynamic_pointer_cast<models::Tileset>(Data::get().resourceMap.get(name));
  return tileset ? tileset->ID : -1;
}

// Clears a cell together with its collision. The old tile decides what has to be undone: a tile
// body in normal physics, a grid mark without physics, or nothing when it has no collision shape.
// An empty cell returns early and leaves tileUpdated alone.
void Script::removeTileAt(int32_t row, int32_t col, const std::shared_ptr<RegularLayer>& layer) {
  models::Layer* l = interactive(layer);
  models::Tile* old = tileOf(l, row, col);
  if (old == nullptr || engine == nullptr) return;
  if (old->collisionID != -1) {
    if (!Engine::NO_PHYSICS) {
      // The key must be built from the same pixel position and layer ID under which the tile's
      // actor was filed, or the body would be left behind.
      const std::string key = dynamicTileKey(col * tileWidth(), row * tileHeight(), l->ID);
      if (engine->dynamicTiles) {
        // The found value lives in the map, so its actor is taken out and removed from the engine
        // before the entry is erased.
        if (const Value* held = engine->dynamicTiles->find(key)) {
          if (auto actor = held->objectAs<models::Actor>()) engine->removeActor(actor);
          engine->dynamicTiles->remove(key);
        }
      }
    } else if (l->tiles->grid) {
      // The grid takes the column first, while the tile layer's methods take the row first.
      l->tiles->grid->clearTile(col, row);
    }
  }
  l->tiles->setTileAt(row, col, nullptr);
  engine->tileUpdated = true;
}

// Replaces a cell's tile in a fixed order: clear the old tile and its collision, look up the new
// one, place it, then add its animation and collision. The tile number is an index into the
// tileset's tiles.
void Script::setTileAt(int32_t row, int32_t col, const std::shared_ptr<RegularLayer>& layer, int32_t tilesetID,
                       int32_t tileNumber) {
  models::Layer* l = interactive(layer);
  if (l == nullptr || !l->tiles || engine == nullptr) return;
  // Clearing comes first so that the old tile's body or grid mark does not outlive it. It also
  // means that a failed lookup below leaves an empty cell instead of the old tile.
  removeTileAt(row, col, layer);
  const auto tileset = std::dynamic_pointer_cast<models::Tileset>(Data::get().resources.get(tilesetID));
  // The sign is tested before the cast to size_t, which would turn a negative number into a huge
  // index. A null entry in the tileset counts as a missing tile.
  if (!tileset || tileNumber < 0 || size_t(tileNumber) >= tileset->tiles.size() || !tileset->tiles[size_t(tileNumber)]) {
    return;  // no such tile: the cell stays empty
  }
  models::Tile* tile = tileset->tiles[size_t(tileNumber)].get();
  l->tiles->setTileAt(row, col, tile);
  // Cells showing the same tileset entry share one Tile object, so it is searched for first and
  // joins the animated list once however many cells use it.
  if (tile->pixels && tile->frameCount() > 1 &&
      std::find(engine->animatedTiles.begin(), engine->animatedTiles.end(), tile) == engine->animatedTiles.end()) {
    engine->animatedTiles.push_back(tile);
  }
  if (tile->collisionID != -1) {
    if (!Engine::NO_PHYSICS) {
      const int32_t tw = tileWidth(), th = tileHeight();
      // The body is placed by the cell's top-left corner in pixels: column 3 with 32-pixel tiles
      // starts at x 96. This matches the position used for the key in removeTileAt.
      createDynamicTile(tileShapes(tile->collisionID, tw, th), double(col) * tw, double(row) * th, l->ID, tw, th);
    } else if (l->tiles->grid) {
      l->tiles->grid->setTile(col, row, true);
    }
  }
  engine->tileUpdated = true;
}

void Script::hideTileLayer(const std::shared_ptr<RegularLayer>& layer) {
  if (layer) layer->setAlpha(0);
}
void Script::showTileLayer(const std::shared_ptr<RegularLayer>& layer) {
  if (layer) layer->setAlpha(1);
}
double Script::getTileLayerOpacity(const std::shared_ptr<RegularLayer>& layer) {
  // Layers store alpha as a fraction, and this returns a percentage: 0.5 reads as 50. A null layer
  // reads as 0.
  return layer ? layer->alpha() * 100 : 0;
}

// Fades from the layer's current alpha to the given one. The target is a fraction like the layer's
// own alpha, not the percentage that getTileLayerOpacity returns.
void Script::fadeTileLayerTo(const std::shared_ptr<RegularLayer>& layer, double alpha, double seconds,
                             const Value& easing) {
  if (!layer) return;
  // The tween and its update callback are made on the first fade and reused by later ones, so
  // repeated fades do not pile up callbacks.
  if (!layer->alphaTween) {
    layer->alphaTween = std::make_shared<utils::motion::TweenFloat>();
    // The layer owns the tween and the tween holds the callback. Capturing shared pointers would
    // close a cycle and keep both alive, so the callback holds weak ones and does nothing once
    // either is gone.
    const std::weak_ptr<RegularLayer> weakLayer = layer;
    const std::weak_ptr<utils::motion::TweenFloat> weakTween = layer->alphaTween;
    layer->alphaTween->doOnUpdate([weakLayer, weakTween] {
      auto l = weakLayer.lock();
      auto t = weakTween.lock();
      if (l && t) l->setAlpha(t->value);
    });
  }
  const double ms = std::trunc(seconds * 1000);
  // The range is checked before the cast, because converting an out-of-range double to an integer
  // is undefined. 1.5 seconds gives 1500; negative and NaN times give 0, and very long ones stop
  // at the largest int32_t.
  const int32_t duration = ms >= 2147483647.0 ? 2147483647 : (ms > 0 ? int32_t(ms) : 0);
  layer->alphaTween->tween(layer->alpha(), alpha, easing.objectAs<utils::motion::EasingFunction>(), duration);
}

void Script::setScrollFactorForLayer(const std::shared_ptr<RegularLayer>& layer, double x, double y) {
  // Backgrounds take the factor through their own setter, while interactive layers have the two
  // fields written directly. A null layer fails both casts and nothing happens.
  if (auto* background = dynamic_cast<models::BackgroundLayer*>(layer.get())) {
    background->setScrollFactor(x, y);
  } else if (interactive(layer) != nullptr) {
    layer->scrollFactorX = x;
    layer->scrollFactorY = y;
  }
}

void Script::setScrollSpeedForBackground(const std::shared_ptr<RegularLayer>& layer, double xSpeed, double ySpeed) {
  // A null layer stands for the engine's whole list of backgrounds. A given layer that is not a
  // background is ignored.
  if (!layer) {
    if (engine == nullptr) return;
    for (const auto& background : engine->backgroundLayers) {
      if (background) background->setScrollSpeed(xSpeed, ySpeed);
    }
    return;
  }
  if (auto* background = dynamic_cast<models::BackgroundLayer*>(layer.get())) background->setScrollSpeed(xSpeed, ySpeed);
}

void Script::setBlendModeForLayer(const std::shared_ptr<RegularLayer>& layer, std::optional<platform::BlendMode> mode) {
  if (!layer) return;
  const platform::BlendMode m = mode.value_or(platform::BlendMode::Normal);
  layer->setBlendMode(m);
  // The tiles hold a blend mode of their own, so it is set there as well as on the layer.
  if (models::Layer* l = interactive(layer); l != nullptr && l->tiles) l->tiles->setBlendMode(m);
}

// Finds the tile behind a contact point: convert the point to scene units, turn the normal the
// right way, nudge border points into the proper cell, then look for a colliding tile there.
// Returns null if neither side of the event was a tile.
models::Tile* Script::getTileForCollision(const std::shared_ptr<models::Collision>& event,
                                          const std::shared_ptr<models::CollisionPoint>& point) {
  if (!event || !point || engine == nullptr) return nullptr;
  if (!event->thisCollidedWithTile && !event->otherCollidedWithTile) return nullptr;
  // Scene units, each rounded to the nearest whole number with halves going up.
  const auto nearest = [](double physical) { return std::floor(toPixelUnits(physical) + 0.5); };
  double nx = nearest(point->normalX), ny = nearest(point->normalY);
  double px = nearest(point->x), py = nearest(point->y);
  // The normal is reversed when this side hit the tile, so that the border test below can read its
  // sign the same way in both cases.
  if (event->thisCollidedWithTile) {
    nx = -nx;
    ny = -ny;
  }
  // A point on a cell border belongs to the cell on the side the normal points away from.
  const int32_t tw = tileWidth(), th = tileHeight();
  // With 32-pixel tiles, x 64 is the border between columns 1 and 2. A negative nx moves it to 63,
  // which falls in column 1; otherwise it stays in column 2. A normal component that rounded to 0
  // causes no shift on its axis.
  if (nx < 0 && tw != 0 && std::fmod(px, tw) == 0) px -= 1;
  if (ny < 0 && th != 0 && std::fmod(py, th) == 0) py -= 1;
  const int32_t col = getTilePosition(Value(0), px), row = getTilePosition(Value(1), py);
  // When several layers have a colliding tile in this cell, the first in the engine's layer order
  // is returned.
  for (const auto& layer : engine->interactiveLayers) {
    models::Tile* t = tileOf(layer.get(), row, col);
    if (t != nullptr && t->collisionID != -1) return t;
  }
  return nullptr;
}

std::string Script::getTileDataForCollision(const std::shared_ptr<models::Collision>& event,
                                            const std::shared_ptr<models::CollisionPoint>& point) {
  const models::Tile* t = getTileForCollision(event, point);
  return t != nullptr ? t->metadata : std::string();
}

void Script::addTileLayer(const std::string& layerName, int32_t order) {
  if (engine == nullptr || !engine->scene) return;
  const int32_t id = engine->getNextLayerID();
  const int32_t tw = tileWidth(), th = tileHeight();
  // Whole cells only: a 640-pixel scene with 48-pixel tiles gets 13 columns, and the remaining 16
  // pixels have no cell. A tile size of 0 gives an empty layer instead of a division by zero.
  const int32_t cols = tw > 0 ? Engine::sceneWidth / tw : 0, rows = th > 0 ? Engine::sceneHeight / th : 0;
  auto tiles = std::make_shared<models::TileLayer>(id, engine->scene.get(), cols, rows);
  tiles->setName(layerName);
  // The layer and its TileLayer share one ID, taken once from the engine.
  auto layer = std::make_shared<models::Layer>(id, layerName, order, 1, 1, 1, platform::BlendMode::Normal, tiles);
  engine->insertLayer(layer, order);
}

void Script::addBackground(const std::string& backgroundName, const std::string& layerName, int32_t order) {
  if (engine == nullptr) return;
  const auto background = std::dynamic_pointer_cast<models::ImageBackground>(Data::get().resourceMap.get(backgroundName));
  if (!background) return;  // the resource table has traced a name it does not know
  auto layer = std::make_shared<models::BackgroundLayer>(engine->getNextLayerID(), layerName, order, 0, 0, 1,
                                                         platform::BlendMode::Normal, background->ID, false);
  // Loading comes before insertion, so the engine receives a layer that has already been loaded.
  layer->load();
  engine->insertLayer(layer, order);
}

void Script::changeBackground(const std::shared_ptr<RegularLayer>& layer, const std::string& backgroundName) {
  auto* target = dynamic_cast<models::BackgroundLayer*>(layer.get());
  if (target == nullptr) return;
  const auto background = std::dynamic_pointer_cast<models::ImageBackground>(Data::get().resourceMap.get(backgroundName));
  // An unknown name, or one that is not an image background, leaves the present background in
  // place.
  if (background) target->reload(background->ID);
}

void Script::setColorBackground(int32_t color, std::optional<int32_t> color2) {
  if (engine == nullptr || !engine->colorLayer) return;
  // The old colour is cleared before the transparent test, so asking for a transparent background
  // leaves the colour layer blank.
  engine->colorLayer->graphics().clear();
  if (color == models::ColorBackground::TRANSPARENT) return;
  // A gradient needs two visible colours. A missing or transparent second colour gives a plain
  // fill of the first.
  if (color2 && *color2 != models::ColorBackground::TRANSPARENT) {
    engine->setColorBackground(std::make_shared<models::GradientBackground>(color, *color2));
  } else {
    engine->setColorBackground(std::make_shared<models::ColorBackground>(color));
  }
}

void Script::setDrawingLayer(const std::shared_ptr<RegularLayer>& layer) {
  models::Layer* l = interactive(layer);
  // Redirects the engine's shared drawing object to this layer's overlay. It borrows the address,
  // so the overlay has to outlive its use as the drawing target. If a piece is missing, the
  // previous target stays.
  if (l != nullptr && l->overlay && engine != nullptr && engine->g) engine->g->graphics = &l->overlay->graphics();
}

void Script::setDrawingLayerToActorLayer(const std::shared_ptr<models::Actor>& actor) {
  if (!actor || actor->layer == nullptr || !actor->layer->overlay || engine == nullptr || !engine->g) return;
  engine->g->graphics = &actor->layer->overlay->graphics();
}

void Script::setDrawingLayerToSceneLayer() {
  // Scene-wide drawing goes to the transition layer's graphics rather than to a layer's overlay.
  if (engine != nullptr && engine->g && engine->transitionLayer) engine->g->graphics = &engine->transitionLayer->graphics();
}

}  // namespace virelon::behavior
