// The scene behaviour every level carries ("Scene Behavior"). It prepares the level at the start
// (camera, run counters, the run timer, the collapse countdown), carries the level to its end when
// the goal reports the win (the level recorded as completed, achievements, the run timer stopped
// where a run ends, the game saved, the next scene entered with the transition and music that fit
// the kind of play), kills the character when the temple collapses and makes the temple tremble
// while the countdown runs. It also runs the pause menu: opening and closing it, moving its
// selection marker and carrying out the chosen item.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/Trace.h"
#include "scripts/shared/LiveActors.h"
#include "scripts/shared/ScriptBase.h"
#include "virelon/behavior/StorePlatform.h"
#include "virelon/graphics/G.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/actor/Group.h"
#include "virelon/models/scene/Scene.h"
#include "virelon/utils/Utils.h"

namespace scripts {

using virelon::behavior::SteamWrap;
using virelon::graphics::G;
using virelon::models::Actor;
using virelon::models::Scene;

namespace {

void shoutToEach(const std::vector<ActorPtr>& actors, const std::string& event) {
  for (const ActorPtr& actor : actors) actor->shout("_customEvent_" + event);
}

// The falling debris of each temple, 1 to 5; 0 for a temple number outside them.
int32_t debrisType(double dungeon) {
  static constexpr std::array<int32_t, 5> kTypes{558, 736, 866, 1011, 1249};
  for (size_t i = 0; i < kTypes.size(); ++i) {
    if (dungeon == double(i + 1)) return kTypes[i];
  }
  return 0;
}

// The index 0 to 4 of a temple's last level (30, 60, 90, 120, 150), or -1.
int32_t templeEnd(double level) {
  for (int32_t i = 0; i < 5; ++i) {
    if (level == 30.0 * (i + 1)) return i;
  }
  return -1;
}

bool isTempleStart(double level) {
  return level == 1 || level == 31 || level == 61 || level == 91 || level == 121;
}

}  // namespace

class Design_235_235_SceneBehavior : public SceneBehavior<Design_235_235_SceneBehavior> {
 public:
  using Frame::Frame;

  VIRELON_ATTR(std::shared_ptr<Scene>, _NextScene, "Next Scene")
  VIRELON_ATTR(double, _LevelNumber, "Level Number", 0.0)
  VIRELON_ATTR(bool, _PlayerStartFacingLeft, "Player Start Facing Left?", false)
  VIRELON_ATTR(double, _ShakeNumber, "Shake Number", 0.0)
  VIRELON_ATTR(double, _DungeonNumber, "Dungeon Number", 1.0)
  VIRELON_ATTR(bool, _Collapsing, "Collapsing", false)
  VIRELON_ATTR(bool, _LastLevel, "Last Level?", false)
  VIRELON_ATTR(bool, _LevelWon, "Level Won", false)
  VIRELON_ATTR(bool, _IsTransitioning, "Is Transitioning?", false)
  VIRELON_ATTR(double, _QuitX, "Quit X", 0.0)
  VIRELON_ATTR(double, _QuitY, "Quit Y", 0.0)
  VIRELON_ATTR(double, _ResumeX, "Resume X", 0.0)
  VIRELON_ATTR(double, _ResumeY, "Resume Y", 0.0)
  VIRELON_ATTR(double, _RetryX, "Retry X", 0.0)
  VIRELON_ATTR(double, _RetryY, "Retry Y", 0.0)
  VIRELON_ATTR(double, _MuteMusicX, "Mute Music X", 0.0)
  VIRELON_ATTR(double, _MuteMusicY, "Mute Music Y", 0.0)
  VIRELON_ATTR(double, _MuteSoundsX, "Mute Sounds X", 0.0)
  VIRELON_ATTR(double, _MuteSoundsY, "Mute Sounds Y", 0.0)
  VIRELON_ATTR(double, _Position, "Position", 3.0)

  void init() override {
    engine->unpause();
    stopShakingScreen();
    engine->moveCamera(getSceneWidth() * 0.5, getSceneHeight() * 0.5);
    runLater(30, [this](TimedTaskPtr) {
      if (_PlayerStartFacingLeft) shoutToEach(liveOfGroup(0), "Left");
    }, nullptr);
    if (mode() > 0) {
      timer("ContinueTimer");
      addToAttribute("Ad Counter", -1);
    }
    if (isTempleStart(_LevelNumber)) {
      addToAttribute("Ad Counter", -1);
      if (mode() == 0) setGameAttribute("Death Counter", Value(0));
    }
    if (asBoolean(getGameAttribute("Collapse Counter On"))) {
      createRecycledActor(Value(getActorType(556)), 0, 0, 0);
      runLater(1500, [](TimedTaskPtr) { shoutToScene("_customEvent_Shake"); }, nullptr);
    }

    addKeyStateListener("Esc", [this](bool pressed, bool, ListRef) {
      if (!pressed || !guard() || _IsTransitioning) return;
      shoutToScene(Engine::paused ? "_customEvent_GameResume" : "_customEvent_GamePaused");
    });
    addKeyStateListener("Enter", [this](bool pressed, bool, ListRef) {
      if (!pressed || !guard() || _IsTransitioning) return;
      if (!Engine::paused) {
        shoutToScene("_customEvent_GamePaused");
      } else if (_Position == 3) {
        shoutToScene("_customEvent_GameResume");
      }
    });
    addAdListeners();
    addWhenDrawingListener(nullptr, [this](std::shared_ptr<G>, double, double) {
      if (enabled() && Engine::paused) placeMarker();
    });
    addMenuMove("Left", [this] {
      if (_Position != 2 && (_Position >= 3 || _Position == 1)) _Position -= 1;
    });
    addMenuMove("Right", [this] {
      if (_Position != 4 && (_Position >= 2 || _Position == 0)) _Position += 1;
    });
    addMenuMove("Up", [this] {
      if (_Position > 1) _Position = 0;
    });
    addMenuMove("Down", [this] {
      if (_Position < 2) _Position = 3;
    });
    addKeyStateListener("Enter", [this](bool, bool released, ListRef) {
      if (released && guard() && Engine::paused) choose(false);
    });
    addKeyStateListener("Space", [this](bool, bool released, ListRef) {
      if (released && guard() && Engine::paused) choose(true);
    });
  }

  // ---- level flow ----------------------------------------------------------------------------

  VIRELON_EVENT(Collapse)() {
    if (_Collapsing) return;
    createRecycledActor(Value(getActorType(560)), 0, -192, 0);
    if (const int32_t debris = debrisType(_DungeonNumber)) {
      for (const double y : {-16.0, -32.0, -49.0, -68.0, -80.0}) dropDebris(debris, y);
    }
    shoutToEach(liveOfGroup(0), "CollapseDie");
    for (const ActorPtr& actor : liveOfGroup(7)) recycleActor(actor);
  }

  VIRELON_EVENT(Win)() {
    const Value level(_LevelNumber.get());
    const Value completed = getGameAttribute("Levels Completed List");
    if (completed.isList()) {
      if (!virelon::utils::Utils::contains(completed.asList(), level)) completed.asList()->push_back(level);
    } else {
      // A save without the list (or with something else under its name) starts a new one.
      setGameAttribute("Levels Completed List", Value::list({level}));
    }
    shoutToScene("_customEvent_Achievements");
    runLater(200, [this](TimedTaskPtr) { leaveLevel(); }, nullptr);
  }

  VIRELON_EVENT(Transition)() { _IsTransitioning = true; }

  // ---- achievements --------------------------------------------------------------------------

  VIRELON_EVENT(Achievements)() {
    const int32_t temple = templeEnd(_LevelNumber);
    const double deaths = asNumber(getGameAttribute("Death Counter"));
    const double trial = mode();
    if (temple >= 0) {
      const std::string n = std::to_string(temple + 1);
      award("Treasure" + n + "Voskon");
      // The fifth temple's no-deaths record is kept in slot 6, slot 5 being the whole game's.
      if (deaths < 4) award("NoDeaths" + (temple == 4 ? std::string("6") : n) + "Voskon");
    }
    if (temple >= 0 && temple < 4 && (trial == temple + 1 || trial == 6)) {
      award("TimeTrial" + std::to_string(temple + 1) + "Voskon");
    }
    if (temple == 4 && (trial == 5 || trial == 6)) {
      award("TimeTrial6Voskon");
      if (trial == 6) {
        award("TimeTrial5Voskon");
        if (deaths < 11) award("NoDeaths5Voskon");
      }
    }
  }

  // ---- shake cycle ---------------------------------------------------------------------------

  VIRELON_EVENT(Shake)() {
    if (_Collapsing) return;
    _ShakeNumber = randomInt(1, 3);
    const int32_t debris = debrisType(_DungeonNumber);
    if (debris == 0) return;
    struct Strength {
      double intensity, seconds, secondDebrisMs;
    };
    static constexpr std::array<Strength, 3> kStrengths{{{0.01, 0.2, 400}, {0.007, 0.3, 1000}, {0.005, 0.4, 1500}}};
    const Strength& s = kStrengths[static_cast<size_t>(_ShakeNumber - 1)];
    startShakingScreen(s.intensity, s.seconds);
    dropDebris(debris, -16);
    runLater(s.secondDebrisMs, [debris](TimedTaskPtr) { dropDebris(debris, -16); }, nullptr);
    runLater(2000, [](TimedTaskPtr) { shoutToScene("_customEvent_Shake"); }, nullptr);
  }

  // ---- pause menu ----------------------------------------------------------------------------

  VIRELON_EVENT(GamePaused)() {
    engine->pause();
    for (const int32_t type : {720, 724, 728, 730, 992, 1202}) createRecycledActor(Value(getActorType(type)), 0, 0, 0);
    stopShakingScreen();
    for (const int32_t type : kHiddenControls) {
      for (const ActorPtr& actor : liveOfType(type)) actor->disableActorDrawing();
    }
    for (const ActorPtr& actor : liveOfType(kShiftedControl)) {
      actor->disableActorDrawing();
      actor->setX(actor->getX(true) + 64, true, true);
    }
    for (const int32_t type : {631, 633}) {
      for (const ActorPtr& actor : liveOfType(type)) actor->moveToTop();
    }
    if (mode() > 0) timer("InterruptTimer");
    if (const ActorPtr marker = createRecycledActor(Value(getActorType(kMarker)), -32, -32, 0)) marker->anchorToScreen();
  }

  VIRELON_EVENT(GameResume)() {
    for (const ActorPtr& actor : liveOfGroup(8)) recycleActor(actor);
    if (!asBoolean(getGameAttribute("Hide Controls"))) {
      for (const int32_t type : kHiddenControls) {
        for (const ActorPtr& actor : liveOfType(type)) actor->enableActorDrawing();
      }
      for (const ActorPtr& actor : liveOfType(kShiftedControl)) actor->enableActorDrawing();
    }
    engine->unpause();
    if (mode() > 0) timer("ContinueTimer");
    for (const ActorPtr& actor : liveOfType(kShiftedControl)) actor->setX(actor->getX(true) - 64, true, true);
    for (const ActorPtr& actor : liveOfType(kMarker)) recycleActor(actor);
    _Position = 3;
  }

 private:
  // The on-screen control actors the menu hides; the last one also steps aside by 64 pixels.
  static constexpr std::array<int32_t, 6> kHiddenControls{542, 552, 544, 550, 546, 554};
  static constexpr int32_t kShiftedControl = 548;
  static constexpr int32_t kMarker = 1371;

  static double mode() { return asNumber(getGameAttribute("Time Trial Mode")); }

  static void addToAttribute(const std::string& name, double amount) {
    setGameAttribute(name, Value(asNumber(getGameAttribute(name)) + amount));
  }

  // Tells the run timer to stop or go on.
  static void timer(const std::string& event) { sayToScene("Time Count", "_customEvent_" + event); }

  static void dropDebris(int32_t type, double y) {
    createRecycledActor(Value(getActorType(type)), randomInt(32, 224), y, 0);
  }

  // A menu listener acts only while the behaviour is enabled and no scene transition runs.
  bool guard() const { return enabled() && !isTransitioning(); }

  void award(const std::string& id) {
    if (asBoolean(getGameAttribute("Steam Enabled")) && SteamWrap::isSteamRunning()) SteamWrap::setAchievement(id);
  }

  // ---- level exit ----------------------------------------------------------------------------

  // Saves the game, then runs `then` (whatever the save's outcome).
  void saveThen(std::function<void()> then) {
    saveGame("mySave", fn([then = std::move(then)](bool) { then(); }));
  }

  void switchToNext(double fadeOut, double fadeIn) {
    const std::shared_ptr<Scene>& next = _NextScene.get();
    if (!next) {
      core::trace("Scene Behavior: level " + core::formatNumber(_LevelNumber) + " has no next scene to go to");
      return;
    }
    switchScene(next->ID, createFadeOut(fadeOut), createFadeIn(fadeIn));
  }

  void playMusicLater(double delay, int32_t sound) {
    runLater(delay, [sound](TimedTaskPtr) {
      loopSoundOnChannel(getSound(sound), 0);
      setPositionForChannel(0, 0);
    }, nullptr);
  }

  // The end of a time-trial run: the timer stopped, the run-end sound, the results scene with its
  // banner actor, and the menu music once the old scene has faded out.
  void endRun(int32_t resultsScene) {
    timer("InterruptTimer");
    setGameAttribute("Ad Counter", Value(11));
    pauseSoundOnChannel(0);
    playSoundOnChannel(getSound(1189), 1);
    saveThen([this, resultsScene] {
      switchScene(resultsScene, createFadeOut(1.8), createFadeIn(0.8));
      createActorInNextScene(Value(getActorType(1196)), 80, 104, 0);
      playMusicLater(1700, 612);
    });
  }

  void leaveLevel() {
    const double trial = mode();
    const int32_t temple = templeEnd(_LevelNumber);
    if (_LastLevel && trial == 6) {
      if (temple >= 0 && temple < 4) {
        // The whole-game trial goes on into the next temple's first level, with its music.
        static constexpr std::array<int32_t, 4> kFirstLevels{56, 57, 58, 171};
        static constexpr std::array<int32_t, 4> kMusic{775, 884, 1017, 1297};
        const int32_t scene = kFirstLevels[static_cast<size_t>(temple)];
        const int32_t music = kMusic[static_cast<size_t>(temple)];
        timer("InterruptTimer");
        saveThen([this, scene, music] {
          fadeOutSoundOnChannel(0, 0.9);
          switchScene(scene, createFadeOut(1), createFadeIn(1));
          playMusicLater(900, music);
        });
      } else if (temple == 4) {
        endRun(170);
      } else {
        core::trace("Scene Behavior: level " + core::formatNumber(_LevelNumber) +
                    " is marked as a temple's last level but is none; the whole-game trial cannot go on");
      }
    } else if (_LastLevel && (trial == 1 || trial == 2 || trial == 3 || trial == 4 || trial == 5)) {
      static constexpr std::array<int32_t, 5> kResults{165, 166, 167, 168, 174};
      endRun(kResults[static_cast<size_t>(trial - 1)]);
    } else if (_LastLevel) {
      saveThen([this] {
        fadeOutSoundOnChannel(0, 0.9);
        switchToNext(1, 1);
      });
    } else if (trial > 0) {
      timer("InterruptTimer");
      saveThen([this] { switchToNext(0.5, 0.2); });
    } else {
      saveThen([this] {
        createRecycledActor(Value(getActorType(1230)), 0, 0, 0);
        createActorInNextScene(Value(getActorType(1228)), 0, 0, 0);
        runLater(450, [this](TimedTaskPtr) { switchToNext(0, 0); }, nullptr);
      });
    }
  }

  // ---- advertisement events (nothing raises them here) ---------------------------------------

  void addAdListeners() {
    addMobileAdListener(Value(105), fn([this] {
      if (!enabled()) return;
      engine->pause();
      if (!asBoolean(getGameAttribute("Mute Music"))) setVolumeForChannel(0, 0);
      if (mode() > 0) timer("InterruptTimer");
    }));
    for (const int32_t code : {106, 109}) {
      addMobileAdListener(Value(code), fn([this] {
        if (!enabled()) return;
        engine->unpause();
        if (!asBoolean(getGameAttribute("Mute Music"))) setVolumeForChannel(0.8, 0);
        if (mode() > 0) timer("ContinueTimer");
      }));
    }
    addMobileAdListener(Value(108), fn([this] {
      if (!enabled()) return;
      setGameAttribute("Ad Counter", Value(asNumber(getGameAttribute("Ad Triggering Number")) - 2));
    }));
  }

  // ---- pause menu ----------------------------------------------------------------------------

  // An arrow control: on its press while the menu is open, the cursor sound, then the move.
  void addMenuMove(const std::string& control, std::function<void()> move) {
    addKeyStateListener(control, [this, move = std::move(move)](bool pressed, bool, ListRef) {
      if (!pressed || !guard() || !Engine::paused) return;
      playSoundOnChannel(getSound(1387), 1);
      move();
    });
  }

  static void toggleMute(const std::string& attribute, double onVolume, std::initializer_list<int32_t> channels) {
    const bool muted = asBoolean(getGameAttribute(attribute));
    setGameAttribute(attribute, Value(!muted));
    for (const int32_t channel : channels) setVolumeForChannel(muted ? onVolume : 0, channel);
  }

  // The chosen item, on the release of "Enter" or of "Space".
  void choose(bool space) {
    if (_Position == 0) {
      toggleMute("Mute Music", 0.85, {0});
      shoutToEach(liveOfType(728), "MuteMusic");
    } else if (_Position == 1) {
      toggleMute("Mute Sounds", 0.8, {1, 2, 3});
      shoutToEach(liveOfType(730), "MuteSounds");
    } else if (_Position == 2) {
      shoutToEach(liveOfType(722), "Quiting");
    } else if (_Position == 3) {
      // "Enter" already resumed on its press; "Space" resumes here, for this behaviour alone.
      if (space) _customEvent_GameResume();
    } else if (_Position == 4) {
      shoutToEach(liveOfType(726), "Retry");
    }
  }

  // Keeps the item coordinates on their option actors and the marker on the selected item.
  void placeMarker() {
    auto place = [](int32_t type, virelon::behavior::Attr<double>& x, virelon::behavior::Attr<double>& y) {
      for (const ActorPtr& actor : liveOfType(type)) {
        x = actor->getX(true) + 16;
        y = actor->getY(true) + 16;
      }
    };
    place(722, _QuitX, _QuitY);
    place(724, _ResumeX, _ResumeY);
    place(726, _RetryX, _RetryY);
    place(728, _MuteMusicX, _MuteMusicY);
    place(730, _MuteSoundsX, _MuteSoundsY);
    const std::array<std::pair<double, double>, 5> items{{{_MuteMusicX, _MuteMusicY},
                                                         {_MuteSoundsX, _MuteSoundsY},
                                                         {_QuitX, _QuitY},
                                                         {_ResumeX, _ResumeY},
                                                         {_RetryX, _RetryY}}};
    for (size_t i = 0; i < items.size(); ++i) {
      if (_Position != double(i)) continue;
      for (const ActorPtr& marker : liveOfType(kMarker)) {
        marker->setX(items[i].first, true, true);
        marker->setY(items[i].second, true, true);
      }
    }
  }

};

VIRELON_REGISTER(Design_235_235_SceneBehavior)

}  // namespace scripts
