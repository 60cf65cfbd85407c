/*
 * Checks the tween manager by driving it by hand in steps of 10 ms, with no real clock involved. A
 * test starts tweens, calls step(), and then compares the tweens' public time, value and state
 * flags with the manager's lists of active and finished objects. Those lists are static and shared
 * by the whole process, so the fixture resets them before and after a test. The later tests change
 * the active list from inside callbacks while an update is walking it, which is where entries
 * could be skipped, advanced twice or left dangling.
 */
#include "virelon/utils/motion/Tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ClassInfo.h"

namespace {

using namespace virelon::utils::motion;

class Tweens : public ::testing::Test {
 protected:
  void SetUp() override { TweenManager::resetStatics(); }
  void TearDown() override { TweenManager::resetStatics(); }
  static void step(int n = 1) {
    for (int i = 0; i < n; ++i) TweenManager::update(10);
  }
  // Asks for exactly one entry, so a tween listed twice fails the check just as a missing one
  // does.
  static bool registered(const TweenObject& t) {
    const auto& list = TweenManager::activeObjects();
    return std::count(list.begin(), list.end(), &t) == 1;
  }
};

TEST_F(Tweens, LinearTweenOnTenMillisecondSteps) {
  TweenFloat t;
  std::vector<std::string> log;
  // A null easing stands for the linear one, as the next check confirms. The duration of 25 is
  // deliberately no multiple of the 10 ms step, so the last step has to be cut short.
  t.tween(0, 100, nullptr, 25)
      .doOnUpdate([&] { log.push_back("update " + std::to_string(t.time)); })
      .doOnComplete([&] { log.push_back("complete"); });
  EXPECT_EQ(t.easing, Easing::linear());
  EXPECT_EQ(t.value, 0);
  EXPECT_FALSE(t.updated);

  // 10 of 25 ms gives 0.4 * 100 = 40 and 20 ms gives 80. The third step would reach 30 but is held
  // at 25, so the value lands on 100.
  const struct {
    int32_t time;
    double value;
    bool finished;
  } expected[] = {{10, 40, false}, {20, 80, false}, {25, 100, true}};
  for (const auto& e : expected) {
    step();
    EXPECT_EQ(t.time, e.time);
    EXPECT_EQ(t.value, e.value);
    EXPECT_TRUE(t.updated);
    EXPECT_EQ(t.finished, e.finished);
    EXPECT_EQ(t.active, !e.finished);
  }
  // The finishing step reports its update before the completion, so an update handler has already
  // seen the final value when the completion handler runs.
  EXPECT_EQ(log, (std::vector<std::string>{"update 10", "update 20", "update 25", "complete"}));
  EXPECT_TRUE(TweenManager::activeObjects().empty());
  EXPECT_EQ(TweenManager::finishedObjects().size(), 1u);
  // One step later the manager has dropped the tween from its finished list, while the tween's own
  // finished flag stays set. Neither callback runs again.
  step();
  EXPECT_FALSE(t.updated);
  EXPECT_TRUE(t.finished);
  EXPECT_TRUE(TweenManager::finishedObjects().empty());
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(Tweens, ValueIsInterpolatedInItsOwnForm) {
  TweenFloat2 t;
  t.tween(0.1, 0.7, 3, -5, Easing::sineIn(), 30);
  step();
  // The comparisons below are exact, so the expected values repeat the weighted sum (1 - e) * from
  // + e * to. The algebraically equal from + e * (to - from) may round differently in the last
  // bit.
  const double e = Easing::sineIn()->apply(10.0 / 30.0);
  EXPECT_EQ(t.value1, (1 - e) * 0.1 + e * 0.7);
  EXPECT_EQ(t.value2, (1 - e) * 3 + e * -5);
  // Time 30 is the end of the tween, where both values must equal their targets without rounding
  // error.
  step(2);
  EXPECT_EQ(t.value1, 0.7);
  EXPECT_EQ(t.value2, -5);
}

TEST_F(Tweens, ZeroAndNegativeDurationsFinishAtTheFirstStep) {
  for (int32_t duration : {0, -40}) {
    TweenFloat t;
    std::vector<std::string> log;
    t.tween(5, 9, Easing::quadIn(), duration).doOnUpdate([&] { log.push_back("update"); }).doOnComplete([&] {
      log.push_back("complete");
    });
    // A zero duration is stored as 1, while a negative one is kept. The -40 tween therefore
    // finishes with a time of -40.
    EXPECT_EQ(t.duration, duration == 0 ? 1 : duration);
    step();
    EXPECT_TRUE(t.finished);
    EXPECT_EQ(t.time, t.duration);
    EXPECT_EQ(t.value, 9);  // progress exactly 1
    EXPECT_EQ(log, (std::vector<std::string>{"update", "complete"}));
  }
}

TEST_F(Tweens, PauseKeepsPlaceTimeAndValue) {
  TweenFloat t;
  int updates = 0;
  t.tween(0, 100, nullptr, 100).doOnUpdate([&] { ++updates; });
  // Two steps put the tween at 20 of 100 ms. The three paused steps that follow must change
  // neither time nor value, nor call the update handler.
  step(2);
  t.paused = true;
  step(3);
  EXPECT_EQ(t.time, 20);
  EXPECT_EQ(t.value, 20);
  EXPECT_EQ(updates, 2);
  EXPECT_TRUE(registered(t));
  t.paused = false;
  step();
  EXPECT_EQ(t.time, 30);
  t.paused = true;
  t.tween(0, 10, nullptr, 100);  // a restart clears the pause and keeps the place
  EXPECT_FALSE(t.paused);
  // A size of 1 shows that restarting a registered tween reuses its entry instead of adding a
  // second one.
  EXPECT_EQ(TweenManager::activeObjects().size(), 1u);
  step();
  EXPECT_EQ(t.time, 10);
}

TEST_F(Tweens, CancelStopsRunningTweensOnly) {
  TweenFloat running, done;
  int calls = 0;
  running.tween(0, 1, nullptr, 100).doOnUpdate([&] { ++calls; }).doOnComplete([&] { ++calls; });
  // With a duration of 5 this tween finishes in the first of the two steps, so the cancels further
  // down meet one that has already ended.
  done.tween(0, 1, nullptr, 5);
  step(2);
  running.paused = true;
  TweenManager::cancel(running);
  EXPECT_FALSE(running.active || running.updated || running.finished || running.paused);
  EXPECT_EQ(running.time, 20);  // time and value stay
  // Both calls are updates from the two steps. Cancelling does not count as completing, so the
  // completion handler stays silent.
  EXPECT_EQ(calls, 2);
  TweenManager::cancel(done);
  EXPECT_TRUE(done.finished);
  // Cancelling a finished tween, even repeatedly, leaves its finished flag alone and calls no
  // handler.
  TweenManager::cancel(done);
  step();
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(TweenManager::activeObjects().empty());
}

TEST_F(Tweens, TweensFinishingTogetherLeaveTheOthersAdvancingOnce) {
  // Every arrangement of two finishing tweens and one running one in the active list.
  for (int running = 0; running < 3; ++running) {
    TweenManager::resetStatics();
    TweenFloat t[3];
    // The tween at index `running` gets 100 ms and the other two 10 ms, so those two leave the
    // list within the same step while it is being walked.
    for (int i = 0; i < 3; ++i) t[i].tween(0, 1, nullptr, i == running ? 100 : 10);
    step();
    // A time of 0 would mean that a removal made the walk skip this tween, and for the long one 20
    // would mean it was visited twice.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t[i].time, 10) << running << " " << i;
    EXPECT_EQ(TweenManager::finishedObjects().size(), 2u);
    ASSERT_EQ(TweenManager::activeObjects().size(), 1u);
    EXPECT_EQ(TweenManager::activeObjects()[0], &t[running]);
  }
}

TEST_F(Tweens, TweenStartedInACallbackWaitsForTheNextStep) {
  TweenFloat first, second;
  first.tween(0, 1, nullptr, 10).doOnComplete([&] { second.tween(0, 100, nullptr, 100); });
  step();
  EXPECT_TRUE(second.active);
  // The new tween is active at once but has not moved: the step that started it does not advance
  // it, so it begins with its full duration ahead.
  EXPECT_EQ(second.time, 0);
  step();
  EXPECT_EQ(second.time, 10);
}

TEST_F(Tweens, TimerFiresInItsFiftiethStepEvenWhenDropped) {
  int firedAt = 0;
  int steps = 0;
  // The returned handle is not kept, so the timer has to run to its end without help from the
  // caller. 500 ms in steps of 10 ms makes 50 steps.
  TweenManager::timer(500)->doOnComplete([&] { firedAt = steps; });
  EXPECT_EQ(TweenManager::activeObjects().size(), 1u);
  // The loop counter is the captured variable itself, which lets the handler record the number of
  // the step it fires in.
  for (steps = 1; steps <= 60; ++steps) step();
  EXPECT_EQ(firedAt, 50);
  EXPECT_TRUE(TweenManager::activeObjects().empty());
  EXPECT_TRUE(TweenManager::finishedObjects().empty());
}

TEST_F(Tweens, RestartFromItsOwnCompleteKeepsOnePlace) {
  TweenFloat t;
  int completions = 0;
  // The handler is attached once and survives the restarts it makes. A run of 20 ms takes two
  // steps, so three runs fit into the ten steps below.
  t.tween(0, 1, nullptr, 20).doOnComplete([&] {
    if (++completions < 3) t.tween(0, 1, nullptr, 20);
  });
  for (int i = 0; i < 10; ++i) {
    step();
    EXPECT_LE(std::count(TweenManager::activeObjects().begin(), TweenManager::activeObjects().end(), &t), 1);
  }
  EXPECT_EQ(completions, 3);
  EXPECT_FALSE(t.active);
  EXPECT_TRUE(TweenManager::activeObjects().empty());
}

TEST_F(Tweens, CallbacksMayCancelDestroyAndReset) {
  // A callback of the last tween cancels one the walk has not reached yet: the entry swapped into
  // its place (already visited) must not advance again.
  {
    TweenFloat a, b, c;
    int advancesOfC = 0;
    a.tween(0, 1, nullptr, 100);
    b.tween(0, 1, nullptr, 100);
    // The walk goes from the newest entry to the oldest, so c is visited first. Cancelling a at
    // index 0 then moves an entry that has already advanced into a part of the list still to be
    // walked.
    c.tween(0, 1, nullptr, 100).doOnUpdate([&] {
      ++advancesOfC;
      TweenManager::cancel(a);
    });
    step();
    EXPECT_EQ(advancesOfC, 1);
    EXPECT_EQ(b.time, 10);
    EXPECT_EQ(a.time, 0);
    EXPECT_EQ(TweenManager::activeObjects().size(), 2u);
  }
  TweenManager::resetStatics();
  // A tween destroyed by its own callback, and one destroyed by another's.
  {
    auto self = std::make_unique<TweenFloat>();
    auto other = std::make_unique<TweenFloat>();
    TweenFloat keeper;
    int keeperSteps = 0;
    keeper.tween(0, 1, nullptr, 100).doOnUpdate([&] { ++keeperSteps; });
    other->tween(0, 1, nullptr, 100);
    // A duration of 10 would complete in this very step. Since the update handler has destroyed
    // the tween by then, the completion handler must not run.
    self->tween(0, 1, nullptr, 10).doOnUpdate([&] { self.reset(); }).doOnComplete([] { FAIL(); });
    // Registered last and therefore visited first, so `other` is gone before the walk gets to it.
    // It is a raw pointer so that the delete below can show a destroyed tween leaving the list.
    TweenFloat* killer = new TweenFloat();
    killer->tween(0, 1, nullptr, 100).doOnUpdate([&] { other.reset(); });
    step();
    EXPECT_EQ(self, nullptr);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(keeperSteps, 1);
    // The keeper and the killer remain.
    EXPECT_EQ(TweenManager::activeObjects().size(), 2u);
    delete killer;
    EXPECT_EQ(TweenManager::activeObjects().size(), 1u);
  }
  TweenManager::resetStatics();
  // A reset from a callback ends the walk; the forgotten tweens can be started again.
  {
    TweenFloat a, b;
    a.tween(0, 1, nullptr, 100);
    // b is visited before a, so a must stay at 0 when the lists are emptied under the walk.
    b.tween(0, 1, nullptr, 100).doOnUpdate([] { TweenManager::resetStatics(); });
    step();
    EXPECT_EQ(b.time, 10);
    EXPECT_EQ(a.time, 0);
    EXPECT_TRUE(TweenManager::activeObjects().empty());
    a.tween(0, 1, nullptr, 100);
    step();
    EXPECT_EQ(a.time, 10);
  }
}

TEST_F(Tweens, AnErrorLeavesTheStepAndTheManagerUsable) {
  TweenFloat a, b;
  a.tween(0, 1, nullptr, 100);
  b.tween(0, 1, nullptr, 100).doOnUpdate([] { throw std::runtime_error("boom"); });
  EXPECT_THROW(step(), std::runtime_error);
  // An empty function reference takes the throwing handler away. b had already advanced when it
  // threw and a had not been reached, hence 20 against 10 after the second step.
  b.doOnUpdate(core::FunctionRef());
  step();
  EXPECT_EQ(a.time, 10);
  EXPECT_EQ(b.time, 20);
}

// Callbacks that start, restart, cancel and pause tweens at random: in every step no tween advances
// twice, a tween registered during the step does not advance, and the list holds each running
// tween exactly once.
TEST_F(Tweens, RandomReentrantCallbacksKeepTheWalkSound) {
  constexpr int kCount = 24;
  std::vector<std::unique_ptr<TweenFloat>> tweens;
  std::vector<int> advances(kCount, 0);
  // The seed is fixed and the standard defines this generator's output, so a failing run can be
  // repeated exactly.
  std::mt19937 random(1234);
  for (int i = 0; i < kCount; ++i) tweens.push_back(std::make_unique<TweenFloat>());
  auto act = [&](int self) {
    ++advances[self];
    const int target = static_cast<int>(random() % kCount);
    // Values 4 and 5 do nothing, so about a third of the callbacks leave the list alone. New
    // durations lie between 10 and 49 ms, which is one to five steps.
    switch (random() % 6) {
      case 0: TweenManager::cancel(*tweens[target]); break;
      case 1: tweens[target]->tween(0, 1, nullptr, 10 + static_cast<int32_t>(random() % 40)); break;
      case 2: tweens[self]->tween(0, 1, nullptr, 10 + static_cast<int32_t>(random() % 40)); break;
      case 3: tweens[target]->paused = !tweens[target]->paused; break;
      default: break;
    }
  };
  for (int i = 0; i < kCount; ++i) {
    tweens[i]->doOnUpdate([&, i] { act(i); });
    // The starting durations run from 10 to 79 ms, which spreads the first completions over the
    // first eight steps.
    tweens[i]->tween(0, 1, nullptr, 10 + i * 3);
  }
  for (int s = 0; s < 300; ++s) {
    // Taken before the step, because a callback may register further tweens during it and those
    // must not advance until the next one.
    std::vector<bool> due(kCount);
    for (int i = 0; i < kCount; ++i) due[i] = registered(*tweens[i]);
    std::fill(advances.begin(), advances.end(), 0);
    step();
    for (int i = 0; i < kCount; ++i) {
      // A registered tween may still be cancelled, paused or unpaused by an earlier callback before
      // the walk reaches it.
      EXPECT_LE(advances[i], due[i] ? 1 : 0) << "step " << s << " tween " << i;
      // This catches both directions: an active tween that is missing or listed twice, and an
      // inactive one still in the list.
      EXPECT_EQ(registered(*tweens[i]), tweens[i]->active) << "step " << s << " tween " << i;
    }
    // Cancelled and finished tweens are revived now and then; otherwise the list could run empty
    // and the remaining steps would test nothing.
    if (s % 7 == 0)
      for (int i = 0; i < kCount; ++i)
        if (!tweens[i]->active) tweens[i]->tween(0, 1, nullptr, 30);
  }
}

TEST_F(Tweens, ReachableByName) {
  core::ClassRegistry registry;
  // Both registrations are needed, since the easing passed to the tween is created by name as
  // well.
  registerEasingClasses(registry);
  registerTweenClasses(registry);
  auto object = registry.create("virelon.utils.motion.TweenFloat");
  ASSERT_NE(object, nullptr);
  auto easing = registry.create("virelon.utils.motion.QuadIn");
  int completions = 0;
  object->callMethod("doOnComplete", {core::Value::function([&](std::span<const core::Value>) {
                       ++completions;
                       return core::Value();
                     })});
  const core::Value chained = object->callMethod("tween", {core::Value(0), core::Value(50), core::Value(easing), core::Value(20)});
  // The dynamic call returns the tween itself, so calls can be chained as in the typed interface.
  EXPECT_EQ(chained.asObject().get(), object.get());
  step();
  // Halfway through the 20 ms, the quadratic easing gives 0.5 * 0.5 = 0.25, and a quarter of 50 is
  // 12.5.
  EXPECT_EQ(object->getField("value"), core::Value(12.5));
  step();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(object->getField("finished"), core::Value(true));
}

}  // namespace
