// Listener registration: where each adder puts its function, the null-actor trace, removal
// during a walk, an actor script's registrations leaving every list when its actor dies or is
// recycled, and a long run of actors made, recycled and killed with tasks and listeners pending.
#include "behavior/BehaviorWorld.h"
#include "behavior/TestScripts.h"
#include "core/Listeners.h"

namespace behaviortest {
namespace {

// Registers on the engine, on another actor and on itself; counts what reaches it.
class TestListener : public ActorBehavior<TestListener> {
 public:
  using Frame::Frame;
  static inline ActorPtr other;
  static inline int updates = 0, otherKilled = 0, created = 0, keys = 0, tasks = 0;
  void init() override {
    addWhenUpdatedListener(nullptr, [this](double elapsed, core::ListRef) {
      if (!actor->isAlive()) ADD_FAILURE() << "a listener of an actor out of play ran";
      if (elapsed != 10) ADD_FAILURE() << "elapsed " << elapsed;
      ++updates;
    });
    if (other && other != actor) addWhenKilledListener(other, [](core::ListRef) { ++otherKilled; });
    if (other && other != actor) addCollisionListener(other, [](core::Value, core::ListRef) {});
    addKeyStateListener("Left", [](bool, bool, core::ListRef) { ++keys; });
    addWhenTypeGroupCreatedListener(Value(actor->type), [](ActorPtr, core::ListRef) { ++created; });
    addMousePressedListener([](core::ListRef) {});
    runLater(30, [this](TimedTaskPtr) {
      if (!actor->isAlive()) ADD_FAILURE() << "a task of an actor out of play ran";
      ++tasks;
    }, actor);
    runLater(50, [](TimedTaskPtr) { ++tasks; }, nullptr);  // unbound: may outlive the actor
  }
};

class TestSceneListener : public SceneBehavior<TestSceneListener> {
 public:
  void init() override {
    addWhenUpdatedListener(nullptr, [](double, core::ListRef) {});
    addCollisionListener(nullptr, [](core::Value, core::ListRef) {});
  }
};

packer::DescriptionFiles listenersGame() {
  auto files = baseGame();
  files["behaviors/test.json"] = R"([
    { "id": 910, "name": "Listener", "class": "scripts.TestListener", "type": "actor", "attributes": [] },
    { "id": 911, "name": "Scene Listener", "class": "scripts.TestSceneListener", "type": "scene", "attributes": [] } ])";
  files["actors/types.json"] = R"([
    { "id": 20, "name": "Plain", "sprite": "Box", "physicsMode": "simple" },
    { "id": 21, "name": "Listening", "sprite": "Box", "physicsMode": "simple",
      "behaviors": [ { "behavior": "Listener" } ] } ])";
  files["scenes/first.json"] = R"({ "id": 0, "name": "First", "tileWidth": 16, "tileHeight": 16,
    "width": 320, "height": 180, "layers": [ { "name": "Main" } ],
    "actors": [ { "type": "Plain", "x": 16, "y": 16 } ],
    "behaviors": [ { "behavior": "Scene Listener" } ] })";
  return files;
}

class Listeners : public BehaviorWorld {
 protected:
  void SetUp() override {
    BehaviorWorld::SetUp();
    static bool registered = false;
    if (!registered) {
      core::registry().add(virelon::behavior::registerScriptClass<TestListener>("scripts.TestListener"));
      core::registry().add(virelon::behavior::registerScriptClass<TestSceneListener>("scripts.TestSceneListener"));
      registered = true;
    }
    TestListener::updates = TestListener::otherKilled = TestListener::created = TestListener::keys =
        TestListener::tasks = 0;
    core::TraceCapture capture;
    startGame(listenersGame());
    for (const std::string& line : messages(capture)) {
      if (line.rfind("Error in ", 0) == 0) startTraces.push_back(line);
    }
    plain = firstOfType(20);
    TestListener::other = plain;
  }
  void TearDown() override {
    TestListener::other = nullptr;
    BehaviorWorld::TearDown();
  }
  ActorPtr spawn() { return engine().createActorOfType(type(21), 40, 40, 0); }
  std::vector<std::string> startTraces;
  ActorPtr plain;
};

// How often a function sits in the lists an actor script can reach.
size_t occurrences(Engine& e, const ActorPtr& other, const ActorPtr& own, const Value& fn) {
  size_t n = 0;
  auto count = [&](const core::ListRef& list) {
    if (!list) return;
    for (const Value& v : *list) n += v.getIfFunction() == fn.getIfFunction() ? 1 : 0;
  };
  count(e.whenUpdatedListeners);
  count(e.whenMousePressedListeners);
  for (const auto& [k, list] : e.whenTypeGroupCreatedListeners) count(list);
  for (const auto& entry : *e.whenKeyPressedListeners) count(entry.value.asList());
  count(other->whenKilledListeners);
  count(other->collisionListeners);
  count(own->whenUpdatedListeners);
  return n;
}

TEST_F(Listeners, SceneScriptsUseTheEngineListsAndANullActorIsTraced) {
  EXPECT_EQ(engine().whenUpdatedListeners->size(), 1u);  // the scene script's
  EXPECT_EQ(startTraces, (std::vector<std::string>{
                             "Error in scripts.TestSceneListener: Cannot add listener function to null actor."}));
  const ActorPtr a = spawn();
  // An actor script's null-actor update listener goes on its own actor.
  EXPECT_EQ(a->whenUpdatedListeners->size(), 1u);
  EXPECT_EQ(engine().whenUpdatedListeners->size(), 1u);
  EXPECT_TRUE(engine().hasKeyPressedListeners);
  EXPECT_EQ(plain->collisionListenerCount, 1);
  // A type's created-listeners run after the new actor's scripts started, so the creation code's
  // own listener already sees its actor.
  EXPECT_EQ(TestListener::created, 1);
  spawn();
  EXPECT_EQ(TestListener::created, 3);
}

TEST_F(Listeners, AListenerRemovingItselfDoesNotMakeTheNextOneMissItsCall) {
  std::vector<std::string> calls;
  Value first;
  first = Value::function([&](std::span<const Value> a) {
    calls.push_back("first");
    core::removeListener(a.back().asList(), first);
    return Value();
  });
  const Value second = Value::function([&](std::span<const Value>) {
    calls.push_back("second");
    return Value();
  });
  auto script = std::make_shared<virelon::behavior::SceneScript>();
  script->addWhenUpdatedListener(nullptr, first);
  script->addWhenUpdatedListener(nullptr, second);
  step(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "second"}));
  first = Value();
}

TEST_F(Listeners, AnActorScriptsRegistrationsLeaveEveryListOnDeathAndOnRecycling) {
  for (const bool recycle : {false, true}) {
    SCOPED_TRACE(recycle ? "recycled" : "died");
    const ActorPtr a = spawn();
    ASSERT_EQ(a->behaviors->behaviors().size(), 1u);
    const auto& record = a->allListeners;
    ASSERT_FALSE(record.empty());
    std::vector<Value> registered;
    for (const auto& [list, fns] : record) registered.insert(registered.end(), fns.begin(), fns.end());
    ASSERT_EQ(registered.size(), 6u);  // the task is not a listener
    for (const Value& fn : registered) EXPECT_EQ(occurrences(engine(), plain, a, fn), 1u);
    if (recycle) {
      engine().recycleActor(a);
    } else {
      a->die();
    }
    for (const Value& fn : registered) EXPECT_EQ(occurrences(engine(), plain, a, fn), 0u);
    EXPECT_TRUE(a->allListeners.empty());
    step(10);
  }
  // The other actor keeps its own list; only the dead script's functions left it.
  EXPECT_TRUE(plain->whenKilledListeners->empty());
  EXPECT_EQ(TestListener::otherKilled, 0);
  plain->die();
  EXPECT_EQ(TestListener::otherKilled, 0);
}

// Actors made, recycled, revived and killed, with tasks and listeners pending, for 1000 steps
// (the sanitizer build watches for any use of freed memory).
TEST_F(Listeners, ActorsComeAndGoForAThousandStepsWithTasksAndListenersPending) {
  std::vector<ActorPtr> living;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  for (int i = 0; i < 1000; ++i) {
    if (i % 3 == 0) living.push_back(engine().getRecycledActorOfTypeOnLayer(type(21), next() % 300, 40, 0));
    if (!living.empty() && next() % 4 == 0) {
      const size_t k = next() % living.size();
      const ActorPtr victim = living[k];
      living.erase(living.begin() + std::ptrdiff_t(k));
      if (next() % 2 == 0) {
        engine().recycleActor(victim);
      } else {
        victim->die();
      }
    }
    if (i == 500) {
      // A whole scene change in the middle: every actor, script, task and list goes.
      engine().switchScene(0);
      for (int f = 0; f < 5; ++f) frame(20);
      living.clear();
      plain = firstOfType(20);
      TestListener::other = plain;
    }
    step();
    if (i % 7 == 0) frame(0);  // the frame takes dying actors out of play
  }
  EXPECT_GT(TestListener::updates, 1000);
  EXPECT_GT(TestListener::tasks, 100);
}

}  // namespace
}  // namespace behaviortest
