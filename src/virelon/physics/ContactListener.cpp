/*
 * Turns Box2D's begin and end callbacks into queued events, each describing both parties and
 * carrying a key that is the same at begin and end. live_ and byKey_ map contact to key and back
 * and must change together, while regionPairs_ counts the contacts between a region's owner and
 * another owner. PreSolve queues nothing; it can only disable a contact.
 */
#include "virelon/physics/ContactListener.h"

#include <box2d/b2_contact.h>

namespace virelon::physics {

namespace {

ContactParty partyOf(const b2Fixture* fixture) {
  ContactParty p;
  const FixtureRecord* r = recordOf(fixture);
  const BodyRecord* body = r != nullptr ? r->body : recordOf(fixture->GetBody());
  if (body != nullptr) {
    p.owner = body->owner;
    p.kind = body->kind;
  }
  p.group = groupOf(fixture);
  p.sensor = fixture->IsSensor();
  return p;
}

bool isRegionOrTerrain(OwnerKind k) { return k == OwnerKind::Region || k == OwnerKind::Terrain; }

}  // namespace

ContactEvent ContactListener::describe(b2Contact* contact, ContactEvent::Type type, int64_t key) {
  ContactEvent e;
  e.type = type;
  e.key = key;
  e.a = partyOf(contact->GetFixtureA());
  e.b = partyOf(contact->GetFixtureB());
  // Two regions, or a region and terrain, take neither branch.
  if (e.a.kind == OwnerKind::Region && !isRegionOrTerrain(e.b.kind)) {
    e.regionSide = 0;
  } else if (e.b.kind == OwnerKind::Region && !isRegionOrTerrain(e.a.kind)) {
    e.regionSide = 1;
  }
  return e;
}

void ContactListener::BeginContact(b2Contact* contact) {
  if (live_.count(contact) != 0) return;
  const int64_t key = nextKey_++;
  live_.emplace(contact, key);
  byKey_.emplace(key, contact);
  ContactEvent e = describe(contact, ContactEvent::Type::Begin, key);
  if (e.regionSide >= 0) {
    const auto& region = e.regionSide == 0 ? e.a : e.b;
    const auto& other = e.regionSide == 0 ? e.b : e.a;
    // Owners can touch through several fixtures: two contacts begin with 1, then 2, and end with
    // 1, then 0, which marks the last one parting.
    e.pairsLeft = ++regionPairs_[{region.owner, other.owner}];
  }
  events_.push_back(e);
}

void ContactListener::EndContact(b2Contact* contact) {
  const auto it = live_.find(contact);
  if (it == live_.end()) return;  // never began, or ended already
  const int64_t key = it->second;
  // Box2D may free the contact after this callback and reuse its address, so a stale entry would
  // make BeginContact ignore a new contact.
  live_.erase(it);
  byKey_.erase(key);
  ContactEvent e = describe(contact, ContactEvent::Type::End, key);
  if (e.regionSide >= 0) {
    const auto& region = e.regionSide == 0 ? e.a : e.b;
    const auto& other = e.regionSide == 0 ? e.b : e.a;
    const auto pair = regionPairs_.find({region.owner, other.owner});
    if (pair != regionPairs_.end()) {
      e.pairsLeft = --pair->second;
      if (pair->second <= 0) regionPairs_.erase(pair);
    }
  }
  events_.push_back(e);
}

void ContactListener::PreSolve(b2Contact* contact, const b2Manifold*) {
  if (!preSolveActive_ || !preSolve_) return;
  const BodyRecord* a = recordOf(contact->GetFixtureA()->GetBody());
  const BodyRecord* b = recordOf(contact->GetFixtureB()->GetBody());
  if (preSolve_(a != nullptr ? a->groupID : kDefaultGroup, b != nullptr ? b->groupID : kDefaultGroup)) {
    // Lasts for this step only, as Box2D enables the contact again at its next update.
    contact->SetEnabled(false);
  }
}

int64_t ContactListener::keyOf(const b2Contact* contact) const {
  const auto it = live_.find(contact);
  return it != live_.end() ? it->second : -1;
}

b2Contact* ContactListener::contactOf(int64_t key) const {
  const auto it = byKey_.find(key);
  return it != byKey_.end() ? it->second : nullptr;
}

// nextKey_ keeps counting, so an old key cannot find a later contact.
void ContactListener::clear() {
  live_.clear();
  byKey_.clear();
  regionPairs_.clear();
  events_.clear();
}

}  // namespace virelon::physics
