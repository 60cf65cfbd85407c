// The menu buttons' behaviours on the test scene "Button Lab" (900) of the packed sample game:
// their looks for each mouse state, the locks of the level and temple buttons, the switch-scene
// button's eleven transition styles, and the stage-select switches' targets.
#include "core/Listeners.h"
#include <algorithm>
#include <map>

#include "scripts/FrontEndGame.h"
#include "virelon/graphics/transitions/FadeTransitions.h"
#include "virelon/graphics/transitions/PatternTransitions.h"
#include "virelon/graphics/transitions/PixelizeTransition.h"
#include "virelon/graphics/transitions/ShapedTransitions.h"
#include "virelon/graphics/transitions/SlideTransition.h"

namespace scripttest {
namespace {

namespace g = virelon::graphics;
using Sounds = std::vector<std::pair<int32_t, int32_t>>;

class FrontEndButtons : public FrontEndScenario {
 protected:
  void SetUp() override {
    FrontEndScenario::SetUp();
    bootInto(900);
  }
  // Hands the actor's mouse-over listeners one state, as the engine does once per step.
  static void mouse(const ActorPtr& actor, int32_t state) { core::invokeListeners(actor->mouseOverListeners, state); }
  ActorPtr labActor(int32_t id) { return Script::getActor(id); }
};

struct Look {
  int32_t state;
  const char* animation;  // afterwards
};

TEST_F(FrontEndButtons, game_NumberedButtonsShowPressedNormalAndLockedLooks) {
  struct Case {
    int32_t actor;
    std::initializer_list<int32_t> completed;
    std::vector<Look> looks;
  };
  const Case cases[] = {
      // A level button open once its unlock number is won: pressed "2", left "1"; no hover look.
      {11, {0, 1}, {{3, "2"}, {2, "2"}, {1, "2"}, {-1, "1"}}},
      // Locked: "3" whatever the pointer does, and a release does nothing.
      {11, {0}, {{3, "3"}, {-1, "3"}, {5, "3"}}},
      {12, {0}, {{3, "3"}, {5, "3"}}},
      {12, {0, 30}, {{3, "2"}, {-1, "1"}}},
      // The back and time-trial buttons have no lock.
      {13, {}, {{3, "2"}, {-1, "1"}}},
      {14, {}, {{3, "2"}, {-1, "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("actor " + std::to_string(c.actor));
    progress(c.completed);
    const ActorPtr button = labActor(c.actor);
    ASSERT_NE(button, nullptr);
    for (const Look& l : c.looks) {
      mouse(button, l.state);
      EXPECT_EQ(button->getAnimation(), l.animation) << "state " << l.state;
    }
  }
  EXPECT_EQ(Script::getCurrentScene(), 900) << "no release of an open button came";
}

TEST_F(FrontEndButtons, game_AReleaseOnAnOpenButtonLeadsToItsScene) {
  struct Case {
    int32_t actor;
    Sounds sounds;  // at the click
    int32_t scene;
  };
  const Case cases[] = {
      {11, {{489, 2}}, 15},   // and the level music 900 ms later, "Death Counter" 11
      {12, {{489, 2}}, 59},
      {13, {{584, 0}}, 46},   // the first free channel
      {14, {{605, 2}}, 165},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("actor " + std::to_string(c.actor));
    progress({0, 1, 30});
    Script::setGameAttribute("Ad Counter", Value());
    newSounds();
    const ActorPtr button = labActor(c.actor);
    ASSERT_NE(button, nullptr);
    mouse(button, 5);  // a release over it after a press elsewhere still clicks
    EXPECT_EQ(button->getAnimation(), "1");
    EXPECT_EQ(newSounds(), c.sounds);
    mouse(button, 5);  // a second click during the fade changes nothing
    EXPECT_TRUE(newSounds().empty());
    step(2);
    waitWhileTransitioning();
    EXPECT_EQ(Script::getCurrentScene(), c.scene);
    if (c.actor == 11) {
      EXPECT_EQ(number("Death Counter"), 11);
      EXPECT_EQ(number("Ad Counter"), -1);
      const Sounds later = newSounds();
      EXPECT_NE(std::find(later.begin(), later.end(), std::make_pair(614, 0)), later.end());
    }
    bootInto(900);
  }
}

TEST_F(FrontEndButtons, game_BackButtonSitsInTheLowerLeftCornerAndTheTrophyButtonLeavesPlay) {
  const ActorPtr back = labActor(13);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getScreenX(), 0);
  EXPECT_EQ(back->getScreenY(), Script::getScreenHeight() - back->getHeight());
  const ActorPtr trophy = labActor(15);
  ASSERT_TRUE(trophy == nullptr || trophy->recycled);
  const ActorPtr positioned = labActor(16);
  ASSERT_NE(positioned, nullptr);
  EXPECT_EQ(positioned->getX(), 190) << "the positioning behaviour moves nothing";
}

TEST_F(FrontEndButtons, game_SwitchSceneButtonNeedsAPressAndReleaseWithoutLeaving) {
  const ActorPtr button = labActor(10);
  ASSERT_NE(button, nullptr);
  const std::vector<Look> looks{{1, "3"}, {3, "2"}, {-1, "1"}, {1, "3"}, {5, "3"}};
  for (const Look& l : looks) {
    mouse(button, l.state);
    EXPECT_EQ(button->getAnimation(), l.animation) << "state " << l.state;
  }
  EXPECT_FALSE(Script::isTransitioning()) << "the press was cleared by leaving";
  newSounds();
  mouse(button, 3);
  mouse(button, 5);
  EXPECT_EQ(newSounds(), (Sounds{{605, 1}}));
  EXPECT_TRUE(Script::isTransitioning());
  step(2);
  waitWhileTransitioning();
  EXPECT_EQ(Script::getCurrentScene(), 45);
}

TEST_F(FrontEndButtons, game_SwitchSceneButtonMakesEachStyleItsTransitions) {
  struct Style {
    const char* name;
    bool leaves;        // a leaving transition of its own
    const char* kind;   // of the one that shows
    double seconds;     // that transition's length (out 0.4, in 0.2)
  };
  const Style styles[] = {
      {"Fade", true, "fade", 0.4},          {"Blinds", true, "blinds", 0.4},     {"Bubbles", true, "bubbles", 0.4},
      {"Spotlight", true, "circle", 0.4},   {"Blur", true, "pixelize", 0.4},     {"Box", true, "rectangle", 0.4},
      {"Crossfade", false, "crossfade", 0.4}, {"Slide Up", false, "slide up", 0.4}, {"Slide Down", false, "slide down", 0.4},
      {"Slide Left", false, "slide left", 0.4}, {"Slide Right", false, "slide right", 0.4},
      {"fade", false, "", 0},  {"Slide up", false, "", 0},  {"Fade ", false, "", 0},
  };
  const auto kindOf = [](const std::shared_ptr<g::Transition>& t) -> std::string {
    if (!t) return "";
    if (std::dynamic_pointer_cast<g::FadeOutTransition>(t) || std::dynamic_pointer_cast<g::FadeInTransition>(t)) return "fade";
    if (std::dynamic_pointer_cast<g::BlindsTransition>(t)) return "blinds";
    if (std::dynamic_pointer_cast<g::BubblesTransition>(t)) return "bubbles";
    if (std::dynamic_pointer_cast<g::CircleTransition>(t)) return "circle";
    if (std::dynamic_pointer_cast<g::PixelizeTransition>(t)) return "pixelize";
    if (std::dynamic_pointer_cast<g::RectangleTransition>(t)) return "rectangle";
    if (std::dynamic_pointer_cast<g::CrossfadeTransition>(t)) return "crossfade";
    if (auto s = std::dynamic_pointer_cast<g::SlideTransition>(t)) {
      // Which way the new scene comes in: its start offset.
      const double x = s->newSceneMatrix.tx, y = s->newSceneMatrix.ty;
      return std::string("slide ") + (y < 0 ? "up" : y > 0 ? "down" : x < 0 ? "left" : x > 0 ? "right" : "?");
    }
    return "other";
  };
  for (const Style& s : styles) {
    SCOPED_TRACE(s.name);
    const ActorPtr button = labActor(10);
    ASSERT_NE(button, nullptr);
    const auto script = scriptOf("Switch Scene Button", button);
    ASSERT_NE(script, nullptr);
    script->setMember("_TransitionStyle", Value(std::string(s.name)));
    newSounds();
    script->callMember("_customEvent_SwitchScene", {});
    EXPECT_EQ(newSounds(), (Sounds{{605, 1}})) << "the click sound plays before the style is matched";
    const bool switched = s.kind[0] != '\0';
    EXPECT_EQ(Script::isTransitioning() || Engine::engine->leave != nullptr, switched);
    if (!switched) continue;
    const auto shown = s.leaves ? Engine::engine->leave : Engine::engine->enter;
    if (!s.leaves) step(2);  // a slide knows its way once it has started over the new scene
    EXPECT_EQ(kindOf(shown), s.kind);
    EXPECT_NEAR(shown->getDuration(), s.seconds, 1e-6);
    if (s.leaves) {
      EXPECT_EQ(kindOf(Engine::engine->enter), s.kind);
      EXPECT_NEAR(Engine::engine->enter->getDuration(), 0.2, 1e-6) << "entering takes the In Time";
    }
    step(2);
    waitWhileTransitioning();
    EXPECT_EQ(Script::getCurrentScene(), 45);
    bootInto(900);
  }
}

TEST_F(FrontEndButtons, game_StageSelectSwitchesLeadToTheirScenesAndStartTheMusic) {
  struct Case {
    int32_t event;
    int32_t scene;
    int32_t music;
  };
  // Later blocks lead into the second temple: its intro (89), Level 32 (60) and Level 60 (88).
  const Case cases[] = {{0, 50, 613},  {1, 15, 614},  {4, 19, 614},   {29, 44, 614},
                        {30, 89, 613}, {31, 60, 614}, {90, 89, 613}, {119, 88, 614}};
  for (const Case& c : cases) {
    SCOPED_TRACE("event " + std::to_string(c.event));
    bootInto(901);
    newSounds();
    Script::shoutToScene("_customEvent_" + std::to_string(c.event));
    ASSERT_TRUE(Script::isTransitioning());
    step(89);
    EXPECT_TRUE(newSounds().empty()) << "not before 900 ms";
    step(2);
    EXPECT_EQ(newSounds(), (Sounds{{c.music, 0}}));
    waitWhileTransitioning();
    EXPECT_EQ(Script::getCurrentScene(), c.scene);
  }
}

}  // namespace
}  // namespace scripttest
