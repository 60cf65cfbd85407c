// The level scenes that run on their own clock: the water temple's rooms where platforms keep
// dropping in from above and are steered by the scene's regions, the lava room whose sixteen
// fire jets burn in two alternating waves, and the lava rooms where three pieces of debris come
// down one after another as the level starts. Every clock is a chain of one-shot timed tasks
// bound to no actor, so it stands still while the game is paused and ends with the scene.
#include <array>
#include <cstdint>
#include <vector>

#include "scripts/shared/Checks.h"
#include "scripts/shared/SceneSteps.h"

namespace scripts {

namespace {

using virelon::behavior::Script;

// ---- falling platforms -------------------------------------------------------------------------

constexpr int32_t kFallingPlatform = 880;
constexpr double kPlatformDropY = -23;

// One step of a spawner's cycle: a platform dropped at x, or a wait before the next step.
struct SpawnStep {
  enum Kind { Drop, Wait } kind;
  double value;  // x of the drop, or the wait in ms
};

// What a region does to a platform that enters it.
enum class Steer {
  Right,     // stops falling, moves right and starts its "Platform Motion"
  Left,      // stops falling and moves left
  FallXThenY,  // falls again: x velocity 0, then y velocity 12
  FallYThenX,  // falls again: y velocity 12, then x velocity 0
  Recycle,   // leaves play, back to the pool
};

struct SteeringRegion {
  int32_t region;
  Steer steer;
};

struct SpawnerRow {
  int32_t id;
  std::vector<SpawnStep> cycle;          // after the last step the cycle raises Spawn again
  std::vector<SteeringRegion> regions;   // in the order the handlers are registered
};

const std::vector<SpawnerRow>& spawnerRows() {
  static const std::vector<SpawnerRow> rows{
      {107,
       {{SpawnStep::Drop, 196}, {SpawnStep::Wait, 1000}, {SpawnStep::Drop, 132}, {SpawnStep::Wait, 1000},
        {SpawnStep::Drop, 84}, {SpawnStep::Wait, 1000}},
       {{0, Steer::Right}, {1, Steer::Recycle}, {2, Steer::Recycle}}},
      {108, {{SpawnStep::Wait, 1200}, {SpawnStep::Drop, 84}},
       {{0, Steer::Right}, {1, Steer::FallXThenY}, {2, Steer::Recycle}}},
      {121, {{SpawnStep::Drop, 196}, {SpawnStep::Wait, 2300}},
       {{2, Steer::Left}, {1, Steer::FallYThenX}, {0, Steer::Recycle}}},
  };
  return rows;
}

void raiseSpawn() { Script::shoutToScene("_customEvent_Spawn"); }

class PlatformSpawnerScene : public SceneFamilyMember<PlatformSpawnerScene, SpawnerRow> {
 public:
  using SceneFamilyMember::SceneFamilyMember;

  void init() override {
    // The shout reaches this script's own Spawn at once: its behaviour already holds it.
    raiseSpawn();
    for (const SteeringRegion& r : row.regions) {
      addActorEntersRegionListener(getRegion(r.region), [this, steer = r.steer](ActorPtr entering, ListRef) {
        if (!enabled() || !isOfType(entering, kFallingPlatform)) return;
        steerPlatform(entering, steer);
      });
    }
  }

  VIRELON_EVENT(Spawn)() { runCycle(0); }

 private:
  void runCycle(size_t from) {
    for (size_t i = from; i < row.cycle.size(); ++i) {
      const SpawnStep& s = row.cycle[i];
      if (s.kind == SpawnStep::Wait) {
        later(s.value, [this, next = i + 1] { runCycle(next); });
        return;
      }
      dropPlatform(s.value);
    }
    raiseSpawn();
  }

  static void dropPlatform(double x) {
    steps::spawn(kFallingPlatform, x, kPlatformDropY, steps::kBack);
    if (const ActorPtr p = getLastCreatedActor()) p->setXVelocity(0);
    if (const ActorPtr p = getLastCreatedActor()) p->setYVelocity(12);
  }

  static void steerPlatform(const ActorPtr& platform, Steer steer) {
    switch (steer) {
      case Steer::Right:
        platform->setYVelocity(0);
        platform->setXVelocity(6);
        platform->enableBehavior("Platform Motion");
        break;
      case Steer::Left:
        platform->setYVelocity(0);
        platform->setXVelocity(-6);
        break;
      case Steer::FallXThenY:
        platform->setXVelocity(0);
        platform->setYVelocity(12);
        break;
      case Steer::FallYThenX:
        platform->setYVelocity(12);
        platform->setXVelocity(0);
        break;
      case Steer::Recycle:
        recycleActor(platform);
        break;
    }
  }
};

// ---- timed debris ------------------------------------------------------------------------------

struct TimedDebrisRow {
  int32_t id;
  std::array<double, 3> xs;  // the three pieces, left to right, in the order they come
  double gap;                // ms between one piece and the next
};

constexpr int32_t kDebrisPiece = 1027;
constexpr double kDebrisY = 154;
constexpr TimedDebrisRow kDebrisScenes[] = {{134, {144, 176, 208}, 700}, {136, {112, 144, 176}, 800}};

class TimedDebrisScene : public SceneFamilyMember<TimedDebrisScene, TimedDebrisRow> {
 public:
  using SceneFamilyMember::SceneFamilyMember;

  void init() override {
    // A shake the previous scene left running would go on here: it stops before the first piece.
    stopShakingScreen();
    piece(0);
  }

 private:
  void piece(size_t k) {
    steps::spawn(kDebrisPiece, row.xs[k], kDebrisY, steps::kBack);
    if (k + 1 < row.xs.size()) later(row.gap, [this, k] { piece(k + 1); });
  }
};

}  // namespace

// ---- the fire jets -----------------------------------------------------------------------------

// Jets 11-18 and 19-26 of the scene form eight pairs (11 + k, 19 + k). One wave lights one set a
// pair at a time while the other set goes out; at its end the other wave starts.
class SceneEvents_148 : public TimelineScene<SceneEvents_148> {
 public:
  using TimelineScene::TimelineScene;

  void init() override {
    for (int32_t id = kSecondSet; id < kSecondSet + kPairs; ++id) jet(id, "Off");
    shoutToScene("_customEvent_Fire1");
  }

  VIRELON_EVENT(Fire1)() {
    later(400, [this] { waveStep(0, kSecondSet, kFirstSet, "_customEvent_Fire2"); });
  }
  VIRELON_EVENT(Fire2)() {
    later(400, [this] { waveStep(0, kFirstSet, kSecondSet, "_customEvent_Fire1"); });
  }

 private:
  static constexpr int32_t kFirstSet = 11, kSecondSet = 19, kPairs = 8;
  static constexpr int32_t kWaveSound = 1100, kWaveChannel = 2;

  static void jet(int32_t id, const char* animation) {
    // Each change looks its jet up afresh; a jet the scene lacks is passed over.
    if (const ActorPtr a = getActor(id)) a->setAnimation(animation);
  }

  // Step k of a wave: pair k changes over; the light of its jet and the next step fall due
  // together 100 ms later, the light first.
  void waveStep(int32_t k, int32_t lit, int32_t shut, const char* next) {
    if (k == 0) steps::sound(kWaveSound, kWaveChannel);
    jet(shut + k, "Shut");
    jet(lit + k, "Start");
    if (k + 1 < kPairs) {
      later(100, [lit, k] { jet(lit + k, "Lit"); });
      later(100, [this, k, lit, shut, next] { waveStep(k + 1, lit, shut, next); });
    } else {
      later(100, [lit, k, next] {
        jet(lit + k, "Lit");
        shoutToScene(next);
      });
    }
  }
};
VIRELON_REGISTER(SceneEvents_148)

void registerTimedLevelScenes() {
  registerSceneFamily<PlatformSpawnerScene>(spawnerRows());
  registerSceneFamily<TimedDebrisScene>(kDebrisScenes);
}

}  // namespace scripts
