// The scene scripts of the start-up road (boot 51, loading 52, logo 53), the title 45, the
// temple select 46 and the temple entries with their own listeners (100, 126). Each centres the
// camera first; the timed switches and the loaded save are what carry the game to its title.
#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "scripts/shared/Menus.h"
#include "virelon/behavior/StorePlatform.h"
#include "virelon/input/Input.h"

namespace scripts {

using virelon::Input;
using virelon::behavior::SteamWrap;

namespace {

// The store platform's application id of the game.
constexpr int32_t kStoreAppId = 1048440;

// A timed switch to the next scene of the start-up road, black fades.
template <class S>
void switchLater(S& script, double ms, int32_t scene, double out, double in) {
  script.runLater(ms, script.fn([scene, out, in](TimedTaskPtr) { menus::switchTo(scene, out, in, 0); }), nullptr);
}

// Milestones: one actor per finished temple, in the table's order.
struct Milestone {
  double lastLevel;
  int32_t type;
  double titleX, hubX;
};
constexpr std::array<Milestone, 5> kMilestones{{
    {30, 617, 96, 76}, {60, 772, 120, 122}, {90, 928, 216, 168}, {120, 1149, 240, 214}, {150, 1344, 192, 260}}};

void placeMilestones(bool hub) {
  for (const Milestone& m : kMilestones) {
    if (!menus::progressHolds(m.lastLevel)) continue;
    virelon::behavior::Script::createRecycledActor(Value(virelon::behavior::Script::getActorType(m.type)),
                                                   hub ? m.hubX : m.titleX, hub ? 131 : 128, 0);
  }
}

// "Restart" reloads the scene when the start marker has gone from the progress list (it puts it
// back first); with the marker there it does nothing.
template <class S>
void listenForRestart(S* script) {
  script->addKeyStateListener("Restart", [script](bool pressed, bool, ListRef) {
    if (!script->enabled() || !pressed || S::isTransitioning()) return;
    if (menus::addStartMarker()) S::reloadCurrentScene(S::createFadeOut(0.4, 0), S::createFadeIn(0.4, 0));
  });
}

}  // namespace

// Boot: the joystick bound to the controls, the store platform started when enabled, the pointer
// hidden; 1000 ms later the loading scene.
class SceneEvents_51 : public SceneBehavior<SceneEvents_51> {
 public:
  using Frame::Frame;

  void init() override {
    menus::centreCamera();
    switchLater(*this, 1000, 52, 0, 1.0);
    Input::enableJoystick();
    static constexpr std::array<std::array<const char*, 2>, 11> kBindings{{
        {"0, 0", "Space"},
        {"0, 1", "Esc"},
        {"0, 7", "Enter"},
        {"0, left hat", "Left"},
        {"0, right hat", "Right"},
        {"0, up hat", "Up"},
        {"0, down hat", "Down"},
        {"0, -axis 0", "Left Analog"},
        {"0, +axis 0", "Right Analog"},
        {"0, -axis 1", "Up Analog"},
        {"0, +axis 1", "Down Analog"},
    }};
    for (const auto& [input, control] : kBindings) Input::mapJoystickButton(input, control);
    Input::setJoySensitivity(0.2);
    runLater(100, [](TimedTaskPtr) {
      if (asBoolean(getGameAttribute("Steam Enabled"))) SteamWrap::init(kStoreAppId);
    }, nullptr);
    hideCursor();
  }
};
VIRELON_REGISTER(SceneEvents_51)

// Loading: the saved game read into the game attributes, the menu music started, the start-up
// attributes set and the window put in full screen when the player asked for it. A store platform
// enabled before the load stays enabled after it.
class SceneEvents_52 : public SceneBehavior<SceneEvents_52> {
 public:
  using Frame::Frame;
  VIRELON_ATTR(bool, _SteamEnabled, "Steam Enabled", false)

  void init() override {
    menus::centreCamera();
    if (asBoolean(getGameAttribute("Steam Enabled"))) _SteamEnabled = true;
    loadGame("mySave", fn([this](bool) { loaded(); }));
  }

 private:
  void loaded() {
    switchLater(*this, 2500, 53, 1.0, 1.0);
    menus::loop(612, 0);
    const Value ads = getGameAttribute("Ad Counter");
    if (ads.isNumber() && ads.asFloat() > 10) setGameAttribute("Ad Counter", Value(8));
    setGameAttribute("Ad Loaded", Value(false));
    setGameAttribute("Time Trial Unlocked", Value(false));
    setGameAttribute("iPhoneX X Adjustment", Value(16));
    setGameAttribute("iphoneX Y Adjustment", Value(3));
    if (asBoolean(getGameAttribute("Fullscreen")) && !engine->isInFullScreen()) toggleFullScreen();
    if (_SteamEnabled) setGameAttribute("Steam Enabled", Value(true));
  }
};
VIRELON_REGISTER(SceneEvents_52)

// Logo: 2000 ms, then the title.
class SceneEvents_53 : public SceneBehavior<SceneEvents_53> {
 public:
  using Frame::Frame;

  void init() override {
    menus::centreCamera();
    switchLater(*this, 2000, 45, 0, 0.8);
  }
};
VIRELON_REGISTER(SceneEvents_53)

// Title: the start marker, the finished temples' milestones, and the run ended.
class SceneEvents_45 : public SceneBehavior<SceneEvents_45> {
 public:
  using Frame::Frame;
  VIRELON_ATTR(double, _Position, "Position", 3.0)

  void init() override {
    menus::centreCamera();
    menus::addStartMarker();
    placeMilestones(false);
    menus::endRun({"Time Trial Mode", "Time Trial Time", "Death Counter"});
  }
};
VIRELON_REGISTER(SceneEvents_45)

// Temple select: as the title, after ending a pause and a screen shake left behind; "Restart"
// puts a lost start marker back.
class SceneEvents_46 : public SceneBehavior<SceneEvents_46> {
 public:
  using Frame::Frame;

  void init() override {
    engine->unpause();
    stopShakingScreen();
    menus::centreCamera();
    menus::addStartMarker();
    placeMilestones(true);
    menus::endRun({"Time Trial Mode", "Time Trial Time", "Death Counter"});
    listenForRestart(this);
  }
};
VIRELON_REGISTER(SceneEvents_46)

// The third and fourth temples' entries: the run ended, "Restart" as in the temple select; the
// fourth's hidden "0" appends the first temple's level numbers 1 to 30 once more per press.
class SceneEvents_100 : public SceneBehavior<SceneEvents_100> {
 public:
  using Frame::Frame;

  void init() override {
    menus::centreCamera();
    menus::endRun({"Death Counter", "Time Trial Mode", "Time Trial Time"});
    listenForRestart(this);
  }
};
VIRELON_REGISTER(SceneEvents_100)

class SceneEvents_126 : public SceneBehavior<SceneEvents_126> {
 public:
  using Frame::Frame;

  void init() override {
    menus::centreCamera();
    menus::endRun({"Death Counter", "Time Trial Mode", "Time Trial Time"});
    listenForRestart(this);
    addKeyStateListener("0", [this](bool pressed, bool, ListRef) {
      if (!enabled() || !pressed) return;
      for (int32_t level = 1; level <= 30; ++level) menus::appendProgress(Value(level));
    });
  }
};
VIRELON_REGISTER(SceneEvents_126)

}  // namespace scripts
