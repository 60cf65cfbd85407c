// Engine: the scene life cycle (switching, the hand-over, cleanup and loading in its written
// order) and the per-step and per-frame work on the scene's tiles.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <memory_resource>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/FileError.h"
#include "core/Numbers.h"
#include "core/Pool.h"
#include "core/Trace.h"
#include "virelon/Config.h"
#include "virelon/Data.h"
#include "virelon/app/Host.h"
#include "virelon/app/Universal.h"
#include "virelon/engine/Engine.h"
#include "virelon/graphics/GLUtil.h"
#include "virelon/behavior/BehaviorManager.h"
#include "virelon/behavior/Script.h"
#include "virelon/input/Input.h"
#include "virelon/io/ShapeReader.h"
#include "virelon/models/Font.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/actor/Sprite.h"
#include "virelon/models/background/BackgroundLayer.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/models/scene/Tileset.h"
#include "virelon/utils/Utils.h"

namespace virelon {

void Engine::switchScene(int32_t sceneID, std::shared_ptr<graphics::Transition> leaveTransition,
                         std::shared_ptr<graphics::Transition> enterTransition) {
  if (isTransitioning()) return;
  {
    // The line is put together in place: a restart asked for in play builds no string.
    constexpr std::string_view kSwitching = "Switching to scene ";
    char line[kSwitching.size() + 12];
    std::copy(kSwitching.begin(), kSwitching.end(), line);
    const char* end = std::to_chars(line + kSwitching.size(), line + sizeof line, sceneID).ptr;
    core::trace(std::string_view(line, size_t(end - line)));
  }
  // Transition objects can be played again: one that finished in an earlier change is reset. The
  // entering one is reset too, or it would never start and never be cleaned up.
  if (leaveTransition && leaveTransition->isComplete()) leaveTransition->reset();
  if (enterTransition && enterTransition->isComplete() && enterTransition->duration != 0) enterTransition->reset();
  if (!leaveTransition || leaveTransition->duration == 0) leaveTransition = core::makePooled<graphics::Transition>(0);
  if (!enterTransition || enterTransition->duration == 0) enterTransition = core::makePooled<graphics::Transition>(1);
  leave = std::move(leaveTransition);
  enter = std::move(enterTransition);
  if (!leave->isComplete()) leave->start();
  sceneToEnter = sceneID;
}

void Engine::reloadCurrentScene(std::shared_ptr<graphics::Transition> leaveTransition,
                                std::shared_ptr<graphics::Transition> enterTransition) {
  switchScene(scene ? scene->ID : sceneToEnter, std::move(leaveTransition), std::move(enterTransition));
}

void Engine::enterScene() {
  // The entering transition starts first, so that it still sees the old scene and whatever the
  // leaving one shows (a crossfade photographs them). The leaving one is always cleaned up, even
  // when the entering one is already complete (one object passed as both, or stopped early):
  // otherwise its display objects would stay on the transition layer for good.
  if (!enter->isComplete()) enter->start();
  if (leave) leave->cleanup();
  leave = nullptr;
  sceneInitialized = false;
  cleanup();
  if (!loadScene(sceneToEnter)) {
    // The game stays on its last picture. Standard error says why, whether tracing is on or not.
    if (app::Universal::host != nullptr && sceneFailure_) {
      app::Universal::host->logError("Error: " + sceneFailure_->describe());
    }
    return;
  }
  sceneInitialized = true;
}

void Engine::cleanup() {
  if (debugLayer) debugLayer->graphics().clear();  // the physics debug view's drawing
  for (const auto& layer : interactiveLayers) layer->clear();
  if (hudLayer) hudLayer->clear();
  if (master) utils::Utils::removeAllChildren(*master);
  // The scene's behaviours go before its actors: nothing an actor's end sets off reaches them.
  if (behaviors) behaviors->destroy();
  if (camera) camera->destroy();
  camera = nullptr;
  for (auto& [id, list] : actorsOfType) list.clear();
  for (auto& [id, list] : recycledActorsOfType) {
    for (const auto& actor : list) {
      if (!actor->destroyed) actor->destroy();
    }
    list.clear();
  }
  for (const auto& [id, actor] : allActors) {
    if (actor) actor->destroy();
  }
  for (const auto& [id, actor] : allActors) holdDuringWalk(actor);
  allActors.clear();
  actorsChanged();
  // The walks' storage goes with the scene's actors, and the next scene's walks grow their own:
  // kept, it would hold the room of the largest scene visited for the run. A walk under way (a
  // scene emptied by a script) keeps the order it walks.
  if (actorWalks_ == 0) updateOrder_ = decltype(updateOrder_)();
  actorWalk_ = decltype(actorWalk_)();
  regionWalk_ = decltype(regionWalk_)();
  // Every joint and body goes with the world; the terrain actors and the regions with it.
  for (const auto& actor : terrainActors) actor->destroy();
  terrainActors.clear();
  releasePhysics();
  if (scene) scene->unload();
  actorsOfType.clear();
  recycledActorsOfType.clear();
  layers.clear();
  layersByName.clear();
  interactiveLayers.clear();
  backgroundLayers.clear();
  actorsPerLayer.clear();
  layersToDraw.clear();
  dynamicTiles = nullptr;
  animatedTiles.clear();
  groups.clear();
  groupsChanged();
  reverseGroups.clear();
  actorsToCreate.clear();
  topLayer = middleLayer = bottomLayer = nullptr;
  scene = nullptr;
  behaviors = nullptr;
  behavior::Script::lastCreatedActor = nullptr;
  behavior::Script::lastCreatedRegion = behavior::Script::lastCreatedJoint =
      behavior::Script::lastCreatedTerrainRegion = core::Value();
  tasks.clear();
  collisionPairs.clear();
  disableCollisionList.clear();
  dropSceneLists();
  Input::update();
}

bool Engine::loadScene(int32_t sceneID) {
  collisionPairs.clear();
  paddingLeft = paddingRight = paddingTop = paddingBottom = 0;
  tasks.clear();
  models::GameModel& model = models::GameModel::get();
  std::shared_ptr<models::Scene> next = sceneID != -1 ? model.scene(sceneID) : nullptr;
  if (!next) next = model.scene(Config::initSceneID);
  const std::string failed = "Could not load scene: " + core::formatInt(sceneID);
  if (!next) {
    core::trace(failed);
    const std::string first = core::formatInt(Config::initSceneID);
    const std::string problem = sceneID == -1 || sceneID == Config::initSceneID
                                    ? "lists no scene " + first
                                    : "lists neither scene " + core::formatInt(sceneID) + " nor the first scene, " + first;
    sceneFailure_.emplace(failed, Data::pathOf(Data::kSceneListFile), problem);
    stopFrames();
    return false;
  }
  try {
    next->load();
  } catch (const std::exception& e) {
    // A damaged scene file is reported like a missing scene: the frames stop, nothing crashes.
    core::trace(e.what());
    core::trace(failed);
    const auto* file = dynamic_cast<const core::FileError*>(&e);
    if (file != nullptr) {
      sceneFailure_.emplace(failed, file->file(), file->problem());
    } else {
      sceneFailure_.emplace(failed, Data::pathOf(next->assetPath(".mbs")), e.what());
    }
    stopFrames();
    return false;
  }
  // The running scene is cleaned up before the next is built, so its id is kept apart.
  const bool restart = next->ID == lastBuiltSceneID_;
  lastBuiltSceneID_ = next->ID;
  scene = next;
  models::Animation::enterScene(restart);
  switchAtlases(*next, restart);
  framesToGraphicsRelease_ = kFramesBeforeGraphicsRelease;
  sceneWidth = next->sceneWidth;
  sceneHeight = next->sceneHeight;
  behaviors = std::make_shared<behavior::BehaviorManager>();
  groups.clear();
  groupsChanged();
  reverseGroups.clear();
  auto addGroup = [this](int32_t id, const std::string& name) {
    auto group = std::make_shared<models::Group>(id, name);
    groups[id] = group;
    reverseGroups[name] = group;
  };
  for (const auto& def : model.groups) addGroup(def.ID, def.name);
  addGroup(-2, "Regions");
  groupsChanged();
  makeSceneLists();
  nextID = 0;
  gravityX = next->gravityX;
  gravityY = next->gravityY;
  if (!NO_PHYSICS) initPhysics();
  loadTerrain();
  loadRegions();
  loadTerrainRegions();
  loadActors();
  loadCamera();
  loadJoints();
  loadDeferredActors();
  initBehaviors(*behaviors, next->behaviorValues ? &*next->behaviorValues : nullptr, this, this, true);
  initActorScripts();
  return true;
}

void Engine::switchAtlases(const models::Scene& next, bool restart) {
  models::GameModel& model = models::GameModel::get();
  std::vector<int32_t> needed;
  auto add = [&needed](int32_t id) {
    if (std::find(needed.begin(), needed.end(), id) == needed.end()) needed.push_back(id);
  };
  if (next.retainsAtlases) {
    for (const int32_t id : loadedAtlases) add(id);
  } else {
    for (const int32_t id : loadedAtlases) {
      if (const models::Atlas* atlas = model.atlas(id); atlas != nullptr && atlas->allScenes) add(id);
    }
    for (const int32_t id : next.atlases) add(id);
  }
  for (const int32_t id : atlasesToLoad) add(id);
  std::erase_if(needed, [this](int32_t id) {
    return std::find(atlasesToUnload.begin(), atlasesToUnload.end(), id) != atlasesToUnload.end();
  });
  Data& data = Data::get();
  for (const int32_t id : std::vector<int32_t>(loadedAtlases)) {
    if (std::find(needed.begin(), needed.end(), id) != needed.end()) continue;
    data.unloadAtlas(id);
    std::erase(loadedAtlases, id);
  }
  // The unloaded graphics were released with their last reference. The renderer's storage sized
  // for the last scene (coverage atlas, layers, texture pages) goes with them, to grow again only
  // as far as this scene needs; the memory collection between unloading and loading then gives
  // the heap's free pages back to the system, so that what the last scene held does not stay
  // with the program. A restarted scene (a reload after a death) keeps it: it needs the same
  // again at once, and regrowing it at every death would only churn.
  if (!restart) {
    graphics::GLUtil::releaseSceneStorage();
    // The small blocks the last scene's tables and records let go of are the heap's again too
    // (a restarted scene takes the same blocks again at once).
    core::pool::release();
  }
  core::heap::trim();
  for (const int32_t id : needed) {
    if (std::find(loadedAtlases.begin(), loadedAtlases.end(), id) != loadedAtlases.end()) continue;
    data.loadAtlas(id);
    loadedAtlases.push_back(id);
  }
  atlasesToLoad.clear();
  atlasesToUnload.clear();
}

void Engine::releaseUnshownGraphics() {
  const models::GameModel* model = models::GameModel::instance();
  Data* data = Data::instance();
  if (model == nullptr || data == nullptr) return;
  // The working lists live in room on the stack, so that the settle after every restart of a
  // scene takes nothing from the heap (a game with very many atlas members spills over to it).
  std::array<std::byte, 16384> room;
  std::pmr::monotonic_buffer_resource arena(room.data(), room.size());
  // Members of atlases loaded whole stay as loadAtlas left them (an actor type member loaded
  // its sprite).
  size_t members = 0;
  for (const auto& [id, atlas] : model->atlases) {
    if (atlas.active && atlas.membersLoaded) members += atlas.members.size();
  }
  std::pmr::vector<int32_t> pinned(&arena);
  pinned.reserve(2 * members);
  for (const auto& [id, atlas] : model->atlases) {
    if (!atlas.active || !atlas.membersLoaded) continue;
    for (const int32_t member : atlas.members) {
      pinned.push_back(member);
      if (!data->resources.exists(member)) continue;
      if (const auto* type = dynamic_cast<const models::ActorType*>(data->resources.get(member).get())) {
        pinned.push_back(type->spriteID);
      }
    }
  }
  std::sort(pinned.begin(), pinned.end());
  std::pmr::vector<const models::Sprite*> inUse(&arena);
  inUse.reserve(allActors.size());
  for (const auto& [id, actor] : allActors) {
    if (actor && actor->sprite) inUse.push_back(actor->sprite.get());
  }
  std::sort(inUse.begin(), inUse.end());
  bool releasedAny = false;
  data->resources.forEachValue([&](const models::ResourcePtr& r) {
    const auto* sprite = dynamic_cast<const models::Sprite*>(r.get());
    if (sprite == nullptr || std::binary_search(inUse.begin(), inUse.end(), sprite) ||
        std::binary_search(pinned.begin(), pinned.end(), sprite->ID)) {
      return;
    }
    const models::Atlas* atlas = model->atlas(sprite->atlasID);
    if (atlas == nullptr || !atlas->active || atlas->membersLoaded) return;
    for (const auto& [animID, animation] : sprite->animations) {
      if (!animation->graphicsLoaded || animation->shownLately()) continue;
      animation->releaseFrames();
      releasedAny = true;
    }
  });
  if (graphics::GLUtil::texturesHoldImages()) {
    data->resources.forEachValue([&releasedAny](const models::ResourcePtr& r) {
      if (auto* sprite = dynamic_cast<models::Sprite*>(r.get())) {
        for (const auto& [animID, animation] : sprite->animations) releasedAny |= animation->giveUpDecodedFrames();
      } else if (auto* tileset = dynamic_cast<models::Tileset*>(r.get())) {
        releasedAny |= tileset->giveUpDecodedSheet();
      }
    });
  }
  // Text drawn into images reads the glyph images premultiplied; that copy was made for the
  // strings of the scene's start and is made again should the scene draw new ones.
  const auto dropGlyphCopy = [&releasedAny](const graphics::BitmapFont* font) {
    if (font == nullptr || !font->getTileset() || !font->getTileset()->bitmapData()) return;
    releasedAny |= font->getTileset()->bitmapData()->dropPremultipliedCopy();
  };
  data->resources.forEachValue([&dropGlyphCopy](const models::ResourcePtr& r) {
    if (const auto* font = dynamic_cast<const models::Font*>(r.get())) dropGlyphCopy(font->font.get());
  });
  dropGlyphCopy(models::Font::defaultFont.get());
  // As after an atlas swap: the freed frames' pages go back to the system.
  if (releasedAny) core::heap::trim();
}

void Engine::initLayers() {
  models::Scene& current = *scene;
  setColorBackground(current.colorBackground);
  animatedTiles = current.animatedTiles ? *current.animatedTiles : std::vector<models::Tile*>{};
  for (models::Tile* tile : animatedTiles) {
    tile->currFrame = 0;
    tile->currTime = 0;
    tile->updateSource = true;
  }
  layers.clear();
  layersToDraw.clear();
  layersByName.clear();
  interactiveLayers.clear();
  backgroundLayers.clear();
  if (current.layers->empty()) {
    const int32_t tw = current.tileWidth, th = current.tileHeight;
    const int32_t cols = tw != 0 ? core::toInt32(double(current.sceneWidth) / tw) : 0;
    const int32_t rows = th != 0 ? core::toInt32(double(current.sceneHeight) / th) : 0;
    auto tiles = std::make_shared<models::TileLayer>(0, &current, cols, rows);
    (*current.layers)[0] =
        std::make_shared<models::Layer>(0, "default", 0, 1, 1, 1, platform::BlendMode::Normal, std::move(tiles));
  }
  std::map<int32_t, std::shared_ptr<models::RegularLayer>> byStoredOrder;
  int32_t n = 0;
  for (const auto& [id, layer] : *current.layers) {
    layers[id] = layer;
    byStoredOrder[layer->order] = layer;
    layersByName[layer->layerName] = layer;
    if (auto interactive = std::dynamic_pointer_cast<models::Layer>(layer)) {
      interactiveLayers.push_back(interactive);
    } else if (auto background = std::dynamic_pointer_cast<models::BackgroundLayer>(layer)) {
      backgroundLayers.push_back(background);
    }
    n = std::max(n, layer->order + 1);
  }
  // Stored orders count from the front (0 is the front-most layer); drawing order from the back.
  for (int32_t i = 0; i < n; ++i) {
    const auto it = byStoredOrder.find(i);
    if (it == byStoredOrder.end()) continue;
    it->second->order = n - 1 - i;
    layersToDraw[n - 1 - i] = it->second;
  }
  const int32_t middleIndex = int32_t(std::floor(0.5 * double(interactiveLayers.size())));
  int32_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    const auto it = layersToDraw.find(i);
    if (it == layersToDraw.end()) continue;
    if (auto background = std::dynamic_pointer_cast<models::BackgroundLayer>(it->second)) {
      background->load();
      master->addChild(background);
    } else if (auto layer = std::dynamic_pointer_cast<models::Layer>(it->second)) {
      if (k == 0) bottomLayer = layer;
      if (k == middleIndex) middleLayer = layer;
      master->addChild(layer);
      actorsPerLayer[layer->ID] = layer->actorContainer;
      topLayer = layer;
      if (NO_PHYSICS && layer->tiles) layer->tiles->mountGrid();
      ++k;
    }
  }
}

void Engine::loadTerrain() {
  initLayers();
  if (NO_PHYSICS || !world || !scene->wireframes) return;
  // Each terrain outline becomes an invisible static actor of the terrain group, one edge
  // fixture per side.
  for (const models::Wireframe& wire : *scene->wireframes) {
    if (!wire.shape) continue;
    models::ActorArgs args;
    args.engine = this;
    args.ID = 100000000;
    args.groupID = 1;
    args.x = wire.x;
    args.y = wire.y;
    args.layerID = topLayer ? topLayer->ID : -1;
    args.width = core::toInt32(wire.width);
    args.height = core::toInt32(wire.height);
    args.asStatic = true;
    for (const b2EdgeShape& edge : wire.shape->edges) args.shapeList.push_back(std::make_shared<b2EdgeShape>(edge));
    models::ActorPtr actor = models::Actor::create(args);
    actor->setName("Terrain");
    actor->typeID = -1;
    actor->setVisible(false);
    if (models::GroupPtr group = groupOf(1)) group->addChild(actor);
    terrainActors.push_back(actor);
  }
}

void Engine::loadActors() {
  actorsToCreate.clear();
  if (!scene->actors) return;
  for (const auto& [key, instance] : *scene->actors) {
    if (auto actor = createActor(instance)) actorsToCreate.push_back(std::move(actor));
  }
}

void Engine::loadCamera() {
  models::ActorArgs args;
  args.engine = this;
  args.ID = -1;
  args.groupID = 2;
  args.layerID = topLayer ? topLayer->ID : -1;
  args.width = args.height = 2;
  args.asSensor = true;
  args.asKinematic = true;
  camera = models::Actor::create(args);
  camera->setName("Camera");
  camera->isCamera = true;
  cameraX = cameraY = 0;
}

void Engine::loadDeferredActors() {
  // Made from a list of their own, as their creation may ask for actors in the next scene again.
  // Both lists keep their room, so that asking for one in play (the player again after a death)
  // takes nothing from the heap.
  deferredBeingMade_.swap(actorsToCreateInNextScene);
  for (const models::DeferredActor& d : deferredBeingMade_) {
    behavior::Script::lastCreatedActor = createActorOfType(d.type, d.x, d.y, d.layer);
  }
  deferredBeingMade_.clear();
}

void Engine::initActorScripts() {
  const std::vector<std::shared_ptr<models::Actor>> placed = std::move(actorsToCreate);
  actorsToCreate.clear();
  for (const auto& actor : placed) {
    if (!actor->destroyed) actor->initScripts();
  }
}

void Engine::updateTiles(double elapsed) {
  for (models::Tile* tile : animatedTiles) {
    tile->update(elapsed);
    if (tile->updateSource) tileUpdated = true;
  }
}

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
