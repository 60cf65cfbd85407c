// The kit's animation arbiter, walking and on-ground detection as headless scenarios: the
// category priority table, one-shots and the standing animation; walking's push up to its limit,
// its friction, facing and blocks; which contacts count as ground.
#include "scripts/KitScenario.h"

namespace scripttest {
namespace {

class KitArbiter : public KitScenario {};

// Each row puts one category in force, requests another and reads back animation and category in
// the same step, so only the request itself can have changed them. Rank is the place in the
// default list: "Jumping" is seventh and beats "Walking", the ninth, while "Falling", the fourth,
// keeps "Jumping" out. "Custom" is not in the list and ranks below all that are: it gets in when
// nothing is held, yet loses to "Walking".
TEST_F(KitArbiter, ARequestPassesOnlyAtTheSamePlaceOrHigherThanTheCategoryShown) {
  start(kitGame(kitCharacter(0, 96, 416, {use("Animation Manager")})));
  const ActorPtr a = kid();
  struct Row {
    // Empty text also has a second use below: the row then sends no first request.
    const char* current;  // "" for none
    const char* requested;
    bool passes;
  };
  const std::vector<Row> rows{
      {"Walking", "Jumping", true},     {"Falling", "Jumping", false},  {"Walking", "Walking", true},
      {"Running", "Walking", false},    {"Walking", "Running", true},   {"", "Custom", true},
      {"Custom", "Walking", true},      {"Walking", "Custom", false},   {"Ducking", "Ground Pounding", true},
      {"Ground Pounding", "Ducking", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.current) + " <- " + row.requested);
    // The clear makes rows independent. The second row leaves "Falling" in force, and without the
    // clear the third row's own "Walking" setup would be refused.
    say(a, "Animation Manager", "ClearCat");
    if (*row.current) say(a, "Animation Manager", "LoopAnim", {Value("Walk R"), Value(row.current)});
    EXPECT_EQ(category(a), row.current);
    say(a, "Animation Manager", "LoopAnim", {Value("Jump R"), Value(row.requested)});
    EXPECT_EQ(a->getAnimation(), row.passes ? "Jump R" : (*row.current ? "Walk R" : "Stand L"));
    EXPECT_EQ(category(a), row.passes ? row.requested : row.current);
    // Asked after the request, so the answer equals the outcome: a request that passed has made
    // its category the current one, and a refused one has left a different category there.
    EXPECT_EQ(say(a, "Animation Manager", "CategorySameAs", {Value(row.requested)}), Value(row.passes));
  }
  // Ground pounding holds against every other category of the list.
  for (const char* other : {"Ducking", "Wall Sliding", "Falling", "Wall Jumping", "Air Jumping", "Jumping",
                            "Running", "Walking"}) {
    say(a, "Animation Manager", "ClearCat");
    // Set anew for each rival, so one wrongly accepted request cannot carry over into the next
    // check.
    say(a, "Animation Manager", "LoopAnim", {Value("Pound R"), Value("Ground Pounding")});
    say(a, "Animation Manager", "LoopAnim", {Value("Walk R"), Value(other)});
    EXPECT_EQ(a->getAnimation(), "Pound R") << other;
  }
}

// The list here is the default order turned round for these two names: "Walking" comes first, so a
// "Jumping" request that would normally win is refused.
TEST_F(KitArbiter, TheStoredListDecidesAndAClearOfAnotherCategoryChangesNothing) {
  start(kitGame(kitCharacter(0, 96, 416, {use("Animation Manager", R"({ "Category Hierarchy": ["Walking", "Jumping"] })")})));
  const ActorPtr a = kid();
  say(a, "Animation Manager", "LoopAnim", {Value("Walk R"), Value("Walking")});
  say(a, "Animation Manager", "LoopAnim", {Value("Jump R"), Value("Jumping")});
  EXPECT_EQ(a->getAnimation(), "Walk R");
  // The clear names the category it wants to give up and works only if that one is in force. A
  // behaviour that lost its request therefore cannot wipe out the category of the one that won.
  say(a, "Animation Manager", "ClearAnimCat", {Value("Jumping")});
  EXPECT_EQ(category(a), "Walking");
  say(a, "Animation Manager", "ClearAnimCat", {Value("Walking")});
  EXPECT_EQ(category(a), "");
  // A list that is no list at all ranks nothing: every request passes.
  a->setValue("Animation Manager", "_CategoryHierarchy", Value(3));
  say(a, "Animation Manager", "LoopAnim", {Value("Jump R"), Value("Jumping")});
  say(a, "Animation Manager", "LoopAnim", {Value("Walk L"), Value("Walking")});
  EXPECT_EQ(a->getAnimation(), "Walk L");
}

// Only the boolean true and the text "true" count as facing right. Null, 1 and "yes" all give the
// left animation, so a status stored in another form does not turn the character.
TEST_F(KitArbiter, WithNoCategoryTheStandingAnimationFollowsTheFacing) {
  start(kitGame(kitCharacter(0, 96, 416, {use("Animation Manager")})));
  const ActorPtr a = kid();
  const std::vector<std::pair<Value, std::string>> rows{
      {Value(), "Stand L"}, {Value(true), "Stand R"}, {Value("true"), "Stand R"}, {Value(false), "Stand L"},
      {Value(1), "Stand L"}, {Value("yes"), "Stand L"}};
  for (const auto& [facing, shown] : rows) {
    a->setActorValue("Facing Right?", facing);
    // The standing animation is chosen during a step, so the new facing shows only after one has
    // run.
    step();
    EXPECT_EQ(a->getAnimation(), shown) << facing.toString();
  }
  // A held category keeps its animation whatever the facing.
  say(a, "Animation Manager", "LoopAnim", {Value("Walk L"), Value("Walking")});
  a->setActorValue("Facing Right?", Value(true));
  step();
  EXPECT_EQ(a->getAnimation(), "Walk L");
}

// The strongest category, "Ground Pounding", is requested before every step of the one-shot, and
// neither the animation nor the category may take it. The one-shot's length is then counted again
// with no category held, and must come out the same.
TEST_F(KitArbiter, AOneShotHoldsOffEveryRequestUntilItHasPlayedOut) {
  start(kitGame(kitCharacter(0, 96, 416, {use("Animation Manager")})));
  const ActorPtr a = kid();
  say(a, "Animation Manager", "LoopAnim", {Value("Walk R"), Value("Walking")});
  say(a, "Animation Manager", "PlayOnce", {Value("Flip")});
  EXPECT_EQ(a->getAnimation(), "Flip");
  int steps = 0;
  // The cap of 50 steps ends the loop should the animation never stop; the bounds after it then
  // fail.
  while (a->isAnimationPlaying() && steps < 50) {
    say(a, "Animation Manager", "LoopAnim", {Value("Pound R"), Value("Ground Pounding")});
    EXPECT_EQ(a->getAnimation(), "Flip");
    step();
    ++steps;
  }
  // Three frames of 30 ms make 90 ms, which is nine steps of 10 ms. One step either way is
  // allowed.
  EXPECT_GE(steps, 8);  // three 30 ms frames
  EXPECT_LE(steps, 10);
  EXPECT_EQ(category(a), "Walking") << "the one-shot leaves the category alone";
  EXPECT_FALSE(member(a, "Animation Manager", "Playing One Time?").asBool());
  // The refused requests were not kept for later: the category is still "Walking", and a new
  // request of equal rank passes as usual.
  say(a, "Animation Manager", "LoopAnim", {Value("Walk L"), Value("Walking")});
  EXPECT_EQ(a->getAnimation(), "Walk L");

  // With no category, the standing animation comes in the step the one-shot ends.
  say(a, "Animation Manager", "ClearCat");
  say(a, "Animation Manager", "PlayOnce", {Value("Flip")});
  int shown = 0;
  while (a->getAnimation() == "Flip" && shown < 50) {
    // The one-shot is never seen finished but still on show, because the step that ends it also
    // brings in the standing animation.
    EXPECT_TRUE(a->isAnimationPlaying());
    step();
    ++shown;
  }
  EXPECT_EQ(shown, steps);
  EXPECT_EQ(a->getAnimation(), "Stand L");
}

// A block call to the disabled behaviour returns null and has no effect, and the request is not
// queued. After enabling, the category is still empty, and the next step catches up with the
// facing that was set in the meantime.
TEST_F(KitArbiter, ADisabledArbiterAnswersNothingAndLosesRequests) {
  start(kitGame(kitCharacter(0, 96, 416, {use("Animation Manager")})));
  const ActorPtr a = kid();
  step();
  a->disableBehavior("Animation Manager");
  EXPECT_TRUE(say(a, "Animation Manager", "GetCat").isNull());
  say(a, "Animation Manager", "LoopAnim", {Value("Walk R"), Value("Walking")});
  a->setActorValue("Facing Right?", Value(true));
  step();
  EXPECT_EQ(a->getAnimation(), "Stand L");
  a->enableBehavior("Animation Manager");
  EXPECT_EQ(category(a), "");
  step();
  EXPECT_EQ(a->getAnimation(), "Stand R");
}

class KitWalking : public KitScenario {};

// Walking is tested with its two partners: "On Ground" supplies the "On Ground?" value, and the
// animation manager receives the walk and idle requests. The argument is the JSON object of
// walking's own attributes.
std::vector<std::string> walker(const std::string& walking = "{}") {
  return {use("Animation Manager"), use("On Ground"), use("Walking", walking)};
}

// The first character stands on the floor from the start (416 + 32 = 448); the second is placed 16
// higher and needs the opening steps to land. Both answer to the same keys, so one run compares
// the plain limit with "Limit Speed?".
TEST_F(KitWalking, PushesUpToTheLimitThenCoastsAndStandsFirmly) {
  start(kitGame(kitCharacter(0, 96, 416, walker()) + kitCharacter(1, 300, 400, walker(R"({ "Limit Speed?": true })"))));
  const ActorPtr a = kid(0), limited = kid(1);
  EXPECT_TRUE(flag(a, "Facing Right?")) << "walking faces right from the start";
  step(30);  // the second one lands
  EXPECT_EQ(a->getAnimation(), "Idle R");
  EXPECT_DOUBLE_EQ(friction(a), 2);
  hold("Right");
  step();
  EXPECT_EQ(a->getAnimation(), "Walk R");
  EXPECT_DOUBLE_EQ(friction(a), 0);
  // The push is 85 a step at mass 1: 0.85 of speed a step, until the limit of 20 is reached.
  double last = a->getXVelocity();
  int pushes = 0;
  // Forty steps are more than the 24 pushes need, so the remaining ones show that the speed no
  // longer rises.
  for (int i = 0; i < 40; ++i) {
    step();
    const double v = a->getXVelocity();
    if (v > last) {
      EXPECT_NEAR(v - last, 0.85, 1e-4);
      ++pushes;
    }
    last = v;
  }
  EXPECT_EQ(pushes, 24);  // 24 x 0.85 is the first sum of at least 20
  // The limit is tested before a push, not after it: at 23 x 0.85 = 19.55 one more push is still
  // given, which ends at 20.4. The overshoot is therefore always less than one push.
  EXPECT_GE(a->getXVelocity(), 20);
  EXPECT_LT(a->getXVelocity(), 20.85);
  EXPECT_FLOAT_EQ(limited->getXVelocity(), 20) << "Limit Speed? sets exactly the limit";

  // Both held: no push, no turn, no friction or animation change.
  hold("Left");
  const double before = a->getXVelocity();
  // The speed can hold here only because friction stays 0 while a control is down.
  step(3);
  EXPECT_DOUBLE_EQ(a->getXVelocity(), before);
  EXPECT_TRUE(flag(a, "Facing Right?"));
  EXPECT_EQ(a->getAnimation(), "Walk R");

  // Left alone while moving right: the speed test never counts the other way, the push is at once.
  release("Right");
  step();
  EXPECT_FALSE(flag(a, "Facing Right?"));
  EXPECT_EQ(a->getAnimation(), "Walk L");
  // A push shows in the velocity one step late: two steps after the change of direction, the speed
  // has dropped by a single 0.85.
  step();
  EXPECT_NEAR(a->getXVelocity(), before - 0.85, 1e-4);
  release("Left");
  step();
  EXPECT_EQ(a->getAnimation(), "Idle L");
  EXPECT_DOUBLE_EQ(friction(a), 2);
}

TEST_F(KitWalking, InTheAirTheFacingAndThePushApplyButNoAnimationAndNoFirmFriction) {
  start(kitGame(kitCharacter(0, 96, 416, walker())));
  const ActorPtr a = kid();
  step(2);
  EXPECT_DOUBLE_EQ(friction(a), 2);
  // Lifted off the floor by hand, so he is in the air without any jump behaviour taking part.
  a->setY(100);
  hold("Left");
  step(3);
  EXPECT_FALSE(flag(a, "On Ground?"));
  EXPECT_FALSE(flag(a, "Facing Right?"));
  // One push gives only 0.85, so passing -1 takes at least two pushes in the air.
  EXPECT_LT(a->getXVelocity(), -1);
  EXPECT_DOUBLE_EQ(friction(a), 0);
  EXPECT_EQ(a->getAnimation(), "Idle R") << "no walk animation is asked for in the air";
  release("Left");
  step(3);
  EXPECT_DOUBLE_EQ(friction(a), 0) << "friction stays 0 until he stands with no control held";
  for (int i = 0; i < 80 && !flag(a, "On Ground?"); ++i) step();
  // The loop stops at the step that reports the landing; one more step lets walking act with that
  // value already up.
  step();
  EXPECT_DOUBLE_EQ(friction(a), 2);
  EXPECT_EQ(a->getAnimation(), "Idle L");
}

// Gravity is 0 here. SlowToMax multiplies once and does not clamp: 30 x 0.9 gives 27, still above
// the limit of 20. It compares the size of the speed, so -30 becomes -27, while exactly 20 or -20
// is left alone.
TEST_F(KitWalking, SlowToMaxBrakesOnlyAboveTheLimitAndStatusesSwitchTheStepOff) {
  start(kitGame(kitCharacter(0, 96, 416, walker(R"({ "Disable Statuses": ["Is Ducking?", "Is Climbing?"] })")), "", "",
                0));
  const ActorPtr a = kid();
  struct Row {
    double speed, factor, after;
  };
  for (const Row& row : std::vector<Row>{{30, 0.9, 27}, {20, 0.9, 20}, {-30, 0.9, -27}, {-20, 0.5, -20}, {10, 0.5, 10}}) {
    a->setXVelocity(row.speed);
    say(a, "Walking", "SlowToMax", {Value(row.factor)});
    EXPECT_NEAR(a->getXVelocity(), row.after, 1e-5) << row.speed;
  }
  // The last row leaves a speed of 10, which would spoil the checks for exactly 0 below.
  a->setXVelocity(0);
  EXPECT_DOUBLE_EQ(say(a, "Walking", "GetWalkAccel").asFloat(), 85);
  EXPECT_DOUBLE_EQ(say(a, "Walking", "GetMaxWalkSpeed").asFloat(), 20);

  hold("Right");
  // The status blocks walking both as text and as a boolean. "Is Climbing?" is the second name in
  // the list, so the whole list has to be looked through.
  for (const Value& status : {Value("true"), Value(true)}) {
    a->setActorValue("Is Climbing?", status);
    // Set to the side opposite the held key, so that a turn made despite the block would be
    // noticed.
    a->setActorValue("Facing Right?", Value(false));
    step(3);
    EXPECT_DOUBLE_EQ(a->getXVelocity(), 0) << status.toString();
    EXPECT_FALSE(flag(a, "Facing Right?"));
  }
  // The text "false" lifts the status block, which leaves PreventWalk as the only cause of the
  // standstill that follows.
  a->setActorValue("Is Climbing?", Value("false"));
  say(a, "Walking", "PreventWalk", {Value(true)});
  step(3);
  EXPECT_DOUBLE_EQ(a->getXVelocity(), 0);
  say(a, "Walking", "PreventWalk", {Value(false)});
  // "Right" has been down all along: walking resumes without a new press.
  step(3);
  EXPECT_GT(a->getXVelocity(), 0);
  EXPECT_TRUE(flag(a, "Facing Right?"));
}

class KitOnGround : public KitScenario {};

TEST_F(KitOnGround, OnlyBottomContactsWithLevelGeometryCount) {
  // Each character drops a short way onto its own surface: the floor, a platform actor, a
  // terrain region of the solid-object group, or the floor with an exclusion or a tiles-only rule.
  struct Row {
    const char* what;
    int x, y;
    // The JSON attributes given to this character's "On Ground" behaviour.
    const char* onGround;
    bool ground;
  };
  const std::vector<Row> rows{
      {"the floor", 20, 408, "{}", true},
      {"a platform actor", 80, 360, "{}", false},
      {"a solid terrain region", 150, 360, "{}", true},
      {"a solid terrain region, tiles only", 230, 360, R"({ "Limit To Tiles?": true })", false},
      {"the floor, terrain group excluded by text", 300, 408, R"({ "Excluded Groups": ["[Group 1,Terrain]"] })", false},
      {"the floor, terrain group excluded by id", 350, 408, R"({ "Excluded Groups": [5, 1] })", false},
      {"the floor, another group excluded", 400, 408, R"({ "Excluded Groups": ["[Group 5,Solid Objects]"] })", true},
  };
  // The id 50 stays clear of the characters, who take their row numbers as ids.
  std::string actors = R"(, { "type": 104, "x": 80, "y": 400, "layer": "Middle", "id": 50 })";
  for (size_t i = 0; i < rows.size(); ++i)
    actors += kitCharacter(int(i), rows[i].x, rows[i].y, {use("On Ground", rows[i].onGround)});
  // The ledge reaches from x 140 to 300 with its top at 400, so it catches the characters at 150
  // and 230. Their feet start at 360 + 32 = 392, a drop of 8, the same as from 408 to the floor.
  start(kitGame(actors, "", R"(, { "name": "Ledge", "x": 140, "y": 400, "box": [160, 8], "group": "Solid Objects" })"));
  step(40);
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].what);
    // Without this check, an expected false could just mean that the character was still falling.
    EXPECT_LT(std::fabs(kid(int(i))->getYVelocity()), 0.5) << "resting";
    EXPECT_EQ(kid(int(i))->getActorValue("On Ground?"), Value(rows[i].ground));
  }
}

TEST_F(KitOnGround, TheValueFollowsEachStepAndADisabledDetectorKeepsItsLast) {
  start(kitGame(kitCharacter(0, 96, 300, {use("On Ground")}) + kitCharacter(1, 200, 416, {use("On Ground")}) +
                kitCharacter(2, 446, 50, {use("On Ground")})));
  const ActorPtr faller = kid(0), stander = kid(1), wall = kid(2);
  EXPECT_TRUE(faller->getActorValue("On Ground?").isNull()) << "nothing before the first step";
  int landed = 0;
  // `landed` is both the result and the stop condition: it stays 0 until the first step that
  // reports ground.
  for (int i = 1; i <= 60 && !landed; ++i) {
    step();
    if (flag(faller, "On Ground?")) landed = i;
    EXPECT_TRUE(flag(stander, "On Ground?"));
  }
  // A late landing also proves that the value was not true in the first ten steps of the fall.
  EXPECT_GT(landed, 10);
  // Against the wall on its right, falling alongside it: a side contact is not ground.
  wall->setXVelocity(10);
  step(5);
  // The wall's face is at x 480 and the character is 32 wide, hence 448.
  EXPECT_NEAR(wall->getX(), 448, 0.5) << "against the wall";
  EXPECT_FALSE(flag(wall, "On Ground?"));
  // The first step without a floor contact publishes false.
  stander->setY(300);
  stander->setYVelocity(0);
  step();
  EXPECT_FALSE(flag(stander, "On Ground?"));
  // Disabled while standing: the value stays as it was, even in the air.
  faller->disableBehavior("On Ground");
  // Moved into the air after disabling: a running detector would now publish false, as it did for
  // the other character.
  faller->setY(200);
  step(3);
  EXPECT_TRUE(flag(faller, "On Ground?"));
}

}  // namespace
}  // namespace scripttest
