// What scripts reach of the engine: groups by name (falling back to "Actors"), the last created
// actor as the new actor's created listeners see it, the choice of a sound channel and fades in
// percent, and the group of each side of a collision record without the physics world.
#include <cstdint>
#include <memory>
#include <utility>

#include "behavior/BehaviorWorld.h"
#include "core/Listeners.h"
#include "platform/audio/NullAudio.h"
#include "virelon/models/Media.h"
#include "virelon/models/Sound.h"
#include "virelon/graphics/transitions/PatternTransitions.h"
#include "virelon/graphics/transitions/PixelizeTransition.h"
#include "virelon/models/actor/Collision.h"

namespace behaviortest {
namespace {

using virelon::models::Collision;

class EngineQueries : public BehaviorWorld {
 protected:
  void SetUp() override {
    BehaviorWorld::SetUp();
    auto files = baseGame();
    files["actors/types.json"] = R"([
      { "id": 40, "name": "Spike", "sprite": "Box", "physicsMode": "simple", "group": "Hazards" } ])";
    files["scenes/first.json"] = R"({ "id": 0, "name": "First", "tileWidth": 16, "tileHeight": 16,
      "width": 320, "height": 180, "layers": [ { "name": "Main" } ] })";
    startGame(files);
  }
};

TEST_F(EngineQueries, AGroupNameThatIsNoGroupGivesTheActorsGroup) {
  ASSERT_NE(Script::getGroupByName("Hazards"), nullptr);
  EXPECT_EQ(Script::getGroupByName("Hazards")->ID, 4);
  ASSERT_NE(Script::getGroupByName("No Such Group"), nullptr);
  EXPECT_EQ(Script::getGroupByName("No Such Group")->ID, 3);
}

TEST_F(EngineQueries, TheNewActorIsTheLastCreatedOneWhenItsCreatedListenersRun) {
  std::shared_ptr<Actor> seen;
  const auto list = core::makeList();
  core::addListener(list, Value::function([&seen](std::span<const Value>) {
                      seen = Script::lastCreatedActor;
                      return Value();
                    }));
  engine().whenTypeGroupCreatedListeners[type(40).get()] = list;
  const ActorPtr made = engine().createActorOfType(type(40), 10, 10, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(seen, made);
  EXPECT_EQ(Script::lastCreatedActor, made);
}

TEST_F(EngineQueries, SoundsTakeTheFirstFreeChannelAndFadeVolumesArePercent) {
  // A silent device of the test's own for the clip; the one before it comes back at the end.
  auto audio = std::make_shared<platform::NullAudio>(false);
  const auto before = std::exchange(virelon::models::Media::audio, audio);
  struct Restore {
    std::shared_ptr<platform::AudioDevice> device;
    ~Restore() { virelon::models::Media::audio = device; }
  } restore{before};
  auto clip = std::make_shared<virelon::models::Sound>(12, "Beep", false, false, 0, 100, "wav", -1);
  clip->src = audio->makeSound("beep", 5000);
  auto& channels = engine().channels;
  ASSERT_EQ(channels.size(), 32u);
  channels[0]->playSound(clip);
  channels[2]->playSound(clip);
  Script::playSound(Value(clip));
  EXPECT_NE(channels[1]->currentSound, nullptr) << "the first free channel";
  EXPECT_EQ(channels[3]->currentSound, nullptr);
  Script::loopSound(Value(clip));
  EXPECT_NE(channels[3]->currentSound, nullptr);
  for (size_t i = 4; i < channels.size(); ++i) channels[i]->playSound(clip);
  core::TraceCapture traces;
  Script::playSound(Value(clip));
  Script::loopSound(Value(clip));
  EXPECT_EQ(messages(traces), (std::vector<std::string>{"No channels available to play sound",
                                                        "No channels available to loop sound"}));
  // A fade's volume is given in percent.
  const auto handle = channels[1]->currentSound;
  Script::fadeSoundOnChannel(1, 0.1, 40);
  step(10);
  EXPECT_NEAR(handle->transform().volume, 0.4, 1e-9);
  Script::fadeForAllSounds(0.1, 25);
  step(10);
  EXPECT_NEAR(channels[5]->currentSound->transform().volume, 0.25, 1e-9);
  Script::stopAllSounds();
}

TEST_F(EngineQueries, TheGroupOfEachSideOfARecordWithoutPhysics) {
  const ActorPtr spike = engine().createActorOfType(type(40), 10, 10, 0);
  const ActorPtr other = engine().createActorOfType(type(40), 40, 10, 0);
  auto c = Collision::make();
  c->actorA = spike;
  c->actorB = other;
  c->groupA = 4;
  c->groupB = 3;
  auto script = std::make_shared<virelon::behavior::SceneScript>();
  EXPECT_EQ(script->internalGetGroup(spike, nullptr, *c), engine().groupOf(4));
  EXPECT_EQ(script->internalGetGroup(other, nullptr, *c), engine().groupOf(3));
  EXPECT_EQ(script->internalGetGroup(nullptr, nullptr, *c), engine().groupOf(3));
}

// A static of the scripting interface called by name with untyped arguments.
Value callByName(std::string_view name, std::vector<Value> args = {}) {
  const Value fn = Script::getStatic(name);
  if (!fn.isFunction()) ADD_FAILURE() << name << " is not reachable by name";
  return fn.isFunction() ? (*fn.asFunction())(args) : Value();
}

TEST_F(EngineQueries, GroupsByIdAndNameStateQueriesAndVectorUnits) {
  const ActorPtr spike = engine().createActorOfType(type(40), 10, 10, 0);
  EXPECT_EQ(engine().getGroup(4), engine().groupOf(4));
  EXPECT_EQ(engine().getGroup(-1000, spike.get()), engine().groupOf(4)) << "the actor's own group";
  EXPECT_EQ(engine().getGroup(-1000), nullptr);
  EXPECT_EQ(engine().getGroup(77), nullptr);
  EXPECT_EQ(engine().getGroupByName("Hazards"), engine().groupOf(4));
  ASSERT_NE(engine().getGroupByName("Nobody"), nullptr);
  EXPECT_EQ(engine().getGroupByName("Nobody")->ID, 3);

  EXPECT_FALSE(Engine::isPaused());
  engine().pause();
  EXPECT_TRUE(Engine::isPaused());
  engine().unpause();
  EXPECT_FALSE(Engine::isPaused());

  b2Vec2 v(30, -5);
  b2Vec2& same = Engine::vToPhysicalUnits(v);
  EXPECT_EQ(&same, &v);
  EXPECT_FLOAT_EQ(v.x, 3);
  EXPECT_FLOAT_EQ(v.y, -0.5);
  Engine::vToPixelUnits(v);
  EXPECT_FLOAT_EQ(v.x, 30);
  EXPECT_FLOAT_EQ(v.y, -5);

  // Leaving: out and transitioning; a plain entering transition never counts as out.
  EXPECT_FALSE(engine().isTransitioningOut());
  Script::switchScene(0, Script::createFadeOut(0.5), nullptr);
  EXPECT_TRUE(engine().isTransitioningOut());
  EXPECT_TRUE(engine().isTransitioning());
  for (int i = 0; i < 40; ++i) frame(20);  // the fade runs out and the scene is handed over
  EXPECT_FALSE(engine().isTransitioningOut());
}

// The mask queries read the groups through a flat index by id: it must name what the engine's
// table names, for every id, whether the ids are close together or far apart, and follow the
// table through a scene's end and the next scene's start.
TEST_F(EngineQueries, GroupsByIdAgreeWithTheGroupTableAcrossScenesAndSpreadIds) {
  const auto agree = [&](const char* when) {
    for (int32_t id = -8; id <= 12; ++id) EXPECT_EQ(engine().groupById(id), engine().groupOf(id).get()) << when << id;
    for (const int32_t id : {INT32_MIN, INT32_MIN + 1, -4097, 4095, 100000, INT32_MAX}) {
      EXPECT_EQ(engine().groupById(id), engine().groupOf(id).get()) << when << id;
    }
  };
  agree("loaded ");
  ASSERT_NE(engine().groupById(4), nullptr);
  EXPECT_EQ(engine().groupById(4)->name, "Hazards");
  ASSERT_NE(engine().groupById(-2), nullptr);
  EXPECT_EQ(engine().groupById(-2)->name, "Regions");

  // Ids spread too far for a table are searched instead.
  engine().groups[100000] = std::make_shared<virelon::models::Group>(100000, "Far");
  engine().groupsChanged();
  agree("spread ");
  ASSERT_NE(engine().groupById(100000), nullptr);
  EXPECT_EQ(engine().groupById(100000)->name, "Far");

  engine().cleanup();
  agree("cleaned up ");
  EXPECT_EQ(engine().groupById(4), nullptr);
  ASSERT_TRUE(engine().loadScene(0));
  agree("reloaded ");
  EXPECT_EQ(engine().groupById(100000), nullptr);
  ASSERT_NE(engine().groupById(4), nullptr);
}

TEST_F(EngineQueries, TransitionsMadeAndUsedByName) {
  // A fade made by name is a transition a script holds and hands to the scene switch by name.
  const Value fade = callByName("createFadeOut", {Value(0.5)});
  const auto transition = fade.objectAs<virelon::graphics::Transition>();
  ASSERT_NE(transition, nullptr);
  EXPECT_DOUBLE_EQ(transition->getField("duration").asFloat(), 0.5);
  callByName("switchScene", {Value(0), fade, Value()});
  EXPECT_EQ(engine().leave, transition);
  EXPECT_TRUE(engine().isTransitioningOut());

  // The shaped factories by name, defaults for what is left out.
  const auto blinds = callByName("createBlindsOut", {Value(1)}).objectAs<virelon::graphics::BlindsTransition>();
  ASSERT_NE(blinds, nullptr);
  EXPECT_EQ(blinds->numBlinds, 10);
  EXPECT_EQ(blinds->color & 0xFFFFFFu, 0u) << "black";
  EXPECT_EQ(blinds->direction, "out");
  const auto pixelize = callByName("createPixelizeIn", {Value(2), Value(99)}).objectAs<virelon::graphics::PixelizeTransition>();
  ASSERT_NE(pixelize, nullptr);
  EXPECT_DOUBLE_EQ(pixelize->getDuration(), 2);
  for (const char* name : {"createBlindsIn", "createBubblesIn", "createBubblesOut", "createCircleIn", "createCircleOut",
                           "createRectangleIn", "createRectangleOut", "createPixelizeOut", "createSlideUpTransition",
                           "createSlideDownTransition", "createSlideLeftTransition", "createSlideRightTransition"}) {
    EXPECT_NE(callByName(name, {Value(1)}).objectAs<virelon::graphics::Transition>(), nullptr) << name;
  }
  const auto slide = callByName("createSlideTransition", {Value(1), Value("left")});
  EXPECT_NE(slide.objectAs<virelon::graphics::Transition>(), nullptr);
}

TEST_F(EngineQueries, TheScratchObjectsStayTheSameObjects) {
  const Value vec = Script::getStatic("dummyVec");
  const Value rect = Script::getStatic("dummyRect");
  const Value point = Script::getStatic("dummyPoint");
  ASSERT_NE(vec.objectAs<virelon::behavior::ScratchVector>(), nullptr);
  ASSERT_NE(point.objectAs<virelon::behavior::ScratchPoint>(), nullptr);
  const auto r = rect.objectAs<virelon::behavior::ScratchRectangle>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->getField("width").asFloat(), 1);
  EXPECT_EQ(r->getField("height").asFloat(), 1);
  // Written by name, the coordinates are copied in; other values change nothing.
  auto other = std::make_shared<virelon::behavior::ScratchRectangle>();
  other->x = 4;
  other->width = 9;
  Script::setStatic("dummyRect", Value(std::static_pointer_cast<core::Object>(other)));
  Script::setStatic("dummyRect", Value(3));
  EXPECT_EQ(r->x, 4);
  EXPECT_EQ(r->width, 9);
  Engine* const running = Script::engine;
  Script::resetStatics();
  Script::engine = running;
  EXPECT_EQ(Script::getStatic("dummyRect").objectAs<virelon::behavior::ScratchRectangle>(), r);
  EXPECT_EQ(Script::getStatic("dummyVec").objectAs<virelon::behavior::ScratchVector>(),
            vec.objectAs<virelon::behavior::ScratchVector>());
  r->x = 0;
  r->width = 1;
}

}  // namespace
}  // namespace behaviortest
