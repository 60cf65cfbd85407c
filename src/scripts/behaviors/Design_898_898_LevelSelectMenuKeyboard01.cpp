// The level-select screen of a temple, run from the keyboard. A cursor jumps over 32 places (the
// temple's time-trial screen, its 30 levels and a back entry) along a grid with wrap-around;
// Enter or Space enters the chosen place once the level before it has been won, Esc goes back to
// the temple select. One class serves the five temples: "Dungeon Number" picks the list of scene
// names and the level-number offset.
#include <array>
#include <cstdint>
#include <string>

#include "core/Numbers.h"
#include "scripts/shared/Menus.h"
#include "virelon/models/Sound.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {

constexpr int32_t kBack = 31;

struct LevelPlace {
  int16_t x, y;                   // scene pixels (place 31 sits on the screen instead)
  int8_t left, right, up, down;   // the place each arrow leads to
};

// Places 0 (time trial), 1 to 30 (levels), 31 (back).
constexpr std::array<LevelPlace, 32> kLevelPlaces{{
    {276, 36, 4, 1, 30, 11},   {84, 36, 0, 2, 31, 5},     {116, 36, 1, 3, 31, 6},    {148, 36, 2, 4, 26, 7},
    {180, 36, 3, 0, 27, 8},    {84, 66, 11, 6, 1, 12},    {116, 66, 5, 7, 2, 13},    {148, 66, 6, 8, 3, 14},
    {180, 66, 7, 9, 4, 15},    {212, 66, 8, 10, 0, 16},   {244, 66, 9, 11, 0, 17},   {276, 66, 10, 5, 0, 18},
    {84, 96, 18, 13, 5, 19},   {116, 96, 12, 14, 6, 20},  {148, 96, 13, 15, 7, 21},  {180, 96, 14, 16, 8, 22},
    {212, 96, 15, 17, 9, 23},  {244, 96, 16, 18, 10, 24}, {276, 96, 17, 12, 11, 25}, {84, 128, 25, 20, 12, 31},
    {116, 128, 19, 21, 13, 31}, {148, 128, 20, 22, 14, 26}, {180, 128, 21, 23, 15, 27}, {212, 128, 22, 24, 16, 28},
    {244, 128, 23, 25, 17, 29}, {276, 128, 24, 19, 18, 30}, {148, 158, 31, 27, 21, 3}, {180, 158, 26, 28, 22, 4},
    {212, 158, 27, 29, 23, 0}, {244, 158, 28, 30, 24, 0}, {276, 158, 29, 31, 25, 0},  {0, 0, 30, 26, 19, 1},
}};

enum class Arrow { Left, Right, Up, Down };

// The time-trial screen of each temple, 1 to 5.
constexpr std::array<int32_t, 5> kTimeTrialScenes{165, 166, 167, 168, 174};

// The default scene names of temple d (1 to 5): entry 0 the time-trial screen, 1 the intro
// cut-scene, 2 to 30 the levels, and for temple 1 a 32nd entry for the back place.
ListRef defaultNames(int32_t d) {
  static constexpr std::array<const char*, 5> kIntros{"Intro Cutscene 01 Incan", "Intro Cutscene 02 Pyramid",
                                                      "Intro Cutscene 03 Atlantis", "Intro Cutscene 04 Volcano",
                                                      "Intro Cutscene 05 Crystal"};
  auto list = std::make_shared<core::List>();
  const int32_t trial = d == 5 ? 6 : d;
  list->push_back(Value(std::string("Time Trial 0") + std::to_string(trial) + " Screen"));
  list->push_back(Value(std::string(kIntros[size_t(d - 1)])));
  const size_t digits = d <= 3 ? 2 : 3;
  for (int32_t k = 2; k <= 30; ++k) {
    std::string number = std::to_string(30 * (d - 1) + k);
    if (number.size() < digits) number.insert(0, digits - number.size(), '0');
    list->push_back(Value("Level " + number));
  }
  if (d == 1) {
    // Named, not a temporary: gcc's flow analysis otherwise warns that the moved-from
    // temporary may be read uninitialised.
    Value back(std::string("Dungeon Select Screen"));
    list->push_back(back);
  }
  return list;
}

}  // namespace

class Design_898_898_LevelSelectMenuKeyboard01 : public SceneBehavior<Design_898_898_LevelSelectMenuKeyboard01> {
 public:
  using Frame::Frame;

  VIRELON_ATTR(double, _Position, "Position", 1.0)
  VIRELON_ATTR(bool, _CanMove, "Can Move", true)
  VIRELON_ATTR(double, _BackX, "Back X", 0.0)
  VIRELON_ATTR(std::shared_ptr<virelon::models::Sound>, _LevelMusic, "Level Music")
  VIRELON_ATTR(ListRef, _Scenes, "Levels 1", defaultNames(1))
  VIRELON_ATTR(double, _DungeonNumber, "Dungeon Number", 0.0)
  VIRELON_ATTR(ListRef, _Levels2, "Levels 2", defaultNames(2))
  VIRELON_ATTR(ListRef, _Levels3, "Levels 3", defaultNames(3))
  VIRELON_ATTR(ListRef, _Levels4, "Levels 4", defaultNames(4))
  VIRELON_ATTR(ListRef, _Levels5, "Levels 5", defaultNames(5))
  VIRELON_ATTR(bool, _Transitioning, "Transitioning", false)

  VIRELON_EVENT(Pressed)() {
    if (isTransitioning()) return;
    const int32_t d = dungeon();
    const double p = _Position;
    if (p == 0) {
      if (d < 1) return;
      menus::switchTo(kTimeTrialScenes[size_t(d - 1)], 0.4, 0.4);
      menus::play(605, 2);
      return;
    }
    if (p == kBack) {
      menus::switchTo(46, 0.4, 0.4);
      menus::play(584, 2);
      return;
    }
    if (d < 1) return;
    const ListRef names = sceneNames(d);
    if (!menus::progressHolds(30.0 * (d - 1) + p - 1)) return;
    // The entry at the place's index; a missing entry or a name no scene carries leads nowhere.
    const int32_t index = core::toInt32(p);
    if (!names || index < 0 || size_t(index) >= names->size()) return;
    const int32_t target = getIDForScene(virelon::behavior::convert::toText((*names)[size_t(index)]));
    menus::switchTo(target, 1.0, 0.25);
    menus::play(489, 2);
    fadeOutSoundOnChannel(0, 0.8);
    const bool intro = index == 1;
    runLater(900, [this, intro](TimedTaskPtr) {
      if (intro) {
        menus::loop(613, 0);
      } else {
        loopSoundOnChannel(Value(_LevelMusic.get()), 0);
      }
      setPositionForChannel(0, 0);
    }, nullptr);
    setGameAttribute("Death Counter", Value(11));
  }

  void init() override {
    engine->unpause();
    stopShakingScreen();
    createRecycledActor(Value(getActorType(kCursor)), 276, 36, 0);
    if (const ActorPtr cursor = getLastCreatedActor()) cursor->moveToTop();

    addWhenDrawingListener(nullptr, [this](Value, double, double, ListRef) {
      if (!enabled()) return;
      const double p = _Position;
      for (const ActorPtr& cursor : menus::liveOfType(kCursor)) {
        if (p == kBack) {
          cursor->setScreenX(30);
          cursor->setScreenY(getScreenHeight() - 20);
        } else if (const LevelPlace* place = placeAt(p)) {
          cursor->setX(place->x, true, true);
          cursor->setY(place->y, true, true);
        }
        cursor->setAnimation(p == kBack ? "3" : "1");
      }
    });
    arrow("Left", Arrow::Left);
    arrow("Right", Arrow::Right);
    arrow("Up", Arrow::Up);
    arrow("Down", Arrow::Down);
    addKeyStateListener("Esc", [this](bool pressed, bool, ListRef) {
      if (!pressed || !enabled() || isTransitioning()) return;
      menus::play(584, 1);
      menus::switchTo(46, 0.4, 0.3);
    });
    for (const char* confirm : {"Enter", "Space"}) {
      addKeyStateListener(confirm, [this](bool pressed, bool, ListRef) {
        if (pressed && enabled()) shoutToScene("_customEvent_Pressed");
      });
    }
  }

 private:
  // The place of a position 0 to 30 (whole numbers only), or null.
  static const LevelPlace* placeAt(double p) {
    if (p < 0 || p > 30 || p != double(int32_t(p))) return nullptr;
    return &kLevelPlaces[size_t(p)];
  }

  // The temple 1 to 5, or 0 for any other "Dungeon Number".
  int32_t dungeon() const {
    const double d = _DungeonNumber;
    return d == 1 || d == 2 || d == 3 || d == 4 || d == 5 ? int32_t(d) : 0;
  }

  ListRef sceneNames(int32_t d) const {
    switch (d) {
      case 1: return _Scenes.get();
      case 2: return _Levels2.get();
      case 3: return _Levels3.get();
      case 4: return _Levels4.get();
      default: return _Levels5.get();
    }
  }

  void arrow(const char* control, Arrow which) {
    addKeyStateListener(control, [this, which](bool pressed, bool, ListRef) {
      if (!pressed || !enabled() || isTransitioning() || !_CanMove) return;
      _CanMove = false;
      menus::play(1387, 2);
      const double p = _Position;
      if (p >= 0 && p <= kBack && p == double(int32_t(p))) {
        const LevelPlace& place = kLevelPlaces[size_t(p)];
        const int8_t next = which == Arrow::Left    ? place.left
                            : which == Arrow::Right ? place.right
                            : which == Arrow::Up    ? place.up
                                                    : place.down;
        _Position = next;
      }
      runLater(20, [this](TimedTaskPtr) { _CanMove = true; }, nullptr);
    });
  }
};

VIRELON_REGISTER(Design_898_898_LevelSelectMenuKeyboard01)

}  // namespace scripts
