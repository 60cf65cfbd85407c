// The character's dash controller as headless scenarios on the test level: dashes, gravity, the
// cooldown, water, the per-step decisions of the update, what sets the four controller classes
// apart, and death and restart.
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

#include "scripts/GameScenario.h"
#include "virelon/graphics/transitions/Transition.h"

namespace scripttest {
namespace {

// The four controller classes of the family, by their behaviour definitions.
enum class Member { V230, V496, V498, V697 };

struct MemberInfo {
  int id;
  const char* name;
  const char* className;
  int attributes;  // how many of the seventeen attributes it has
};

MemberInfo info(Member m) {
  switch (m) {
    case Member::V230: return {230, "Vosk Controls", "scripts.Design_230_230_VoskControls", 14};
    case Member::V496: return {496, "Vosk Controls 2", "scripts.Design_496_496_VoskControls2", 15};
    case Member::V498: return {498, "Vosk Controls 3 Swimming", "scripts.Design_498_498_VoskControls3Swimming", 17};
    case Member::V697: break;
  }
  return {697, "Vosk Controls 4 Swimming", "scripts.Design_697_697_VoskControls4Swimming", 17};
}

// The controller's attributes in their order: field, display name, type, default.
constexpr const char* kAttributes[17][4] = {
    {"_ActorHit", "Actor Hit?", "boolean", "false"},
    {"_ActorWasHit", "Bottom Hit?", "boolean", "false"},
    {"_FacingRight", "Facing Right?", "boolean", "true"},
    {"_DashingSideways", "Dashing Sideways", "boolean", "false"},
    {"_DashingUp", "Dashing Up", "boolean", "false"},
    {"_DashingSpeed", "Dashing Sideways Speed", "number", "21"},
    {"_DashingUpSpeed", "Dashing Up Speed", "number", "21"},
    {"_FallingSpeed", "Falling Speed", "number", "1"},
    {"_CantDashUp", "Can't Dash Up", "boolean", "false"},
    {"_DashingRight", "Dashing Right", "boolean", "false"},
    {"_DashingLeft", "Dashing Left", "boolean", "false"},
    {"_Dead", "Dead?", "boolean", "false"},
    {"_DashCooldown", "Dash Cooldown", "boolean", "false"},
    {"_WinDisable", "Win Disable", "boolean", "false"},
    {"_DashCooldownTime", "Dash Cooldown Time", "number", "0.23"},
    {"_WaterHit", "Water Hit?", "boolean", "false"},
    {"_WaterWasHit", "Water Was Hit?", "boolean", "false"},
};

std::string definition(Member m) {
  const MemberInfo i = info(m);
  std::string out = R"({ "id": )" + std::to_string(i.id) + R"(, "name": ")" + i.name + R"(", "class": ")" +
                    i.className + R"(", "type": "actor", "attributes": [)";
  for (int a = 0; a < i.attributes; ++a) {
    out += std::string(a ? "," : "") + R"( { "name": ")" + kAttributes[a][0] + R"(", "fullname": ")" +
           kAttributes[a][1] + R"(", "type": ")" + kAttributes[a][2] + R"(", "default": )" + kAttributes[a][3] + " }";
  }
  return out + " ] }";
}

// A scene without terrain: the character hangs in the air at (96, 200), far from everything.
std::string airScene(int id) {
  return R"({ "id": )" + std::to_string(id) + R"(, "name": "Air", "width": 640, "height": 480,
    "tileWidth": 32, "tileHeight": 32, "gravity": [0, 0],
    "layers": [ { "name": "Front" }, { "name": "Middle" }, { "name": "Back" } ],
    "actors": [ { "type": 100, "x": 96, "y": 200, "layer": "Middle", "id": 0 } ] })";
}

// The test level with the character carrying `member` (with `attributes`, a JSON object).
packer::DescriptionFiles gameWith(Member member, int initScene = 1, const std::string& attributes = "{}") {
  packer::DescriptionFiles files = testGame(initScene);
  for (Member m : {Member::V230, Member::V496, Member::V498}) {
    files["behaviors/controller-" + std::to_string(info(m).id) + ".json"] = definition(m);
  }
  files["actors/character.json"] = R"([
    { "id": 100, "name": "Character", "sprite": "Character", "group": "Players", "body": "dynamic",
      "fixedRotation": true, "ignoreGravity": true, "friction": 0, "restitution": 0,
      "behaviors": [ { "behavior": ")" + std::string(info(member).name) + R"(", "attributes": )" + attributes +
                                 R"( } ] } ])";
  files["scenes/air.json"] = airScene(4);
  // Water over the character's spot on the floor (x 64-160, y 352-448).
  files["scenes/water.json"] =
      sceneJson(5, "Water", R"(, { "type": 103, "x": 64, "y": 352, "layer": "Middle" })");
  // A kill block on the floor a little to the character's right (x 160-192).
  files["scenes/kill-near.json"] =
      sceneJson(6, "Kill Near", R"(, { "type": 101, "x": 160, "y": 416, "layer": "Middle" })");
  // A solid block on the floor (x 300-332) as the wall.
  files["scenes/solid.json"] =
      sceneJson(7, "Solid", R"(, { "type": 102, "x": 300, "y": 416, "layer": "Middle" })");
  return files;
}

class VoskControls : public GameScenario {
 protected:
  void begin(Member member, int initScene = 1, const std::string& attributes = "{}") {
    // A second game in one test starts from a clean engine.
    if (started_) {
      TearDown();
      SetUp();
    }
    started_ = true;
    member_ = member;
    start(gameWith(member, initScene, attributes));
    ASSERT_NE(character(), nullptr);
  }

  std::shared_ptr<Script> controller() { return scriptOf(info(member_).name, character()); }
  Value field(const std::string& name) { return controller()->getMember(name); }
  void setField(const std::string& name, const Value& v) { controller()->setMember(name, v); }

  // How many dashes have started (the dash sound on channel 1).
  int dashes() const { return soundCount(489); }
  int soundCount(int32_t id) const {
    int n = 0;
    for (const auto& [sound, channel] : soundsPlayed()) n += sound == id && channel == 1;
    return n;
  }
  // The live actors of a type, newest last.
  ActorPtr newest(int32_t type) {
    auto all = actorsOfType(type);
    return all.empty() ? nullptr : all.back();
  }
  // Steps until the character is a new actor (the scene was loaded again); false after `limit`.
  bool stepUntilReloaded(int limit) {
    const ActorPtr before = character();
    for (int i = 0; i < limit; ++i) {
      step();
      const ActorPtr now = character();
      if (now && now != before) return true;
    }
    return false;
  }

  Member member_ = Member::V697;
  bool started_ = false;
};

constexpr double kStep = 2.1;  // 21 velocity units move the character 2.1 px per 10 ms step

// ---- the main dash scenario of the most complete member -------------------------------------------

TEST_F(VoskControls, game_DashUpThenRightAcrossTheRoomBouncesOffTheWallAndWaitsOutTheCooldown) {
  begin(Member::V697);
  // Standing: the floor holds him where the scene put him.
  runTo(5);
  ActorPtr vosk = character();
  EXPECT_EQ(vosk->getAnimation(), "Idle R");
  EXPECT_FALSE(flag(vosk, "Falling"));
  EXPECT_NEAR(vosk->getX(false), 96, 1e-4);
  EXPECT_NEAR(vosk->getY(false), 416, 0.2);
  EXPECT_EQ(dashes(), 0);

  // Up held from step 6: the up dash, its sound and its dust below him.
  hold("Up");
  step();
  EXPECT_EQ(vosk->getAnimation(), "Dash Up R");
  EXPECT_TRUE(flag(vosk, "Dashing Up"));
  EXPECT_DOUBLE_EQ(vosk->getYVelocity(), -21);
  EXPECT_EQ(soundsPlayed().back(), std::make_pair(489, 1));
  const ActorPtr dust = newest(490);
  ASSERT_NE(dust, nullptr);
  EXPECT_DOUBLE_EQ(dust->getX(), 112);
  EXPECT_DOUBLE_EQ(dust->getY(), 448);
  EXPECT_EQ(dust->getLayer(), engine().bottomLayer.get());
  EXPECT_DOUBLE_EQ(dust->getYVelocity(), 2);
  // The floor contact of the step he leaves it in starts the dash once more, then never again.
  step(2);
  EXPECT_LE(dashes(), 2);
  const int upDashes = dashes();
  for (int s = 9; s <= 25; ++s) {
    const double y = vosk->getY(false);
    step();
    EXPECT_NEAR(vosk->getY(false) - y, -kStep, 0.01) << "step " << s;
    EXPECT_EQ(vosk->getXVelocity(), 0);
    EXPECT_EQ(vosk->getAnimation(), "Dash Up R");
  }
  EXPECT_EQ(dashes(), upDashes);

  // Step 26: Up released, Right held: the dash right.
  release("Up");
  hold("Right");
  step();
  EXPECT_EQ(steps(), 26);
  EXPECT_EQ(vosk->getAnimation(), "Dash R");
  EXPECT_EQ(dashes(), upDashes + 1);
  EXPECT_DOUBLE_EQ(vosk->getYVelocity(), 0);
  EXPECT_DOUBLE_EQ(vosk->getXVelocity(), 21);
  EXPECT_FALSE(flag(vosk, "DashingSideways"));  // the value of the start of the update
  const ActorPtr sideDust = newest(490);
  EXPECT_DOUBLE_EQ(sideDust->getX(), 104);
  EXPECT_DOUBLE_EQ(sideDust->getY(), vosk->getY() + 20);
  EXPECT_DOUBLE_EQ(sideDust->getXVelocity(), -2);
  const double flightY = vosk->getY(false);

  // 2.1 px per step, level, until the wall (its left face at x 480) turns him back.
  int wallStep = 0;
  double atWall = 0;
  for (int s = 27; s <= 260 && wallStep == 0; ++s) {
    const double x = vosk->getX(false);
    step();
    if (vosk->getX(false) < x) {
      wallStep = s;
      atWall = x;
    } else {
      EXPECT_NEAR(vosk->getX(false) - x, kStep, 1e-4) << "step " << s;
      EXPECT_DOUBLE_EQ(vosk->getY(false), flightY);
      EXPECT_TRUE(flag(vosk, "DashingSideways"));
    }
  }
  EXPECT_NEAR(wallStep, 194, 2);
  EXPECT_EQ(vosk->getAnimation(), "Fall R");
  EXPECT_TRUE(flag(vosk, "Falling"));
  EXPECT_TRUE(field("_DashCooldown").asBool());
  // The bounce: 4 px back over 0.1 s (the contact itself pushes him out of the wall a little).
  step(10);
  EXPECT_NEAR(atWall - vosk->getX(false), 4, 1);
  EXPECT_LT(atWall + 32, 481);
  // Right is still held: the next dash comes in the first step after the 230 ms cooldown.
  const int before = dashes();
  int nextDash = 0;
  for (int s = wallStep + 11; s <= wallStep + 40 && nextDash == 0; ++s) {
    step();
    if (dashes() > before) nextDash = s;
  }
  EXPECT_NEAR(nextDash - wallStep, 23, 1);
  EXPECT_GE(nextDash - wallStep, 23);
  EXPECT_EQ(vosk->getAnimation(), "Dash R");
}

TEST_F(VoskControls, game_AfterTheWallBounceHeFallsUnderHisOwnGravityAndLands) {
  begin(Member::V697);
  runTo(200, {{6, "Up", true}, {26, "Up", false}, {26, "Right", true}, {200, "Right", false}});
  ActorPtr vosk = character();
  ASSERT_EQ(vosk->getAnimation(), "Fall R");
  // The bounce tween holds him for its 10 steps, then the fall speed grows 0.5 per step (0.05 px).
  int bounce = 0;
  double lastDy = 0;
  int landed = 0;
  for (int s = 201; s <= 300 && landed == 0; ++s) {
    const double y = vosk->getY(false);
    step();
    if (vosk->getAnimation() == "Idle R") {
      landed = s;
      break;
    }
    const double dy = vosk->getY(false) - y;
    if (dy == 0) {
      ++bounce;
      continue;
    }
    if (lastDy != 0) {
      EXPECT_NEAR(dy - lastDy, 0.05, 1e-4) << "step " << s;
    }
    lastDy = dy;
  }
  EXPECT_LE(bounce, 10);
  ASSERT_GT(landed, 0);
  EXPECT_NEAR(landed - 195, 42, 4);
  EXPECT_FALSE(flag(vosk, "Falling"));
  EXPECT_FALSE(field("_CantDashUp").asBool());
  EXPECT_DOUBLE_EQ(field("_FallingSpeed").asFloat(), 0.5);
}


// ---- what sets the four members apart -------------------------------------------------------------

const std::vector<Member> kMembers = {Member::V230, Member::V496, Member::V498, Member::V697};

struct StartCase {
  Member member;
  bool dashesWithAControlHeldAcrossTheLoad;  // only the member that simulates no release at init
  bool dashesAgainWhileHeld;                 // the oldest member needs a new press for each dash
  bool spaceDashesUp;
};

TEST_F(VoskControls, game_MembersDifferInHowDashesStart) {
  const std::vector<StartCase> cases = {
      {Member::V230, false, false, false},
      {Member::V496, true, true, false},
      {Member::V498, false, true, false},
      {Member::V697, false, true, true},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(info(c.member).name);
    // "Right" still held when the level loads again.
    begin(c.member);
    step(5);
    hold("Right");
    step(3);
    Script::reloadCurrentScene();
    int dashes = this->dashes();
    ASSERT_TRUE(stepUntilReloaded(10));
    step(4);
    EXPECT_EQ(this->dashes() > dashes, c.dashesWithAControlHeldAcrossTheLoad);

    // Held from standing for 0.6 s: the first dash ends on the floor at once, then the cooldown.
    begin(c.member);
    step(5);
    hold("Right");
    step(60);
    EXPECT_EQ(this->dashes() > 1, c.dashesAgainWhileHeld) << this->dashes() << " dashes";

    begin(c.member);
    step(5);
    hold("Space");
    step(3);
    EXPECT_EQ(this->dashes() > 0, c.spaceDashesUp);
  }
}

struct CooldownCase {
  Member member;
  const char* attributes;
  int steps;
};

TEST_F(VoskControls, game_TheCooldownLastsItsTimeAndBlocksSidewaysDashesMeanwhile) {
  const std::vector<CooldownCase> cases = {
      {Member::V230, "{}", 20},  // fixed 200 ms
      {Member::V496, R"({ "Dash Cooldown Time": 0.5 })", 50},
      {Member::V498, R"({ "Dash Cooldown Time": 0.1 })", 10},
      {Member::V697, "{}", 23},
      {Member::V697, R"({ "Dash Cooldown Time": 0.5 })", 50},
  };
  for (const CooldownCase& c : cases) {
    SCOPED_TRACE(std::string(info(c.member).name) + " " + c.attributes);
    begin(c.member, 4, c.attributes);
    step(3);
    hold("Right");
    step();
    ASSERT_EQ(dashes(), 1);
    // Stopping the dash bounces him back and starts the cooldown.
    character()->shout("_customEvent_StopDash");
    EXPECT_TRUE(field("_DashCooldown").asBool());
    EXPECT_FALSE(field("_DashingSideways").asBool());
    int lasted = 0;
    while (field("_DashCooldown").asBool() && lasted < 200) {
      step();
      ++lasted;
    }
    EXPECT_EQ(lasted, c.steps);
    // The 230 member dashes once per press; the others dash again with "Right" still held, in
    // the step in which the cooldown ended.
    if (c.member == Member::V230) {
      EXPECT_EQ(dashes(), 1);
      release("Right");
      step();
      hold("Right");
      step();
    }
    EXPECT_EQ(dashes(), 2);
  }
}

struct LooksCase {
  Member member;
  bool swims;
  bool publishesFalling;
  bool publishesDashingSideways;
  size_t sparkles;  // per sideways dash with the golden skin
};

TEST_F(VoskControls, game_MembersDifferInWaterThePublishedValuesAndTheGoldenSkin) {
  const std::vector<LooksCase> cases = {
      {Member::V230, false, false, false, 0},
      {Member::V496, false, false, false, 0},
      {Member::V498, true, true, false, 0},
      {Member::V697, true, true, true, 2},
  };
  for (const LooksCase& c : cases) {
    SCOPED_TRACE(info(c.member).name);
    // Standing in water: the swimming pose, and "Right" dashes only out of water.
    begin(c.member, 5);
    step(5);
    EXPECT_EQ(character()->getAnimation(), c.swims ? "Swim R" : "Idle R");
    hold("Right");
    step(5);
    EXPECT_EQ(dashes() > 0, !c.swims);
    // The up dash works in water as on land.
    release("Right");
    step(30);
    const int before = dashes();
    hold("Up");
    step();
    EXPECT_EQ(dashes(), before + 1);
    EXPECT_DOUBLE_EQ(character()->getYVelocity(), -21);

    // Falling in the air, then a dash with the golden skin.
    begin(c.member, 4);
    Script::setGameAttribute("Player Skin", Value(999));
    step(3);
    EXPECT_EQ(flag(character(), "Falling"), c.publishesFalling);
    hold("Right");
    step();
    const double x = character()->getX(), y = character()->getY();
    EXPECT_EQ(character()->getAnimation(), c.sparkles > 0 ? "Dash RG" : "Dash R");
    const std::vector<ActorPtr> sparkles = actorsOfType(619);
    EXPECT_EQ(sparkles.size(), c.sparkles);
    // In the box behind his dash, from (x + 8, y + 8) to (x + 40, y + his height), drifting back.
    for (const ActorPtr& sparkle : sparkles) {
      EXPECT_GE(sparkle->getX(), x + 8);
      EXPECT_LE(sparkle->getX(), x + 40);
      EXPECT_GE(sparkle->getY(), y + 8);
      EXPECT_LE(sparkle->getY(), y + 32);
      EXPECT_EQ(sparkle->getX(), std::round(sparkle->getX()));
      EXPECT_DOUBLE_EQ(sparkle->getXVelocity(), -2);
      EXPECT_EQ(sparkle->getLayer(), engine().topLayer.get());
    }
    step();
    EXPECT_EQ(flag(character(), "DashingSideways"), c.publishesDashingSideways);
  }
}



struct WallCase {
  Member member;
  bool solidBlock;  // the wall is a solid object instead of tiles
  int nudge;        // pixels he is set off the wall (0: he stays against it)
};

TEST_F(VoskControls, game_SlidingIntoAWallAfterAGroundDashNudgesHimOffItByTheMembersRule) {
  const std::vector<WallCase> cases = {
      {Member::V230, false, 2}, {Member::V496, false, 2}, {Member::V498, false, 2}, {Member::V697, false, 0},
      {Member::V230, true, 2},  {Member::V496, true, 3},  {Member::V498, true, 3},  {Member::V697, true, 0},
  };
  for (const WallCase& c : cases) {
    SCOPED_TRACE(std::string(info(c.member).name) + (c.solidBlock ? " solid block" : " tile wall"));
    begin(c.member, c.solidBlock ? 7 : 1);
    step(5);
    // A dash from standing ends on the floor at once, but he keeps sliding at the dash speed.
    tap("Right");
    const double wall = c.solidBlock ? 300 : 480;
    while (character()->getX(false) + 32 < wall - 1 && steps() < 300) step();
    step(10);
    ASSERT_LT(steps(), 300);
    // Each step's report of the side contact schedules a nudge, until the first one (30 ms later)
    // moves him off the wall: three nudges in all.
    EXPECT_NEAR(wall - 32 - character()->getX(false), 3 * c.nudge, 0.2);
    EXPECT_DOUBLE_EQ(character()->getXVelocity(), 0);
  }
}

TEST_F(VoskControls, game_TwoRunsWithTheSameControlsGiveTheSamePositionsBitForBit) {
  std::vector<std::pair<double, double>> runs[2];
  for (auto& positions : runs) {
    begin(Member::V697, 2);
    const ActorPtr vosk = character();
    while (steps() < 240 && vosk->isAlive()) {
      runTo(steps() + 1, {{6, "Up", true}, {26, "Up", false}, {26, "Right", true}, {60, "Left", true}, {61, "Left", false}});
      positions.emplace_back(vosk->getX(false), vosk->getY(false));
    }
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (size_t i = 0; i < runs[0].size(); ++i) {
    EXPECT_EQ(std::memcmp(&runs[0][i], &runs[1][i], sizeof runs[0][i]), 0) << "step " << i + 1;
  }
}


TEST_F(VoskControls, game_StopDashWithoutASidewaysDashOnlyEndsTheUpDashAndLeftTurnsHim) {
  for (Member m : kMembers) {
    SCOPED_TRACE(info(m).name);
    const bool publishes = m == Member::V498 || m == Member::V697;
    begin(m, 4);
    step(3);
    const ActorPtr vosk = character();
    setField("_DashingUp", Value(true));
    setField("_FallingSpeed", Value(7.0));
    vosk->setActorValue("Dashing Up", Value(true));
    const double x = vosk->getX(false);
    vosk->shout("_customEvent_StopDash");
    EXPECT_FALSE(field("_DashingUp").asBool());
    EXPECT_EQ(flag(vosk, "Dashing Up"), !publishes);
    EXPECT_FALSE(field("_DashCooldown").asBool());
    EXPECT_DOUBLE_EQ(field("_FallingSpeed").asFloat(), 7);
    step(10);
    EXPECT_DOUBLE_EQ(vosk->getX(false), x);  // no bounce
    // Left (from the level when it starts him facing left) turns every pose.
    vosk->shout("_customEvent_Left");
    step();
    EXPECT_EQ(vosk->getAnimation(), "Fall L");
  }
}

// ---- death and restart ----------------------------------------------------------------------------

// Up from step 6, then right from step 26: in the kill scene the dash right meets the kill block.
const std::vector<ControlEvent> kDashIntoTheBlock = {{6, "Up", true}, {26, "Up", false}, {26, "Right", true}};

TEST_F(VoskControls, game_AKillBlockCountsADeathLeavesTheBodyAndTheCoverReloadsTheLevel) {
  begin(Member::V697, 2);
  const ActorPtr vosk = character();
  // A listener after the controller's own shouts Die in the same step as the kill contact.
  const std::weak_ptr<Actor> weak = vosk;
  vosk->collisionListeners->push_back(Value::function([weak](std::span<const Value> args) {
    const auto c = args.empty() ? nullptr : args[0].objectAs<virelon::models::Collision>();
    const auto other = c ? c->otherActor.lock() : nullptr;
    if (const auto self = weak.lock(); self && other && other->typeID == kKillBlock) self->shout("_customEvent_Die");
    return Value();
  }));
  // Where he was when he left play.
  const auto leftAt = std::make_shared<std::pair<double, double>>(-1, -1);
  vosk->whenKilledListeners->push_back(Value::function([weak, leftAt](std::span<const Value>) {
    if (const auto self = weak.lock()) *leftAt = {self->getX(), self->getY()};
    return Value();
  }));
  int death = 0;
  while (death == 0 && steps() < 200) {
    runTo(steps() + 1, kDashIntoTheBlock);
    if (!vosk->isAlive()) death = steps();
  }
  // The right edge reaches the block's left side (x 320) about 92 steps after the dash started.
  EXPECT_NEAR(death, 26 + (320 - 128) / kStep, 3);
  EXPECT_EQ(number("Death Counter"), 1);
  EXPECT_EQ(soundsPlayed().back(), std::make_pair(533, 1));
  EXPECT_DOUBLE_EQ(engine().shakeIntensity, 0.02);
  EXPECT_GT(engine().shakeTimer, 280);
  EXPECT_LE(engine().shakeTimer, 300);
  const auto [x, y] = *leftAt;
  const ActorPtr body = newest(495);
  ASSERT_NE(body, nullptr);
  EXPECT_NEAR(body->getX(false), x, 1e-4);
  EXPECT_NEAR(body->getY(false), y, 1e-4);
  EXPECT_NEAR(x, 320 - 32, 1);
  EXPECT_EQ(body->getAnimation(), "R");
  EXPECT_EQ(body->getLayer(), engine().topLayer.get());
  const ActorPtr cover = newest(1226);
  ASSERT_NE(cover, nullptr);
  EXPECT_DOUBLE_EQ(cover->getX(), 0);
  EXPECT_DOUBLE_EQ(cover->getY(), 0);
  EXPECT_FALSE(Script::isTransitioning());

  // The body turns by a whole number of degrees within ±90 over 2 s: a quarter of it in 0.5 s.
  step(50);
  const double quarter = body->getAngleInDegrees();
  EXPECT_LE(std::abs(quarter), 22.5 + 1e-6);
  EXPECT_NEAR(quarter * 4, std::round(quarter * 4), 1e-3);

  // The cover reloads the level 0.8 s after the death: a fresh character where the scene puts him,
  // under the uncovering actor.
  ASSERT_TRUE(stepUntilReloaded(40));
  EXPECT_NEAR(steps() - death, 80, 2);
  EXPECT_NE(newest(1228), nullptr);
  EXPECT_EQ(number("Death Counter"), 1);
  EXPECT_FALSE(field("_Dead").asBool());
  EXPECT_NEAR(character()->getX(false), 96, 1e-3);

  // "Restart" reloads with 0.4 s fades and counts a death 300 ms after the press; a second press
  // inside the fade changes nothing.
  step(60);
  tap("Restart");
  const int restart = steps();
  ASSERT_TRUE(Script::isTransitioning());
  ASSERT_NE(engine().leave, nullptr);
  EXPECT_DOUBLE_EQ(engine().leave->getDuration(), 0.4);
  EXPECT_DOUBLE_EQ(engine().enter->getDuration(), 0.4);
  step(4);
  tap("Restart");
  runTo(restart + 28);
  EXPECT_EQ(number("Death Counter"), 1);
  runTo(restart + 31);
  EXPECT_EQ(number("Death Counter"), 2);
  ASSERT_TRUE(stepUntilReloaded(20));
  EXPECT_NEAR(steps() - restart, 40, 2);
  step(80);
  EXPECT_EQ(number("Death Counter"), 2);
}

enum class Trigger { KillContact, Die, CollapseDie };

struct DeathCase {
  Member member;
  Trigger trigger;
  bool afterWin;
  bool dies;
};

TEST_F(VoskControls, game_EachMemberDiesByItsOwnRulesAndReloadsItsOwnWay) {
  std::vector<DeathCase> cases;
  for (Member m : kMembers) {
    const bool cover = m == Member::V697;
    cases.push_back({m, Trigger::KillContact, false, true});
    cases.push_back({m, Trigger::KillContact, true, !cover});
    cases.push_back({m, Trigger::Die, true, !cover});
    cases.push_back({m, Trigger::CollapseDie, true, true});
  }
  for (const DeathCase& c : cases) {
    SCOPED_TRACE(std::string(info(c.member).name) + " trigger " + std::to_string(int(c.trigger)) +
                 (c.afterWin ? " after Win" : ""));
    begin(c.member, 6);
    const ActorPtr vosk = character();
    step(3);
    if (c.afterWin) vosk->shout("_customEvent_Win");
    if (c.trigger == Trigger::KillContact) {
      // Won: no dash starts, so he is pushed into the block.
      if (c.afterWin) vosk->setXVelocity(21);
      hold("Right");
      while (vosk->isAlive() && steps() < 60) step();
    } else {
      vosk->shout(c.trigger == Trigger::Die ? "_customEvent_Die" : "_customEvent_CollapseDie");
    }
    EXPECT_EQ(!vosk->isAlive(), c.dies);
    EXPECT_EQ(number("Death Counter"), c.dies ? 1 : 0);
    if (!c.dies) continue;
    const bool collapse = c.trigger == Trigger::CollapseDie;
    EXPECT_EQ(soundsPlayed().back(), std::make_pair(collapse ? 562 : 533, 1));
    EXPECT_EQ(newest(495) != nullptr, true);
    EXPECT_DOUBLE_EQ(engine().shakeIntensity, collapse ? 0.016 : 0.02);
    if (!collapse && c.member == Member::V697) {
      // The cover actor takes the reload over.
      EXPECT_NE(newest(1226), nullptr);
      EXPECT_FALSE(Script::isTransitioning());
    } else {
      EXPECT_EQ(newest(1226), nullptr);
      ASSERT_TRUE(Script::isTransitioning());
      ASSERT_NE(engine().leave, nullptr);
      EXPECT_DOUBLE_EQ(engine().leave->getDuration(), collapse ? 1.3 : 0.8);
      EXPECT_DOUBLE_EQ(engine().enter->getDuration(), 0.5);
    }
    // A death trigger during the reload changes nothing.
    vosk->shout("_customEvent_Die");
    EXPECT_EQ(number("Death Counter"), 1);
  }
}

TEST_F(VoskControls, game_RestartReloadsInEveryMemberAndCountsADeathOnlyInTheCoverMember) {
  for (Member m : kMembers) {
    SCOPED_TRACE(info(m).name);
    begin(m);
    step(5);
    character()->shout("_customEvent_Win");
    tap("Restart");
    EXPECT_TRUE(Script::isTransitioning());
    EXPECT_DOUBLE_EQ(engine().leave->getDuration(), 0.4);
    ASSERT_TRUE(stepUntilReloaded(60));
    EXPECT_EQ(number("Death Counter"), m == Member::V697 ? 1 : 0);
  }
}

// ---- one update, from every state that matters -------------------------------------------------

// The state before one update (in the air, so no contact of the step interferes), the controls
// held in it, and what the update decided.
struct UpdateCase {
  const char* what;
  std::vector<std::string> set;   // boolean fields set true before the step
  std::vector<std::string> keys;  // controls held in the step
  const char* animation;
  double vx, vy;                  // 5 and 7 (the velocities before the step) when left alone
  int dashes;
  bool dashingSideways, dashingUp, cantDashUp;
  double fallingSpeed;            // after the step
  double fallingSpeedBefore = 3;
};

TEST_F(VoskControls, game_EachUpdateLandsFallsOrStartsADashAsItsStateAndControlsSay) {
  const std::vector<UpdateCase> cases = {
      {"nothing: falls", {}, {}, "Fall R", 0, 3, 0, false, false, true, 3.5},
      {"gravity grows while the fall speed is at most 21", {}, {}, "Fall R", 0, 21, 0, false, false, true, 21.5, 21},
      {"and stops above it", {}, {}, "Fall R", 0, 21.5, 0, false, false, true, 21.5, 21.5},
      {"facing left: falls facing left", {"!_FacingRight"}, {}, "Fall L", 0, 3, 0, false, false, true, 3.5},
      {"a contact from below: lands", {"_ActorHit"}, {}, "Idle R", 5, 7, 0, false, false, false, 0.5},
      {"landing in water: swims", {"_ActorHit", "_WaterHit"}, {}, "Swim R", 5, 7, 0, false, false, false, 0.5},
      {"falling in water: swims down", {"_WaterHit"}, {}, "Swim R", 0, 3, 0, false, false, true, 3.5},
      {"Right: dash right", {}, {"Right"}, "Dash R", 21, 0, 1, true, false, true, 3.5},
      {"Left: dash left", {}, {"Left"}, "Dash L", -21, 0, 1, true, false, true, 3.5},
      {"Right and Left: the right dash wins", {}, {"Right", "Left"}, "Dash R", 21, 0, 1, true, false, true, 3.5},
      {"Right in the cooldown: falls", {"_DashCooldown"}, {"Right"}, "Fall R", 0, 3, 0, false, false, true, 3.5},
      {"Right in water: no dash", {"_WaterHit"}, {"Right"}, "Swim R", 0, 3, 0, false, false, true, 3.5},
      {"Right after a win: no dash", {"_WinDisable"}, {"Right"}, "Fall R", 0, 3, 0, false, false, true, 3.5},
      {"Right while dashing: nothing new", {"_DashingSideways"}, {"Right"}, "Fall R", 5, 7, 0, true, false, true, 3.5},
      {"dashing up: flies on", {"_DashingUp", "_CantDashUp"}, {}, "Fall R", 5, 7, 0, false, true, true, 3.5},
      {"Up in the air: no dash", {}, {"Up"}, "Fall R", 0, 3, 0, false, false, true, 3.5},
      {"Up on landing: dash up", {"_ActorHit"}, {"Up"}, "Dash Up R", 0, -21, 1, false, true, true, 0.5},
      {"Space on landing: dash up", {"_ActorHit"}, {"Space"}, "Dash Up R", 0, -21, 1, false, true, true, 0.5},
      {"Up on landing after a win: lands", {"_ActorHit", "_WinDisable"}, {"Up"}, "Idle R", 5, 7, 0, false, false, false, 0.5},
      {"Right and Up on landing: the dash right uses the up dash", {"_ActorHit"}, {"Right", "Up"}, "Dash R", 21, 0, 1, true, false, true, 0.5},
      {"Right on landing in water: swims", {"_ActorHit", "_WaterHit"}, {"Right"}, "Swim R", 5, 7, 0, false, false, false, 0.5},
  };
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(c.what);
    begin(Member::V697, 4);
    step(3);
    ActorPtr vosk = character();
    for (const std::string& name : c.set) {
      if (name[0] == '!') {
        setField(name.substr(1), Value(false));
      } else {
        setField(name, Value(true));
      }
    }
    setField("_FallingSpeed", Value(c.fallingSpeedBefore));
    vosk->setXVelocity(5);
    vosk->setYVelocity(7);
    for (const std::string& key : c.keys) hold(key);
    const int before = dashes();
    const double x = vosk->getX(false);
    step();
    EXPECT_EQ(vosk->getAnimation(), c.animation);
    EXPECT_NEAR(vosk->getX(false) - x, 0.5, 1e-4);  // the physics step still used the old velocity
    EXPECT_DOUBLE_EQ(vosk->getXVelocity(), c.vx);
    EXPECT_DOUBLE_EQ(vosk->getYVelocity(), c.vy);
    EXPECT_EQ(dashes() - before, c.dashes);
    EXPECT_EQ(field("_DashingSideways").asBool(), c.dashingSideways);
    EXPECT_EQ(field("_DashingUp").asBool(), c.dashingUp);
    EXPECT_EQ(field("_CantDashUp").asBool(), c.cantDashUp);
    EXPECT_DOUBLE_EQ(field("_FallingSpeed").asFloat(), c.fallingSpeed);
    // The published value is the one from before the update's decisions.
    EXPECT_EQ(flag(vosk, "DashingSideways"), std::find(c.set.begin(), c.set.end(), "_DashingSideways") != c.set.end());
  }
}

}  // namespace
}  // namespace scripttest
