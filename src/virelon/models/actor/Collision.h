#pragma once
// The record through which every collision between two actors reaches the game, and the table of
// collision responses between groups.
//
// One record type serves both ways of colliding. With the physics world, an actor builds a record
// per contact from the contact's fixtures and points (those records are made with `make` and are
// not pooled). Without it, a moving actor builds records from mask hits: they carry the two masks,
// the obstacle's bounds and whether the hit is solid, and come from the pool (`get`, `recycle`).
// A record seen from the other actor is its mirror (`switchData`); the two share one points list.
//
// Ownership: records are held by shared pointers (the actors' tables, the pool, a listener's
// argument). A record refers to actors and to its mirror weakly, so tables of two actors that
// point at each other never keep each other alive, and a record outliving its actor reads null.
// Fixtures are Box2D's and are only valid while their contact lasts.
//
// The response table is symmetric: a response filed for (a, b) is filed for (b, a) too. The text
// "sensor" (exact, case-sensitive) makes the two groups pass through each other: physics
// contacts between them are disabled before every solve, mask hits between them are not solid.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Object.h"
#include "core/Pool.h"
#include "core/Value.h"
#include "platform/display/Rectangle.h"

class b2Contact;
class b2Fixture;
struct b2Manifold;

namespace virelon::models {

class Actor;
class ActorType;
class Group;
class SimpleRecordTable;
namespace collision {
class Mask;
}

// One contact point with its normal; physics units, the normal pointing from the contact's
// fixture A towards its fixture B.
class CollisionPoint : public core::Object {
  CORE_REFLECTED_CLASS()
 public:
  CollisionPoint() = default;
  CollisionPoint(double px, double py, double nx, double ny) : x(px), y(py), normalX(nx), normalY(ny) {}

  double x = 0, y = 0, normalX = 0, normalY = 0;
};

using CollisionPointPtr = std::shared_ptr<CollisionPoint>;
using CollisionPoints = std::vector<CollisionPointPtr>;

class Collision;
using CollisionPtr = std::shared_ptr<Collision>;

// Points a weak handle at what `src` names unless it already names that object: refilling a
// record for the same pair then costs no reference counting. (Always inline: every refill of a
// record and its mirror asks it of each handle, and it is two comparisons.)
template <class T, class P>
[[gnu::always_inline]] inline void sameOrAssign(std::weak_ptr<T>& dst, const P& src) {
  if (dst.owner_before(src) || src.owner_before(dst)) dst = src;
}

// Stores a value unless the field holds it already: a resting actor's record and its mirror are
// refilled with the same values at every step, and a line of memory that is only read stays
// clean (it costs no write back when it leaves the cache). (Always inline: it is one comparison.)
template <class T, class V>
[[gnu::always_inline]] inline void storeIfDifferent(T& field, const V& value) {
  if (!(field == value)) field = value;
}

// A block of bytes stored unless it holds these already (see storeIfDifferent): a record's side
// flags and its bounds are refilled as one block each, with one comparison instead of one a field.
[[gnu::always_inline]] inline void storeBlockIfDifferent(void* field, const void* value, size_t bytes) {
  if (std::memcmp(field, value, bytes) != 0) std::memcpy(field, value, bytes);
}

// A record's link to its mirror. The mirror belongs to the other actor's table, so the link is a
// weak handle; the mirror's address is kept beside it, so the simple-physics moves, which mark or
// refill the mirror of every record at every step, reach it while the handle is alive without
// taking a reference (a reference taken and let go costs two atomic operations).
class CollisionLink {
 public:
  CollisionLink& operator=(const CollisionPtr& c) {
    weak_ = c;
    address_ = c.get();
    return *this;
  }
  CollisionLink& operator=(const std::weak_ptr<Collision>& w) {
    weak_ = w;
    address_ = w.lock().get();
    return *this;
  }
  void reset() {
    weak_.reset();
    address_ = nullptr;
  }
  CollisionPtr lock() const { return weak_.lock(); }
  bool expired() const { return weak_.expired(); }
  // The mirror while the handle is alive, else null; no reference is taken.
  Collision* get() const { return weak_.expired() ? nullptr : address_; }
  // The record last linked, gone or not: only for a prefetch, which never faults and reads nothing
  // of the link's owner.
  const Collision* lastAddress() const { return address_; }
  const std::weak_ptr<Collision>& weak() const { return weak_; }
  template <class P>
  bool owner_before(const P& other) const {
    return weak_.owner_before(other);
  }

 private:
  std::weak_ptr<Collision> weak_;
  Collision* address_ = nullptr;
};

// sameOrAssign for a mirror link.
[[gnu::always_inline]] inline void sameOrAssign(CollisionLink& dst, const CollisionPtr& src) {
  if (dst.owner_before(src) || src.owner_before(dst.weak())) dst = src;
}

class Collision : public core::Object {
  CORE_REFLECTED_CLASS()
 public:
  // Records are shared-owned; make one with `make` (or take one from the pool with `get`). A
  // record's block starts a line of memory: a resting actor's move reads its record and the
  // mirror whole at every step, each then five lines instead of five or six.
  Collision();
  static CollisionPtr make() { return core::makeLineAligned<Collision>(); }

  // Empties the points list in place, clears every flag, actor, shape, mask and the mirror link,
  // and zeroes the bounds in place. groupA and groupB are kept.
  void clear();

  // The last spare record of the pool (as it was cleared), or a new one.
  static CollisionPtr get();
  // Clears the record and puts it back into the pool.
  static void recycle(const CollisionPtr& c);
  static void recycle(CollisionPtr&& c);

  // Fills `c` with this collision as the other actor sees it and links the two; returns `c`.
  // Null gives null and changes nothing. c's bounds and remove flag are left as they were.
  CollisionPtr switchData(const CollisionPtr& c);
  // The same for a record the caller holds (`self` owns this record): a handle that already
  // names the same object is left alone, so re-linking a record to its own mirror costs no
  // reference counting. (Always inline: simple physics rewrites the mirror of a resting actor's
  // record at every step, right after filling the record.)
  [[gnu::always_inline]] static const CollisionPtr& switchData(const CollisionPtr& self, const CollisionPtr& c);

  // A record as new (every flag, actor, shape, mask, link, bound and group cleared) whose points
  // list keeps the points it holds, for a caller that refills them in place.
  void resetKeepingPoints();

  // What clear does, except that the actors, masks and the mirror link stay. (Simple physics
  // refills a record for the same pair without clearing it first: it empties the points list
  // and fillRecord sets every flag, shape and bound, writing only those that differ.)
  [[gnu::always_inline]] void clearValues() {
    clearPoints();
    clearFlags();
  }
  // Empties the points list in place (most often it is empty already, and is only read).
  [[gnu::always_inline]] void clearPoints() {
    if (!points->empty()) clearPointList();
  }
  // What clearValues followed by switchData leaves in a mirror that switchData does not set:
  // the points list emptied, the remove flag and the bounds cleared (the bounds written only when
  // they differ: a resting actor's mirror holds the same values at every step).
  [[gnu::always_inline]] void clearForMirror() {
    clearPoints();
    remove = false;
    const platform::Rectangle none;
    storeBlockIfDifferent(&bounds, &none, sizeof bounds);
  }

  // Files a response for the groups of `a` and `b` (an actor type: its groupID; a group: its ID;
  // anything else: -1), in both directions.
  static void addResponse(const core::Value& a, const core::Value& b, const std::string& response);
  static void addResponse(const ActorType* a, const ActorType* b, const std::string& response);
  static void addResponse(const Group* a, const Group* b, const std::string& response);
  static void addGroupResponse(int32_t groupA, int32_t groupB, const std::string& response);
  static int32_t responseGroupOf(const core::Value& v);
  // The response filed for the pair, or null when there is none.
  static const std::string* responseFor(int32_t groupA, int32_t groupB);
  // True when the pair's response is "sensor".
  static bool isSensorPair(int32_t groupA, int32_t groupB);

  // The physics world's pre-solve hook: disables the contact for this step when the groups of
  // its two bodies have the response "sensor". The old manifold is not read.
  static void preSolve(b2Contact* contact, const b2Manifold* oldManifold);

  static void resetStatics();

  // ---- fields ------------------------------------------------------------------------------
  // The fields a move's start reads and writes on every record and its mirror (the stale mark,
  // the mirror link, the table bookkeeping and the masks the table's index files it under) come
  // first, next to the record's reference counts: a resting actor's records and their mirrors
  // are each reached through a cache miss, and one line then serves for most of what is read.
  bool remove = false;
  bool solidCollision = false;
  bool useBounds = false;
  // Bookkeeping of simple physics: the key the record is filed under in its owner's table, and
  // its position there (kept by the table; -1 when the record is in no table).
  int32_t tableKey = -1;
  int32_t tableSlot = -1;
  CollisionLink linkedCollision;
  // The table the record is filed in (set and reset by the table itself, which resets it for
  // its records when it goes), so a mirror leaves its owner's table without locking the owner.
  SimpleRecordTable* table = nullptr;
  // The pair of masks the table's index files it under.
  using MaskPair = std::pair<const collision::Mask*, const collision::Mask*>;
  MaskPair tableIndexedAs{nullptr, nullptr};
  // The table whose index lists this record as the only one of its pair (set and reset by that
  // table), so a look-up of the pair there that knows this record needs no index.
  const SimpleRecordTable* pairAloneIn = nullptr;
  std::shared_ptr<collision::Mask> maskA;
  std::shared_ptr<collision::Mask> maskB;
  int32_t groupA = 0;
  int32_t groupB = 0;
  bool thisFromTop = false, thisFromLeft = false, thisFromBottom = false, thisFromRight = false;
  bool thisCollidedWithActor = false, thisCollidedWithTile = false, thisCollidedWithSensor = false,
       thisCollidedWithTerrain = false;
  bool otherFromTop = false, otherFromLeft = false, otherFromBottom = false, otherFromRight = false;
  bool otherCollidedWithActor = false, otherCollidedWithTile = false, otherCollidedWithSensor = false,
       otherCollidedWithTerrain = false;
  // The sixteen side flags above, this side's eight then the other's, as one block of bytes (the
  // step refills them at once; the layout is checked in Collision.cpp).
  static constexpr size_t kSideFlagBytes = 16;
  unsigned char* sideFlags() { return reinterpret_cast<unsigned char*>(&thisFromTop); }
  const unsigned char* sideFlags() const { return reinterpret_cast<const unsigned char*>(&thisFromTop); }
  // Shared with the mirror record after switchData (one list object for both).
  std::shared_ptr<CollisionPoints> points;
  std::weak_ptr<Actor> thisActor;
  std::weak_ptr<Actor> otherActor;
  b2Fixture* thisShape = nullptr;
  b2Fixture* otherShape = nullptr;
  std::weak_ptr<Actor> actorA;
  std::weak_ptr<Actor> actorB;
  platform::Rectangle bounds;

  // ---- statics -------------------------------------------------------------------------------
  static inline std::vector<CollisionPtr> recycledCollisions;
  static inline std::map<int32_t, std::map<int32_t, std::string>> collisionResponses;

 private:
  // Every flag, shape and bound cleared; the points list, actors, masks and links left alone.
  void clearFlags() {
    thisFromTop = thisFromLeft = thisFromBottom = thisFromRight = false;
    thisCollidedWithActor = thisCollidedWithTile = thisCollidedWithSensor = thisCollidedWithTerrain = false;
    otherFromTop = otherFromLeft = otherFromBottom = otherFromRight = false;
    otherCollidedWithActor = otherCollidedWithTile = otherCollidedWithSensor = otherCollidedWithTerrain = false;
    useBounds = remove = solidCollision = false;
    thisShape = otherShape = nullptr;
    bounds.x = bounds.y = bounds.width = bounds.height = 0;
  }
  // Empties the points list in place.
  void clearPointList();
  // Lets go of the actors, masks and mirror record the collision names.
  void clearLinks();
};

inline const CollisionPtr& Collision::switchData(const CollisionPtr& self, const CollisionPtr& c) {
  if (!c) return c;
  Collision& s = *self;
  sameOrAssign(c->thisActor, s.otherActor);
  sameOrAssign(c->otherActor, s.thisActor);
  storeIfDifferent(c->thisShape, s.otherShape);
  storeIfDifferent(c->otherShape, s.thisShape);
  // The sides' flags swapped: this side's eight are the record's other side's, and back.
  unsigned char flags[kSideFlagBytes];
  std::memcpy(flags, s.sideFlags() + kSideFlagBytes / 2, kSideFlagBytes / 2);
  std::memcpy(flags + kSideFlagBytes / 2, s.sideFlags(), kSideFlagBytes / 2);
  storeBlockIfDifferent(c->sideFlags(), flags, kSideFlagBytes);
  sameOrAssign(c->actorA, s.actorA);
  sameOrAssign(c->actorB, s.actorB);
  // Shared pointers already naming the same object are left as they are.
  if (c->points != s.points) c->points = s.points;
  c->useBounds = s.useBounds;
  if (c->maskA != s.maskA) c->maskA = s.maskA;
  if (c->maskB != s.maskB) c->maskB = s.maskB;
  c->solidCollision = s.solidCollision;
  storeIfDifferent(c->groupA, s.groupA);
  storeIfDifferent(c->groupB, s.groupB);
  sameOrAssign(c->linkedCollision, self);
  sameOrAssign(s.linkedCollision, c);
  return c;
}

}  // namespace virelon::models
