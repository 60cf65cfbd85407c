#pragma once
// The bundled sample game packed once for the test program, and the harness of the scenarios that
// play its levels: start on a level, run a control table counted from the level's first step
// until something holds, read what the run left in the game's attributes.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "scripts/GameScenario.h"

namespace scripttest {

// Every file of the sample game's description, as it ships (read once for the test program).
inline const packer::DescriptionFiles& sampleDescription() {
  static const packer::DescriptionFiles files = packer::readDescription(VIRELON_SAMPLE_GAME);
  return files;
}

// The sample game packed once for every test of the program.
inline const std::filesystem::path& samplePackedGame() {
  static const std::filesystem::path& game = packer::sharedPackedGame(sampleDescription());
  return game;
}

// Whether a list value holds the number (compared by value, whatever its kind).
inline bool listHolds(const Value& list, double number) {
  const core::List* items = list.getIfList();
  if (items == nullptr) return false;
  for (const Value& v : *items) {
    if (v.isNumber() && v.asFloat() == number) return true;
  }
  return false;
}

class SampleLevelScenario : public GameScenario {
 protected:
  // The sample game started and taken straight to `scene`; the level's steps count from there.
  // Refused, as every start is, while a game runs: TearDown() ends it first.
  void startOn(int32_t scene) {
    if (refuseStartOverRunningGame()) return;
    startPacked(samplePackedGame());
    enter(scene);
  }
  // Taken to `scene` from wherever the game is; its steps count from its first one.
  void enter(int32_t scene) {
    Engine::engine->switchScene(scene);
    for (int i = 0; i < 100 && Script::getCurrentScene() != scene; ++i) step();
    ASSERT_EQ(Script::getCurrentScene(), scene);
    base_ = steps();
  }
  // Steps run since the current level was entered (or counted afresh with restartCount()).
  int levelSteps() const { return steps() - base_; }
  void restartCount() { base_ = steps(); }

  // Runs the control table, its steps counted from the level's first step, until `until` holds
  // after a step or `limit` level steps have run; the level step it held at, or -1.
  template <class Until>
  int play(const std::vector<ControlEvent>& controls, int limit, Until until) {
    std::vector<ControlEvent> events = controls;
    for (ControlEvent& e : events) e.step += base_;
    while (levelSteps() < limit) {
      runTo(steps() + 1, events);
      if (until()) return levelSteps();
    }
    return -1;
  }
  // Runs the table until the level numbered `levelNumber` is in the progress list; as play().
  int playToWin(const std::vector<ControlEvent>& controls, double levelNumber, int limit = 1000) {
    return play(controls, limit, [&] { return listHolds(attribute("Levels Completed List"), levelNumber); });
  }
  // Every control the tables use let go, so that nothing held reaches the next level.
  void releaseAll() {
    for (const char* control : {"Up", "Down", "Left", "Right", "Space"}) release(control);
  }

 private:
  int base_ = 0;
};

}  // namespace scripttest
