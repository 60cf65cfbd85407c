// What scripts reach of the engine: groups by name (falling back to "Actors"), the last created
// actor as the new actor's created listeners see it, the choice of a sound channel and fades in
// percent, and the group of each side of a collision record without the physics world.
#include <utility>

#include "behavior/BehaviorWorld.h"
#include "core/Listeners.h"
#include "platform/audio/NullAudio.h"
#include "virelon/models/Media.h"
#include "virelon/models/Sound.h"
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

}  // namespace
}  // namespace behaviortest
