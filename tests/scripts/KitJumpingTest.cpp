// The kit's jumping, air jumping, falling and running as headless scenarios: the jump's 75 ms flag,
// its hold steps, release cut and 150 ms press buffer, the air damping; air jumps per ground jump
// and the descent allowance; when the character counts as falling; the two running stages.
#include "scripts/KitScenario.h"

namespace scripttest {
namespace {

std::vector<std::string> jumper(const std::string& jumping = "{}") {
  return {use("Animation Manager"), use("On Ground"), use("Walking"), use("Jumping", jumping)};
}

class KitJumping : public KitScenario {};

TEST_F(KitJumping, TheJumpTimelineHoldsForSevenCountedStepsAndCutsOnAReleaseWhileRising) {
  start(kitGame(kitCharacter(0, 96, 416, jumper())));
  const ActorPtr a = kid();
  // The first jump needs the control seen released once: held from the start, nothing happens.
  hold("Space");
  step(5);
  EXPECT_NEAR(a->getYVelocity(), 0, 0.5);
  EXPECT_TRUE(soundsPlayed().empty());
  release("Space");
  step(5);
  hold("Space");
  step();
  EXPECT_FLOAT_EQ(a->getYVelocity(), -35);
  const std::vector<std::pair<int32_t, int32_t>> jumpSound{{489, 0}};
  EXPECT_EQ(soundsPlayed(), jumpSound);
  EXPECT_FALSE(flag(a, "Is Jumping?"));
  // Before the flag rises only gravity acts (100 a second: 1 of speed a step).
  int flagged = 0;
  for (int i = 1; i <= 10 && !flagged; ++i) {
    step();
    if (flag(a, "Is Jumping?")) {
      flagged = i;
    } else {
      EXPECT_FLOAT_EQ(a->getYVelocity(), -35 + i);
    }
  }
  EXPECT_EQ(flagged, 8) << "75 ms after the jump step";
  // The step that raised the flag counted the first held step.
  EXPECT_FLOAT_EQ(a->getYVelocity(), -35);
  EXPECT_EQ(a->getAnimation(), "Jump R");
  for (int counted = 2; counted <= 7; ++counted) {
    step();
    EXPECT_FLOAT_EQ(a->getYVelocity(), -35) << counted;
  }
  step();
  EXPECT_FLOAT_EQ(a->getYVelocity(), -34) << "the eighth counted step is past 7.5";
  step(3);
  const double v = a->getYVelocity();
  release("Space");
  step();
  EXPECT_NEAR(a->getYVelocity(), (v + 1) * 0.75, 1e-4) << "cut by 0.75 while rising";
  // Holding the control through the landing does not jump again.
  hold("Space");
  for (int i = 0; i < 120 && !flag(a, "On Ground?"); ++i) step();
  step(20);
  EXPECT_FALSE(flag(a, "Is Jumping?"));
  EXPECT_NEAR(a->getYVelocity(), 0, 0.5);
  EXPECT_EQ(soundsPlayed().size(), 1u);
  EXPECT_EQ(category(a), "Walking") << "landing gave the jump category up";
}

TEST_F(KitJumping, AReleaseWithin75MsNeitherCutsNorHolds) {
  start(kitGame(kitCharacter(0, 96, 416, jumper())));
  const ActorPtr a = kid();
  step(2);
  hold("Space");
  step();
  release("Space");
  for (int i = 1; i <= 25; ++i) {
    step();
    EXPECT_FLOAT_EQ(a->getYVelocity(), -35 + i) << i;
  }
}

TEST_F(KitJumping, APressUpTo150MsBeforeLandingJumpsOnLanding) {
  // Dropped from two heights: the first lands 8 steps after the press, the second 40 steps after.
  start(kitGame(kitCharacter(0, 96, 300, jumper()) + kitCharacter(1, 300, 100, jumper())));
  const ActorPtr soon = kid(0), late = kid(1);
  step(40);
  EXPECT_FALSE(flag(soon, "On Ground?"));
  hold("Space");
  int soonJumped = 0;
  for (int i = 1; i <= 60; ++i) {
    step();
    if (!soonJumped && soon->getYVelocity() <= -34) soonJumped = i;
    EXPECT_GT(late->getYVelocity(), -1) << "the late one never jumps";
  }
  EXPECT_GT(soonJumped, 0);
  EXPECT_LE(soonJumped, 15);
  EXPECT_TRUE(flag(late, "On Ground?"));
  // A fresh press jumps him.
  release("Space");
  step(2);
  hold("Space");
  step();
  EXPECT_FLOAT_EQ(late->getYVelocity(), -35);
}

TEST_F(KitJumping, InTheAirWithoutLeftOrRightTheSideSpeedDropsToAThirdAtMostEvery150Ms) {
  start(kitGame(kitCharacter(0, 96, 40, {use("On Ground"), use("Jumping")})));
  const ActorPtr a = kid();
  a->setXVelocity(30);
  step();
  EXPECT_FLOAT_EQ(a->getXVelocity(), 10);
  step(14);
  EXPECT_FLOAT_EQ(a->getXVelocity(), 10);
  step(2);
  EXPECT_NEAR(a->getXVelocity(), 10.0 / 3, 1e-5);
  hold("Left");
  step(20);
  EXPECT_NEAR(a->getXVelocity(), 10.0 / 3, 1e-5) << "\"Left\" held: no damping";
  release("Left");
  step();
  EXPECT_NEAR(a->getXVelocity(), 10.0 / 9, 1e-5);
}

class KitAirJumping : public KitScenario {
 protected:
  static std::vector<std::string> airJumper(const std::string& air = "{}") {
    std::vector<std::string> list = jumper();
    list.push_back(use("Air Jumping", air));
    return list;
  }
  // A ground jump with the control held until the jump flag is up, then released.
  void groundJump() {
    hold("Space");
    step(10);
    release("Space");
    step();
  }
};

TEST_F(KitAirJumping, EachPressAfterAGroundJumpKicksUpAgainUpToTheCount) {
  start(kitGame(kitCharacter(0, 96, 416, airJumper()) + kitCharacter(1, 300, 416, airJumper(R"({ "Max Jumps": 1 })"))));
  const ActorPtr many = kid(0), once = kid(1);
  step(3);
  groundJump();
  EXPECT_EQ(member(many, "Air Jumping", "Current Jumps"), Value(0.0)) << "the press of the ground jump is not one";
  for (int jump = 1; jump <= 3; ++jump) {
    tap("Space");
    EXPECT_FLOAT_EQ(many->getYVelocity(), -50) << "vertical motion stopped, then an impulse of 50";
    EXPECT_EQ(member(many, "Air Jumping", "Current Jumps"), Value(double(jump)));
    EXPECT_EQ(member(once, "Air Jumping", "Current Jumps"), Value(1.0));
    if (jump == 1) {
      EXPECT_FALSE(flag(many, "Is Air Jumping?"));
    }
    step(5);
    EXPECT_TRUE(flag(many, "Is Air Jumping?")) << "50 ms after the air jump";
    EXPECT_EQ(many->getAnimation(), "Air R");
  }
  EXPECT_GT(once->getYVelocity(), many->getYVelocity());
  // Landing ends the air jump and resets the count; the next ground jump counts afresh.
  for (int i = 0; i < 400 && !flag(once, "On Ground?"); ++i) step();
  step();
  EXPECT_FALSE(flag(once, "Is Air Jumping?"));
  EXPECT_EQ(member(once, "Air Jumping", "Current Jumps"), Value(0.0));
  EXPECT_NE(category(once), "Air Jumping");
}

TEST_F(KitAirJumping, WalkingOffALedgeGivesNoAirJump) {
  start(kitGame(kitCharacter(0, 96, 200, airJumper())));
  const ActorPtr a = kid();
  step(3);
  tap("Space");
  step();
  EXPECT_GT(a->getYVelocity(), 0);
  EXPECT_EQ(member(a, "Air Jumping", "Current Jumps"), Value(0.0));
}

// With "Must Be Rising?", the descent allowance is 150 ms: a press in the 14th descending step of
// 10 ms still jumps, one in the 15th does not and leaves "Old Y" as it was.
class KitMustBeRising : public KitAirJumping {
 protected:
  // Jumps and steps until `descents` descending steps have been counted, then presses.
  void pressAfterDescents(double elapsedBefore) {
    start(kitGame(kitCharacter(0, 96, 416, airJumper(R"({ "Must Be Rising?": true })"))));
    step(3);
    groundJump();
    int guard = 0;
    while (member(kid(), "Air Jumping", "Elapsed Time").asFloat() < elapsedBefore && guard++ < 200) step();
    ASSERT_EQ(member(kid(), "Air Jumping", "Elapsed Time"), Value(elapsedBefore));
    ASSERT_GT(kid()->getYVelocity(), 1) << "descending";
    oldY = member(kid(), "Air Jumping", "Old Y").asFloat();
    tap("Space");
  }
  double oldY = 0;
};

TEST_F(KitMustBeRising, TheFourteenthDescendingStepStillJumps) {
  pressAfterDescents(130);
  EXPECT_EQ(member(kid(), "Air Jumping", "Current Jumps"), Value(1.0));
  EXPECT_FLOAT_EQ(kid()->getYVelocity(), -50);
}

TEST_F(KitMustBeRising, TheFifteenthDescendingStepIsRefusedAndKeepsOldY) {
  pressAfterDescents(140);
  EXPECT_EQ(member(kid(), "Air Jumping", "Elapsed Time"), Value(150.0));
  EXPECT_EQ(member(kid(), "Air Jumping", "Current Jumps"), Value(0.0));
  EXPECT_GT(kid()->getYVelocity(), 0);
  EXPECT_EQ(member(kid(), "Air Jumping", "Old Y").asFloat(), oldY);
  EXPECT_GT(kid()->getY(), oldY);
}

class KitFalling : public KitScenario {};

TEST_F(KitFalling, FallingIsMovingDownInTheAirAndOutlastsTheLanding) {
  start(kitGame(kitCharacter(0, 96, 416, {use("Animation Manager"), use("On Ground"), use("Walking"), use("Jumping"),
                                          use("Falling")})));
  const ActorPtr a = kid();
  step(3);
  EXPECT_TRUE(a->getActorValue("Is Falling?").isNull()) << "nothing written on the ground";
  hold("Space");
  step(30);
  release("Space");
  // Rising: not falling; the top (y unchanged between two steps): not falling; then falling.
  std::vector<char> seen;  // r rising, t top, f falling, per airborne step
  double y = a->getY();
  while (!flag(a, "On Ground?") && seen.size() < 200) {
    step();
    const double now = a->getY();
    const bool falling = flag(a, "Is Falling?");
    if (flag(a, "On Ground?")) break;
    EXPECT_EQ(falling, now > y) << seen.size();
    if (falling) {
      EXPECT_EQ(a->getAnimation(), "Fall R");
    }
    seen.push_back(now < y ? 'r' : now == y ? 't' : 'f');
    y = now;
  }
  EXPECT_NE(std::find(seen.begin(), seen.end(), 't'), seen.end());
  EXPECT_EQ(seen.back(), 'f');
  // The landing step gives "Falling" up, but the value stays until an airborne step says otherwise.
  EXPECT_TRUE(flag(a, "On Ground?"));
  EXPECT_NE(category(a), "Falling");
  step(10);
  EXPECT_TRUE(flag(a, "Is Falling?"));
  EXPECT_EQ(a->getAnimation(), "Idle R");
}

TEST_F(KitFalling, SlidingOnAWallIsNeverFalling) {
  start(kitGame(kitCharacter(0, 448, 100, {use("Animation Manager"), use("On Ground"), use("Falling")})));
  const ActorPtr slider = kid(0);
  slider->setActorValue("Is Wall Sliding?", Value("true"));
  step(30);
  EXPECT_GT(slider->getY(), 110);
  EXPECT_FALSE(flag(slider, "Is Falling?"));
  EXPECT_NE(slider->getAnimation(), "Fall L");
}

TEST_F(KitFalling, OnlyMoreThanThreeUnitsFromTheGroundHeightStartsAFall) {
  // Floating characters (no gravity) moved down by hand, one pixel before the first checked step
  // and one more before the second. Each stands far from its ground height across, so that a test
  // on x instead of y gives the other answer.
  struct Row {
    int x, groundY;
    int y1;
    bool falling1;
    int y2;
    bool falling2;
  };
  const std::vector<Row> rows{
      {300, 100, 103, false, 104, true},  // 3 below, then 4
      {100, 100, 104, true, 105, true},   // 4 below
      {340, 100, 97, false, 98, false},   // 3 above, then 2
      {140, 100, 96, true, 97, true},     // 4 above, then 3: a fall once started goes on
      {400, 400, 100, true, 101, true},   // far above
  };
  std::string actors;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string ground = R"({ "Ground Y": )" + std::to_string(rows[i].groundY) + " }";
    actors += kitCharacter(int(i), rows[i].x, rows[i].y1 - 1, {use("Animation Manager"), use("Falling", ground)});
  }
  start(kitGame(actors, "", "", 0));
  step(2);  // the second step finds each where the first left it: not moving down, not falling
  for (size_t i = 0; i < rows.size(); ++i) ASSERT_FALSE(flag(kid(int(i)), "Is Falling?")) << i;
  for (const bool second : {false, true}) {
    for (size_t i = 0; i < rows.size(); ++i) kid(int(i))->setY(second ? rows[i].y2 : rows[i].y1);
    step();
    for (size_t i = 0; i < rows.size(); ++i) {
      const ActorPtr a = kid(int(i));
      const bool falling = second ? rows[i].falling2 : rows[i].falling1;
      SCOPED_TRACE(testing::Message() << "y " << a->getY() << ", ground y " << rows[i].groundY);
      EXPECT_EQ(flag(a, "Is Falling?"), falling);
      EXPECT_EQ(a->getAnimation() == "Fall L", falling) << "no facing value: the left animation";
    }
  }
}

class KitRunning : public KitScenario {
 protected:
  static std::vector<std::string> runner(const std::string& running = "{}") {
    return {use("Animation Manager"), use("On Ground"), use("Walking"), use("Running", running)};
  }
  static double walkLimit(const ActorPtr& a) { return say(a, "Walking", "GetMaxWalkSpeed").asFloat(); }
};

TEST_F(KitRunning, TheMiddleLimitFromTheStartTheFullOneAfterFortyStepsAndTheWalkingValuesBack) {
  start(kitGame(kitCharacter(0, 20, 416, runner()) + kitCharacter(1, 300, 416, {use("On Ground"), use("Running")})));
  const ActorPtr a = kid(0), alone = kid(1);
  step(3);
  hold("Skip");
  step();
  EXPECT_TRUE(flag(a, "Is Running?"));
  EXPECT_EQ(say(a, "Walking", "GetWalkAccel"), Value(100.0));
  EXPECT_EQ(walkLimit(a), 25);
  EXPECT_EQ(member(alone, "Running", "Old Accel"), Value(0.0)) << "no walking behaviour: nothing saved";
  // No direction held: not running, but the limit stays.
  step(2);
  EXPECT_FALSE(flag(a, "Is Running?"));
  EXPECT_EQ(walkLimit(a), 25);
  hold("Right");
  // A push of 100 gives exactly 1 of speed a step: 25 is reached and counted as middle speed.
  int atMiddle = 0, full = 0;
  for (int i = 1; i <= 120 && !full; ++i) {
    step();
    if (a->getXVelocity() >= 25) ++atMiddle;
    if (walkLimit(a) == 35) full = atMiddle;
    if (!full) {
      EXPECT_EQ(a->getAnimation(), "Run R") << i;
    }
  }
  EXPECT_EQ(full, 40);
  EXPECT_FLOAT_EQ(a->getXVelocity(), 25) << "exactly the middle speed all along";
  step(12);
  EXPECT_FLOAT_EQ(a->getXVelocity(), 35);
  EXPECT_EQ(a->getAnimation(), "Full R");
  // Turning against the motion slips.
  hold("Left");
  release("Right");
  step(2);
  EXPECT_FALSE(flag(a, "Facing Right?"));
  EXPECT_EQ(a->getAnimation(), "Slip L");
  // Releasing the run control restores the walking values.
  release("Left");
  release("Skip");
  step();
  EXPECT_FALSE(flag(a, "Is Running?"));
  EXPECT_EQ(say(a, "Walking", "GetWalkAccel"), Value(85.0));
  EXPECT_EQ(walkLimit(a), 20);
  EXPECT_NE(category(a), "Running");
}

TEST_F(KitRunning, ARunStartsOnlyOnTheGroundAndWithoutSlipTurnsShowTheRunAnimation) {
  start(kitGame(kitCharacter(0, 96, 250, runner(R"({ "Can Slide?": false })"))));
  const ActorPtr a = kid();
  hold("Skip");
  step(3);
  EXPECT_FALSE(flag(a, "On Ground?"));
  EXPECT_EQ(walkLimit(a), 20) << "pressed in the air: nothing yet";
  for (int i = 0; i < 100 && !flag(a, "On Ground?"); ++i) step();
  step();
  EXPECT_EQ(walkLimit(a), 25);
  hold("Right");
  step(20);
  hold("Left");
  release("Right");
  step(2);
  EXPECT_GT(a->getXVelocity(), 1);
  EXPECT_EQ(a->getAnimation(), "Run L");
}

}  // namespace
}  // namespace scripttest
