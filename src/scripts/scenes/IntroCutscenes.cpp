// The cut-scenes that open the five temples, one body and a table of their differences. The
// hero runs in, stands and flexes, and the first dialog box is shown; once it is dismissed
// (Continue1) he walks on, presses, looks round while the ground rumbles and is shocked as the
// scene's pieces break and its rubble starts to fall; once the second box is dismissed
// (Continue2) he dashes off, the music fades and the temple's first level begins with the
// temple's music. Skip (released "Esc") jumps to that level at any moment once the scene is shown.
#include "scripts/shared/SceneSteps.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {

using namespace steps;

constexpr int32_t kDashEffect = 490;

struct IntroRow {
  int32_t id;
  bool addsStartMarker;  // 0 put into the progress list when the scene starts
  int32_t firstDialog, secondDialog;
  bool rumble;           // the press, the look round and the rumble between the walk and the shock
  double hToI, iToJ;     // delays of the look round (ms)
  int32_t rumbleChannel;
  int32_t piece;         // takes its animation "2" at the shock
  int32_t emitter;       // takes "2" and starts its rubble at the shock
  double dashEffectDx, dashEffectVx;
  int32_t firstLevel, music;
};

constexpr IntroRow kIntros[] = {
    {50, true, 601, 603, true, 1000, 500, 1, 594, 1210, 16, 2, 14, 614},
    {89, false, 764, 766, true, 800, 800, 2, 760, 1212, 8, -2, 56, 775},
    {124, true, 930, 934, true, 800, 800, 2, 942, 1214, 8, -2, 57, 884},
    {125, false, 1013, 1015, true, 1000, 500, 2, 1007, 1218, 8, -2, 58, 1017},
    {205, false, 1352, 1354, false, 0, 0, 0, 1346, 1348, 8, -2, 171, 1297},
};

class IntroCutscene : public SceneFamilyMember<IntroCutscene, IntroRow> {
 public:
  using SceneFamilyMember::SceneFamilyMember;

  void init() override {
    stopShakingScreen();
    centreCamera();
    later(2000, [this] { runIn(); });
    spawn(kSkipPrompt, 0, 0, kFront);
    if (row.addsStartMarker) ensureProgress(0);
  }

  VIRELON_EVENT(Continue1)() {
    eachLive(kHero, [this](const ActorPtr& hero) { later(1000, [this, hero] { walkOn(hero); }); });
  }
  VIRELON_EVENT(Continue2)() { later(1000, [this] { dashOff(); }); }
  VIRELON_EVENT(Skip)() {
    if (isTransitioning()) return;
    pauseSoundOnChannel(0);
    switchTo(row.firstLevel, 0.5, 0.5);
    later(400, [this] { startTempleMusic(); });
  }

 private:
  // Steps A to D: the run in, the pose and the first dialog box.
  void runIn() {
    eachLive(kHero, [this](const ActorPtr& hero) {
      hero->setAnimation("Run R");
      hero->moveTo(80, 104, 2.0, Easing::linear());
      later(2000, [this, hero] {
        hero->setAnimation("Idle R");
        later(1000, [this, hero] {
          hero->setAnimation("Flex");
          later(200, [this] { spawn(row.firstDialog, 80, 32, kFront); });
        });
      });
    });
  }

  // Steps E to K: the walk on, then the press and the look round where the temple has them.
  void walkOn(const ActorPtr& hero) {
    hero->setAnimation("Idle R");
    later(800, [this, hero] {
      hero->moveTo(144, 104, 1.0, Easing::linear());
      hero->setAnimation("Run R");
      later(1000, [this, hero] { row.rumble ? press(hero) : shock(hero); });
    });
  }
  void press(const ActorPtr& hero) {
    hero->setAnimation("Press");
    startShakingScreen(0.01, 0.2);
    sound(608, 1);
    later(1000, [this, hero] {
      hero->setAnimation("Idle R");
      later(row.hToI, [this, hero] {
        hero->setAnimation("Idle L");
        later(row.iToJ, [this] {
          sound(610, row.rumbleChannel);
          startShakingScreen(0.01, 0.3);
        });
        later(1000, [this, hero] {
          hero->setAnimation("Idle R");
          later(1000, [this, hero] { shock(hero); });
        });
      });
    });
  }

  // Steps L to N: the shock, the breaking scene and the second dialog box.
  void shock(const ActorPtr& hero) {
    hero->setAnimation("Shock R");
    sound(611, 2);
    startShakingScreen(0.03, 0.3);
    eachLive(row.piece, [](const ActorPtr& piece) { piece->setAnimation("2"); });
    eachLive(row.emitter, [](const ActorPtr& emitter) {
      emitter->setAnimation("2");
      emitter->shout("_customEvent_Rubble");
    });
    later(2200, [this, hero] {
      hero->setAnimation("Idle R");
      later(200, [this] { spawn(row.secondDialog, 80, 32, kFront); });
    });
  }

  // Steps O to Q: the dash off, the leave and the temple's music.
  void dashOff() {
    eachLive(kHero, [this](const ActorPtr& hero) {
      sound(489, 1);
      hero->setAnimation("Dash R");
      hero->setXVelocity(18);
      spawn(kDashEffect, hero->getX() + row.dashEffectDx, hero->getY() + 20, kBack);
      if (const ActorPtr effect = getLastCreatedActor()) effect->setXVelocity(row.dashEffectVx);
      later(500, [this] {
        fadeOutSoundOnChannel(0, 0.7);
        later(800, [this] { startTempleMusic(); });
        switchTo(row.firstLevel, 0.9, 0.6);
        recycleAll(kSkipPrompt);
      });
    });
  }

  void startTempleMusic() { soundFromStart(row.music, 0, true); }
};

}  // namespace

void registerIntroCutscenes() { registerSceneFamily<IntroCutscene>(kIntros); }

}  // namespace scripts
