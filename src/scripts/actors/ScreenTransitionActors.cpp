// The covers that hide a scene change. Each is anchored to the screen and blown up at once to
// 12 x 8 times its size, then faded: the death cover (1226) fades in, announces the change and
// restarts the scene itself, leaving an uncovering actor queued for the new scene; the win cover
// (1230) fades in and announces the change, leaving the switch to whoever made it; the uncover
// (1228) fades out from whatever opacity it has and removes itself when the fade is done.
#include "scripts/shared/ActorEvents.h"

namespace scripts {
namespace {

enum class CoverTask { None, RestartScene, RemoveSelf };

struct CoverRow {
  int32_t id;
  bool startTransparent;  // opacity 0 at once before the fade
  double alpha, seconds;  // the fade
  CoverTask task;
  double taskDelay;       // milliseconds after creation
  bool announce;          // "Transition" to the scene
};

constexpr CoverRow kCovers[] = {
    {1226, true, 1, 0.7, CoverTask::RestartScene, 800, true},
    {1228, false, 0, 0.4, CoverTask::RemoveSelf, 400, false},
    {1230, true, 1, 0.4, CoverTask::None, 0, true},
};

constexpr int32_t kUncoverType = 1228;

class ScreenCover : public FamilyMember<ScreenCover, CoverRow> {
 public:
  using FamilyMember::FamilyMember;

  void init() override {
    actor->anchorToScreen();
    actor->growTo(12, 8, 0, Easing::linear());
    if (row.startTransparent) actor->fadeTo(0, 0, Easing::linear());
    actor->fadeTo(row.alpha, row.seconds, Easing::linear());
    switch (row.task) {
      case CoverTask::RestartScene: after(row.taskDelay, [] { restartUnderCover(); }); break;
      case CoverTask::RemoveSelf: after(row.taskDelay, [this] { recycleSelf(); }); break;
      case CoverTask::None: break;
    }
    if (row.announce) sendToScene("Transition");
  }

 private:
  // The new scene opens under an uncover; the engine's plain transitions stand in for the
  // missing leave and the zero-length enter.
  static void restartUnderCover() {
    createActorInNextScene(Value(getActorType(kUncoverType)), 0, 0, FRONT);
    reloadCurrentScene(nullptr, createCrossfadeTransition(0));
  }
};

}  // namespace

void registerScreenTransitionActors() { registerFamily<ScreenCover>(kCovers); }

}  // namespace scripts
