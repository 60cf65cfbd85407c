// The temple milestone markers (one type per temple): the hubs and the endings create them; each
// steps one place back in its layer's drawing order and then, every 600 ms while it is alive,
// makes a sparkle (619) at a random point over itself on the top layer.
#include "core/Numbers.h"
#include "scripts/shared/ActorEvents.h"

namespace scripts {

namespace {

// The temples' milestones in "Levels Completed List": 30, 60, 90, 120 and 150, in this order.
struct MilestoneRow {
  int32_t id;
};
constexpr MilestoneRow kMilestoneMarkers[] = {{617}, {772}, {928}, {1149}, {1344}};

class MilestoneMarker : public FamilyMember<MilestoneMarker, MilestoneRow> {
 public:
  using FamilyMember::FamilyMember;

  void init() override {
    actor->moveDown();
    every(kSparkleMs, [this] {
      if (!actor->isAlive()) return;
      const double x0 = actor->getX(), y0 = actor->getY();
      const double w = actor->getWidth(), h = actor->getHeight();
      // The x range stops 4 px short of the right edge; the y range reaches the bottom edge.
      const int32_t x = randomInt(core::toInt32(x0 - kInset), core::toInt32(x0 + w - kInset));
      const int32_t y = randomInt(core::toInt32(y0 - kInset), core::toInt32(y0 + h));
      spawn(kSparkleType, x, y, FRONT);
    });
  }

 private:
  static constexpr double kSparkleMs = 600, kInset = 4;
  static constexpr int32_t kSparkleType = 619;
};

}  // namespace

void registerMilestoneMarkers() { registerFamily<MilestoneMarker>(kMilestoneMarkers); }

}  // namespace scripts
