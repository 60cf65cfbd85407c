#pragma once
// Collision masks: the shapes actors collide with when they move without the physics world.
//
// A mask belongs to one parent (an actor, seen through MaskHost) and has no position of its own:
// every test reads the parent's current collision box. There are five kinds in one tree:
//   Mask       the parent's whole box
//   Hitbox     a box at an offset from the parent's corner
//   Grid       a grid of solid and empty tiles (a tile layer's collision)
//   Pixelmask  a box from an image; its per-pixel test is not provided and never hits
//   Masklist   a list of masks acting as one, filtered by the game's group table
// Which test runs for a pair is chosen by double dispatch on the exact classes: each mask has a
// table from the other's class to one of its own tests (no subclass matching); `collide` looks in
// its own table first, then in the other's (running the test on the other mask).
//
// A successful test leaves the obstacle's bounds (`lastBounds`), the innermost mask that hit
// (`lastCheckedMask`) and sometimes a group id (`lastColID`) on one of the two masks, which the
// mover reads to fill its collision record and to stop flush against the obstacle. A failed test
// writes nothing. Tests allocate nothing.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/InlineVector.h"
#include "core/Object.h"
#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"
#include "virelon/models/collision/MaskHost.h"

namespace platform {
class Graphics;
}

namespace virelon::models::collision {

class Hitbox;
class Masklist;
class Pixelmask;
class Mask;
using MaskPtr = std::shared_ptr<Mask>;

// The exact class of a mask, the key of the dispatch tables.
enum class MaskClass : uint8_t { Mask, Hitbox, Grid, Pixelmask, Masklist };
inline constexpr size_t kMaskClassCount = 5;

// Group ids with a meaning of their own for masks.
inline constexpr int32_t kParentGroup = -1000;  // the parent actor's group
inline constexpr int32_t kRegionGroup = -2;
inline constexpr int32_t kTileGroup = 1;

class Mask : public core::Object {
  CORE_REFLECTED_CLASS()
 public:
  Mask() : Mask(MaskClass::Mask) {}
  ~Mask() override;

  // The entry of every test. Throws core::ScriptError "Mask must be attached to a parent Entity"
  // when this mask has no parent.
  virtual bool collide(Mask& other);
  // The check that entry makes first, for a caller that runs a test without the dispatch.
  void requireAttached() const {
    if (parent == nullptr) throwUnattached();
  }
  // Against a mask standing for its parent's whole box; strict on all four sides.
  virtual bool collideMask(Mask& other);
  virtual bool collideMasklist(Masklist& other);
  // Sets the parent; a non-null parent brings the mask up to date.
  virtual void assignTo(MaskHost* parent);
  virtual void update() {}
  // The grid's and the pixel mask's test against a pixel mask; the others have none.
  virtual bool collidePixelmask(Pixelmask&) { return false; }

  // The interval of the parent's box projected on an axis, relative to its origin offset.
  void projectMask(const platform::Point& axis, struct CollisionInfo& projection) const;
  void debugDraw(platform::Graphics&, double, double) const {}

  MaskClass maskClass() const { return class_; }
  // The full dotted class name, e.g. "virelon.models.collision.Hitbox".
  const std::string& className() const;
  bool isHitboxKind() const { return class_ != MaskClass::Mask; }

  MaskHost* parent = nullptr;  // not owned; the parent detaches its masks before it goes
  int32_t groupID = 0;
  Masklist* list = nullptr;  // not owned; the list clears it when the mask leaves
  platform::Rectangle lastBounds;
  Mask* lastCheckedMask = nullptr;  // the mask itself or a member of its list, or a stale value
  int32_t lastColID = -1;
  bool solid = true;
  // The groups this mask's groups collide with. Kept in the mask (up to four, the usual count):
  // every move of an actor walks them, and finds them on a line of memory it reads anyway.
  core::InlineVector<int32_t, 4> collideTypes;

 protected:
  enum class Check : uint8_t { None, CollideMask, CollideMasklist, CollideHitbox, CollidePixelmask };
  explicit Mask(MaskClass cls);
  void setCheck(MaskClass key, Check op) { check_[size_t(key)] = op; }
  bool runCheck(Check op, Mask& other);

 private:
  [[noreturn]] static void throwUnattached();
  MaskClass class_;
  std::array<Check, kMaskClassCount> check_{};
};

// A small pooled record: an interval (min, max) and a pair of masks. The engine uses it only as
// the interval of projectMask.
struct CollisionInfo {
  double max = 0;
  double min = 0;
  Mask* maskA = nullptr;
  Mask* maskB = nullptr;
  bool solidCollision = true;

  void reset() { *this = CollisionInfo(); }
  // The last spare record (not reset), or a new one.
  static std::unique_ptr<CollisionInfo> getCollisionInfo();
  static void recycle(std::unique_ptr<CollisionInfo> info);
  static void resetStatics();
  static inline std::vector<std::unique_ptr<CollisionInfo>> infoArray;
};

}  // namespace virelon::models::collision
