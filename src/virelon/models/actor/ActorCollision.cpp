// Actor: collision without the physics world. Moves test the actor's mask against the masks of
// the groups it collides with, stop flush against solid ones and file Collision records, each
// mirrored into the other actor's table; the overlap queries; the delivery of the records.
//
// Records of one pair of masks are refreshed in place while the pair keeps meeting. A record
// left stale by a move (the pair no longer met) is recycled, with its stale mirror, when the
// next move starts, so an actor's table holds only the records of its last moves and never
// grows while the actor rests on something.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cmath>
#include <optional>
#include <type_traits>

#include "core/Listeners.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/Group.h"
#include "virelon/models/actor/Outward.h"
#include "virelon/models/actor/Region.h"
#include "virelon/models/collision/Grid.h"
#include "virelon/models/collision/Masklist.h"
#include "virelon/models/scene/TileLayer.h"

namespace virelon::models {
namespace {

using collision::Mask;
using collision::MaskClass;

// No single move walks further than this many pixels: an absurd speed from outside data must
// not turn one step into millions of tests.
constexpr double kMaxMove = 1 << 20;

double clampMove(double v) { return std::isfinite(v) ? std::clamp(v, -kMaxMove, kMaxMove) : 0; }

// Takes a record out of the table it is filed in, if any.
void unfileFromOwner(const Collision& record) {
  if (SimpleRecordTable* table = record.table) table->takeRecord(record);
}

bool sameOwner(const std::weak_ptr<Actor>& a, const std::weak_ptr<Actor>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

// Whether a mirror's link names this record, compared by owner without taking a reference (a
// record is made on its own, so one owner is one record).
bool linksTo(const Collision& mirror, const CollisionPtr& record) {
  return !mirror.linkedCollision.owner_before(record) && !record.owner_before(mirror.linkedCollision.weak());
}

// The actor's shared handle, made once for its selfHandle.
[[gnu::noinline]] ActorPtr ownHandle(Actor& actor) { return std::static_pointer_cast<Actor>(actor.shared_from_this()); }

// noteRegionAt's test, with regions in play.
bool enterRegionAt(Actor& actor, double x, double y) {
  const ActorPtr hit = actor.collide(collision::kRegionGroup, x, y);
  if (Region* region = hit ? hit->asRegion() : nullptr) region->addActor(&actor);
  return hit != nullptr;
}

// Without the physics world: the region (group -2) the actor's mask meets at (x, y) learns that
// the actor entered it.
// Whether a region was hit.
inline bool noteRegionAt(Actor& actor, double x, double y, const std::vector<ActorPtr>* regions) {
  // No region in play: nothing to test. (The mover's next test places the box again, so the
  // skipped placement is not missed.)
  return regions != nullptr && !regions->empty() && enterRegionAt(actor, x, y);
}

}  // namespace

// Every query and move asks for the members of a group: defined first, so each of them gets it
// inline.
inline const std::vector<ActorPtr>* Actor::groupMembers(int32_t id) const {
  if (engine == nullptr) return nullptr;
  // Read in place: the group is held by the engine's table for the whole query.
  const Group* group = engine->groupById(id);
  return group != nullptr ? &group->list : nullptr;
}

// A record's test and the actor's own handle, asked for by every filing of a record: defined
// here, ahead of their users, so that each of them gets them inline.
inline bool Actor::mergeable(const Collision& d) {
  const Mask* a = d.maskA.get();
  const Mask* b = d.maskB.get();
  const bool tileGroup = (a != nullptr && a->groupID == collision::kTileGroup) ||
                         (b != nullptr && b->groupID == collision::kTileGroup);
  // A solid tile hit from above or below is never merged: each one is filed anew.
  return !(d.solidCollision && tileGroup && !d.thisFromLeft && !d.thisFromRight);
}

[[gnu::always_inline]] inline const std::weak_ptr<Actor>& Actor::selfHandle() {
  // Made when it names no owner yet. (Not asked whether it expired: that reads the shared count
  // at the head of the actor's allocation, a line the step touches for nothing else. An owned
  // actor that is being moved is alive, so a handle once made stays good meanwhile.)
  if (!std::weak_ptr<Actor>().owner_before(selfHandle_)) [[unlikely]] selfHandle_ = ownHandle(*this);
  return selfHandle_;
}

[[gnu::always_inline]] inline int Actor::responseTo(const Actor& other) const {
  // Simple and minimal physics: the actors' own groups (a body's group in normal physics).
  const std::string* response = Collision::responseFor(getGroupID(), other.getGroupID());
  return response == nullptr ? 0 : *response == "sensor" ? 1 : 2;
}

[[gnu::always_inline]] inline bool Actor::solidHit(int responded) const {
  return responded != 0 ? responded == 2 : mask_ && mask_->solid && colMask && colMask->solid;
}

// A record filled for a hit, as if cleared first (every flag, shape and bound not set by the hit
// is cleared; the points list is the caller's to empty): a resting actor's record is filled again
// at every step, so this is inline in each of its users, and it writes only what differs.
[[gnu::always_inline]] inline void Actor::fillRecord(Collision& info, Actor& other, double xDir, double yDir,
                                                     int responded) {
  // Handles already naming the same actors are left alone (a record refilled for its pair).
  const std::weak_ptr<Actor>& self = selfHandle();
  sameOrAssign(info.actorA, self);
  sameOrAssign(info.thisActor, self);
  const std::weak_ptr<Actor>& otherHandle = other.selfHandle();
  sameOrAssign(info.actorB, otherHandle);
  sameOrAssign(info.otherActor, otherHandle);
  if (info.maskA != mask_) info.maskA = mask_;
  if (info.maskB != colMask) info.maskB = colMask;
  if (const Mask* k = mask_ ? mask_->lastCheckedMask : nullptr) {
    storeIfDifferent(info.groupA, k->groupID);
    storeIfDifferent(info.groupB, k->lastColID);
  }
  // The remove, solid and bounds flags share the record's first line, which the step writes anyway.
  info.remove = false;
  info.solidCollision = solidHit(responded);
  info.useBounds = bool(colMask);
  storeIfDifferent(info.thisShape, nullptr);
  storeIfDifferent(info.otherShape, nullptr);
  platform::Rectangle bounds;
  if (colMask) {
    // A plain mask records nothing when another mask's test hits it; what it stands for is its
    // parent's whole box, so that is the obstacle's bounds.
    bounds = colMask->maskClass() == MaskClass::Mask
                 ? platform::Rectangle{other.colX, other.colY, other.cacheWidth, other.cacheHeight}
                 : colMask->lastBounds;
  }
  storeBlockIfDifferent(&info.bounds, &bounds, sizeof bounds);
  const bool tiles = other.ID == TILE_ACTOR_ID;
  bool fromLeft = false, fromRight = false, otherLeft = false, otherRight = false;
  bool fromTop = false, fromBottom = false, otherTop = false, otherBottom = false;
  if (xDir != 0) {
    fromLeft = tiles ? xDir < 0 : colX > other.colX;
    fromRight = tiles ? xDir > 0 : other.colX > colX;
    otherLeft = !fromLeft;
    otherRight = !fromRight;
  }
  if (yDir != 0) {
    fromTop = tiles ? yDir < 0 : colY > other.colY;
    fromBottom = tiles ? yDir > 0 : other.colY > colY;
    otherTop = !fromTop;
    otherBottom = !fromBottom;
    fromLeft = fromRight = otherLeft = otherRight = false;
  }
  // In the fields' order: from top, left, bottom, right, then met an actor, a tile, a sensor,
  // the terrain; this side's, then the other's.
  const bool flags[Collision::kSideFlagBytes] = {
      fromTop, fromLeft, fromBottom, fromRight, true, tiles,
      responded == 1 || (responded == 0 && info.maskB && !info.maskB->solid), false,
      otherTop, otherLeft, otherBottom, otherRight, true, tiles, info.maskA && !info.maskA->solid, false};
  storeBlockIfDifferent(info.sideFlags(), flags, sizeof flags);
}

void Actor::prefetchStepStates(const Actor* next, const Actor* second, const Actor* third, const Actor* fourth) {
  // The step's block holds what it is said to: from engine to the table's first part, in
  // kStepLines lines. (The layout is the compiler's to tell; both compilers give the offsets of
  // this class's own members, and a change of the fields that outgrows the block fails here.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  static_assert(offsetof(Actor, engine) % 64 == 0);
  static_assert(offsetof(Actor, simpleCollisions) + SimpleRecordTable::kStepBytes <=
                offsetof(Actor, engine) + 64 * kStepLines);
#pragma GCC diagnostic pop
  const auto fetch = [](const void* p) { __builtin_prefetch(p); };
  // Every line of an object of `bytes` bytes from p, and no line past its end.
  const auto fetchAll = [&](const void* p, size_t bytes) {
    const uintptr_t first = reinterpret_cast<uintptr_t>(p) & ~uintptr_t(63);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(p) + bytes - 1) & ~uintptr_t(63);
    for (uintptr_t a = first; a <= last; a += 64) fetch(reinterpret_cast<const void*>(a));
  };
  if (fourth != nullptr) {
    // The step's block (see kStepLines), one prefetch a line.
    const char* first = reinterpret_cast<const char*>(&fourth->engine);
#pragma GCC unroll 16
    for (size_t k = 0; k < kStepLines; ++k) fetch(first + 64 * k);
  }
  if (third != nullptr) {
    const Actor& a = *third;
    if (a.simpleCollisions.slots() > 0) fetch(&a.simpleCollisions.slot(0));
    if (a.mask_) fetchAll(a.mask_.get(), sizeof(collision::Masklist));
    if (a.HITBOX && a.HITBOX != a.mask_) fetchAll(a.HITBOX.get(), sizeof(collision::Mask));
    if (a.mouseOverListeners) fetch(a.mouseOverListeners.get());
    if (a.whenUpdatedListeners) fetch(a.whenUpdatedListeners.get());
  }
  if (second != nullptr) {
    const Actor& a = *second;
    for (size_t i = 0; i < a.simpleCollisions.slots() && i < 2; ++i) {
      if (const Collision* r = a.simpleCollisions.slot(i).record.get()) fetchAll(r, sizeof(Collision));
    }
    if (a.HITBOX && !a.HITBOX->collideTypes.empty()) fetch(a.HITBOX->collideTypes.data());
    if (a.mask_ && a.mask_->maskClass() == MaskClass::Masklist) {
      // The members' storage, unless the list is of one (its member is then found without it).
      const auto& list = static_cast<const collision::Masklist&>(*a.mask_);
      if (list.onlyMember() == nullptr && !list.members().empty()) fetch(list.members().data());
    }
  }
  if (next != nullptr) {
    const Actor& a = *next;
    for (size_t i = 0; i < a.simpleCollisions.slots() && i < 2; ++i) {
      const Collision* r = a.simpleCollisions.slot(i).record.get();
      if (r == nullptr) continue;
      // The points list, which a refill of the record and of its mirror (sharing it) asks whether
      // it is empty; the mirror with the shared count just before it, which its link's test of
      // whether it is alive reads.
      fetch(r->points.get());
      if (const Collision* m = r->linkedCollision.lastAddress()) {
        fetchAll(reinterpret_cast<const char*>(m) - 16, sizeof(Collision) + 16);
      }
    }
    if (a.mask_ && a.mask_->maskClass() == MaskClass::Masklist) {
      const auto& list = static_cast<const collision::Masklist&>(*a.mask_);
      const collision::Mask* first = list.onlyMember();
      if (first == nullptr && !list.members().empty()) first = list.members().front().get();
      if (first != nullptr) fetchAll(first, sizeof(collision::Hitbox));
    }
  }
}

void Actor::fileRecord(int32_t key, const CollisionPtr& record) {
  record->tableKey = key;
  simpleCollisions.put(key, record);
}

void Actor::unfileRecord(int32_t key) { simpleCollisions.take(key); }

const std::shared_ptr<collision::Mask>& Actor::setShape(std::shared_ptr<collision::Mask> mask) {
  if (mask == mask_) return mask_;
  if (mask_) mask_->assignTo(nullptr);
  mask_ = std::move(mask);
  if (mask_) mask_->assignTo(this);
  return mask_;
}

double Actor::adjustByWidth(bool flag) const {
  const Mask* k = mask_ ? mask_->lastCheckedMask : nullptr;
  if (k == nullptr || !k->isHitboxKind()) return cacheWidth * 0.5;
  const auto& h = static_cast<const collision::Hitbox&>(*k);
  return flag ? cacheWidth * 0.5 - (cacheWidth - (h._x + h._width)) : cacheWidth * 0.5 - h._x;
}

double Actor::adjustByHeight(bool flag) const {
  const Mask* k = mask_ ? mask_->lastCheckedMask : nullptr;
  if (k == nullptr || !k->isHitboxKind()) return cacheHeight * 0.5;
  const auto& h = static_cast<const collision::Hitbox&>(*k);
  return flag ? cacheHeight * 0.5 - (cacheHeight - (h._y + h._height)) : cacheHeight * 0.5 - h._y;
}

void Actor::moveActorTowards(double x, double y, double amount, const std::vector<int32_t>* groups, bool sweep) {
  platform::Point p{x - realX, y - realY};
  p.normalize(amount);
  moveActorBy(p.x, p.y, groups, sweep);
}

void Actor::moveActorBy(double x, double y, const std::vector<int32_t>* groups, bool sweep) {
  x = clampMove(x);
  y = clampMove(y);
  if (x == 0 && y == 0) return;
  // (Most moving actors hold no record: their moves skip the call.)
  if (simpleCollisions.slots() > 0) startMoveRecords();
  // When the move ends, however it ends, the stale records its start kept aside go back to the
  // pool, and the actors it hit are let go: the list is the move's own, and an actor it kept
  // could be removed from play before this one moves again.
  struct EndMove {
    Actor& actor;
    ~EndMove() {
      if (!actor.spareRecords_.empty()) actor.recycleSpareRecords();
      actor.clearCollidedList();
    }
  } endMove{*this};
  clearCollidedList();
  if (groups == nullptr) {
    resetReal(realX + x, realY + y);
    return;
  }
  // A blocked axis steps pixel by pixel. Its first trial often stands on the destination pixel
  // (a move of a pixel or less): that trial's test is the destination test again, at the same
  // place against the same masks, so the actors that test gathered stand for it, unless the
  // region test between the two hit a region (a hit leaves its own marks on the masks). The
  // regions are looked up only by an axis that steps.
  // A move of both axes tests both destinations in one walk over the groups (gathersAtBoth), the
  // second only when the first met nothing: yMet is then what the second met.
  // (The first axis never moves the origin along the second: its destination is found once.)
  std::optional<bool> yMet;
  const auto [xDest, yDest] = outwardPair(realX + x, x, realY + y, y);
  if (x != 0) {
    const double dest = xDest;
    int met = -1;
    if (collidable && !sweep && y != 0) met = gathersAtBoth(dest, realY, realX + x, yDest);
    if (met == 0 || met == 2) {
      yMet = met == 2;  // the walk moved the origin as the unhindered axis moves it
    } else if (!collidable || (!sweep && met != 1 && !gathersAt(dest, realY))) {
      realX += x;
    } else {
      const std::vector<ActorPtr>* regions = groupMembers(collision::kRegionGroup);
      bool gathered = !sweep;  // collidedList holds what the destination test met
      if (!gathered) clearCollidedList();
      while (x != 0) {
        double step = x >= 1 || x <= -1 ? 1 : std::abs(x);
        if (!(x > 0)) step = -step;
        const double t = outward(realX + step, step);
        const bool region = noteRegionAt(*this, t, realY, regions);
        bool met = gathered && t == dest && !region;
        if (!met) {
          if (gathered) clearCollidedList();
          met = gathersAt(t, realY);
        }
        gathered = false;
        if (met) {
          if (const Collision* c = getAllCollisionInfo(step, 0)) {
            xSpeed = 0;
            if (c->useBounds) {
              realX = step > 0 ? c->bounds.x - std::ceil(adjustByWidth(true))
                               : std::floor(adjustByWidth(false)) + c->bounds.x + c->bounds.width;
            }
            break;
          }
        }
        realX += step;
        x -= step;
      }
    }
  }
  if (y != 0) {
    const double dest = yDest;
    if (!yMet) clearCollidedList();
    if (!collidable || (!sweep && !(yMet ? *yMet : gathersAt(realX, dest)))) {
      realY += y;
    } else {
      const std::vector<ActorPtr>* regions = groupMembers(collision::kRegionGroup);
      bool gathered = !sweep;
      if (!gathered) clearCollidedList();
      while (y != 0) {
        double step = y >= 1 || y <= -1 ? 1 : std::abs(y);
        if (!(y > 0)) step = -step;
        const double t = outward(realY + step, step);
        const bool region = noteRegionAt(*this, realX, t, regions);
        bool met = gathered && t == dest && !region;
        if (!met) {
          if (gathered) clearCollidedList();
          met = gathersAt(realX, t);
        }
        gathered = false;
        if (met) {
          if (const Collision* c = getAllCollisionInfo(0, step)) {
            ySpeed = 0;
            if (c->useBounds) {
              realY = step > 0 ? c->bounds.y - std::ceil(adjustByHeight(true))
                               : std::floor(adjustByHeight(false)) + c->bounds.y + c->bounds.height;
            }
            break;
          }
        }
        realY += step;
        y -= step;
      }
    }
  }
  resetReal(realX, realY);
}

void Actor::clearCollisionInfoList() {
  if (collisionsCount <= 0) return;
  for (const auto& [key, record] : simpleCollisions) {
    if (!record) continue;
    record->remove = true;
    if (Collision* mirror = record->linkedCollision.get()) mirror->remove = true;
  }
}

void Actor::startMoveRecords() {
  // One walk does both: a record's mirror sits in another actor's table, so marking one record
  // never changes whether a later one of this table is stale. Taking a record out leaves the
  // other entries where they are, so the walk goes by position. A stale record leaves with its
  // stale mirror and is kept aside for this move (see spareRecords_).
  const bool mark = collisionsCount > 0;
  for (size_t i = 0; i < simpleCollisions.slots(); ++i) {
    const SimpleRecordTable::Entry& entry = simpleCollisions.slot(i);
    if (!entry.record) continue;
    if (!entry.record->remove) {
      if (!mark) continue;
      entry.record->remove = true;
      if (Collision* mirror = entry.record->linkedCollision.get()) mirror->remove = true;
      continue;
    }
    CollisionPtr record = simpleCollisions.takeSlot(i);
    CollisionPtr mirror = record->linkedCollision.lock();
    if (mirror && mirror->remove && linksTo(*mirror, record)) {
      unfileFromOwner(*mirror);
    } else {
      mirror = nullptr;
    }
    spareRecords_.push_back({std::move(record), std::move(mirror)});
  }
}

Actor::SpareRecord Actor::takeSpareRecord(Actor& other, const collision::Mask* otherMask) {
  if (spareRecords_.empty()) return {};
  // Any spare will do (a handle that differs is reassigned, as a record from the pool would be
  // filled); one of the same pair keeps all of its handles.
  size_t pick = spareRecords_.size() - 1;
  // A single spare (a resting actor's) is the pick either way, so its handles are not read.
  if (pick > 0) {
    for (size_t i = spareRecords_.size(); i-- > 0;) {
      const Collision& r = *spareRecords_[i].record;
      if (r.maskB.get() == otherMask && r.maskA == mask_ && sameOwner(r.otherActor, other.selfHandle())) {
        pick = i;
        break;
      }
    }
  }
  SpareRecord spare = std::move(spareRecords_[pick]);
  spareRecords_.erase(spareRecords_.begin() + std::ptrdiff_t(pick));
  return spare;
}

void Actor::recycleSpareRecords() {
  while (!spareRecords_.empty()) {
    SpareRecord spare = std::move(spareRecords_.back());
    spareRecords_.pop_back();
    Collision::recycle(std::move(spare.mirror));
    Collision::recycle(std::move(spare.record));
  }
}

void Actor::dropAllRecords() {
  recycleSpareRecords();
  SimpleRecordTable records;
  records.swap(simpleCollisions);
  for (const auto& [key, record] : records) {
    if (!record) continue;
    if (CollisionPtr mirror = record->linkedCollision.lock(); mirror && linksTo(*mirror, record)) {
      unfileFromOwner(*mirror);
      Collision::recycle(mirror);
    }
    Collision::recycle(record);
  }
  clearCollidedList();
  colMask = nullptr;
}

Collision* Actor::getAllCollisionInfo(double xDir, double yDir) {
  Collision* result = nullptr;
  while (listChecked < int32_t(collidedList.size())) {
    // Filing runs no scripts: the list and the actor in it stay put meanwhile.
    Actor& other = *collidedList[size_t(listChecked)];
    // Most often the mask of the last hit again: the handle is then left as it is.
    if (colMask != other.mask_) colMask = other.mask_;
    if (other.asRegion() != nullptr) {
      // A region learns of the entry; its record stays as the pool gave it.
      CollisionPtr info = Collision::get();
      fillCollisionInfo(*info, other, xDir, yDir);
      addCollision(info);
      if (info->linkedCollision.expired()) {
        CollisionPtr mirror = Collision::get();
        Collision::switchData(info, mirror);
        other.addCollision(mirror);
      }
      if (info->solidCollision) result = info.get();
      ++listChecked;
      continue;
    }
    // The first record of the pair in the table's order decides.
    const SimpleRecordTable::Entry* first = simpleCollisions.firstOf(mask_.get(), colMask.get());
    if (first != nullptr && mergeable(*first->record)) {
      // The pair's record is refreshed where it is filed, under its key, and rewrites its mirror
      // in place; without a mirror it gets a new one. (Only the other actor's table changes
      // meanwhile, so the entry stays where it is.)
      const CollisionPtr& record = first->record;
      record->clearPoints();
      fillCollisionInfo(*record, other, xDir, yDir);
      if (CollisionPtr mirror = record->linkedCollision.lock()) {
        Collision::switchData(record, mirror);
        mirror->remove = false;
      } else {
        CollisionPtr m = Collision::get();
        Collision::switchData(record, m);
        other.addCollision(m);
      }
      if (record->solidCollision) result = record.get();
    } else if (Collision* renewed = first != nullptr ? renewStaleRecord(*first, other, xDir, yDir) : nullptr) {
      if (renewed->solidCollision) result = renewed;
    } else {
      // A new record under the next key, with a new mirror: a stale pair kept aside by the
      // move's start serves for both when there is one.
      SpareRecord spare = takeSpareRecord(other, colMask.get());
      CollisionPtr info = spare.record ? std::move(spare.record) : Collision::get();
      info->clearPoints();
      fillCollisionInfo(*info, other, xDir, yDir);
      fileRecord(collisionsCount, info);
      ++collisionsCount;
      CollisionPtr mirror = spare.mirror ? std::move(spare.mirror) : Collision::get();
      mirror->clearForMirror();
      Collision::switchData(info, mirror);
      other.addCollision(mirror);
      if (info->solidCollision) result = info.get();
    }
    ++listChecked;
  }
  return result;
}

Collision* Actor::renewStaleRecord(const SimpleRecordTable::Entry& first, Actor& other, double xDir,
                                     double yDir) {
  // The pair's first record, left stale by this move's start (it was current until then), with
  // its stale mirror filed in the other actor's table, which would file the new mirror anew too.
  // Only a hit the new record would be filed anew for as well (solid, from above or below) renews:
  // the stale record is then not needed again in this move, whose vertical part ends with it.
  if (yDir == 0 || xDir != 0 || !first.record->remove) return nullptr;
  const int responded = responseTo(other);
  if (!solidHit(responded)) return nullptr;
  Collision* const mirror = first.record->linkedCollision.get();
  if (mirror == nullptr || !mirror->remove || !linksTo(*mirror, first.record)) return nullptr;
  const SimpleRecordTable::Entry* const filed = other.simpleCollisions.entryOfFiled(*mirror);
  if (filed == nullptr) return nullptr;
  // The pair's first record in the other table, most often this very mirror alone.
  const SimpleRecordTable::Entry* known = other.simpleCollisions.firstOf(mask_.get(), colMask.get(), *filed);
  if (known != nullptr && mergeable(*known->record)) return nullptr;
  // The pair becomes the new record and mirror: refilled where they are and filed again under
  // the next keys of both tables, where the new pair would be. The stale pair's objects are then
  // the only ones the step touches, instead of those and a spare pair refilled beside them. The
  // tables hold both records throughout, so no reference is taken; each table's entries stay
  // put until its own refile, which comes last.
  const CollisionPtr& record = first.record;
  const CollisionPtr& mirrored = filed->record;
  Collision& renewed = *record;
  renewed.clearPoints();
  fillRecord(renewed, other, xDir, yDir, responded);
  mirror->clearForMirror();
  Collision::switchData(record, mirrored);
  other.simpleCollisions.refileFiled(mirrored, other.collisionsCount);
  ++other.collisionsCount;
  simpleCollisions.refile(record, collisionsCount);
  ++collisionsCount;
  return &renewed;
}

void Actor::fillCollisionInfo(Collision& info, Actor& other, double xDir, double yDir) {
  if (Region* region = other.asRegion()) {
    // A region records the entry and is no collision.
    region->addActor(this);
    return;
  }
  fillRecord(info, other, xDir, yDir, responseTo(other));
}

CollisionPtr Actor::addCollision(const CollisionPtr& info) {
  const SimpleRecordTable::Entry* known = mergeableRecord(info->maskA.get(), info->maskB.get());
  if (known == nullptr) {
    fileRecord(collisionsCount, info);
    ++collisionsCount;
    return info;
  }
  const int32_t k = known->key;
  const CollisionPtr old = known->record;
  Collision::switchData(info, old->linkedCollision.lock());
  if (CollisionPtr mirror = info->linkedCollision.lock()) mirror->remove = false;
  info->remove = false;
  unfileRecord(k);
  Collision::recycle(old);
  fileRecord(k, info);
  return info;
}

const SimpleRecordTable::Entry* Actor::mergeableRecord(const collision::Mask* maskA,
                                                       const collision::Mask* maskB) const {
  // The first record of the pair in the table's order decides.
  const SimpleRecordTable::Entry* e = simpleCollisions.firstOf(maskA, maskB);
  return e != nullptr && mergeable(*e->record) ? e : nullptr;
}

int32_t Actor::alreadyCollided(const collision::Mask* maskA, const collision::Mask* maskB) const {
  const SimpleRecordTable::Entry* e = mergeableRecord(maskA, maskB);
  return e != nullptr ? e->key : -1;
}

void Actor::handleCollisionsSimple() {
  if (collisionsCount <= 0 || simpleCollisions.empty()) return;
  const ActorPtr self = std::static_pointer_cast<Actor>(shared_from_this());
  // A listener may move actors (which rewrites the tables) or end this one: the walk goes over
  // the records as they were, and skips those that left the table or became stale meanwhile.
  std::vector<std::pair<int32_t, CollisionPtr>> nested;
  std::vector<std::pair<int32_t, CollisionPtr>>& current = delivering_ ? nested : deliveryScratch_;
  current.clear();
  for (const auto& [key, record] : simpleCollisions) {
    if (!record->remove) current.emplace_back(key, record);
  }
  const bool outer = !delivering_;
  delivering_ = true;
  struct EndDelivery {
    Actor& actor;
    std::vector<std::pair<int32_t, CollisionPtr>>& list;
    bool outer;
    ~EndDelivery() {
      // The records are let go here, not held until the next step.
      list.clear();
      if (outer) actor.delivering_ = false;
    }
  } end{*this, current, outer};
  for (size_t i = 0; i < current.size(); ++i) {
    if (destroyed) return;
    const auto [key, record] = current[i];
    const CollisionPtr* filed = simpleCollisions.find(key);
    if (filed == nullptr || *filed != record || record->remove) continue;
    lastCollided = record->otherActor;
    core::invokeListeners(collisionListeners, core::Value(std::static_pointer_cast<core::Object>(record)));
    if (engineCollisionHandler != nullptr) engineCollisionHandler(engine, self, record);
  }
}

// ---- overlap queries ---------------------------------------------------------------------------

// The trial placement of an overlap query: the box stands at the trial origin while the query
// runs and goes back with the origin afterwards, as resetReal places it (the box's half size
// taken once for both). The placed box's corner is kept at hand for the tests, which then need
// not read it back from the actor.
struct Actor::TrialPlacement {
  TrialPlacement(Actor& a, double x, double y) : TrialPlacement(a) { place(x, y); }
  // Not placed yet: the first place() does it.
  explicit TrialPlacement(Actor& a) : actor(a), sx(a.realX), sy(a.realY) {}
  ~TrialPlacement() {
    if (placed) put(sx, sy);
  }
  TrialPlacement(const TrialPlacement&) = delete;
  TrialPlacement& operator=(const TrialPlacement&) = delete;
  void place(double x, double y) {
    hw = actor.halfWidth();
    hh = actor.halfHeight();
    placed = true;
    put(x, y);
  }
  // Once placed: the box stands at another trial origin (no mask test changes its size).
  void put(double x, double y) {
    colX = x - hw - actor.currOffset.x;
    colY = y - hh - actor.currOffset.y;
    actor.realX = x;
    actor.realY = y;
    actor.colX = colX;
    actor.colY = colY;
  }
  Actor& actor;
  double sx, sy;  // the origin the box goes back to
  double hw = 0, hh = 0, colX = 0, colY = 0;
  bool placed = false;
};

// The mover's chain of tests (gathersAt, gatherFrom, meets and the list's test against the grid)
// is inlined as one: it runs for both axes of every move, and its call layers cost about as much
// as the tests.
[[gnu::always_inline]] inline bool Actor::boxesMeet(const Actor& q, double cx, double cy) const {
  return q.colX <= cx + cacheWidth && q.colY <= cy + cacheHeight && cx <= q.colX + q.cacheWidth &&
         cy <= q.colY + q.cacheHeight;
}

[[gnu::always_inline]] inline bool Actor::meets(Actor& q, collision::Mask*& tested, double cx, double cy,
                                                GridShortcut* shortcut) {
  if (!boxesMeet(q, cx, cy)) return false;
  if (mask_) {
    tested = q.mask_ ? q.mask_.get() : q.HITBOX.get();
    if (tested == nullptr) return false;
    // An animation's boxes against the tiles, the test of every move over them, without the
    // dispatch (the list's own test takes this path too).
    if (tested->maskClass() == MaskClass::Grid && mask_->maskClass() == MaskClass::Masklist) {
      auto& grid = static_cast<collision::Grid&>(*tested);
      if (shortcut != nullptr) shortcut->grid = &grid;
      return static_cast<collision::Masklist&>(*mask_).collideGridFrom(
          grid, GameModel::collisionMap, this, cx, cy, shortcut != nullptr ? &shortcut->box : nullptr);
    }
    return mask_->collide(*tested);
  }
  tested = q.mask_.get();
  if (!q.mask_) return true;
  return HITBOX && q.mask_->collide(*HITBOX);
}

ActorPtr Actor::collide(int32_t id, double x, double y) {
  const std::vector<ActorPtr>* members = groupMembers(id);
  if (members == nullptr) return nullptr;
  const TrialPlacement trial(*this, x, y);
  ActorPtr hit;
  // Mask tests run no scripts, so the group's list stays as it is while it is walked.
  for (size_t i = 0; i < members->size(); ++i) {
    const ActorPtr& q = (*members)[i];
    if (!q || q.get() == this || !q->isAlive() || q->destroyed || !q->collidable) continue;
    collision::Mask* tested = nullptr;
    if (meets(*q, tested)) {
      colMask = tested == nullptr ? nullptr : tested == q->mask_.get() ? q->mask_ : q->HITBOX;
      hit = q;
      break;
    }
  }
  return hit;
}

namespace {
// Adds an actor a test met to a gathered list (of actors or of their handles) that is not empty,
// unless the list has it already.
template <class List, class Met>
[[gnu::noinline]] void addIfMissing(List& array, const Met& actor) {
  if (std::find(array.begin(), array.end(), actor) == array.end()) array.push_back(actor);
}
// Adds an actor a test met to a gathered list, unless the list has it already. Most often the
// list is empty (a move meets the tiles alone): there is nothing to look through then.
template <class List, class Met>
inline void addOnce(List& array, const Met& actor) {
  if (array.empty()) {
    array.push_back(actor);
  } else {
    addIfMissing(array, actor);
  }
}
}  // namespace

[[gnu::always_inline]] inline bool Actor::meetsAgain(Actor& q, const GridShortcut& shortcut, double cx, double cy) {
  if (shortcut.box == nullptr) {
    collision::Mask* tested = nullptr;
    return meets(q, tested, cx, cy);
  }
  return boxesMeet(q, cx, cy) &&
         static_cast<collision::Masklist&>(*mask_).collideGridOnly(*shortcut.box, *shortcut.grid, cx, cy);
}

template <class List, class Seen>
[[gnu::always_inline]] inline void Actor::gatherFrom(const std::vector<ActorPtr>& members, List& array,
                                                     double cx, double cy, Seen&& seen) {
  // Mask tests run no scripts, so the group's list stays as it is while it is walked.
  for (const ActorPtr& q : members) {
    if (!q || q.get() == this || !q->isAlive() || q->destroyed || !q->collidable) continue;
    collision::Mask* tested = nullptr;
    bool met = false;
    if constexpr (std::is_void_v<std::invoke_result_t<Seen&, Actor&>>) {
      seen(*q);
      met = meets(*q, tested, cx, cy);
    } else {
      met = meets(*q, tested, cx, cy, seen(*q));
    }
    if (!met) continue;
    if constexpr (std::is_same_v<typename List::value_type, Actor*>) {
      addOnce(array, q.get());
    } else {
      addOnce(array, q);
    }
  }
}

template <class List>
void Actor::gatherGroupAt(int32_t id, double x, double y, List& array) {
  const std::vector<ActorPtr>* members = groupMembers(id);
  if (members == nullptr) return;
  const TrialPlacement trial(*this, x, y);
  gatherFrom(*members, array, trial.colX, trial.colY, [](const Actor&) {});
}

void Actor::collideInto(int32_t id, double x, double y, std::vector<ActorPtr>& array) { gatherGroupAt(id, x, y, array); }

template <class Seen>
[[gnu::always_inline]] inline bool Actor::gatherGroupsAt(TrialPlacement& trial, double x, double y, Seen&& seen) {
  // The box stands at the trial place from the first group with members to the end (mask tests
  // never move it), as if each group's query placed it and put it back.
  // The groups are those the actor's mask gathered, read by index: a mask list may grow while
  // it is walked.
  for (size_t i = 0; i < HITBOX->collideTypes.size(); ++i) {
    const int32_t g = HITBOX->collideTypes[i];
    if (g == collision::kRegionGroup) continue;
    const std::vector<ActorPtr>* members = groupMembers(g);
    if (members == nullptr) continue;
    if (!trial.placed) trial.place(x, y);
    gatherFrom(*members, collidedList, trial.colX, trial.colY, seen);
  }
  return trial.placed;
}

bool Actor::gathersAt(double x, double y) {
  const size_t n = collidedList.size();
  if (!HITBOX) return false;
  TrialPlacement trial(*this);
  gatherGroupsAt(trial, x, y, [](const Actor&) {});
  return collidedList.size() > n;
}

int Actor::gathersAtBoth(double x1, double y1, double x2, double y2) {
  const size_t n = collidedList.size();
  if (!HITBOX) {
    realX = x2;
    return 0;
  }
  // The actors the first walk tests, in its order, for the second walk: no script runs between
  // the two and a mask test changes no actor's state, so the second walk would test the same,
  // in the same way (each with what its first test found out about it).
  constexpr size_t kKept = 8;
  struct Kept {
    Actor* actor;
    GridShortcut shortcut;
  };
  Kept kept[kKept];
  GridShortcut unkept{};  // the shortcut of an actor past the kept ones, not read
  size_t count = 0;
  bool keptAll = true;
  {
    TrialPlacement trial(*this);
    gatherGroupsAt(trial, x1, y1, [&](Actor& q) -> GridShortcut* {
      if (count < kKept) {
        kept[count] = {&q, {}};
        return &kept[count++].shortcut;
      }
      keptAll = false;
      return &unkept;
    });
    if (collidedList.size() > n) return 1;
    if (keptAll && trial.placed) {
      // The second test from the first one's placement, the box moved to the second trial
      // origin and going back to (x2, the first origin's y) in the end.
      trial.put(x2, y2);
      trial.sx = x2;
      for (size_t k = 0; k < count; ++k) {
        if (meetsAgain(*kept[k].actor, kept[k].shortcut, trial.colX, trial.colY)) addOnce(collidedList, kept[k].actor);
      }
      return collidedList.size() > n ? 2 : 0;
    }
  }
  realX = x2;
  if (!keptAll) return gathersAt(x2, y2) ? 2 : 0;
  // No group with members: the second walk would not even have placed the box.
  return 0;
}

namespace {
// The handle of an actor the mover's list holds.
ActorPtr handleOf(Actor* actor) {
  return actor != nullptr ? std::static_pointer_cast<Actor>(actor->shared_from_this()) : nullptr;
}
}  // namespace

ActorPtr Actor::collideTypes(const std::vector<int32_t>*, double x, double y) {
  return gathersAt(x, y) ? handleOf(collidedList.back()) : nullptr;
}

ActorPtr Actor::collideTypes(const std::string& group, double x, double y) {
  const size_t n = collidedList.size();
  int32_t g = 0;
  const char* first = group.data();
  std::from_chars(first, first + group.size(), g);
  gatherGroupAt(g, x, y, collidedList);
  return collidedList.size() > n ? handleOf(collidedList.back()) : nullptr;
}

ActorPtr Actor::collideWith(const ActorPtr& e, double x, double y) {
  if (!e || !e->isAlive() || e->destroyed) return nullptr;
  const double sx = realX, sy = realY;
  resetReal(x, y);
  ActorPtr hit;
  collision::Mask* tested = nullptr;
  if (collidable && e->collidable && meets(*e, tested)) hit = e;
  resetReal(sx, sy);
  return hit;
}

// ---- the tile layers' terrain ------------------------------------------------------------------

ActorPtr Actor::makeTerrainActor(SceneWorld* engine, const std::shared_ptr<collision::Grid>& grid) {
  if (!grid) return nullptr;
  ActorArgs args;
  args.engine = engine;
  args.ID = TILE_ACTOR_ID;
  args.groupID = collision::kTileGroup;
  args.width = grid->_width;
  args.height = grid->_height;
  args.asStatic = true;
  args.maskShape = grid;
  args.autoScale = EngineState::NO_PHYSICS;
  ActorPtr actor = create(args);
  actor->setName("Terrain");
  actor->typeID = -1;
  actor->setVisible(false);
  actor->ignoreGravity = true;
  if (engine != nullptr) {
    if (const GroupPtr group = engine->groupOf(collision::kTileGroup)) group->addChild(actor);
  }
  return actor;
}

}  // namespace virelon::models
