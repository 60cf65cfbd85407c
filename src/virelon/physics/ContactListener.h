#pragma once
// The world's contact listener. It runs inside b2World::Step (and inside the Box2D calls that
// destroy contacts), so it only records: every contact that starts touching gets a key unique
// for the whole run, and each begin and end becomes an event that the world hands to the engine
// after the step. No engine or script code runs from here, except the pre-solve hook, which is
// a table lookup.
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include <box2d/b2_world_callbacks.h>

#include "core/Pool.h"
#include "virelon/physics/PhysicsRecords.h"

class b2Contact;

namespace virelon::physics {

// One side of a contact as it was when the event happened.
struct ContactParty {
  void* owner = nullptr;
  OwnerKind kind = OwnerKind::None;
  int32_t group = kDefaultGroup;  // the fixture's effective group
  bool sensor = false;
};

struct ContactEvent {
  enum class Type : uint8_t { Begin, End };
  Type type = Type::Begin;
  int64_t key = 0;
  ContactParty a, b;
  // A region contact is one between a region and an owner that is neither region nor terrain:
  // it tells the region of an entry or a leave instead of being an ordinary contact.
  // regionSide: -1 for an ordinary contact, 0 when a is the region, 1 when b is.
  int8_t regionSide = -1;
  // Region contacts still touching between the same region and owner after this event: an end
  // with 0 left is the owner leaving the region.
  int32_t pairsLeft = 0;
};

// Receives the recorded events after the step, in the order they happened.
class ContactSink {
 public:
  virtual ~ContactSink() = default;
  virtual void contactEvent(const ContactEvent& event) = 0;
};

class ContactListener final : public b2ContactListener {
 public:
  // Disables a contact for one step when it answers true, given the two bodies' groups.
  using PreSolveHook = std::function<bool(int32_t groupA, int32_t groupB)>;

  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

  // Ends a contact now (the engine does this for every contact of a body it destroys, parks or
  // rebuilds). A contact that never began, or already ended, changes nothing: Box2D ends the
  // same contacts again when it destroys them.
  void end(b2Contact* contact) { EndContact(contact); }

  // The key of a contact that is touching now; -1 when it has none.
  int64_t keyOf(const b2Contact* contact) const;
  // The contact filed under a key while it touches; null once it ended.
  b2Contact* contactOf(int64_t key) const;
  size_t touchingCount() const { return live_.size(); }

  // The next key to be handed out. Keys are never reused within a run.
  static int64_t nextKey() { return nextKey_; }

  void setPreSolveHook(PreSolveHook hook) { preSolve_ = std::move(hook); }
  // Whether the hook is asked at all (on by default): off while the owner knows it would say no
  // to every contact, so the solver's per-contact call costs nothing then.
  void setPreSolveActive(bool active) { preSolveActive_ = active; }

  // The events recorded since the last call, oldest first, swapped into `into` (emptied first),
  // whose storage the listener goes on recording into.
  void takeEvents(std::vector<ContactEvent>& into) {
    into.clear();
    // Both lists keep the room of the larger, so neither grows again until a step outdoes them.
    if (into.capacity() < events_.capacity()) into.reserve(events_.capacity());
    into.swap(events_);
  }
  bool hasEvents() const { return !events_.empty(); }
  void reserveEvents(size_t count) { events_.reserve(count); }

  // Forgets every contact without events (the world is going away).
  void clear();

 private:
  ContactEvent describe(b2Contact* contact, ContactEvent::Type type, int64_t key);

  template <class K, class V>
  using PooledHashMap = std::unordered_map<K, V, std::hash<K>, std::equal_to<K>, core::PoolAllocator<std::pair<const K, V>>>;

  static inline int64_t nextKey_ = 0;
  // Contacts start and end all the time: the tables' nodes come from the pool.
  PooledHashMap<const b2Contact*, int64_t> live_;
  PooledHashMap<int64_t, b2Contact*> byKey_;
  // (region, owner) -> touching contacts
  std::map<std::pair<void*, void*>, int32_t, std::less<std::pair<void*, void*>>,
           core::PoolAllocator<std::pair<const std::pair<void*, void*>, int32_t>>>
      regionPairs_;
  std::vector<ContactEvent> events_;
  PreSolveHook preSolve_;
  bool preSolveActive_ = true;
};

}  // namespace virelon::physics
