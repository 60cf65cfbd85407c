// The level objects whose scripts only set their actor up on entering play, as headless scenarios
// on the test level: their place in the layer's drawing order, simulation off screen, hiding, the
// look "2", the shift of 28 px down, the move to the top 10 ms later, and the types left alone.
#include <string>
#include <vector>

#include "scripts/GameScenario.h"

namespace scripttest {
namespace {

constexpr int32_t kFiller = 104;  // a plain actor to share the layer with

const std::vector<int> kSetupTypes = {493,  499,  520,  524,  702,  706,  708,  710,  732,  734,  838,  848,
                                      850,  854,  860,  864,  868,  874,  878,  964,  1025, 1027, 1047, 1065,
                                      1125, 1127, 1135, 1206, 1216, 1237, 1243, 1253, 1257, 1259, 1261, 1271};

packer::DescriptionFiles setupGame() {
  packer::DescriptionFiles files = testGame();
  std::string definitions = "[", types = "[";
  types += R"({ "id": 104, "name": "Filler", "sprite": "Block", "group": "Doodads", "body": "kinematic",
               "ignoreGravity": true })";
  for (int id : kSetupTypes) {
    definitions += std::string(definitions.size() > 1 ? "," : "") + R"({ "name": "ActorEvents )" +
                   std::to_string(id) + R"(", "class": "scripts.ActorEvents_)" + std::to_string(id) +
                   R"(", "type": "actor", "attributes": [)" +
                   (id == 1125 ? R"({ "name": "_Left", "fullname": "Left?", "type": "boolean", "default": true })" : "") +
                   "] }";
    types += R"(, { "id": )" + std::to_string(id) + R"(, "name": "Setup )" + std::to_string(id) +
             R"(", "sprite": "Block", "group": "Doodads", "body": "kinematic", "ignoreGravity": true,
               "events": "ActorEvents )" + std::to_string(id) + "\" }";
  }
  files["behaviors/test.json"] = definitions + "]";
  files["actors/setup.json"] = types + "]";
  return files;
}

class CreationSetup : public GameScenario {
 protected:
  void SetUp() override {
    GameScenario::SetUp();
    start(setupGame());
  }
  static ActorPtr create(int32_t typeID, double x = 200, double y = 100, int32_t layer = 0) {
    return Script::createRecycledActor(Value(Script::getActorType(typeID)), x, y, layer);
  }
};

TEST_F(CreationSetup, game_SetupTypesTakeTheirPlaceSimulationAndLookOnEnteringPlay) {
  enum Place { Kept, Bottom, Top };
  struct Case {
    int32_t type;
    Place place;
    bool always, hidden;
    const char* look;
  };
  const std::vector<Case> cases{
      {493, Bottom, false, false, "1"}, {1125, Bottom, false, false, "1"}, {708, Bottom, true, false, "1"},
      {1257, Bottom, true, false, "1"}, {520, Top, false, false, "1"},     {1216, Top, false, false, "1"},
      {1259, Kept, true, false, "1"},   {1206, Bottom, false, false, "2"}, {1127, Kept, false, true, "1"},
      {706, Kept, false, false, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Two fillers on a layer of its own, the actor between them in the order it was made.
    const ActorPtr below = create(kFiller, 0, 0, 2);
    const ActorPtr a = create(c.type, 200, 100, 2);
    const ActorPtr above = create(kFiller, 0, 0, 2);
    const int32_t made = below->getZIndex() + 1;
    // Moved to the top as it is made, so the later filler still comes above it.
    EXPECT_EQ(a->getZIndex(), c.place == Bottom ? 0 : made);
    EXPECT_EQ(a->alwaysSimulates(), c.always);
    EXPECT_EQ(a->drawsImage(), !c.hidden);
    EXPECT_EQ(a->getAnimation(), c.look);
    EXPECT_EQ(a->getY(), 100);
    for (const ActorPtr& x : {below, a, above}) Script::recycleActor(x);
  }
  // The lava rock's flag is only stored.
  const ActorPtr rock = create(1125);
  EXPECT_EQ(rock->getValue("ActorEvents 1125", "_Left"), Value(true));
}

TEST_F(CreationSetup, game_BackLayerTypeGoesToTheSceneBottomLayerFirst) {
  create(kFiller, 0, 0, 2);
  const ActorPtr a = create(1047, 200, 100, 0);
  EXPECT_EQ(a->getLayerName(), "Back");
  EXPECT_EQ(a->getZIndex(), 0);
}

TEST_F(CreationSetup, game_ShiftedTypeStands28PxBelowItsWholePixelPlace) {
  for (const auto& [y, expected] : std::vector<std::pair<double, double>>{{100, 128}, {100.4, 128}}) {
    const ActorPtr a = create(964, 200, y);
    EXPECT_NEAR(a->getY(false), expected, 1e-3) << y;
  }
}

TEST_F(CreationSetup, game_LateTopTypeComesAboveItsLayer10MsAfterEnteringPlay) {
  create(kFiller, 0, 0, 2);
  const ActorPtr a = create(868, 200, 100, 2);
  const ActorPtr after = create(kFiller, 0, 0, 2);
  const int32_t made = a->getZIndex();
  EXPECT_LT(made, after->getZIndex());
  step();
  EXPECT_GT(a->getZIndex(), after->getZIndex());
}

}  // namespace
}  // namespace scripttest
