// The actor-type scripts of the hazards and traps, the pushers and the movers, as headless
// scenarios on the test level: the water's hidden edge and the spike companions placed and
// following, the edge and the pushers ending a dash on contact (and when they do not), falling
// spikes pinned to their column and killing only from above or below, drops leaving play on a
// tile, the dropped object's sound, the markers, and the movers' start.
#include <string>
#include <vector>

#include "scripts/GameScenario.h"
#include "virelon/behavior/ScriptClass.h"
#include "virelon/models/actor/Region.h"

namespace scripttest {
namespace {

using Log = std::vector<std::string>;
// One log serves the whole process, because the recorder is built by the game from its class name
// and has no link to the fixture. It outlives a test, so SetUp empties it, and tests that count
// per case clear it again themselves.
Log& hazardLog() {
  static Log log;
  return log;
}

// Writes down every message reaching the character: "<type id> <message>".
class TestHazardRecorder : public virelon::behavior::ActorBehavior<TestHazardRecorder> {
 public:
  using Frame::Frame;
  // The message is only written down and no reaction follows, so a StopDash or Die leaves the
  // character as he was and the same contact can go on for many steps.
  void forwardMessage(const std::string& message) override {
    hazardLog().push_back(std::to_string(actor->typeID) + " " + message);
  }
};

constexpr int32_t kPad = 104;  // a sensor pad outside the players' group
// The type of the spike companions that 1267 and 1273 make; it is given no events of its own.
constexpr int32_t kSpike = 1257;

// Builds one actor type as JSON by pasting the arguments in unescaped, so they must hold no quotes
// or backslashes. The events name must stay equal to what Hazards::behaviorName builds, or
// attribute lookups and disabling would address another behavior. With `events` false the key is
// left out altogether. Every type ignores gravity, so the falling seen in these tests comes from
// velocities that are set, not from the world.
std::string typeJson(int id, const std::string& sprite, const std::string& group, const std::string& body,
                     bool events = true) {
  return R"({ "id": )" + std::to_string(id) + R"(, "name": "Type )" + std::to_string(id) + R"(", "sprite": ")" +
         sprite + R"(", "group": ")" + group + R"(", "body": ")" + body +
         R"(", "fixedRotation": true, "ignoreGravity": true)" +
         (events ? R"(, "events": "ActorEvents )" + std::to_string(id) + "\"" : std::string()) + " }";
}

// The test level with the character carrying only the recorder, the scripted types of these tests,
// and sound 1275. (With the physics world, the level's floor outline is what the scripts see as tiles.)
packer::DescriptionFiles hazardsGame() {
  // Starts from the common test game; each assignment to `files` below adds a file or replaces the
  // one of that name whole.
  packer::DescriptionFiles files = testGame();
  // The array is opened here and closed only when it is stored, so each definition added in
  // between brings its own leading comma.
  std::string definitions =
      R"([ { "name": "Hazard Recorder", "class": "scripts.TestHazardRecorder", "type": "actor", "attributes": [] })";
  const std::string hit = R"({ "name": "_Hit", "fullname": "Hit?", "type": "boolean", "default": false })";
  for (int id : {844, 846, 856, 862, 876, 880, 1160, 1162, 1164, 1241, 1269, 1392}) {
    definitions += "," + actorEventsDefinition(id);
  }
  // The first attribute ends in a comma inside the raw string, since `hit` is appended straight
  // after it in the same list.
  definitions += "," + actorEventsDefinition(531, R"({ "name": "_StartingX", "fullname": "Starting X", "type": "number",
      "default": 0 },)" + hit);
  definitions += "," + actorEventsDefinition(1069, hit) + "," + actorEventsDefinition(1152, hit);
  definitions += "," + actorEventsDefinition(1239, R"({ "name": "_TriggerRegion", "fullname": "Trigger Region",
      "type": "region" })");
  definitions += "," + actorEventsDefinition(1267, R"({ "name": "_Spikes", "fullname": "Spikes", "type": "actor" })");
  definitions += "," + actorEventsDefinition(1273, R"({ "name": "_Spikes", "fullname": "Spikes", "type": "actor" },
      { "name": "_Spikes2", "fullname": "Spikes2", "type": "actor" })");
  files["behaviors/test.json"] = definitions + "]";  // 921 and 923 come with the game's own definitions

  files["sprites/more.json"] = "[" + spriteJson("Pad", "square.png", 32, 32, {"1", "2"}, true, true) + "," +
                               spriteJson("Edge", "water.png", 96, 8, {"1"}, true, true) + "]";
  // The id 100 is what received() looks for at the start of a log entry, so the two must change
  // together.
  files["actors/character.json"] = R"([
    { "id": 100, "name": "Character", "sprite": "Character", "group": "Players", "body": "dynamic",
      "fixedRotation": true, "ignoreGravity": true, "friction": 0,
      "behaviors": [ { "behavior": "Hazard Recorder" } ] } ])";
  std::string types = "[" + typeJson(kPad, "Pad", "Solid Objects", "static", false);
  for (int id : {844, 846, 856, 862}) types += "," + typeJson(id, "Pad", "Actors", "static");
  types += "," + typeJson(923, "Edge", "Water", "kinematic");
  types += "," + typeJson(921, "Water", "Water", "static");
  for (int id : {1239, 1267, 1273, 1269, 1392}) types += "," + typeJson(id, "Block", "Doodads", "kinematic");
  types += "," + typeJson(kSpike, "Block", "Doodads", "kinematic", false);
  for (int id : {531, 1069, 1152, 1241, 876, 880, 1160, 1162, 1164}) types += "," + typeJson(id, "Block", "Actors", "dynamic");
  files["actors/scripted.json"] = types + "]";

  std::string sounds = files["sounds/sounds.json"];
  // Searching from the end finds the bracket that closes the outer array, even if an entry holds
  // brackets of its own. The inserted text starts with a comma, so the list must already have an
  // entry; with no bracket at all, insert would throw.
  sounds.insert(sounds.rfind(']'), R"(, { "id": 1275, "name": "Crash", "file": "dash.ogg" })");
  files["sounds/sounds.json"] = sounds;

  return files;
}

class Hazards : public GameScenario {
 protected:
  // The log is emptied before the game starts, so whatever reaches the character during the start
  // is still counted. The recorder is registered before start() too, under the very name that the
  // definitions in hazardsGame() give as its class.
  void SetUp() override {
    GameScenario::SetUp();
    hazardLog().clear();
    core::registry().add(virelon::behavior::registerScriptClass<TestHazardRecorder>("scripts.TestHazardRecorder"));
    start(hazardsGame());
  }

  static ActorPtr create(int32_t typeID, double x, double y, int32_t layer = 0) {
    return Script::createRecycledActor(Value(Script::getActorType(typeID)), x, y, layer);
  }
  // Counts entries that match in full, adding each comparison as 0 or 1. For "Die" the entry must
  // read "100 _customEvent_Die", so messages to other types or with other names do not count.
  static int received(const std::string& message) {
    int n = 0;
    for (const std::string& e : hazardLog()) n += e == "100 _customEvent_" + message;
    return n;
  }
  // Reads an actor out of an attribute of the owner's own events behavior, which is how the tests
  // reach companions that the script made itself.
  static ActorPtr attr(const ActorPtr& owner, const std::string& field) {
    return owner->getValue(behaviorName(owner), field).objectAs<Actor>();
  }
  static std::string behaviorName(const ActorPtr& owner) { return "ActorEvents " + std::to_string(owner->typeID); }
  static void disable(const ActorPtr& owner) { owner->disableBehavior(behaviorName(owner)); }
};

// ---- companions ---------------------------------------------------------------------------------

TEST_F(Hazards, game_CompanionsAreMadeHiddenAtTheirOffsetsAndFollowTheirOwner) {
  struct Case {
    int32_t owner;
    std::vector<std::pair<std::string, double>> companions;  // attribute, dx
    double dy;
    const char* animation;
  };
  // For 1273 the companions are expected at x 100 and 132, then at 200 and 232 once the owner has
  // moved. A null animation means that it is not checked for that owner.
  for (const Case& c : std::vector<Case>{{921, {{"_Water", 0}}, 8, nullptr},
                                         {1267, {{"_Spikes", 0}}, 0, "1"},
                                         {1273, {{"_Spikes", 0}, {"_Spikes2", 32}}, 0, "1"}}) {
    SCOPED_TRACE(c.owner);
    const ActorPtr owner = create(c.owner, 100, 50);
    for (const auto& [field, dx] : c.companions) {
      const ActorPtr companion = attr(owner, field);
      ASSERT_NE(companion, nullptr) << field;
      EXPECT_EQ(companion->typeID, c.owner == 921 ? 923 : kSpike);
      EXPECT_FALSE(companion->drawsImage());
      EXPECT_EQ(companion->getX(), 100 + dx);
      EXPECT_EQ(companion->getY(), 50 + c.dy);
      if (c.animation != nullptr) {
        EXPECT_EQ(companion->getAnimation(), c.animation);
      }
    }
    owner->setX(200);
    owner->setY(90);
    // The companions are moved by the owner's script during a step, so the new place can be
    // checked only after one.
    step();
    for (const auto& [field, dx] : c.companions) {
      EXPECT_EQ(attr(owner, field)->getX(), 200 + dx) << field;
      EXPECT_EQ(attr(owner, field)->getY(), 90 + c.dy) << field;
    }
    // A disabled owner leaves its companions where they were last put.
    disable(owner);
    owner->setX(300);
    step();
    EXPECT_EQ(attr(owner, c.companions[0].first)->getX(), 200 + c.companions[0].second);
  }
}

TEST_F(Hazards, game_WaterEdgeStaysWhereItWasWhenItsWaterLeavesPlay) {
  const ActorPtr water = create(921, 100, 50);
  const ActorPtr edge = attr(water, "_Water");
  Script::recycleActor(water);
  step(3);
  EXPECT_TRUE(edge->isAlive());
  EXPECT_EQ(edge->getX(), 100);
  // 58 is the water's y of 50 plus the edge's offset of 8.
  EXPECT_EQ(edge->getY(), 58);
}

// ---- pushers ------------------------------------------------------------------------------------

// The character rests on a pusher's pad; each step the contact is delivered the pusher acts.
TEST_F(Hazards, game_PushersThrowTheCharacterAndEndHisDashInEveryStepOfTheContact) {
  struct Case {
    int32_t pusher;
    double xVelocity;  // of the character after the contact
  };
  // 923 ends the dash like the others but gives no push: the speed, zeroed before the contact,
  // stays 0.
  for (const Case& c : std::vector<Case>{{844, -6}, {856, -6}, {846, 6}, {862, 6}, {923, 0}}) {
    SCOPED_TRACE(c.pusher);
    hazardLog().clear();
    const ActorPtr hero = character();
    hero->setXVelocity(0);
    hero->setYVelocity(0);
    const ActorPtr pusher = create(c.pusher, hero->getX(), hero->getY());
    step();
    EXPECT_DOUBLE_EQ(hero->getXVelocity(), c.xVelocity);
    EXPECT_DOUBLE_EQ(hero->getYVelocity(), 0);
    EXPECT_EQ(received("StopDash"), 1);
    step(4);
    // One message from the first step and one from each of the four after it.
    EXPECT_EQ(received("StopDash"), 5);
    // Pusher gone, character back at his x and one step run, so that the old contact is over
    // before the next case places its own pusher.
    Script::recycleActor(pusher);
    hero->setX(96);
    step();
  }
}

TEST_F(Hazards, game_PushersLeaveTheCharacterAloneWhileHeDashesUpOrFalls) {
  struct Case {
    Value dashingUp, falling;
    bool acts;
  };
  // True, 1 and the text "true" hold the pusher back, in either attribute. An empty value, 0 and
  // "True" with a capital do not, so the text is compared by case.
  const std::vector<Case> cases{
      {Value(true), Value(), false},      {Value(1), Value(false), false},  {Value("true"), Value(), false},
      {Value(false), Value(true), false}, {Value(), Value("true"), false},  {Value(false), Value(1), false},
      {Value("True"), Value(), true},     {Value(0), Value(false), true},   {Value(), Value(), true},
  };
  const ActorPtr hero = character();
  const ActorPtr pusher = create(846, hero->getX(), hero->getY());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    hazardLog().clear();
    hero->setActorValue("Dashing Up", cases[i].dashingUp);
    hero->setActorValue("Falling", cases[i].falling);
    hero->setXVelocity(0);
    // A case that acts sends the character off at 6, so the pusher is brought back under him each
    // time to keep the contact.
    pusher->setX(hero->getX());
    step();
    EXPECT_EQ(received("StopDash"), cases[i].acts ? 1 : 0);
    EXPECT_DOUBLE_EQ(hero->getXVelocity(), cases[i].acts ? 6 : 0);
  }
}

TEST_F(Hazards, game_PushersIgnoreOtherGroupsAndActNotWhileDisabled) {
  const ActorPtr hero = character();
  const ActorPtr crate = create(kPad, 300, 100);
  const ActorPtr onCrate = create(844, 300, 100);
  const ActorPtr onHero = create(844, hero->getX(), hero->getY());
  disable(onHero);
  step(3);
  // The log holds only what reaches the character, so this one zero covers both pushers: the one
  // on the crate and the disabled one on him.
  EXPECT_EQ(received("StopDash"), 0);
  EXPECT_DOUBLE_EQ(hero->getXVelocity(), 0);
}

// ---- falling spikes -----------------------------------------------------------------------------

TEST_F(Hazards, game_FallingSpikesKeepTheirColumnAndTheirSpeed) {
  const ActorPtr spikes = create(531, 200, 40);
  step();
  EXPECT_DOUBLE_EQ(spikes->getYVelocity(), 17);
  spikes->setX(230);
  spikes->setYVelocity(2);
  // Both changes are undone within a single step, so the script sets the column and the speed
  // again as it runs, not just at creation.
  step();
  EXPECT_EQ(spikes->getX(), 200);
  EXPECT_DOUBLE_EQ(spikes->getYVelocity(), 17);
  // 1.7 px per step downwards.
  const double y = spikes->getY(false);
  step(10);
  EXPECT_NEAR(spikes->getY(false) - y, 17, 0.5);
  // Disabled, the column is free.
  disable(spikes);
  spikes->setX(230);
  step();
  EXPECT_EQ(spikes->getX(), 230);
}

TEST_F(Hazards, game_FallingSpikesKillFromAboveInEveryStepButNotFromTheSide) {
  const ActorPtr hero = character();  // 32 x 32 at (96, 416), on the floor
  // Beside him, falling past his right side to the floor.
  create(531, hero->getX() + 32, hero->getY() - 60);
  // Starting 60 px higher and falling 1.7 px a step, the spikes draw level with him after about 35
  // steps and spend the rest beside him.
  step(60);
  EXPECT_EQ(received("Die"), 0);
  // Above him: landing on his head and pressed onto it.
  create(531, hero->getX(), hero->getY() - 40);
  // With both 32 px high, the gap is 8 px and closes in about five steps; the remaining steps keep
  // up the contact, which is why more than one message is expected.
  step(40);
  EXPECT_GT(received("Die"), 1);
}

// ---- drops --------------------------------------------------------------------------------------

TEST_F(Hazards, game_DropsFallAndLeavePlayOnTheFirstTile) {
  for (int32_t type : {1069, 1152}) {
    SCOPED_TRACE(type);
    const ActorPtr drop = create(type, 300, 300);  // 116 px above the floor
    step();
    EXPECT_DOUBLE_EQ(drop->getYVelocity(), 13.5);
    // At 13.5 the drop falls 1.35 px a step. After 81 steps it has come about 109 of the 116 px
    // and must still be in play; by step 101 it would have passed the floor, so it must be gone.
    step(80);
    EXPECT_TRUE(drop->isAlive());
    step(20);
    EXPECT_FALSE(drop->isAlive());
  }
  EXPECT_EQ(received("Die"), 0);
}

TEST_F(Hazards, game_KillingDropSendsOneDieAndLeavesTheHarmlessOneDoesNothing) {
  const ActorPtr hero = character();
  const ActorPtr harmless = create(1152, hero->getX(), hero->getY() - 40);
  step(40);
  EXPECT_EQ(received("Die"), 0);
  EXPECT_TRUE(harmless->isAlive());
  // Taken out so that it does not lie between the next drop and his head.
  Script::recycleActor(harmless);
  const ActorPtr drop = create(1069, hero->getX(), hero->getY() - 40);
  step(40);
  EXPECT_EQ(received("Die"), 1);
  EXPECT_FALSE(drop->isAlive());
  // Created again, it is armed again.
  const ActorPtr again = create(1069, hero->getX(), hero->getY() - 40);
  step(40);
  // The log is not cleared in between, so this is the first drop's message plus one from the
  // second.
  EXPECT_EQ(received("Die"), 2);
}

// ---- the ceiling trap ---------------------------------------------------------------------------

class CeilingTrap : public Hazards {
 protected:
  // A trap at (200, 300): its column is x 202-214, y 300-428.
  void SetUp() override {
    // The base set-up must come first, since it starts the game in which the trap is created.
    Hazards::SetUp();
    trap = create(1239, 200, 300);
    region = trapRegion();
  }
  std::shared_ptr<virelon::models::Region> trapRegion() {
    return trap->getValue("ActorEvents 1239", "_TriggerRegion").objectAs<virelon::models::Region>();
  }
  // Steps until the trap shows "2" (at most 5); the number of steps taken, or -1.
  int untilTriggered() {
    // Polls instead of expecting a fixed step, as the tests only need the trigger to come soon;
    // the trap's "2" marks the moment from which they count the delay.
    for (int n = 1; n <= 5; ++n) {
      step();
      if (trap->getAnimation() == "2") return n;
    }
    return -1;
  }
  static size_t drops() { return Script::getActorsOfType(Value(Script::getActorType(1241)))->size(); }

  ActorPtr trap;
  // Kept from the set-up so that its ID can still be asked for after the trap has fired and the
  // game no longer finds the region.
  std::shared_ptr<virelon::models::Region> region;
};

TEST_F(CeilingTrap, game_CeilingTrapFiresOnceForTheCharacterAndDropsAfter530Ms) {
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(trap->getZIndex(), 0);
  EXPECT_TRUE(trap->alwaysSimulates());
  // Another actor in the column changes nothing.
  create(1162, 196, 380);
  // The other actor drifts only about half a pixel in these steps, so it stays within the column
  // throughout.
  step(5);
  EXPECT_EQ(trap->getAnimation(), "1");
  EXPECT_NE(Script::getRegion(region->getID()), nullptr);

  const ActorPtr hero = character();
  hero->setX(196);
  hero->setY(380);
  ASSERT_GT(untilTriggered(), 0);
  // The region is gone as soon as the trap fires, which leaves nothing to enter a second time.
  EXPECT_EQ(Script::getRegion(region->getID()), nullptr);
  // A step is 10 ms, so the 530 ms are 53 steps: after 51 nothing has dropped yet, and two more
  // bring the drop.
  step(51);
  EXPECT_EQ(trap->getAnimation(), "2");
  EXPECT_EQ(drops(), 0u);
  step(2);
  EXPECT_EQ(trap->getAnimation(), "3");
  ASSERT_EQ(drops(), 1u);
  const ActorPtr drop = Script::getActorsOfType(Value(Script::getActorType(1241)))->at(0).objectAs<Actor>();
  EXPECT_EQ(drop->getLayerName(), "Middle");
  EXPECT_NEAR(drop->getY(false), 300 + 2, 0.5);  // one step of falling at 20
  EXPECT_EQ(drop->getX(), 200);
  // Leaving and entering again does nothing more.
  hero->setX(96);
  step(3);
  hero->setX(196);
  // Longer than the 53 steps of the delay, so a second firing would have had time to show its
  // drop.
  step(60);
  EXPECT_EQ(drops(), 1u);
}

TEST_F(CeilingTrap, game_CeilingTrapGoneBeforeTheDropNeverDrops) {
  const ActorPtr hero = character();
  hero->setX(196);
  hero->setY(380);
  ASSERT_GT(untilTriggered(), 0);
  step(30);
  Script::recycleActor(trap);
  // 30 steps before the removal and 40 after it make 70, well past the 53 at which the drop would
  // be due.
  step(40);
  EXPECT_NE(trap->getAnimation(), "3");
  EXPECT_EQ(drops(), 0u);
}

// ---- the dropped object and the markers ---------------------------------------------------------

TEST_F(Hazards, game_DroppedObjectFallsAndIsHeardWhenItLeavesPlayUnlessDisabled) {
  const ActorPtr rock = create(1241, 300, 50);
  step();
  EXPECT_DOUBLE_EQ(rock->getYVelocity(), 20);
  EXPECT_TRUE(rock->alwaysSimulates());
  Script::recycleActor(rock);
  EXPECT_EQ(soundsPlayed(), (std::vector<std::pair<int32_t, int32_t>>{{1275, 2}}));
  const ActorPtr quiet = create(1241, 300, 50);
  // The sound comes from the script as the object leaves play, so disabling has to come before the
  // recycling. The list of sounds still holds the first object's, hence a size of 1.
  disable(quiet);
  Script::recycleActor(quiet);
  EXPECT_EQ(soundsPlayed().size(), 1u);
}

TEST_F(Hazards, game_MarkersAreAlwaysSimulatedAndNeverDrawn) {
  for (int32_t type : {1269, 1392}) {
    const ActorPtr marker = create(type, 10, 10);
    // Checked with no step run, so both settings must already be made at creation.
    EXPECT_TRUE(marker->alwaysSimulates()) << type;
    EXPECT_FALSE(marker->drawsImage()) << type;
  }
}

// ---- movers -------------------------------------------------------------------------------------

TEST_F(Hazards, game_MoversStartSidewaysOnceAndTwoOfThemGoBeneathTheirLayer) {
  struct Case {
    int32_t type;
    double xVelocity;
    bool bottom;
  };
  // Another actor on the same layer gives the z index a meaning: a mover alone there could be at 0
  // whether or not it had been sent to the bottom.
  const ActorPtr first = create(kPad, 400, 40, 1);
  for (const Case& c : std::vector<Case>{{876, -6, true}, {880, -6, true}, {1160, 2, false}, {1162, 1, false},
                                         {1164, 5, false}}) {
    SCOPED_TRACE(c.type);
    const ActorPtr mover = create(c.type, 300, 40, 1);
    // No step has run yet, so the speed must come from the creation itself.
    EXPECT_DOUBLE_EQ(mover->getXVelocity(), c.xVelocity);
    EXPECT_DOUBLE_EQ(mover->getYVelocity(), 0);
    EXPECT_EQ(mover->getZIndex() == 0, c.bottom);
    Script::recycleActor(mover);
  }
  // A creator's velocities set right after creation decide the motion.
  const ActorPtr falling = create(880, 300, 40, 1);
  falling->setXVelocity(0);
  falling->setYVelocity(12);
  step(10);
  // The start speed of -6 would have carried it about 6 px to the left in ten steps; an unchanged
  // x shows that it is not set again. Down, 12 makes 1.2 px a step, so 40 becomes 52.
  EXPECT_EQ(falling->getX(), 300);
  EXPECT_NEAR(falling->getY(false), 52, 0.5);
}

}  // namespace
}  // namespace scripttest
