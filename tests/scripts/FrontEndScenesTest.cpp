// The scene scripts of the title, temple-select and temple entry scenes of the packed sample game:
// the start marker and the milestone actors of finished temples, the end of a run on entering, and
// the "Restart" and "0" controls of the scenes that listen to them.
#include <optional>

#include "scripts/FrontEndGame.h"
#include "virelon/graphics/transitions/FadeTransitions.h"

namespace scripttest {
namespace {

class FrontEndScenes : public FrontEndScenario {
 protected:
  void SetUp() override {
    FrontEndScenario::SetUp();
    bootInto(900);
  }
  // Taken to the scene from wherever the game is, once nothing is moving.
  void go(int32_t scene) {
    waitWhileTransitioning();
    Script::switchScene(scene);
    ASSERT_GE(runUntilScene(scene, 20), 0);
  }
  static void runUnderWay() {
    Script::setGameAttribute("Time Trial Mode", Value(3));
    Script::setGameAttribute("Time Trial Time", Value(12.5));
    Script::setGameAttribute("Death Counter", Value(7));
  }
  static std::string run() {
    return attribute("Time Trial Mode").toString() + " " + attribute("Time Trial Time").toString() + " " +
           attribute("Death Counter").toString();
  }
  static std::string list() { return attribute("Levels Completed List").toString(); }
  // The reload or switch the last step started: scene, fade-out and fade-in lengths.
  static std::optional<std::tuple<int32_t, double, double>> switching() {
    const Engine& e = *Engine::engine;
    if (!Script::isTransitioning() || !e.leave) return std::nullopt;
    const auto* out = dynamic_cast<const virelon::graphics::FadeOutTransition*>(e.leave.get());
    const auto* in = dynamic_cast<const virelon::graphics::FadeInTransition*>(e.enter.get());
    return std::make_tuple(e.sceneToEnter, out ? out->getDuration() : 0, in ? in->getDuration() : 0);
  }
};

// Entering the title or the temple-select scene: 0 appended once when missing, one milestone
// actor for each finished temple at its place in that scene, and the run's attributes back to 0.
TEST_F(FrontEndScenes, game_TitleAndTempleSelectShowTheMilestonesOfFinishedTemples) {
  struct Milestone {
    int32_t level, type;
    double x45, x46;
  };
  const Milestone table[] = {
      {30, 617, 96, 76}, {60, 772, 120, 122}, {90, 928, 216, 168}, {120, 1149, 240, 214}, {150, 1344, 192, 260}};
  struct Case {
    std::initializer_list<int32_t> before;
    const char* after;
  };
  for (const int32_t scene : {45, 46}) {
    for (const Case& c : {Case{{0, 30, 90, 90}, "[0,30,90,90]"}, Case{{30, 60, 90, 120, 150}, "[30,60,90,120,150,0]"},
                          Case{{}, "[0]"}}) {
      SCOPED_TRACE("scene " + std::to_string(scene) + ", list " + std::to_string(c.before.size()));
      go(900);
      progress(c.before);
      runUnderWay();
      go(scene);
      EXPECT_EQ(list(), c.after);
      EXPECT_EQ(run(), "0 0 0");
      for (const Milestone& m : table) {
        const bool done = std::find(c.before.begin(), c.before.end(), m.level) != c.before.end();
        const auto shown = actorsOfType(m.type);
        ASSERT_EQ(shown.size(), done ? 1u : 0u) << "milestone " << m.level;
        if (!done) continue;
        EXPECT_EQ(shown[0]->getX(), scene == 45 ? m.x45 : m.x46) << "milestone " << m.level;
        EXPECT_EQ(shown[0]->getY(), scene == 45 ? 128 : 131) << "milestone " << m.level;
        EXPECT_EQ(shown[0]->getLayer(), Engine::engine->topLayer.get()) << "on the front layer";
      }
      go(scene == 45 ? 46 : 45);
      EXPECT_EQ(list(), c.after) << "no second 0";
    }
  }
}

// The temple-select scene ends a pause and a shake left behind, and its "Restart" reloads it only
// once 0 has been taken out of the list, putting 0 back; the title scene does not listen to it.
TEST_F(FrontEndScenes, game_TempleSelectEndsAPauseAndAShakeAndRestartsOnlyWithoutTheMarker) {
  Engine::engine->pause();
  Script::startShakingScreen(0.05, 20);
  go(46);
  EXPECT_FALSE(Engine::paused);
  EXPECT_FALSE(Engine::engine->isShaking);
  progress({0, 30});
  tap("Restart");
  EXPECT_FALSE(Script::isTransitioning()) << "with 0 in the list nothing happens";
  progress({30});
  tap("Restart");
  const auto reload = switching();
  ASSERT_TRUE(reload.has_value());
  EXPECT_EQ(*reload, std::make_tuple(46, 0.4, 0.4));
  EXPECT_EQ(list(), "[30,0]");
  tap("Restart");  // during the reload: ignored by the transition test
  runUntilScene(46, 200);
  EXPECT_EQ(list(), "[30,0]") << "the reloaded scene adds no second 0";

  go(45);
  progress({30});
  tap("Restart");
  step();
  EXPECT_FALSE(Script::isTransitioning()) << "the title scene has no Restart";
  EXPECT_EQ(list(), "[30]");
}

// The temple entry scenes end the run (but 47 does not); 100 and 126 reload on "Restart" only
// without the marker, and 126 appends 1 to 30 on every press of "0".
TEST_F(FrontEndScenes, game_TempleEntriesEndTheRunAndListenToRestartAndTheUnlock) {
  struct Row {
    int32_t scene;
    bool endsRun, restarts, unlocks;
  };
  for (const Row& r : {Row{47, false, false, false}, Row{49, true, false, false}, Row{59, true, false, false},
                       Row{100, true, true, false}, Row{126, true, true, true}}) {
    SCOPED_TRACE("scene " + std::to_string(r.scene));
    go(900);
    runUnderWay();
    progress({0});
    go(r.scene);
    EXPECT_EQ(run(), r.endsRun ? "0 0 0" : "3 12.5 7");

    tap("0");
    step();
    std::string expected = "[0";
    if (r.unlocks) {
      for (int n = 1; n <= 30; ++n) expected += "," + std::to_string(n);
    }
    EXPECT_EQ(list(), expected + "]");
    if (r.unlocks) {
      tap("0");
      for (int n = 1; n <= 30; ++n) expected += "," + std::to_string(n);
      EXPECT_EQ(list(), expected + "]") << "appended again on each press";
    }

    tap("Restart");
    EXPECT_FALSE(Script::isTransitioning()) << "with 0 in the list nothing happens";
    progress({30});
    runUnderWay();
    tap("Restart");
    step();
    const auto reload = switching();
    EXPECT_EQ(reload.has_value(), r.restarts);
    if (!r.restarts) continue;
    EXPECT_EQ(*reload, std::make_tuple(r.scene, 0.4, 0.4));
    EXPECT_EQ(list(), "[30,0]");
    runUntilScene(r.scene, 200);
    EXPECT_EQ(run(), "0 0 0") << "the reloaded scene ends the run again";
  }
}

}  // namespace
}  // namespace scripttest
