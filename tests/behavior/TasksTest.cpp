// Timed tasks over fixed steps: when one-shot and periodic tasks run, how actors and the game's
// pause hold them, tasks made during the walk, and a scene change discarding them.
#include "behavior/BehaviorWorld.h"
#include "virelon/behavior/TimedTask.h"

namespace behaviortest {
namespace {

using virelon::behavior::TimedTask;
using virelon::behavior::TimedTaskPtr;

packer::DescriptionFiles tasksGame() {
  auto files = baseGame();
  files["actors/types.json"] = R"([
    { "id": 20, "name": "Still", "sprite": "Box", "physicsMode": "simple", "pausable": true },
    { "id": 21, "name": "Restless", "sprite": "Box", "physicsMode": "simple", "pausable": false } ])";
  files["scenes/first.json"] = R"({ "id": 0, "name": "First", "tileWidth": 16, "tileHeight": 16,
    "width": 320, "height": 180, "layers": [ { "name": "Main" } ],
    "actors": [ { "type": "Still", "x": 16, "y": 16 }, { "type": "Restless", "x": 64, "y": 16 } ] })";
  files["scenes/second.json"] = R"({ "id": 1, "name": "Second", "tileWidth": 16, "tileHeight": 16,
    "width": 320, "height": 180, "layers": [ { "name": "Main" } ] })";
  return files;
}

class Tasks : public BehaviorWorld {
 protected:
  void SetUp() override {
    BehaviorWorld::SetUp();
    startGame(tasksGame());
  }
  // A function recording the step number of each call.
  Value recorder(std::vector<int>& calls) {
    return Value::function([this, &calls](std::span<const Value>) {
      calls.push_back(stepNo);
      return Value();
    });
  }
  void run(int steps) {
    for (int i = 0; i < steps; ++i) {
      ++stepNo;
      step();
    }
  }
  int stepNo = 0;
};

TEST_F(Tasks, DelaysAndPeriodsOverFixedSteps) {
  struct Row {
    double ms;
    bool periodic;
    std::vector<int> calls;  // step numbers, within 35 steps
  };
  const std::vector<Row> rows{
      {0, false, {1}},       {25, false, {3}},   {2.9, false, {1}},  {-5, false, {1}},
      {100, true, {10, 20, 30}}, {15, true, {2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 23, 24, 26, 27, 29, 30, 32, 33, 35}},
  };
  std::vector<std::vector<int>> calls(rows.size());
  std::vector<TimedTaskPtr> made;
  for (size_t i = 0; i < rows.size(); ++i) {
    made.push_back(rows[i].periodic ? Script::runPeriodically(rows[i].ms, recorder(calls[i]), nullptr)
                                    : Script::runLater(rows[i].ms, recorder(calls[i]), nullptr));
  }
  std::vector<int> zeroCalls;
  Script::runPeriodically(0, recorder(zeroCalls), nullptr);
  run(35);
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].ms);
    EXPECT_EQ(calls[i], rows[i].calls);
  }
  EXPECT_EQ(made[2]->interval, 2);   // 2.9 ms truncated
  EXPECT_EQ(made[3]->interval, -5);
  EXPECT_EQ(zeroCalls.size(), 35u);  // an interval of 0: once per step, never twice
  // Finished one-shot tasks left the list; the periodic ones stay.
  EXPECT_EQ(engine().tasks.size(), 3u);
}

TEST_F(Tasks, ClearingRepeatsEndsATaskAndTasksMadeInTheWalkRunInIt) {
  std::vector<int> calls, inner;
  Value stopper = Value::function([&](std::span<const Value> a) {
    calls.push_back(stepNo);
    if (calls.size() == 2) a[0].objectAs<TimedTask>()->repeats = false;
    if (calls.size() == 1) Script::runLater(0, recorder(inner), nullptr);
    return Value();
  });
  Script::runPeriodically(20, stopper, nullptr);
  run(10);
  EXPECT_EQ(calls, (std::vector<int>{2, 4}));
  EXPECT_EQ(inner, (std::vector<int>{2}));  // made during step 2's walk, advanced in the same walk
  EXPECT_TRUE(engine().tasks.empty());
}

TEST_F(Tasks, ActorsAndThePauseHoldTheirTasks) {
  const ActorPtr still = firstOfType(20), restless = firstOfType(21);
  std::vector<int> unbound, onStill, onRestless, onKilled;
  Script::runPeriodically(10, recorder(unbound), nullptr);
  Script::runPeriodically(10, recorder(onStill), still);
  Script::runPeriodically(10, recorder(onRestless), restless);
  run(2);
  engine().pause();
  run(3);
  engine().unpause();
  run(1);
  // The unbound task and the pausable actor's task stood still during the pause; the task of
  // the actor whose type cannot pause went on.
  EXPECT_EQ(unbound, (std::vector<int>{1, 2, 6}));
  EXPECT_EQ(onStill, (std::vector<int>{1, 2, 6}));
  EXPECT_EQ(onRestless, (std::vector<int>{1, 2, 3, 4, 5, 6}));

  // A killed actor's task is never called again and leaves the list at the next walk; so is the
  // task of an actor taken out of play while still alive.
  std::vector<int> onRemoved;
  auto task = Script::runLater(30, recorder(onKilled), restless);
  auto removedTask = Script::runLater(30, recorder(onRemoved), still);
  restless->die();
  engine().removeActor(still);
  run(5);
  EXPECT_TRUE(onKilled.empty());
  EXPECT_TRUE(onRemoved.empty());
  for (const auto& t : {task, removedTask}) {
    EXPECT_TRUE(t->done());
    EXPECT_EQ(std::count(engine().tasks.begin(), engine().tasks.end(), t), 0);
  }
}

TEST_F(Tasks, RecyclingEndsAnActorsTasksEvenWhenItIsReusedAtOnce) {
  const ActorPtr still = firstOfType(20);
  std::vector<int> calls;
  Script::runLater(20, recorder(calls), still);
  engine().recycleActor(still);
  const ActorPtr again = engine().getRecycledActorOfTypeOnLayer(type(20), 0, 0, 0);
  ASSERT_EQ(again, still);
  run(5);
  EXPECT_TRUE(calls.empty());
}

TEST_F(Tasks, ASceneChangeDiscardsPendingTasksAndATaskNeedsAFunction) {
  std::vector<int> calls;
  Script::runLater(50, recorder(calls), nullptr);
  engine().switchScene(1);
  for (int i = 0; i < 20; ++i) frame(20);
  EXPECT_EQ(engine().scene->ID, 1);
  EXPECT_TRUE(calls.empty());
  core::TraceCapture capture;
  EXPECT_EQ(Script::runLater(10, Value(), nullptr), nullptr);
  EXPECT_EQ(messages(capture), (std::vector<std::string>{"Timed task without a function ignored"}));
}

}  // namespace
}  // namespace behaviortest
