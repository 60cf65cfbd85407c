// Regions and terrain areas. Sizes are scene pixels; shapes are physics units around the body.
#include "virelon/models/actor/Region.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

#include "core/Listeners.h"
#include "virelon/io/ShapeReader.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/models/collision/Mask.h"
#include "virelon/utils/EngineState.h"
#include "virelon/input/Input.h"
#include "virelon/physics/PhysicsWorld.h"

namespace virelon::models {
namespace {

double toPixels(double units) { return units * EngineState::physicsScale; }

// Each area uses these arguments twice, once for the Actor constructor and once for
// placeAfterConstruction from create, so both calls must be given the same inputs. With ID -1, a
// newly built area is passed over by Region::addActor and removeActor.
ActorArgs areaArgs(SceneWorld* engine, double x, double y, const std::vector<std::shared_ptr<const b2Shape>>& shapes,
                   int32_t group, bool region, const std::optional<platform::Rectangle>& bounds) {
  ActorArgs a;
  a.engine = engine;
  a.ID = -1;
  a.groupID = group;
  a.x = x;
  a.y = y;
  a.layerID = -1;
  const bool physics = !EngineState::NO_PHYSICS;
  // Only a region without physics takes its size from the bounds here. With a body the arguments
  // say 1 by 1, and buildArea measures the real size from the shapes.
  a.width = region && !physics && bounds ? bounds->width : 1;
  a.height = region && !physics && bounds ? bounds->height : 1;
  a.asSensor = region;
  a.asStatic = !region;
  a.rotatable = false;
  // buildArea creates no fixture for a circle, so this is the only place where a circle shape is
  // handed on.
  if (physics && !shapes.empty()) a.shape = shapes.front();
  a.autoScale = region && !physics;
  return a;
}

}  // namespace

// ---- shared by regions and terrain -------------------------------------------------------------

void AreaActor::placeAfterConstruction(const ActorArgs& args) {
  Actor::placeAfterConstruction(args);
  if (!hasBody()) resetReal(args.x, args.y);
}

// The type of the first shape decides the branch: polygons are added as fixtures and measured
// together, while a circle is only measured. Without a world or body it returns with just copy
// set, leaving the sizes as they were.
void AreaActor::buildArea(const std::vector<std::shared_ptr<const b2Shape>>& shapes, bool sensor, int32_t group,
                          bool keepCache) {
  copy = shapes.empty() ? nullptr : shapes.front();
  physics::PhysicsWorld* w = world();
  physics::BodyRecord* record = bodyRecord();
  if (w == nullptr || record == nullptr) return;
  body->SetSleepingAllowed(true);
  body->SetAwake(false);
  w->setIgnoreGravity(record, true);
  if (!copy) return;
  double width = 0, height = 0;
  if (copy->GetType() == b2Shape::e_polygon) {
    isCircle = false;
    b2AABB box;
    box.lowerBound.SetZero();
    box.upperBound.SetZero();
    bool first = true;
    b2Transform identity;
    identity.SetIdentity();
    for (const auto& shape : shapes) {
      if (!shape) continue;
      b2AABB piece;
      shape->ComputeAABB(&piece, identity, 0);
      // The first piece replaces the zeroed box instead of being combined with it, since combining
      // would stretch the box to the origin: a piece spanning 1 to 3 would measure 0 to 3. The
      // first shape is copy, known to be non-null here, so at least one piece is measured.
      if (first) {
        box = piece;
        first = false;
      } else {
        box.Combine(piece);
      }
      b2FixtureDef d;
      d.shape = shape.get();
      d.isSensor = sensor;
      d.friction = 1.0f;
      d.density = 0.1f;
      d.restitution = 0;
      w->createFixture(record, d, group);
    }
    // Box2D's polygon bounds include a thin skin, and rounding to whole pixels drops it while it
    // adds less than half a pixel. At a scale of 10, bounds of 3.22 units give 32.2 and are stored
    // as 32.
    width = std::floor(toPixels(double(box.upperBound.x) - double(box.lowerBound.x)) + 0.5);
    height = std::floor(toPixels(double(box.upperBound.y) - double(box.lowerBound.y)) + 0.5);
  } else if (copy->GetType() == b2Shape::e_circle) {
    isCircle = true;
    width = height = toPixels(2 * double(copy->m_radius));
  } else {
    // Any other shape type sets no size and adds no fixture.
    return;
  }
  // resetSize returns to the original values, so setRegionSize changes only the region and cached
  // sizes.
  regionWidth = originalWidth = width;
  regionHeight = originalHeight = height;
  if (keepCache) {
    cacheWidth = width;
    cacheHeight = height;
  }
}

// Turns the corner into the centre that setX and setY take: x = 100 with a width of 40 places the
// centre at 120.
void AreaActor::setLocation(double x, double y) {
  setX(x + regionWidth / 2);
  setY(y + regionHeight / 2);
}

// The area's own size plays no part, so two areas of different sizes following the same actor are
// given the same centre.
void AreaActor::follow(const Actor* other) {
  if (other == nullptr) return;
  setX(other->realX + other->cacheWidth / 2);
  setY(other->realY + other->cacheHeight / 2);
}

void AreaActor::setRegionSize(double width, double height) {
  const double oldW = regionWidth, oldH = regionHeight;
  const double pw = width / EngineState::physicsScale, ph = height / EngineState::physicsScale;
  physics::PhysicsWorld* w = world();
  physics::BodyRecord* record = bodyRecord();
  if (w != nullptr && record != nullptr && !record->fixtures.empty()) {
    b2FixtureDef d;
    d.isSensor = sensorFixtures();
    // A size Box2D cannot take leaves the area as it is.
    const bool usable = isCircle ? std::isfinite(pw) && pw > 0 && pw / 2 <= io::kMaxShapeCoordinate
                                 : std::isfinite(pw) && std::isfinite(ph) && pw / 2 > b2_linearSlop &&
                                       ph / 2 > b2_linearSlop && pw / 2 <= io::kMaxShapeCoordinate &&
                                       ph / 2 <= io::kMaxShapeCoordinate;
    // The size is checked before the old fixtures are destroyed, so a refused size leaves the area
    // with its fixtures. NaN fails these tests too.
    if (usable) {
      while (!record->fixtures.empty()) w->destroyFixture(record->fixtures.front().get());
      // A circle takes its radius from the width alone; setRegionDiameter passes the same value
      // for both.
      if (isCircle) {
        w->createCircle(record, b2Vec2(0, 0), pw / 2, d, fixtureGroup());
      } else {
        w->createBox(record, pw / 2, ph / 2, b2Vec2(0, 0), d, fixtureGroup());
      }
      regionWidth = toPixels(pw);
      regionHeight = toPixels(ph);
      if (cachesSize()) {
        cacheWidth = regionWidth;
        cacheHeight = regionHeight;
      }
    }
  }
  // The centre has not moved yet, so getX already reflects the new cached width. Corner 100, width
  // 40 (centre 120), resized to 60: getX gives 90, adding 10 restores 100, and setLocation moves
  // the centre to 130. If nothing was resized, the correction is zero.
  setLocation(getX() + (regionWidth - oldW) / 2, getY() + (regionHeight - oldH) / 2);
}

// ---- regions ----------------------------------------------------------------------------------

std::shared_ptr<Region> Region::create(SceneWorld* engine, double x, double y,
                                       const std::vector<std::shared_ptr<const b2Shape>>& shapes,
                                       std::optional<platform::Rectangle> simpleBounds) {
  // Placement waits until make_shared has finished, because a virtual call made inside the Actor
  // constructor would not reach AreaActor's override.
  auto region = std::make_shared<Region>(engine, x, y, shapes, simpleBounds);
  region->placeAfterConstruction(areaArgs(engine, x, y, shapes, -2, true, simpleBounds));
  return region;
}

Region::Region(SceneWorld* engine, double x, double y, const std::vector<std::shared_ptr<const b2Shape>>& shapes,
               std::optional<platform::Rectangle> bounds)
    : AreaActor(areaArgs(engine, x, y, shapes, -2, true, bounds)),
      simpleBounds(bounds),
      whenActorEntersListeners(core::makeList()),
      whenActorExitsListeners(core::makeList()) {
  alwaysSimulate = true;
  isRegion = true;
  isTerrainRegion = false;
  solid = false;
  setName("Region");
  if (physics::BodyRecord* record = bodyRecord()) record->kind = physics::OwnerKind::Region;
  if (hasBody()) {
    buildArea(shapes, true, physics::kInheritGroup, true);
  } else {
    copy = shapes.empty() ? nullptr : shapes.front();
    // Its box answers the region tests of moving actors, whatever their groups collide with.
    if (HITBOX) HITBOX->groupID = collision::kRegionGroup;
    // Negative bounds count by their magnitude, rounded to whole pixels: -31.6 becomes 32. Missing
    // bounds give an area of size zero.
    const double w = bounds ? std::floor(std::fabs(bounds->width) + 0.5) : 0;
    const double h = bounds ? std::floor(std::fabs(bounds->height) + 0.5) : 0;
    regionWidth = originalWidth = cacheWidth = w;
    regionHeight = originalHeight = cacheHeight = h;
    currOffset = {-cacheWidth / 2, -cacheHeight / 2};
  }
}

// A released actor locks to null, so a null argument would match its entry; callers rule out null
// first.
bool Region::queued(const std::vector<std::weak_ptr<Actor>>& list, const Actor* actor) {
  return std::any_of(list.begin(), list.end(), [actor](const std::weak_ptr<Actor>& a) { return a.lock().get() == actor; });
}

void Region::addActor(Actor* actor) {
  if (actor == nullptr || actor->ID == -1 || containedActors.count(actor->ID) != 0) return;
  containedActors[actor->ID] = actor->ID;
  const auto back = std::find_if(justRemoved.begin(), justRemoved.end(),
                                 [actor](const std::weak_ptr<Actor>& a) { return a.lock().get() == actor; });
  if (back != justRemoved.end()) {
    justRemoved.erase(back);  // left and came back before the exit was told: no event at all
    return;
  }
  // An actor already being released (its destructor ends its contacts) is not announced.
  if (auto owned = std::static_pointer_cast<Actor>(actor->weak_from_this().lock())) justAdded.push_back(owned);
}

// justAdded is left alone, so an actor that enters and leaves between two updates is announced
// both ways. If it then enters again, addActor cancels the exit and one entry remains.
void Region::removeActor(Actor* actor) {
  if (actor == nullptr || actor->ID == -1 || queued(justRemoved, actor)) return;
  containedActors.erase(actor->ID);
  if (auto owned = std::static_pointer_cast<Actor>(actor->weak_from_this().lock())) justRemoved.push_back(owned);
}

void Region::innerUpdate(double, bool) {
  if (!hasBody() && engine != nullptr) {
    // Without the physics world the region drops the actors whose collision mask no longer meets
    // its own: the mask, not the frame, so an actor with a collision box smaller than its image
    // leaves as soon as that box does. An actor without a mask of its own is left where it is.
    // Walked in place: the look-ups and mask tests run no scripts, so only this walk changes the map.
    for (auto it = containedActors.begin(); it != containedActors.end();) {
      const ActorPtr actor = engine->getActor(it->first);
      // The null tests must come before the mask test, which dereferences both masks. An actor
      // already queued as removed is skipped so that its exit is not queued twice.
      const bool stays = !HITBOX || !actor || !actor->HITBOX || actor->HITBOX->parent == nullptr ||
                         actor->ID == -1 || queued(justRemoved, actor.get()) || HITBOX->collide(*actor->HITBOX);
      if (stays) {
        ++it;
        continue;
      }
      // Erasing through the iterator keeps the walk valid; removeActor would erase the same
      // element by key and leave the iterator dangling.
      it = containedActors.erase(it);
      justRemoved.push_back(actor);
    }
  }
  // Entries go out before exits, each queue from its newest end. Each item is popped before its
  // listeners run, so a listener may queue more: new entries are delivered in this same loop,
  // while entries queued by an exit listener wait for the next update.
  while (!justAdded.empty()) {
    const ActorPtr actor = justAdded.back().lock();
    justAdded.pop_back();
    if (actor) core::invokeListeners(whenActorEntersListeners, core::Value(actor));
  }
  while (!justRemoved.empty()) {
    const ActorPtr actor = justRemoved.back().lock();
    justRemoved.pop_back();
    if (actor) core::invokeListeners(whenActorExitsListeners, core::Value(actor));
  }
  updateMouseState();
}

// Converts the mouse to scene pixels: mouse 200, camera 100 and scale 2 give 150. The right and
// bottom edges are excluded, so areas side by side never both claim a point. A circle is tested by
// its bounding square.
bool Region::isMouseOver() {
  const double mx = (Input::mouseX + EngineState::cameraX) / EngineState::SCALE;
  const double my = (Input::mouseY + EngineState::cameraY) / EngineState::SCALE;
  const double x = getX(), y = getY();
  return x <= mx && mx < x + regionWidth && y <= my && my < y + regionHeight;
}

// ---- terrain ----------------------------------------------------------------------------------

std::shared_ptr<Terrain> Terrain::create(SceneWorld* engine, double x, double y,
                                         const std::vector<std::shared_ptr<const b2Shape>>& shapes, int32_t groupID,
                                         int32_t fillColor) {
  auto terrain = std::make_shared<Terrain>(engine, x, y, shapes, groupID, fillColor);
  terrain->placeAfterConstruction(areaArgs(engine, x, y, shapes, groupID, false, std::nullopt));
  return terrain;
}

Terrain::Terrain(SceneWorld* engine, double x, double y, const std::vector<std::shared_ptr<const b2Shape>>& shapes,
                 int32_t group, int32_t color)
    : AreaActor(areaArgs(engine, x, y, shapes, group, false, std::nullopt)), fillColor(color) {
  alwaysSimulate = true;
  isRegion = false;
  isTerrainRegion = true;
  if (physics::BodyRecord* record = bodyRecord()) record->kind = physics::OwnerKind::Terrain;
  // Without a body this sets only copy, and the terrain's region size stays zero.
  buildArea(shapes, false, group, true);
}

}  // namespace virelon::models
