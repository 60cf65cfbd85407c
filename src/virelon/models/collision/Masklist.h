#pragma once
// The composite mask: an ordered list of box masks acting as one shape of one actor (the boxes of
// the animation it shows). Testing the list tests its members in order, filtered by the game's
// group-against-group table, and records the first member that hits. The list's own box is the
// union of its members' boxes, and it gathers in collideTypes the groups its members' groups
// collide with. Every walk is linear in the members; an empty list answers null and removes
// nothing.
#include <cstdint>
#include <vector>

#include "virelon/models/CollisionMap.h"
#include "virelon/models/collision/Grid.h"
#include "virelon/models/collision/Hitbox.h"

namespace virelon::models::collision {

class Masklist final : public Hitbox {
  CORE_REFLECTED_CLASS()
 public:
  explicit Masklist(const std::vector<MaskPtr>& masks = {}, MaskHost* parent = nullptr);
  ~Masklist() override;
  Masklist(const Masklist&) = delete;
  Masklist& operator=(const Masklist&) = delete;

  // Appends a member (a box mask; anything else is refused and returned untouched).
  MaskPtr add(const MaskPtr& mask);
  // Removes every place of the mask; a mask that is no member changes nothing.
  MaskPtr remove(const MaskPtr& mask);
  // Removes the member at index modulo the count (a negative remainder removes nothing); the
  // members left end up in reverse order.
  void removeAt(int32_t index = 0);
  void removeAll();
  // The member at index modulo the count, or null (negative remainder, empty list).
  MaskPtr getMask(int32_t index = 0) const;
  int32_t get_count() const { return _count; }
  const std::vector<MaskPtr>& members() const { return _masks; }
  // The member of a list of one, else null.
  Mask* onlyMember() const { return only_; }

  void assignTo(MaskHost* parent) override;
  void update() override;
  bool collide(Mask& other) override;
  bool collideMasklist(Masklist& other) override;
  // collide against a grid, for a caller that knows the other mask is one (`table`: the game's
  // group table, GameModel::collisionMap). Each box member's test runs straight on the grid:
  // the dispatch is keyed by the mask classes, and for a box and a grid it finds no test in the
  // box's table and the grid's box test in the grid's, so the result and the marks are the same.
  bool collideGrid(Grid& grid, const CollisionMap& table) { return collideGridFrom(grid, table, nullptr, 0, 0); }
  // collideGrid for a caller that knows where the list's parent stands: members whose parent is
  // `host` are placed from (hostX, hostY), the corner of its collision box as maskColX and
  // maskColY give it, instead of asking the host for every member. (Always inline: the mover
  // tests an actor's boxes against the tiles for both axes of every move.)
  // When `onlyBox` is given and the list's one member is a box of `host` that passes the table,
  // the member is left there: the same test from another place is then collideGridOnly with it,
  // as long as no member, group or table changes meanwhile.
  [[gnu::always_inline]] bool collideGridFrom(Grid& grid, const CollisionMap& table, const MaskHost* host,
                                              double hostX, double hostY, Hitbox** onlyBox = nullptr) {
    const bool filtered = grid.groupID != kRegionGroup;
    // The usual list of one box: the member is at hand, without reading the members' storage.
    if (only_ != nullptr) return memberMeetsGrid(*only_, grid, table, filtered, host, hostX, hostY, onlyBox);
    for (const MaskPtr& mp : _masks) {
      if (memberMeetsGrid(*mp, grid, table, filtered, host, hostX, hostY, nullptr)) return true;
    }
    return false;
  }
  // collideGridFrom of a list whose one member is `box`, a box of the host that passes the table
  // against the grid (as collideGridFrom's onlyBox finds it): the same test and marks, without
  // walking the list and the table again.
  [[gnu::always_inline]] bool collideGridOnly(Hitbox& box, Grid& grid, double hostX, double hostY) {
    if (!grid.meetsBoxAt(box, hostX, hostY)) return false;
    noteHit(box, grid.groupID);
    return true;
  }

 private:
  // collideGridFrom's test of one member; `onlyBox` is given for the member of a list of one.
  [[gnu::always_inline]] bool memberMeetsGrid(Mask& m, Grid& grid, const CollisionMap& table, bool filtered,
                                              const MaskHost* host, double hostX, double hostY, Hitbox** onlyBox) {
    resolveGroup(m);
    if (filtered && !table.get(m.groupID, grid.groupID)) return false;
    bool hit = false;
    if (m.maskClass() == MaskClass::Hitbox) {
      m.requireAttached();
      auto& box = static_cast<Hitbox&>(m);
      if (host != nullptr && m.parent == host) {
        if (onlyBox != nullptr) *onlyBox = &box;
        hit = grid.meetsBoxAt(box, hostX, hostY);
      } else {
        hit = grid.meetsBox(box);
      }
    } else {
      hit = m.collide(grid);
    }
    if (hit) noteHit(m, grid.groupID);
    return hit;
  }
  void resolveGroup(Mask& m) const {
    if (m.groupID == kParentGroup && m.parent != nullptr) m.groupID = m.parent->maskGroupID();
  }
  void forget(Mask& m);
  // The marks of a hit of member m on a mask of group colID.
  void noteHit(Mask& m, int32_t colID) {
    lastBounds = m.lastBounds;
    lastCheckedMask = &m;
    lastColID = colID;
  }

  // The member of a list of one (null otherwise), set whenever the members change (update):
  // every move of an actor tests its list of one box, and finds the box without a read of the
  // members' storage, a line of memory of its own. (First: on the line the list's class is on.)
  Mask* only_ = nullptr;
  std::vector<MaskPtr> _masks;
  std::vector<MaskPtr> _temp;
  int32_t _count = 0;
};

using MasklistPtr = std::shared_ptr<Masklist>;

}  // namespace virelon::models::collision
