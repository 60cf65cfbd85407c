// The scene collision listeners of actor types and groups: the record as seen from each side,
// once per pair of actors and step, terrain, and lists that empty themselves.
#include "behavior/BehaviorWorld.h"
#include "core/Listeners.h"
#include "virelon/models/actor/Collision.h"

namespace behaviortest {
namespace {

using virelon::models::Collision;
using virelon::models::CollisionPtr;

constexpr int32_t kG = Actor::GROUP_OFFSET;

class CollisionDispatch : public BehaviorWorld {
 protected:
  void SetUp() override {
    BehaviorWorld::SetUp();
    auto files = baseGame();
    files["actors/types.json"] = R"([
      { "id": 40, "name": "Spike", "sprite": "Box", "physicsMode": "simple", "group": "Hazards" },
      { "id": 90, "name": "Crate", "sprite": "Box", "physicsMode": "simple" },
      { "id": 91, "name": "Ground", "sprite": "Box", "physicsMode": "simple", "group": "Terrain" } ])";
    files["scenes/first.json"] = R"({ "id": 0, "name": "First", "tileWidth": 16, "tileHeight": 16,
      "width": 320, "height": 180, "layers": [ { "name": "Main" } ] })";
    startGame(files);
    script = std::make_shared<virelon::behavior::SceneScript>();
  }
  ActorPtr make(int32_t typeID) { return engine().createActorOfType(type(typeID), 10, 10, 0); }
  // A listener filed under (k1, k2) that records whose side the record shows.
  void listen(int32_t k1, int32_t k2, const std::string& tag) {
    script->addSceneCollisionListener(Value(k1), Value(k2), Value::function([this, tag](std::span<const Value> a) {
      auto c = a[0].objectAs<Collision>();
      calls.push_back(tag + " " + std::to_string(c->thisActor.lock()->typeID));
      return Value();
    }));
  }
  static CollisionPtr between(const ActorPtr& a, const ActorPtr& b) {
    CollisionPtr c = Collision::make();
    c->thisActor = c->actorA = a;
    c->otherActor = c->actorB = b;
    c->groupA = a->groupID;
    c->groupB = b->groupID;
    c->thisCollidedWithActor = c->otherCollidedWithActor = true;
    return c;
  }
  std::shared_ptr<virelon::behavior::SceneScript> script;
  std::vector<std::string> calls;
};

TEST_F(CollisionDispatch, EachSideSeesItsOwnViewOncePerPairAndStep) {
  const ActorPtr spike = make(40), crate = make(90);
  listen(40, 90, "types");
  listen(90, 40, "types back");
  listen(4 + kG, 3 + kG, "groups");
  listen(3 + kG, 4 + kG, "groups back");
  const CollisionPtr c = between(spike, crate);
  engine().handleCollision(spike, c);
  const std::vector<std::string> once{"types 40", "types back 90", "groups 40", "groups back 90"};
  EXPECT_EQ(calls, once);
  // The other actor delivers the same collision in the same step: dropped.
  engine().handleCollision(crate, between(crate, spike));
  EXPECT_EQ(calls, once);
  step();  // a new step forgets the pairs
  calls.clear();
  engine().handleCollision(crate, between(crate, spike));
  // Delivered by the crate: its own lists first, and still each list sees its own side.
  EXPECT_EQ(calls, (std::vector<std::string>{"types back 90", "types 40", "groups back 90", "groups 40"}));
}

TEST_F(CollisionDispatch, SameTypeOnceTerrainOnlyByGroupAndEmptiedListsGo) {
  const ActorPtr a = make(40), b = make(40), ground = make(91), crate = make(90);
  listen(40, 40, "same");
  listen(40, 91, "types");
  listen(4 + kG, 1 + kG, "terrain group");
  engine().handleCollision(a, between(a, b));
  EXPECT_EQ(calls, (std::vector<std::string>{"same 40"}));
  calls.clear();
  CollisionPtr onGround = between(a, ground);
  onGround->otherCollidedWithTerrain = true;
  engine().handleCollision(a, onGround);
  EXPECT_EQ(calls, (std::vector<std::string>{"terrain group 40"}));

  // A listener that takes itself out leaves an empty list, which is dropped after the walk.
  Value once;
  once = Value::function([&](std::span<const Value> args) {
    calls.push_back("once");
    core::removeListener(args.back().asList(), once);
    return Value();
  });
  script->addSceneCollisionListener(Value(90), Value(40), once);
  calls.clear();
  engine().handleCollision(a, between(a, crate));
  EXPECT_EQ(calls, (std::vector<std::string>{"once"}));
  EXPECT_EQ(engine().collisionListeners.at(90).count(40), 0u);
  once = Value();
}

TEST_F(CollisionDispatch, AnActorScriptsSceneCollisionListenerIsCountedAndLeavesWithIt) {
  const ActorPtr spike = make(40), crate = make(90);
  auto own = std::make_shared<virelon::behavior::ActorScript>(crate);
  own->addSceneCollisionListener(Value(40), Value(90), Value::function([this](std::span<const Value>) {
    calls.push_back("crate's");
    return Value();
  }));
  EXPECT_EQ(crate->collisionListenerCount, 1);
  crate->die();
  engine().handleCollision(spike, between(spike, crate));
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace behaviortest
