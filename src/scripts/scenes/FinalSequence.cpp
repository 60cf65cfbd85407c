// The end of the game after the last temple: scene 164 holds three seconds with the music
// paused; scene 161, the final cut-scene, plays the final music while the hero carries his sack,
// sends him off to the left after a minute, and at 73 s records that it has been seen through,
// saves and fades out; scene 163 holds two seconds, starts the menu music again and returns to
// the title. Scene 161 can be skipped only by a player who has seen it through before.
#include <iterator>
#include <span>

#include "scripts/shared/SceneSteps.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {

using namespace steps;

constexpr int32_t kSeenThrough = 1000;

// The two still scenes around the final cut-scene: a wait, then the switch.
struct InterludeRow {
  int32_t id;
  double wait;  // ms
  int32_t next;
  double fadeIn;
  bool pausesMusic;         // the music paused as the scene starts
  bool restartsMenuMusic;   // the menu music looped from its start as the scene leaves
};

constexpr InterludeRow kInterludes[] = {
    {164, 3000, 161, 1.0, true, false},
    {163, 2000, 45, 0.8, false, true},
};

class Interlude : public SceneFamilyMember<Interlude, InterludeRow> {
 public:
  using SceneFamilyMember::SceneFamilyMember;
  void init() override {
    centreCamera();
    later(row.wait, [this] {
      if (row.restartsMenuMusic) soundFromStart(612, 0, true);
      switchTo(row.next, 0, row.fadeIn);
    });
    if (row.pausesMusic) pauseSoundOnChannel(0);
  }
};

// How the hero's walk-off speeds up: x velocities 500 ms apart, then his removal 5000 ms later.
constexpr double kWalkOff[] = {-2.5, -3.5, -5, -7};

}  // namespace

class SceneEvents_161 : public TimelineScene<SceneEvents_161> {
 public:
  using TimelineScene::TimelineScene;

  void init() override {
    if (Engine::engine != nullptr) Engine::engine->moveCamera(getSceneWidth() * 0.5, 96);
    eachLive(kHero, [](const ActorPtr& hero) { hero->setAnimation("Run Sack"); });
    soundFromStart(1186, 0);
    later(60000, [this] { eachLive(kHero, [this](const ActorPtr& hero) { walkOff(hero, 0); }); });
    later(73000, [] { finish(3.0); });
    if (inProgress(kSeenThrough)) spawn(kSkipPrompt, 0, 0, kFront);
  }

  VIRELON_EVENT(Skip)() {
    if (isTransitioning()) return;
    pauseSoundOnChannel(0);
    finish(0.6);
  }

 private:
  void walkOff(const ActorPtr& hero, size_t stage) {
    hero->setXVelocity(kWalkOff[stage]);
    if (stage + 1 < std::size(kWalkOff)) {
      later(500, [this, hero, stage] { walkOff(hero, stage + 1); });
    } else {
      later(5000, [hero] { recycleActor(hero); });
    }
  }

  // Recorded as seen, saved, and then (whatever the save reports) the fade to scene 163.
  static void finish(double fadeOut) {
    ensureProgress(kSeenThrough);
    saveGame("mySave", Value::function([fadeOut](std::span<const Value>) -> Value {
      switchTo(163, fadeOut, 0);
      return Value();
    }));
  }
};

VIRELON_REGISTER(SceneEvents_161)

void registerFinalSequenceInterludes() { registerSceneFamily<Interlude>(kInterludes); }

}  // namespace scripts
