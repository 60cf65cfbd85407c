#pragma once
// The running scene as its actors, layers, tiles and the drawing parts see it: the few values
// every step reads (gravity, zoom, the listener tables by type and group), the scene's layers
// and display roots, and the calls an actor makes on the world it lives in (moving between
// layers, its group, the actors by id, the listeners by type and group). The engine implements
// it and is `current` while it runs, so these parts never reach up into the engine itself.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Value.h"
#include "platform/display/DisplayObjectContainer.h"
#include "virelon/models/actor/Group.h"

namespace platform {
class BitmapData;
}

namespace virelon::graphics {
class PostProcess;
}
namespace virelon::physics {
class PhysicsWorld;
}

namespace virelon::models {

class Actor;
class BackgroundLayer;
class Layer;
class RegularLayer;
class Scene;

class SceneWorld {
 public:
  static inline SceneWorld* current = nullptr;

  // ---- what every step reads -----------------------------------------------------------------
  double gravityX = 0, gravityY = 0;
  double zoomMultiplier = 1.0;
  bool isHUDZoomable = false;
  // A tile changed its frame in this step (the tile layers are drawn again).
  bool tileUpdated = false;
  // Position and collision listeners by type id or group id + Actor::GROUP_OFFSET; scene
  // collision listeners: first key -> second key -> list.
  std::map<int32_t, core::ListRef> typeGroupPositionListeners;
  std::map<int32_t, std::map<int32_t, core::ListRef>> collisionListeners;

  // ---- the scene's layers and display roots --------------------------------------------------
  // The loaded scene's model; null while no scene is loaded.
  std::shared_ptr<Scene> scene;
  std::vector<std::shared_ptr<BackgroundLayer>> backgroundLayers;
  std::shared_ptr<Layer> hudLayer;
  // The colour background, the scene's drawing root and the layer transitions are drawn on.
  platform::ShapePtr colorLayer;
  platform::SpritePtr master;
  platform::SpritePtr transitionLayer;
  // The application's display root (on-screen joysticks are drawn over everything there).
  virtual std::shared_ptr<platform::DisplayObjectContainer> displayRoot() const = 0;
  // An image of the game's assets by its path (null when there is none).
  virtual std::shared_ptr<platform::BitmapData> assetImage(const std::string& path) const = 0;

  // ---- calls of the scene's actors -----------------------------------------------------------
  virtual physics::PhysicsWorld* physicsWorld() const = 0;
  virtual std::shared_ptr<Actor> getActor(int32_t id) const = 0;
  // The actors in play, in the table's order, as a snapshot safe against changes while walking.
  virtual std::vector<std::shared_ptr<Actor>> actorList() const = 0;
  virtual GroupPtr groupOf(int32_t id) const = 0;
  // The group of that id without a reference taken, held by the engine; for the mask queries,
  // which look a group up for every test.
  const Group* groupById(int32_t id) const {
    if (!groupsDense_) return groupOf(id).get();
    const uint32_t slot = uint32_t(int64_t(id) - firstGroupId_);
    return slot < groupSlots_.size() ? groupSlots_[slot] : nullptr;
  }
  virtual core::ListRef diesListenersOf(const void* key) const = 0;
  virtual std::shared_ptr<RegularLayer> getLayerById(int32_t id, bool showError = true) const = 0;
  // The shared layer object for a layer the engine holds (the HUD layer or a scene layer).
  virtual std::shared_ptr<Layer> layerPtr(const Layer* layer) const = 0;
  virtual int32_t getNextLayerID() const = 0;
  virtual void insertLayer(const std::shared_ptr<RegularLayer>& layer, int32_t order) = 0;
  virtual void moveActorToLayer(const std::shared_ptr<Actor>& actor, const std::shared_ptr<RegularLayer>& layer) = 0;
  virtual void bringToFront(const std::shared_ptr<Actor>& actor) = 0;
  virtual void sendToBack(const std::shared_ptr<Actor>& actor) = 0;
  virtual void bringForward(const std::shared_ptr<Actor>& actor) = 0;
  virtual void sendBackward(const std::shared_ptr<Actor>& actor) = 0;
  virtual void addShader(const std::shared_ptr<graphics::PostProcess>& pass) = 0;
  virtual void clearShaders() = 0;

 protected:
  SceneWorld() = default;
  ~SceneWorld() = default;
  SceneWorld(const SceneWorld&) = delete;
  SceneWorld& operator=(const SceneWorld&) = delete;

  // `groupById`'s table: the groups by id from firstGroupId_ (null where an id has no group),
  // when the ids are few enough for a table; otherwise groupOf searches.
  std::vector<const Group*> groupSlots_;
  int64_t firstGroupId_ = 0;
  bool groupsDense_ = true;
};

}  // namespace virelon::models
