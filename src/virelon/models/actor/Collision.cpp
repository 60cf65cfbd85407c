/*
 * Fills, mirrors, pools and reflects the collision records and keeps the table of responses
 * between groups. A record taken with `get` comes from the pool when it has one, is paired with
 * its mirror by `switchData`, and goes back through `recycle`, which clears it first. Responses
 * are filed by group number through `addGroupResponse`, and both `isSensorPair` and the pre-solve
 * hook read them back through `responseFor`. The pool and the response table are static, shared by
 * all callers until `resetStatics` empties them.
 */
#include "virelon/models/actor/Collision.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "core/ClassInfo.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/actor/Group.h"
#include "virelon/models/collision/Mask.h"
#include "virelon/physics/PhysicsRecords.h"
#include "virelon/utils/Utils.h"

namespace virelon::models {
namespace {

const std::string kSensor = "sensor";

// Reflection of a weakly held object: reads the live object or null; a write of a value of
// another class stores null.
template <class T, class C>
auto weakGetter(std::weak_ptr<T> C::*member) {
  // Locking once gives a handle that holds the object while it is turned into a value, so it
  // cannot go away between the test and the conversion.
  return [member](const C& c) -> core::Value {
    if (auto p = (c.*member).lock()) return core::Value(std::static_pointer_cast<core::Object>(p));
    return core::Value();
  };
}
template <class T, class C>
auto weakSetter(std::weak_ptr<T> C::*member) {
  // The record takes no ownership here: an object that nothing else holds once the value is gone
  // reads back as null.
  return [member](C& c, const core::Value& v) { c.*member = v.objectAs<T>(); };
}
template <class T, class C>
auto strongGetter(std::shared_ptr<T> C::*member) {
  return [member](const C& c) -> core::Value {
    if (const auto& p = c.*member) return core::Value(std::static_pointer_cast<core::Object>(p));
    return core::Value();
  };
}
template <class T, class C>
auto strongSetter(std::shared_ptr<T> C::*member) {
  // Unlike the weak setter, this makes the record a co-owner of the object until the member is
  // written again or cleared.
  return [member](C& c, const core::Value& v) { c.*member = v.objectAs<T>(); };
}

// The body's user data has to be zero or the address of a BodyRecord, since it is cast without a
// check. A body with zero there counts as the default group.
int32_t bodyGroup(b2Fixture* fixture) {
  const auto* record = reinterpret_cast<const physics::BodyRecord*>(fixture->GetBody()->GetUserData().pointer);
  return record != nullptr ? record->groupID : physics::kDefaultGroup;
}

// The utilities' spare record: its factory is installed with this class, and a record made at
// once when the utilities' statics were set before it.
struct UtilsRecord {
  UtilsRecord() {
    utils::Utils::collisionFactory = [] { return Collision::make(); };
    if (!utils::Utils::collision) utils::Utils::collision = Collision::make();
  }
};
const UtilsRecord utilsRecord;

}  // namespace

const core::ClassInfo& CollisionPoint::staticClassInfo() {
  static const core::ClassInfo info = core::ClassBuilder<CollisionPoint>("virelon.models.actor.CollisionPoint")
                                          .field("x", &CollisionPoint::x)
                                          .field("y", &CollisionPoint::y)
                                          .field("normalX", &CollisionPoint::normalX)
                                          .field("normalY", &CollisionPoint::normalY)
                                          .factory()
                                          .build();
  return info;
}

// Plain values are registered as fields, while handles and the points list go through getter and
// setter pairs. The two fixtures, the bounds and the table bookkeeping are not registered, so
// reflection does not reach them.
const core::ClassInfo& Collision::staticClassInfo() {
  using C = Collision;
  static const core::ClassInfo info =
      core::ClassBuilder<C>("virelon.models.actor.Collision")
          .field("thisFromTop", &C::thisFromTop)
          .field("thisFromLeft", &C::thisFromLeft)
          .field("thisFromBottom", &C::thisFromBottom)
          .field("thisFromRight", &C::thisFromRight)
          .field("thisCollidedWithActor", &C::thisCollidedWithActor)
          .field("thisCollidedWithTile", &C::thisCollidedWithTile)
          .field("thisCollidedWithSensor", &C::thisCollidedWithSensor)
          .field("thisCollidedWithTerrain", &C::thisCollidedWithTerrain)
          .field("otherFromTop", &C::otherFromTop)
          .field("otherFromLeft", &C::otherFromLeft)
          .field("otherFromBottom", &C::otherFromBottom)
          .field("otherFromRight", &C::otherFromRight)
          .field("otherCollidedWithActor", &C::otherCollidedWithActor)
          .field("otherCollidedWithTile", &C::otherCollidedWithTile)
          .field("otherCollidedWithSensor", &C::otherCollidedWithSensor)
          .field("otherCollidedWithTerrain", &C::otherCollidedWithTerrain)
          .property(
              "points",
              [](const C& c) -> core::Value {
                // The list is built anew for every read: adding to it leaves the record as it was
                // until the list is written back. The points in it are the record's own objects,
                // though, so changing a point's x changes it in the record.
                auto list = core::makeList();
                for (const auto& p : *c.points) list->push_back(core::Value(std::static_pointer_cast<core::Object>(p)));
                return core::Value(list);
              },
              [](C& c, const core::Value& v) {
                // The list object stays the record's own (a mirror shares it); its contents follow.
                c.points->clear();
                // A value that is no list leaves the record with no points, as the clearing has
                // already happened.
                if (!v.isList()) return;
                for (const core::Value& item : *v.asList()) {
                  // Items of another class are skipped: a list of two points and a string gives
                  // two points.
                  if (auto p = item.objectAs<CollisionPoint>()) c.points->push_back(std::move(p));
                }
              })
          .property("thisActor", weakGetter(&C::thisActor), weakSetter(&C::thisActor))
          .property("otherActor", weakGetter(&C::otherActor), weakSetter(&C::otherActor))
          .property("actorA", weakGetter(&C::actorA), weakSetter(&C::actorA))
          .property("actorB", weakGetter(&C::actorB), weakSetter(&C::actorB))
          .property("maskA", strongGetter(&C::maskA), strongSetter(&C::maskA))
          .property("maskB", strongGetter(&C::maskB), strongSetter(&C::maskB))
          .field("groupA", &C::groupA)
          .field("groupB", &C::groupB)
          .field("useBounds", &C::useBounds)
          .field("remove", &C::remove)
          .field("solidCollision", &C::solidCollision)
          .property(
              "linkedCollision",
              [](const C& c) -> core::Value {
                // The link is a CollisionLink and no plain weak pointer, so the weak helpers above
                // do not fit it. Writing it sets this side only; the other record's link is left
                // alone.
                if (auto p = c.linkedCollision.lock()) return core::Value(std::static_pointer_cast<core::Object>(p));
                return core::Value();
              },
              [](C& c, const core::Value& v) { c.linkedCollision = v.objectAs<Collision>(); })
          .factory()
          .build();
  return info;
}

// The side flags are one block of bytes in their declared order (see sideFlags).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(bool) == 1);
// `switchData` swaps the two halves of this block by copying eight bytes each way, so a flag and
// its counterpart must lie exactly eight apart: thisCollidedWithSensor at 6,
// otherCollidedWithSensor at 14. A flag added or moved within the block stops the build here.
static_assert(offsetof(Collision, thisFromLeft) == offsetof(Collision, thisFromTop) + 1);
static_assert(offsetof(Collision, thisFromBottom) == offsetof(Collision, thisFromTop) + 2);
static_assert(offsetof(Collision, thisFromRight) == offsetof(Collision, thisFromTop) + 3);
static_assert(offsetof(Collision, thisCollidedWithActor) == offsetof(Collision, thisFromTop) + 4);
static_assert(offsetof(Collision, thisCollidedWithTile) == offsetof(Collision, thisFromTop) + 5);
static_assert(offsetof(Collision, thisCollidedWithSensor) == offsetof(Collision, thisFromTop) + 6);
static_assert(offsetof(Collision, thisCollidedWithTerrain) == offsetof(Collision, thisFromTop) + 7);
static_assert(offsetof(Collision, otherFromTop) == offsetof(Collision, thisFromTop) + 8);
static_assert(offsetof(Collision, otherFromLeft) == offsetof(Collision, thisFromTop) + 9);
static_assert(offsetof(Collision, otherFromBottom) == offsetof(Collision, thisFromTop) + 10);
static_assert(offsetof(Collision, otherFromRight) == offsetof(Collision, thisFromTop) + 11);
static_assert(offsetof(Collision, otherCollidedWithActor) == offsetof(Collision, thisFromTop) + 12);
static_assert(offsetof(Collision, otherCollidedWithTile) == offsetof(Collision, thisFromTop) + 13);
static_assert(offsetof(Collision, otherCollidedWithSensor) == offsetof(Collision, thisFromTop) + 14);
static_assert(offsetof(Collision, otherCollidedWithTerrain) == offsetof(Collision, thisFromTop) + 15);
#pragma GCC diagnostic pop

// The list has to exist before `clear` runs, because clearing looks into it.
Collision::Collision() : points(std::make_shared<CollisionPoints>()) { clear(); }

// Unlike `clear`, this also zeroes the groups. The list object is not replaced, so a mirror
// sharing it sees whatever the caller refills.
void Collision::resetKeepingPoints() {
  clearFlags();
  clearLinks();
  groupA = groupB = 0;
}

// Works on the shared list itself, so a mirror holding the same list is emptied with it.
void Collision::clearPointList() {
  while (!points->empty()) points->pop_back();
}

// Only this side is let go: the mirror's own link back to this record is not touched.
void Collision::clearLinks() {
  thisActor.reset();
  otherActor.reset();
  actorA.reset();
  actorB.reset();
  maskA = nullptr;
  maskB = nullptr;
  linkedCollision.reset();
}

// The record's place in a table (key, slot and table pointer) is not reset here either.
void Collision::clear() {
  clearValues();
  clearLinks();
}

// The handle is moved out before the slot is removed, so the pool keeps no reference to the
// record. A reused record still has the groups of its last use.
CollisionPtr Collision::get() {
  if (recycledCollisions.empty()) return make();
  CollisionPtr c = std::move(recycledCollisions.back());
  recycledCollisions.pop_back();
  return c;
}

// The caller's handle is left empty by the move. The pool does not look for duplicates, so a
// record may be put back only once per use; otherwise two callers of `get` would receive the same
// one.
void Collision::recycle(CollisionPtr&& c) {
  if (!c) return;
  c->clear();
  recycledCollisions.push_back(std::move(c));
}

// The caller's handle still names the record afterwards, and must not be used to change it once it
// is in the pool.
void Collision::recycle(const CollisionPtr& c) {
  if (!c) return;
  c->clear();
  recycledCollisions.push_back(c);
}

// Needs a record already owned by a shared pointer, as one from `make` is, because it asks for a
// handle to itself.
CollisionPtr Collision::switchData(const CollisionPtr& c) {
  if (!c) return nullptr;
  return switchData(std::static_pointer_cast<Collision>(shared_from_this()), c);
}

// An actor type is tried first, then any object with both fields. An ID that is not an integer
// ends in -1 like an unrelated value.
int32_t Collision::responseGroupOf(const core::Value& v) {
  if (auto type = v.objectAs<ActorType>()) return type->groupID;
  if (v.isObject() && v.asObject() && v.asObject()->hasField("ID") && v.asObject()->hasField("list")) {
    // A group reached by name (its class carries ID and list).
    const core::Value id = v.asObject()->getField("ID");
    if (id.isInt()) return id.asInt();
  }
  return -1;
}

void Collision::addResponse(const core::Value& a, const core::Value& b, const std::string& response) {
  addGroupResponse(responseGroupOf(a), responseGroupOf(b), response);
}

// A null side is filed under -1, so all responses given with a null share that row.
void Collision::addResponse(const ActorType* a, const ActorType* b, const std::string& response) {
  addGroupResponse(a != nullptr ? a->groupID : -1, b != nullptr ? b->groupID : -1, response);
}

void Collision::addResponse(const Group* a, const Group* b, const std::string& response) {
  addGroupResponse(a != nullptr ? a->ID : -1, b != nullptr ? b->ID : -1, response);
}

// Filing a pair again replaces its text. With (1, 4) the cells [1][4] and [4][1] are written; with
// equal groups both lines write the same cell.
void Collision::addGroupResponse(int32_t ga, int32_t gb, const std::string& response) {
  collisionResponses[ga][gb] = response;
  collisionResponses[gb][ga] = response;
}

// Uses `find` so that a look-up never adds empty rows. One order is enough, as both were filed.
// The pointer leads into the table: it ends with `resetStatics`, and a later filing for the pair
// changes the text behind it.
const std::string* Collision::responseFor(int32_t ga, int32_t gb) {
  const auto row = collisionResponses.find(ga);
  if (row == collisionResponses.end()) return nullptr;
  const auto cell = row->second.find(gb);
  return cell != row->second.end() ? &cell->second : nullptr;
}

bool Collision::isSensorPair(int32_t ga, int32_t gb) {
  const std::string* r = responseFor(ga, gb);
  return r != nullptr && *r == kSensor;
}

// Box2D enables a contact again each time it updates it, so this has to be repeated before every
// solve. The groups come from the bodies; a group set on a fixture plays no part.
void Collision::preSolve(b2Contact* contact, const b2Manifold*) {
  if (contact == nullptr) return;
  if (isSensorPair(bodyGroup(contact->GetFixtureA()), bodyGroup(contact->GetFixtureB()))) contact->SetEnabled(false);
}

// Records held outside the pool live on.
void Collision::resetStatics() {
  recycledCollisions = {};
  collisionResponses = {};
}

}  // namespace virelon::models
