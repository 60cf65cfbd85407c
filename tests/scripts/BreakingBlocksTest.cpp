// The character's block breaker on a small packed level: the character, floating in the middle of
// an empty scene, is pushed against one actor of each type of its table from each side, and a
// recorder on those types notes what reached them: "Break" for the breakable blocks from any
// side, "Sink" for the sinking platform only when it is under him, nothing for other types.
#include <string>
#include <utility>
#include <vector>

#include "scripts/GameScenario.h"

namespace scripttest {
namespace {

// Notes every message that reaches its actor and has no member of its own, with the actor's type.
class TestShoutRecorder : public virelon::behavior::ActorBehavior<TestShoutRecorder> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  void forwardMessage(const std::string& message) override { heard.emplace_back(actor->getType()->ID, message); }
  static inline std::vector<std::pair<int32_t, std::string>> heard;
};

constexpr int32_t kReceivers[] = {516, 522, 534, 536, 538, 1022, 1041, 1053, 1055};
constexpr int32_t kOther = 1057;  // not in the breaker's table

packer::DescriptionFiles breakingGame() {
  packer::DescriptionFiles files = testGame(4);
  files["behaviors/mechanics.json"] = sampleFile("behaviors/mechanics.json");
  files["behaviors/recorder.json"] =
      R"({ "name": "Shout Recorder", "class": "scripts.TestShoutRecorder", "type": "actor", "attributes": [] })";
  files["actors/character.json"] = R"([
    { "id": 100, "name": "Character", "sprite": "Character", "group": "Players", "body": "dynamic",
      "fixedRotation": true, "ignoreGravity": true, "friction": 0, "restitution": 0,
      "behaviors": [ { "behavior": "Break Breaking Blocks" } ] } ])";
  std::string types = "[";
  for (const int32_t id : kReceivers) {
    types += R"({ "id": )" + std::to_string(id) + R"(, "name": "Receiver )" + std::to_string(id) +
             R"(", "sprite": "Block", "group": "Actors", "body": "static",
                 "behaviors": [ { "behavior": "Shout Recorder" } ] },)";
  }
  types += R"({ "id": 1057, "name": "Other", "sprite": "Block", "group": "Actors", "body": "static",
                "behaviors": [ { "behavior": "Shout Recorder" } ] } ])";
  files["actors/receivers.json"] = types;
  files["scenes/open.json"] = sceneJson(4, "Open", "", "[]", false);
  return files;
}

class BreakingBlocks : public GameScenario {
 protected:
  static void SetUpTestSuite() {
    core::registry().add(virelon::behavior::registerScriptClass<TestShoutRecorder>("scripts.TestShoutRecorder"));
  }
  void SetUp() override {
    GameScenario::SetUp();
    TestShoutRecorder::heard.clear();
    start(breakingGame());
  }
  static ActorPtr create(int32_t type, double x, double y) {
    return Script::createRecycledActor(Value(Script::getActorType(type)), x, y, 1);
  }
};

// Each receiver type on each side of the character: a 32 px block set flush beside him while he
// is pushed towards it for five steps.
TEST_F(BreakingBlocks, game_BreakGoesToEveryBlockFromAnySideAndSinkOnlyFromBelow) {
  const ActorPtr hero = create(kCharacter, 200, 200);
  ASSERT_NE(hero, nullptr);
  struct Side {
    const char* name;
    double dx, dy;
    bool below;  // the block under the character: he touches it with his bottom side
  };
  const Side sides[] = {{"right", 32, 0, false}, {"left", -32, 0, false}, {"above", 0, -32, false},
                        {"below", 0, 32, true}};
  std::vector<int32_t> types(std::begin(kReceivers), std::end(kReceivers));
  types.push_back(kOther);
  for (const int32_t type : types) {
    for (const Side& side : sides) {
      SCOPED_TRACE("type " + std::to_string(type) + ", block " + side.name);
      hero->setX(200);
      hero->setY(200);
      hero->setVelocity(0, 0);
      const ActorPtr block = create(type, 200 + side.dx, 200 + side.dy);
      TestShoutRecorder::heard.clear();
      for (int i = 0; i < 5; ++i) {
        hero->setXVelocity(side.dx / 32);
        hero->setYVelocity(side.dy / 32);
        step();
      }
      const char* expected = type == kOther                    ? nullptr
                             : type != 1022                    ? "_customEvent_Break"
                             : side.below                      ? "_customEvent_Sink"
                                                               : nullptr;
      if (expected == nullptr) {
        EXPECT_TRUE(TestShoutRecorder::heard.empty());
      } else {
        // One message for each report while the contact lasts, all to this block.
        EXPECT_GE(TestShoutRecorder::heard.size(), 2u);
        for (const auto& [to, message] : TestShoutRecorder::heard) {
          EXPECT_EQ(to, type);
          EXPECT_EQ(message, expected);
        }
      }
      Script::recycleActor(block);
      hero->setVelocity(0, 0);
      step(2);
    }
  }
}

// Disabled, the breaker sends nothing; enabled again it sends again, its listeners still there.
TEST_F(BreakingBlocks, game_ADisabledBreakerSendsNothingUntilEnabledAgain) {
  const ActorPtr hero = create(kCharacter, 200, 200);
  create(516, 232, 200);
  hero->disableBehavior("Break Breaking Blocks");
  for (int i = 0; i < 5; ++i) {
    hero->setXVelocity(1);
    step();
  }
  EXPECT_TRUE(TestShoutRecorder::heard.empty());
  hero->enableBehavior("Break Breaking Blocks");
  for (int i = 0; i < 5; ++i) {
    hero->setXVelocity(1);
    step();
  }
  ASSERT_FALSE(TestShoutRecorder::heard.empty());
  EXPECT_EQ(TestShoutRecorder::heard.front(), std::make_pair(516, std::string("_customEvent_Break")));
}

}  // namespace
}  // namespace scripttest
