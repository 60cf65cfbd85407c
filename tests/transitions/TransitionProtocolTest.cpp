// The scene-change protocol between the engine and a transition: which call comes when, against
// which scene, how often, and what the engine refuses while a change runs.
#include <cmath>
#include <limits>

#include "actor/ActorWorld.h"
#include "virelon/graphics/transitions/FadeTransitions.h"
#include "virelon/models/scene/Scene.h"

namespace {

using namespace actortest;
using virelon::graphics::Transition;

// Logs its calls with the scene loaded at that moment; stops itself after a number of updates.
class Recording : public Transition {
 public:
  Recording(std::string name, std::vector<std::string>& log, int stopAfter)
      : Transition(1), name_(std::move(name)), log_(log), stopAfter_(stopAfter) {}
  void start() override {
    active_ = true;
    note("start");
  }
  void update(double elapsedMs) override {
    if (updates == 0) note("update");
    if (elapsedMs != 10) note("update with " + std::to_string(elapsedMs));
    if (++updates == stopAfter_) stop();
  }
  void draw() override { ++draws; }
  void cleanup() override { note("cleanup"); }

  int updates = 0, draws = 0;

 private:
  void note(const std::string& what) {
    auto* e = virelon::Engine::engine;
    log_.push_back(name_ + "." + what + "@" + (e->scene ? std::to_string(e->scene->ID) : "-"));
  }
  std::string name_;
  std::vector<std::string>& log_;
  int stopAfter_;
};

class TransitionProtocol : public ActorWorld {};

TEST(TransitionObject, BornStateAndFlags) {
  Transition instant(0);
  EXPECT_TRUE(instant.isActive());
  EXPECT_TRUE(instant.isComplete());
  Transition notANumber(std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(notANumber.isActive());
  EXPECT_FALSE(notANumber.isComplete());
  Transition plain(2.5);
  EXPECT_FALSE(plain.isActive() || plain.isComplete());
  EXPECT_EQ(plain.getDuration(), 2.5);
  plain.stop();
  EXPECT_TRUE(plain.isComplete());
  plain.reset();
  EXPECT_FALSE(plain.isComplete());
  EXPECT_EQ(Transition::IN, "in");
  EXPECT_EQ(Transition::OUT, "out");
  EXPECT_EQ(Transition::THROUGH, "through");
}

TEST_F(TransitionProtocol, EachCallOnceInOrderAndSwitchesRefusedWhileOneRuns) {
  start(kSimpleConfig);
  auto& e = engine();
  std::vector<std::string> log;
  auto leave = std::make_shared<Recording>("L", log, 5);
  auto enter = std::make_shared<Recording>("E", log, 3);
  auto intruder = std::make_shared<Recording>("X", log, 1);
  e.switchScene(1, leave, enter);
  EXPECT_TRUE(e.isTransitioning());
  e.switchScene(0, intruder, intruder);
  EXPECT_EQ(e.sceneToEnter, 1);
  e.pause();
  EXPECT_FALSE(e.paused);  // no pausing in the middle of a change

  frame(101);  // ten steps: the leaving one stops in the fifth and is still updated in the rest
  EXPECT_EQ(leave->updates, 10);
  EXPECT_EQ(leave->draws, 1);
  EXPECT_EQ(enter->updates, 0);
  EXPECT_EQ(e.scene->ID, 0);
  e.switchScene(0, intruder, intruder);

  frame(101);  // the swap, then ten steps of the entering one, which stops in its third
  EXPECT_FALSE(leave->isActive());
  EXPECT_EQ(e.leave, nullptr);
  EXPECT_EQ(e.scene->ID, 1);
  EXPECT_EQ(enter->updates, 10);
  EXPECT_EQ(enter->draws, 1);
  EXPECT_EQ(leave->draws, 1);
  EXPECT_TRUE(e.isTransitioning());  // complete but still active until the next frame
  e.switchScene(0, intruder, intruder);

  frame(11);
  EXPECT_EQ(e.enter, nullptr);
  EXPECT_FALSE(e.isTransitioning());
  EXPECT_EQ(enter->draws, 1);
  // The entering one starts while the old scene (and the leaving effect) are still there; the old
  // scene is cleaned up after the leaving effect, and the entering one runs over the new scene.
  EXPECT_EQ(log, (std::vector<std::string>{"L.start@0", "L.update@0", "E.start@0", "L.cleanup@0", "E.update@1",
                                                "E.cleanup@1"}));
  EXPECT_EQ(intruder->updates, 0);
  e.switchScene(0);  // accepted again
  EXPECT_TRUE(e.isTransitioning());
}

TEST_F(TransitionProtocol, TheLeavingOneIsCleanedUpEvenWhenTheEnteringOneIsAlreadyComplete) {
  start(kSimpleConfig);
  auto& e = engine();
  std::vector<std::string> log;
  auto leave = std::make_shared<Recording>("L", log, 2);
  auto enter = std::make_shared<Recording>("E", log, 100);
  e.switchScene(1, leave, enter);
  enter->stop();  // finished before it ever ran
  frame(101);
  frame(11);
  EXPECT_EQ(e.scene->ID, 1);
  EXPECT_EQ(e.enter, enter);  // not started, deactivated and cleaned up at the next frame
  frame(11);
  EXPECT_EQ(e.enter, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"L.start@0", "L.update@0", "L.cleanup@0", "E.cleanup@1"}));
}

TEST_F(TransitionProtocol, OneObjectAsBothTransitionsLeavesNothingOnTheTransitionLayer) {
  start(kSimpleConfig);
  auto& e = engine();
  auto fade = std::make_shared<virelon::graphics::FadeOutTransition>(0.05);
  e.switchScene(1, fade, fade);
  EXPECT_EQ(e.transitionLayer->numChildren(), 1);
  for (int i = 0; i < 4; ++i) frame(21);
  EXPECT_EQ(e.scene->ID, 1);
  EXPECT_FALSE(e.isTransitioning());
  EXPECT_EQ(e.transitionLayer->numChildren(), 0);  // the opaque rectangle did not stay behind
}

TEST_F(TransitionProtocol, FinishedTransitionObjectsPlayAgainWhenPassedAgain) {
  start(kSimpleConfig);
  auto& e = engine();
  auto out = std::make_shared<virelon::graphics::FadeOutTransition>(0.05);
  auto in = std::make_shared<virelon::graphics::FadeInTransition>(0.05);
  for (int change = 0; change < 2; ++change) {
    SCOPED_TRACE(change);
    e.switchScene(1 - change, out, in);
    EXPECT_EQ(e.transitionLayer->numChildren(), 1);  // the fade-out's rectangle
    frame(61);                                       // the fade-out ends
    EXPECT_TRUE(out->isComplete());
    frame(21);  // swap: the fade-in's rectangle replaces the fade-out's
    EXPECT_EQ(e.transitionLayer->numChildren(), 1);
    EXPECT_EQ(e.transitionLayer->getChildAt(0), in->rect);
    EXPECT_LT(in->rect->alpha(), 1);
    frame(61);
    frame(11);
    EXPECT_EQ(e.enter, nullptr);
    EXPECT_EQ(e.transitionLayer->numChildren(), 0);
    EXPECT_EQ(e.scene->ID, 1 - change);
  }
}

TEST_F(TransitionProtocol, ZeroLengthTransitionsAreReplacedAndNeverBuildAnything) {
  start(kSimpleConfig);
  auto& e = engine();
  auto out = std::make_shared<virelon::graphics::FadeOutTransition>(0);
  auto in = std::make_shared<virelon::graphics::FadeInTransition>(0);
  e.switchScene(1, out, in);
  EXPECT_NE(e.leave, out);
  EXPECT_NE(e.enter, in);
  frame(11);
  EXPECT_EQ(e.scene->ID, 1);
  EXPECT_EQ(out->rect, nullptr);
  EXPECT_EQ(in->rect, nullptr);
  EXPECT_FALSE(e.isTransitioning());  // the inert entering stand-in never becomes active
  EXPECT_EQ(e.transitionLayer->numChildren(), 0);
}

}  // namespace
