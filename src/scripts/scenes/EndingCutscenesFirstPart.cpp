// The first half of the five temple endings, one body and a table of their differences. The
// temple's milestone goes into the progress list as the scene starts; the hero walks (in the
// fifth temple: falls) into place and poses, and the first dialog box is shown; once it is
// dismissed (Continue1) he is shocked, the screen shakes and two volleys of debris fall; once the
// second box is dismissed (Continue2) the music fades and the ending's second half begins. Skip
// (released "Esc") jumps there at once.
#include <array>

#include "scripts/shared/SceneSteps.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {

using namespace steps;

constexpr int32_t kMusic = 625;

// What a temple's scene does before its timeline starts, besides the common steps.
enum class Opening {
  Plain,
  Unpaused,  // the game unpaused first, the music started last
  Revealed   // scene actor 2 hidden and 11 and 10 idle; each hero shown again as it falls in
};

struct EndingOneRow {
  int32_t id;
  int32_t milestone;
  Opening opening;
  double runInAfter;             // ms from the scene's start to step A
  const char* runInAnimation;
  double runInX, runInSeconds;   // to (x, 104); step B follows when the move ends
  const char* poseAnimation;     // step B
  int32_t firstDialog, secondDialog;
  double dialogX;
  int32_t debris;
  double secondVolleyX1, secondVolleyX2;
  int32_t secondHalf;
  bool skipRewinds;              // Skip puts the paused music back to its start
};

constexpr EndingOneRow kEndings[] = {
    {54, 30, Opening::Unpaused, 1000, "Run L", 176, 1.8, "Idle L", 621, 623, 144, 558, 72, 144, 55, false},
    {90, 60, Opening::Plain, 1000, "Run R", 96, 2.0, "Idle R", 768, 770, 64, 736, 62, 144, 91, false},
    {122, 90, Opening::Plain, 1000, "Run R", 96, 2.0, "Idle R", 936, 938, 64, 866, 64, 144, 123, false},
    {159, 120, Opening::Plain, 1000, "Run R", 96, 2.0, "Idle R", 1145, 1147, 64, 1011, 64, 134, 160, true},
    {206, 150, Opening::Revealed, 2000, "Fall R", 96, 1.0, "Idle R", 1356, 1358, 64, 1249, 64, 134, 207, false},
};

struct Piece {
  double x, y;
  const char* animation;
};

class EndingFirstPart : public SceneFamilyMember<EndingFirstPart, EndingOneRow> {
 public:
  using SceneFamilyMember::SceneFamilyMember;

  void init() override {
    if (row.opening == Opening::Unpaused) unpause();
    if (row.opening != Opening::Unpaused) soundFromStart(kMusic, 0);
    stopShakingScreen();
    centreCamera();
    if (row.opening == Opening::Revealed) {
      if (const ActorPtr hidden = getActor(2)) hidden->disableActorDrawing();
      for (const int32_t id : {11, 10}) {
        if (const ActorPtr idle = getActor(id)) idle->setAnimation("Idle");
      }
    }
    later(row.runInAfter, [this] { runIn(); });
    spawn(kSkipPrompt, 0, 0, kFront);
    ensureProgress(row.milestone);
    if (row.opening == Opening::Unpaused) soundFromStart(kMusic, 0);
  }

  VIRELON_EVENT(Continue1)() { later(1600, [this] { shock(); }); }
  VIRELON_EVENT(Continue2)() {
    later(1000, [this] {
      fadeOutSoundOnChannel(0, 0.7);
      switchTo(row.secondHalf, 1.0, 1.0);
      recycleAll(kSkipPrompt);
    });
  }
  VIRELON_EVENT(Skip)() {
    if (isTransitioning()) return;
    pauseSoundOnChannel(0);
    if (row.skipRewinds) setPositionForChannel(0, 0);
    switchTo(row.secondHalf, 0.5, 0.5);
  }

 private:
  // Steps A to D: the walk in, the pose and the first dialog box.
  void runIn() {
    eachLive(kHero, [this](const ActorPtr& hero) {
      if (row.opening == Opening::Revealed) hero->enableActorDrawing();
      hero->setAnimation(row.runInAnimation);
      hero->moveTo(row.runInX, 104, row.runInSeconds, Easing::linear());
      later(row.runInSeconds * 1000, [this, hero] {
        hero->setAnimation(row.poseAnimation);
        later(1000, [this, hero] {
          hero->setAnimation("Flex");
          later(200, [this] { spawn(row.firstDialog, row.dialogX, 32, kFront); });
        });
      });
    });
  }

  // Steps E and F: the shock with the first volley, then the second volley and the second box.
  void shock() {
    eachLive(kHero, [this](const ActorPtr& hero) {
      hero->setAnimation("Shock R");
      sound(610, 2);
      startShakingScreen(0.03, 0.5);
      volley({{{79, -16, "1"}, {174, -64, "2"}, {222, -100, "3"}}});
      later(2000, [this, hero] {
        hero->setAnimation("Idle R");
        volley({{{row.secondVolleyX1, -120, "2"}, {row.secondVolleyX2, -64, "3"}, {247, -16, "1"}}});
        spawn(row.secondDialog, row.dialogX, 32, kFront);
      });
    });
  }

  void volley(const std::array<Piece, 3>& pieces) {
    for (const Piece& p : pieces) {
      spawn(row.debris, p.x, p.y, kFront);
      if (const ActorPtr made = getLastCreatedActor()) made->setAnimation(p.animation);
    }
  }
};

}  // namespace

void registerEndingCutscenesFirstPart() { registerSceneFamily<EndingFirstPart>(kEndings); }

}  // namespace scripts
