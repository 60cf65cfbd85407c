// The time-trial screens' scene behaviour: a choice between going back and starting the trial,
// picked with "Left" and "Right" and confirmed with "Enter" or "Space" ("Esc" always goes back).
// Starting resets the run's counters, sets "Time Trial Mode" to the trial, fades into the trial's
// first level and starts its music. The screen also shows the last run's time and deaths beside
// each result panel, and throws confetti when it hears "Confetti".
#include <array>
#include <string>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "scripts/shared/LiveActors.h"
#include "scripts/shared/ScriptBase.h"
#include "scripts/shared/TrialRecords.h"
#include "virelon/graphics/G.h"
#include "virelon/models/Font.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/scene/Scene.h"

namespace scripts {

using virelon::graphics::G;
using virelon::models::Scene;

namespace {

// Where each trial starts: its first level and music, or (for a test run) the last level of its
// last temple and that temple's music.
struct TrialStart {
  int32_t scene, testScene, music, testMusic;
};
constexpr std::array<TrialStart, 6> kTrials{{
    {14, 44, 614, 614},
    {56, 88, 775, 775},
    {57, 121, 884, 884},
    {58, 158, 1017, 1017},
    {171, 200, 1297, 1297},
    {14, 200, 614, 1297},  // the whole game
}};

}  // namespace

class Design_751_751_TimeTrialMenuBehavior : public SceneBehavior<Design_751_751_TimeTrialMenuBehavior> {
 public:
  using Frame::Frame;

  VIRELON_ATTR(double, _TemleNumber, "Temple Number", 1.0)
  VIRELON_ATTR(std::shared_ptr<Scene>, _Scenetogoto, "Scene to go to")
  VIRELON_ATTR(bool, _Started, "Started?", false)
  // 0 the back choice (left), 1 the start choice (right).
  VIRELON_ATTR(double, _MenuNumber, "Menu Number", 1.0)
  // Set once a choice is confirmed, so that a second confirmation does nothing.
  VIRELON_ATTR(bool, _Transitioning, "Transitioning", false)

  void init() override {
    engine->unpause();
    stopShakingScreen();
    if (const ActorPtr cursor = createRecycledActor(Value(getActorType(kCursor)), 0, 0, 0)) cursor->anchorToScreen();

    addKeyStateListener("Esc", [this](bool, bool released, ListRef) {
      if (enabled() && released && !isTransitioning()) goBack();
    });
    addWhenDrawingListener(nullptr, [this](std::shared_ptr<G>, double, double) {
      if (enabled()) placeCursor();
    });
    for (const char* control : {"Left", "Right"}) {
      addKeyStateListener(control, [this](bool pressed, bool, ListRef) {
        if (!enabled() || !pressed || isTransitioning()) return;
        // Either arrow swaps the two choices.
        if (_MenuNumber == 1) {
          _MenuNumber = 0;
        } else if (_MenuNumber == 0) {
          _MenuNumber = 1;
        }
        playSoundOnChannel(getSound(kCursorSound), 1);
      });
    }
    for (const char* control : {"Enter", "Space"}) {
      addKeyStateListener(control, [this](bool pressed, bool, ListRef) {
        if (enabled() && pressed && !isTransitioning()) confirm();
      });
    }
    addWhenDrawingListener(nullptr, [this](std::shared_ptr<G> g, double, double) {
      if (enabled() && g) drawResults(*g);
    });
  }

  VIRELON_EVENT(Start)() { begin(false); }
  VIRELON_EVENT(Test)() { begin(true); }

  VIRELON_EVENT(Confetti)() {
    playSoundOnChannel(getSound(kConfettiSound), 2);
    for (int i = 0; i < kConfettiPieces; ++i) {
      createRecycledActor(Value(getActorType(kConfetti)), randomInt(0, getSceneWidth()), randomInt(-4, -140), 0);
    }
  }

 private:
  static constexpr int32_t kCursor = 1371, kResultPanel = 1196, kFigure = 566, kDust = 490, kUncover = 1228,
                           kConfetti = 1360;
  static constexpr int32_t kBackSound = 584, kCursorSound = 1387, kStartSound = 1189, kConfettiSound = 1362;
  static constexpr int32_t kFont = 630;
  static constexpr int kConfettiPieces = 35;

  void goBack() {
    const std::shared_ptr<Scene>& back = _Scenetogoto.get();
    if (back) {
      switchScene(back->ID, createFadeOut(0.4, 0), createFadeIn(0.4, 0));
    } else {
      core::trace("Time-trial menu: no scene to go back to");
    }
    playSoundOnChannel(getSound(kBackSound), 1);
  }

  void confirm() {
    if (_Transitioning || (_MenuNumber != 0 && _MenuNumber != 1)) return;
    _Transitioning = true;
    if (_MenuNumber == 0) {
      goBack();
    } else {
      shoutToScene("_customEvent_Start");
    }
  }

  void placeCursor() {
    const double y = getScreenHeight() - 21;
    for (const ActorPtr& cursor : liveOfType(kCursor)) {
      if (_MenuNumber == 0) {
        cursor->setX(30);
        cursor->setY(y);
        cursor->setAnimation("3");
      } else if (_MenuNumber == 1) {
        cursor->setX(getScreenWidth() - 70);
        cursor->setY(y);
        cursor->setAnimation("2");
      }
    }
  }

  // Start (or a test run, which begins at the trial's last level): the trial's first scene, the
  // run's counters back to zero, the hero figure dashing off.
  void begin(bool test) {
    if (isTransitioning()) return;
    pauseSoundOnChannel(0);
    playSoundOnChannel(getSound(kStartSound), 1);
    for (size_t i = 0; i < kTrials.size(); ++i) {
      if (_TemleNumber != double(i + 1)) continue;
      const TrialStart& trial = kTrials[i];
      const int32_t scene = test ? trial.testScene : trial.scene;
      createActorInNextScene(Value(getActorType(kUncover)), 0, 0, 0);
      if (sceneExists(scene)) {
        switchScene(scene, createFadeOut(1.2, 0), createFadeIn(0, 0));
      } else {
        core::trace("Time-trial menu: the trial's first scene " + std::to_string(scene) + " does not exist");
      }
      setGameAttribute("Time Trial Mode", Value(int32_t(i + 1)));
      const int32_t music = test ? trial.testMusic : trial.music;
      runLater(1100, [music, test](TimedTaskPtr) {
        loopSoundOnChannel(getSound(music), 0);
        if (!test) setPositionForChannel(0, 0);
      }, nullptr);
    }
    for (const ActorPtr& figure : liveOfType(kFigure)) {
      figure->setAnimation("Dash R");
      figure->setXVelocity(18);
      if (const ActorPtr dust = createRecycledActor(Value(getActorType(kDust)), figure->getX() + 16,
                                                    figure->getY() + 20, 2)) {
        dust->setXVelocity(-2);
      }
    }
    setGameAttribute("Death Counter", Value(0));
    setGameAttribute("Time Trial Time", Value(0));
    setGameAttribute("Ad Counter",
                     test ? Value(asNumber(getGameAttribute("Ad Triggering Number")) + 2) : Value(0));
    setGameAttribute("Collapse Counter On", Value(true));
  }

  static bool sceneExists(int32_t id) { return virelon::models::GameModel::get().scene(id) != nullptr; }

  void drawResults(G& g) {
    const double seconds = asNumber(getGameAttribute("Time Trial Time"));
    const double deaths = asNumber(getGameAttribute("Death Counter"));
    for (const ActorPtr& panel : liveOfType(kResultPanel)) {
      g.setFont(getFont(kFont));
      drawRunResult(g, panel->getScreenX(), panel->getScreenY(), seconds, deaths);
    }
  }
};

VIRELON_REGISTER(Design_751_751_TimeTrialMenuBehavior)

}  // namespace scripts
