// The options screen (scene 208) and the erase-progress confirmation (scene 209). Each moves one
// menu cursor (actor type 1371) with the keyboard; everything else on the screen is scene data.
//
// Options rows: 0 music muting, 1 sound-effect muting, 2 full screen, 3 the erase confirmation,
// 4 back to the title after saving ("Esc" does the same from any row). The toggles change the game
// attributes and the channel volumes at once; they reach the save store only on the way back.
//
// Confirmation choices: 0 back to the options unchanged, 1 empty "Levels Completed List", save and
// go back with a short shake. "Esc" goes back unchanged.
#include <array>
#include <initializer_list>
#include <string>

#include "scripts/shared/ScriptBase.h"
#include "virelon/graphics/G.h"
#include "scripts/shared/Common.h"
#include "scripts/shared/SceneSteps.h"

namespace scripts {

namespace {

using virelon::behavior::Script;

constexpr int32_t kMoveSound = 1387, kConfirmSound = 605, kEraseSound = 609;

ActorPtr createCursor(double x, double y) {
  const ActorPtr cursor = Script::createRecycledActor(Value(Script::getActorType(kCursor)), x, y, 0);
  if (cursor) cursor->setAnimation("2");
  return cursor;
}

// Every live cursor, in the engine's order for its type.
template <class F>
void eachCursor(F f) {
  const ListRef cursors = Script::getActorsOfType(Value(Script::getActorType(kCursor)));
  for (size_t i = 0; i < cursors->size(); ++i) {
    const ActorPtr a = (*cursors)[i].objectAs<virelon::models::Actor>();
    if (a && !a->dead && !a->recycled) f(a);
  }
}

void play(int32_t sound, int32_t channel) { Script::playSoundOnChannel(Script::getSound(sound), channel); }

void switchWithFades(int32_t scene) {
  Script::switchScene(scene, Script::createFadeOut(0.5, 0), Script::createFadeIn(0.5, 0));
}

}  // namespace

// Key listeners change _SelectNumber or start an action, and the drawing listener then puts the
// cursor on the matching row. _Transitioning covers what isTransitioning() does not: the wait
// between asking for a save and the switch made in its callback, and the pause after a full-screen
// change.
class SceneEvents_208 : public SceneBehavior<SceneEvents_208> {
 public:
  using Frame::Frame;
  VIRELON_ATTR(double, _BackX, "Back X", 0.0)
  VIRELON_ATTR(double, _BackY, "Back Y", 0.0)
  VIRELON_ATTR(double, _SelectNumber, "Select Number", 0.0)
  VIRELON_ATTR(bool, _Transitioning, "Transitioning", false)

  VIRELON_EVENT(mutem)() { toggle("Mute Music", 0.85, {0}); }
  VIRELON_EVENT(mutes)() { toggle("Mute Sounds", 0.8, {1, 2, 3}); }

  void init() override {
    steps::centreCamera();
    createCursor(72, 66);
    addWhenDrawingListener(nullptr, [this](std::shared_ptr<virelon::graphics::G>, double, double) {
      if (enabled()) placeCursor();
    });
    const auto forward = [this](bool pressed, bool, ListRef) { move(pressed, 1); };
    const auto back = [this](bool pressed, bool, ListRef) { move(pressed, 4); };
    const auto confirm = [this](bool pressed, bool, ListRef) {
      if (pressed && enabled()) confirmRow();
    };
    addKeyStateListener("Right", forward);
    addKeyStateListener("Left", back);
    addKeyStateListener("Down", forward);
    addKeyStateListener("Up", back);
    addKeyStateListener("Enter", confirm);
    addKeyStateListener("Space", confirm);
    // saveAndLeave tests nothing itself, so both guards stand here; without the _Transitioning
    // test a second press during the save would start another one.
    addKeyStateListener("Esc", [this](bool pressed, bool, ListRef) {
      if (pressed && enabled() && !isTransitioning() && !_Transitioning) saveAndLeave();
    });
    addKeyStateListener("0", [this](bool, bool released, ListRef) {
      if (released && enabled()) showCursor();
    });
  }

 private:
  struct Row {
    const char* animation;
    double x, y;
  };

  void placeCursor() {
    // The back row is tied to the screen and the other four to fixed positions, so it is worked
    // out at each drawing, before the table below reads it. With the screen's top at 0 and a
    // height of 180, _BackY is 158.
    _BackX = getScreenX() + 28;
    _BackY = getScreenHeight() + getScreenY() - 22;
    const std::array<Row, 5> rows{{{"2", 108, 65}, {"2", 108, 81}, {"2", 108, 97}, {"2", 108, 118}, {"3", _BackX, _BackY}}};
    for (size_t i = 0; i < rows.size(); ++i) {
      if (_SelectNumber != double(i)) continue;
      eachCursor([&](const ActorPtr& cursor) {
        cursor->setAnimation(rows[i].animation);
        cursor->setX(rows[i].x);
        cursor->setY(rows[i].y);
      });
    }
  }

  // One step through the five rows, wrapping (`by` 1 forward, 4 back); the sound plays even when
  // the row held no row number and so did not move.
  void move(bool pressed, int by) {
    if (!pressed || !enabled() || isTransitioning()) return;
    for (int row = 0; row < 5; ++row) {
      if (_SelectNumber == double(row)) {
        // Adding 4 modulo 5 is one step back without a negative remainder: row 0 gives 4, row 3
        // gives 7 % 5 = 2.
        _SelectNumber = double((row + by) % 5);
        // Without this the loop would go on to match the row just chosen: a forward step from 0
        // would run through 1, 2, 3 and 4 and end on 0 again.
        break;
      }
    }
    play(kMoveSound, 1);
  }

  void confirmRow() {
    if (isTransitioning()) return;
    if (_SelectNumber == 0) {
      _customEvent_mutem();
      play(kConfirmSound, 2);
    } else if (_SelectNumber == 1) {
      // Comes before the sound, so that muting already silences channel 2 for it and unmuting lets
      // it be heard.
      _customEvent_mutes();
      play(kConfirmSound, 2);
    } else if (_SelectNumber == 2 && !_Transitioning) {
      _Transitioning = true;
      // Read before the screen is toggled, so the negation is the state being entered: from a
      // window, true is stored.
      setGameAttribute("Fullscreen", Value(!Engine::engine->isInFullScreen()));
      toggleFullScreen();
      play(kConfirmSound, 2);
      // For 200 ms the rows 2 to 4 and "Esc" are refused, so a quick second press cannot flip the
      // screen straight back.
      runLater(200, [this](TimedTaskPtr) { _Transitioning = false; }, nullptr);
    } else if (_SelectNumber == 3 && !_Transitioning) {
      _Transitioning = true;
      switchWithFades(209);
      play(kConfirmSound, 2);
    } else if (_SelectNumber == 4 && !_Transitioning) {
      saveAndLeave();
    }
  }

  // The switch waits for the save's callback, which ignores its result: the scene changes whether
  // it is given true or false. Callers must have tested _Transitioning first.
  void saveAndLeave() {
    _Transitioning = true;
    saveGame("mySave", fn([](bool) {
      switchWithFades(45);
      play(kConfirmSound, 2);
    }));
  }

  // The old value decides both steps. With "Mute Sounds" true, the attribute becomes false and
  // channels 1, 2 and 3 go to 0.8; with it false, the attribute becomes true and they go to 0.
  static void toggle(const std::string& attribute, double audible, std::initializer_list<int32_t> channels) {
    if (isTransitioning()) return;
    const bool muted = asBoolean(getGameAttribute(attribute));
    setGameAttribute(attribute, Value(!muted));
    for (const int32_t channel : channels) setVolumeForChannel(muted ? audible : 0, channel);
  }
};
VIRELON_REGISTER(SceneEvents_208)

class SceneEvents_209 : public SceneBehavior<SceneEvents_209> {
 public:
  using Frame::Frame;
  // Starts on 0, so confirming straight away erases nothing.
  VIRELON_ATTR(double, _SelectionNumber, "Selection Number", 0.0)
  VIRELON_ATTR(bool, _Transitioning, "Transitioning", false)

  void init() override {
    steps::centreCamera();
    createCursor(114, 115);
    addKeyStateListener("Esc", [this](bool pressed, bool, ListRef) {
      if (!pressed || !enabled() || isTransitioning()) return;
      switchWithFades(208);
      play(kConfirmSound, 2);
    });
    addWhenDrawingListener(nullptr, [this](std::shared_ptr<virelon::graphics::G>, double, double) {
      if (!enabled() || (_SelectionNumber != 0 && _SelectionNumber != 1)) return;
      const double x = _SelectionNumber == 0 ? 114 : 174;
      eachCursor([x](const ActorPtr& cursor) {
        cursor->setX(x);
        cursor->setAnimation("2");
      });
    });
    addKeyStateListener("Left", [this](bool pressed, bool, ListRef) { choose(pressed, 1, 0); });
    addKeyStateListener("Right", [this](bool pressed, bool, ListRef) { choose(pressed, 0, 1); });
    const auto confirm = [this](bool pressed, bool, ListRef) {
      if (pressed && enabled()) confirmChoice();
    };
    addKeyStateListener("Enter", confirm);
    addKeyStateListener("Space", confirm);
  }

 private:
  void choose(bool pressed, double from, double to) {
    // There is no wrapping: Left acts from 1 and Right from 0, and a press towards the side
    // already chosen makes no sound, unlike in the options.
    if (!pressed || !enabled() || _SelectionNumber != from) return;
    _SelectionNumber = to;
    play(kMoveSound, 1);
  }

  void confirmChoice() {
    if (isTransitioning() || _Transitioning) return;
    if (_SelectionNumber == 0) {
      _Transitioning = true;
      switchWithFades(208);
      play(kConfirmSound, 2);
    } else if (_SelectionNumber == 1) {
      _Transitioning = true;
      const Value completed = getGameAttribute("Levels Completed List");
      // Emptied in place with nothing written back, which relies on the value sharing the
      // attribute's list. It has to come before the save, or the old entries would be stored. An
      // attribute that is not a list is left alone, and the save still runs.
      if (completed.isList()) completed.asList()->clear();
      saveGame("mySave", fn([](bool) {
        switchWithFades(208);
        startShakingScreen(0.02, 0.5);
        play(kEraseSound, 2);
      }));
    }
  }
};
VIRELON_REGISTER(SceneEvents_209)

}  // namespace scripts
