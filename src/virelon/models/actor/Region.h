#pragma once
// Invisible areas of a scene. A Region reports actors entering and leaving it: with the physics
// world it owns a sleeping, gravity-free body of sensor fixtures and hears of entries and exits
// from the contact listener; without it, simple-physics moves add actors that meet its box and the
// region itself drops those that no longer do. Entries and exits are queued as they happen and
// delivered to the listeners once per fixed step, in the region's own update. A Terrain area is
// solid static ground of its own collision group (physics world only).
//
// Both are actors that are in no actor table and on no layer: the engine keeps them by id and
// nothing of them is drawn. Their x and y (setLocation) are the top-left corner; the body sits at
// the centre.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/Rectangle.h"
#include "virelon/models/actor/Actor.h"

namespace virelon::models {

// What Region and Terrain share: the size of the area and its placement by the corner.
class AreaActor : public Actor {
 public:
  explicit AreaActor(const ActorArgs& args) : Actor(args) {}

  double getWidth() const override { return regionWidth; }
  double getHeight() const override { return regionHeight; }
  void setLocation(double x, double y) override;
  void follow(const Actor* other) override;

  // Rebuilds the body's fixtures as one box (or circle) of the new pixel size, keeping the
  // top-left corner where it was.
  void setRegionSize(double width, double height);
  void setRegionDiameter(double diameter) { setRegionSize(diameter, diameter); }
  void resetSize() { setRegionSize(originalWidth, originalHeight); }

  bool isCircle = false;
  std::shared_ptr<const b2Shape> copy;  // the first shape the area was built from
  double regionWidth = 0, regionHeight = 0;
  double originalWidth = 0, originalHeight = 0;

 protected:
  // With a body: the extra fixtures of a polygon list and the sizes. `sensor` and `group` are
  // those of the fixtures added; `keepCache`: also set cacheWidth/cacheHeight.
  void buildArea(const std::vector<std::shared_ptr<const b2Shape>>& shapes, bool sensor, int32_t group,
                 bool keepCache);
  void placeAfterConstruction(const ActorArgs& args) override;
  virtual bool sensorFixtures() const = 0;
  virtual int32_t fixtureGroup() const = 0;
  virtual bool cachesSize() const = 0;
};

class Region : public AreaActor {
 public:
  // shapes: physics units relative to the region's centre (with the physics world); simpleBounds:
  // the box without it.
  static std::shared_ptr<Region> create(SceneWorld* engine, double x, double y,
                                        const std::vector<std::shared_ptr<const b2Shape>>& shapes,
                                        std::optional<platform::Rectangle> simpleBounds = std::nullopt);
  Region(SceneWorld* engine, double x, double y, const std::vector<std::shared_ptr<const b2Shape>>& shapes,
         std::optional<platform::Rectangle> simpleBounds);

  void addActor(Actor* actor);
  void removeActor(Actor* actor);
  bool containsActor(const Actor* actor) const { return actor != nullptr && containedActors.count(actor->ID) != 0; }
  const std::map<int32_t, int32_t>& getContainedActors() const { return containedActors; }

  Region* asRegion() override { return this; }
  void innerUpdate(double elapsed, bool flag) override;
  bool isMouseOver() override;

  std::map<int32_t, int32_t> containedActors;
  std::optional<platform::Rectangle> simpleBounds;
  core::ListRef whenActorEntersListeners, whenActorExitsListeners;
  // Queued since the last update. Actors are held weakly: one that is released before the
  // update is not announced.
  std::vector<std::weak_ptr<Actor>> justAdded, justRemoved;

 protected:
  bool sensorFixtures() const override { return true; }
  int32_t fixtureGroup() const override { return -1000; }
  bool cachesSize() const override { return true; }

 private:
  static bool queued(const std::vector<std::weak_ptr<Actor>>& list, const Actor* actor);
};

class Terrain : public AreaActor {
 public:
  static std::shared_ptr<Terrain> create(SceneWorld* engine, double x, double y,
                                         const std::vector<std::shared_ptr<const b2Shape>>& shapes, int32_t groupID,
                                         int32_t fillColor = 0);
  Terrain(SceneWorld* engine, double x, double y, const std::vector<std::shared_ptr<const b2Shape>>& shapes,
          int32_t groupID, int32_t fillColor);

  int32_t getFillColor() const { return fillColor; }

  int32_t fillColor = 0;

 protected:
  bool sensorFixtures() const override { return false; }
  int32_t fixtureGroup() const override { return groupID; }
  // The area's own size is kept in cacheWidth/cacheHeight too, so that getX/getY and the
  // placement by the corner agree and a resize does not move it.
  bool cachesSize() const override { return true; }
};

}  // namespace virelon::models
