// The kit's wall sliding, wall jumping, ground pound, ducking and slowdown as headless scenarios:
// the slide speed and when sliding starts and ends; the wall-jump kick, its lock of 20 steps and
// the 10th-step flag; the pound's held x and landing shake; the slowdown factor table.
#include "scripts/KitScenario.h"

namespace scripttest {
namespace {

class KitWallSliding : public KitScenario {
 protected:
  static std::vector<std::string> slider(const std::string& sliding = "{}") {
    return {use("Animation Manager"), use("On Ground"), use("Walking"), use("Wall Sliding", sliding)};
  }
};

TEST_F(KitWallSliding, PressedAgainstAWallWhileMovingDownHeSlidesAtTheSlideSpeed) {
  // One at the right wall (a terrain outline, which counts as a tile) and one at a platform
  // actor, which counts only without "Limit to Tiles?".
  start(kitGame(kitCharacter(0, 440, 100, slider()) + kitCharacter(1, 240, 100, slider(R"({ "Limit to Tiles?": true })")) +
                R"(, { "type": 104, "x": 280, "y": 100, "layer": "Middle", "id": 50 })"));
  const ActorPtr a = kid(0), tilesOnly = kid(1);
  hold("Right");
  int sliding = 0;
  for (int i = 1; i <= 20 && !sliding; ++i) {
    step();
    if (flag(a, "Is Wall Sliding?")) sliding = i;
  }
  ASSERT_GT(sliding, 0);
  EXPECT_FLOAT_EQ(a->getYVelocity(), 7);
  EXPECT_EQ(a->getAnimation(), "Slide R");
  EXPECT_FALSE(flag(tilesOnly, "Is Wall Sliding?"));
  EXPECT_NEAR(tilesOnly->getX(), 248, 0.5) << "he does touch the block";
  for (int i = 0; i < 10; ++i) {
    step();
    EXPECT_FLOAT_EQ(a->getYVelocity(), 7);
    EXPECT_NEAR(a->getX(), 448, 0.5);
  }
  // Prevented: off and the category given up in the next step; contacts reported meanwhile still
  // count once the prevention ends.
  say(a, "Wall Sliding", "PreventWallSlide", {Value(true)});
  step();
  EXPECT_FALSE(flag(a, "Is Wall Sliding?"));
  EXPECT_NE(category(a), "Wall Sliding");
  step(3);
  EXPECT_GT(a->getYVelocity(), 7) << "falling freely";
  EXPECT_TRUE(member(a, "Wall Sliding", "Colliding Right?").asBool());
  say(a, "Wall Sliding", "PreventWallSlide", {Value("true")});
  EXPECT_FALSE(member(a, "Wall Sliding", "Prevent Wall Slide?").asBool()) << "only a true boolean prevents";
  step();
  EXPECT_TRUE(flag(a, "Is Wall Sliding?"));
  // Releasing the control ends the slide at the next step moving down.
  release("Right");
  step(2);
  EXPECT_FALSE(flag(a, "Is Wall Sliding?"));
  EXPECT_GT(a->getYVelocity(), 7);
}

TEST_F(KitWallSliding, OnlyAStepMovingDownDecidesSoAStuckSlideOutlastsTheRelease) {
  start(kitGame(kitCharacter(0, 440, 100, slider())));
  const ActorPtr a = kid();
  hold("Right");
  step(20);
  ASSERT_TRUE(flag(a, "Is Wall Sliding?"));
  release("Right");
  // Held in place: each step ends where the last one did (the slide speed plus a step of gravity
  // is 0.8 px a step).
  for (int i = 0; i < 3; ++i) {
    a->setY(a->getY() - 0.8);
    step();
    EXPECT_TRUE(flag(a, "Is Wall Sliding?")) << i;
  }
  step();
  EXPECT_FALSE(flag(a, "Is Wall Sliding?"));
}

TEST_F(KitWallSliding, DuckingOrLandingEndsTheSlide) {
  start(kitGame(kitCharacter(0, 440, 300, slider())));
  const ActorPtr a = kid();
  hold("Right");
  step(20);
  ASSERT_TRUE(flag(a, "Is Wall Sliding?"));
  a->setActorValue("Is Ducking?", Value(true));
  step();
  EXPECT_FALSE(flag(a, "Is Wall Sliding?"));
  a->setActorValue("Is Ducking?", Value(false));
  step();
  EXPECT_TRUE(flag(a, "Is Wall Sliding?"));
  int landed = 0;
  for (int i = 1; i <= 300 && !landed; ++i) {
    step();
    if (flag(a, "On Ground?")) landed = i;
    EXPECT_EQ(flag(a, "Is Wall Sliding?"), !landed) << i;
  }
  EXPECT_GT(landed, 0);
}

class KitWallJumping : public KitScenario {
 protected:
  static std::vector<std::string> wallJumper(const std::string& wallJumping = "{}") {
    return {use("Animation Manager"), use("On Ground"), use("Walking"), use("Air Jumping"), use("Wall Sliding"),
            use("Wall Jumping", wallJumping)};
  }
  // Whether walking, air jumping and wall sliding are all switched off.
  static bool locked(const ActorPtr& a) {
    return member(a, "Walking", "Prevent Walking?").asBool() && member(a, "Air Jumping", "Prevent Air Jump?").asBool() &&
           member(a, "Wall Sliding", "Prevent Wall Slide?").asBool();
  }
};

// In the air, each pushed left against something: a wall tile, a platform actor, nothing.
TEST_F(KitWallJumping, AFreshPressKicksOffAWallTileOnlyAndLocksTheOthersFor20Steps) {
  const std::string wall = R"(, { "x": 160, "y": 0, "points": [[0,0],[32,0],[32,300],[0,300]] })";
  start(kitGame(kitCharacter(0, 192, 150, wallJumper()) + kitCharacter(1, 352, 150, wallJumper()) +
                    kitCharacter(2, 420, 150, wallJumper()) +
                    R"(, { "type": 104, "x": 320, "y": 150, "layer": "Middle", "id": 50 })",
                wall, "", 20));
  const ActorPtr left = kid(0), crate = kid(1), open = kid(2);
  hold("Left");
  step(4);
  ASSERT_NEAR(left->getX(), 192, 0.5);
  ASSERT_NEAR(crate->getX(), 352, 0.5);
  hold("Space");
  step();
  // Vertical motion stopped, then an impulse of 65 at 290 degrees.
  EXPECT_NEAR(left->getYVelocity(), 65 * std::sin(290 * M_PI / 180), 1e-3);
  EXPECT_NEAR(left->getXVelocity(), 65 * std::cos(290 * M_PI / 180), 0.5);
  EXPECT_TRUE(flag(left, "Facing Right?"));
  EXPECT_TRUE(locked(left));
  EXPECT_FALSE(locked(crate)) << "a wall of actors never allows a wall jump";
  EXPECT_GT(crate->getYVelocity(), 0);
  EXPECT_FALSE(locked(open));
  EXPECT_FALSE(member(open, "Wall Jumping", "Key Released?").asBool()) << "the press used up the release";
  // "Is Wall Jumping?" from the 10th step counted from the jump step, the lock up to the 19th.
  release("Space");
  for (int n = 2; n <= 21; ++n) {
    step();
    EXPECT_EQ(flag(left, "Is Wall Jumping?"), n >= 10) << n;
    EXPECT_EQ(locked(left), n < 20) << n;
    // (From the 21st step walking, free again, turns him to the held "Left".)
    if (n >= 10 && n <= 20) {
      EXPECT_EQ(left->getAnimation(), "Kick R") << n;
    }
  }
}

TEST_F(KitWallJumping, TilesOnBothSidesGiveBothKicksAndTheRightWallTurnsHimLast) {
  const std::string walls =
      R"(, { "x": 160, "y": 0, "points": [[0,0],[33,0],[33,300],[0,300]] },
         { "x": 223, "y": 0, "points": [[0,0],[33,0],[33,300],[0,300]] })";
  start(kitGame(kitCharacter(0, 192, 150, wallJumper()), walls, "", 20));
  const ActorPtr a = kid();
  hold("Left");
  step(4);
  const double vx = a->getXVelocity();
  hold("Space");
  step();
  // Each kick first stops the vertical motion: the sideways parts cancel, the second upward part stays.
  EXPECT_NEAR(a->getXVelocity(), vx + 65 * (std::cos(290 * M_PI / 180) + std::cos(250 * M_PI / 180)), 1e-3);
  EXPECT_NEAR(a->getYVelocity(), 65 * std::sin(250 * M_PI / 180), 1e-3);
  EXPECT_FALSE(flag(a, "Facing Right?"));
}

TEST_F(KitWallJumping, HoldingTheJumpFromTheGroundNeedsAReleaseAndALandingKeepsTheLock) {
  const std::string walls = R"(, { "x": 160, "y": 0, "points": [[0,0],[32,0],[32,448],[0,448]] })";
  start(kitGame(kitCharacter(0, 192, 416, wallJumper(R"({ "Jump Force": 5 })")), walls));
  const ActorPtr a = kid();
  hold("Space");
  hold("Left");
  step(3);
  a->setY(300);  // off the ground, still holding the control
  step(3);
  EXPECT_FALSE(locked(a)) << "no wall jump without a release";
  release("Space");
  step();
  hold("Space");
  step();
  ASSERT_TRUE(locked(a));
  // A small kick: he lands within the lock, which stays while he stands...
  a->setY(414);
  for (int i = 0; i < 15; ++i) {
    step();
    if (flag(a, "On Ground?")) {
      EXPECT_TRUE(locked(a));
    }
  }
  ASSERT_TRUE(flag(a, "On Ground?"));
  step(10);
  EXPECT_TRUE(locked(a));
  // ...and ends in his first airborne step.
  a->setY(300);
  step(2);
  EXPECT_FALSE(locked(a));
}

class KitGroundPound : public KitScenario {};

TEST_F(KitGroundPound, APressInTheAirAfterAJumpHoldsXUntilTheLandingShake) {
  auto pounder = [](const std::string& pound) {
    return std::vector<std::string>{use("Animation Manager"), use("On Ground"), use("Walking"), use("Jumping"),
                                    use("Ground Pound", pound)};
  };
  start(kitGame(kitCharacter(0, 40, 416, pounder("{}")) +
                kitCharacter(1, 140, 416, pounder(R"({ "Down Key Required?": false })")) +
                kitCharacter(2, 240, 416, pounder(R"({ "Down Key": "Enter" })")) +
                kitCharacter(3, 340, 200, pounder("{}"))));
  const ActorPtr withDown = kid(0), alone = kid(1), otherDown = kid(2), dropped = kid(3);
  step(3);
  hold("Space");
  hold("Right");
  step(12);
  release("Space");
  // Without the down control the press starts nothing; it is what the pound control is for.
  tap("Up");
  EXPECT_FALSE(flag(withDown, "Is Ground Pounding?"));
  EXPECT_TRUE(flag(alone, "Is Ground Pounding?"));
  EXPECT_FALSE(flag(dropped, "Is Ground Pounding?")) << "no jump, no pound";
  hold("Down");
  const double vyBefore = withDown->getYVelocity();
  tap("Up");
  EXPECT_TRUE(flag(withDown, "Is Ground Pounding?"));
  EXPECT_FALSE(flag(otherDown, "Is Ground Pounding?"));
  EXPECT_NEAR(withDown->getYVelocity(), vyBefore + 1, 1e-4) << "a force of 0 adds nothing";
  EXPECT_DOUBLE_EQ(withDown->getXVelocity(), 0);
  const double x = withDown->getX();
  EXPECT_EQ(withDown->getAnimation(), "Pound R");
  EXPECT_FALSE(engine().isShaking);
  int landed = 0;
  for (int i = 1; i <= 100 && !landed; ++i) {
    step();
    if (flag(withDown, "On Ground?")) landed = i;
    if (!landed) {
      EXPECT_DOUBLE_EQ(withDown->getX(), x) << "x held while pounding, \"Right\" held all along";
      EXPECT_FALSE(engine().isShaking);
    }
  }
  ASSERT_GT(landed, 0);
  EXPECT_FALSE(flag(withDown, "Is Ground Pounding?"));
  EXPECT_TRUE(engine().isShaking);
  EXPECT_DOUBLE_EQ(engine().shakeIntensity, 0.01);
  step(20);
  EXPECT_FALSE(engine().isShaking) << "0.2 s";
}

TEST_F(KitGroundPound, TheImpulseIsTheForceAndWallSlidingEndsAPoundWithoutAShake) {
  start(kitGame(kitCharacter(0, 440, 416, {use("Animation Manager"), use("On Ground"), use("Jumping"),
                                           use("Ground Pound", R"({ "Down Key Required?": false, "Force": 30 })")})));
  const ActorPtr a = kid();
  step(3);
  hold("Space");
  step(20);
  release("Space");
  step();
  const double vy = a->getYVelocity();
  tap("Up");
  ASSERT_TRUE(flag(a, "Is Ground Pounding?"));
  EXPECT_NEAR(a->getYVelocity(), vy + 1 + 30, 1e-3) << "gravity and the downward impulse";
  a->setActorValue("Is Wall Sliding?", Value(true));
  step();
  EXPECT_FALSE(flag(a, "Is Ground Pounding?"));
  for (int i = 0; i < 100 && !flag(a, "On Ground?"); ++i) step();
  EXPECT_FALSE(engine().isShaking);
}

class KitDuckingSlowdown : public KitScenario {};

TEST_F(KitDuckingSlowdown, TheDuckControlIsTheDuckingValueInTheAirToo) {
  start(kitGame(kitCharacter(0, 96, 100, {use("Animation Manager"), use("Ducking")})));
  const ActorPtr a = kid();
  hold("Down");
  step();
  EXPECT_TRUE(flag(a, "Is Ducking?"));
  EXPECT_EQ(a->getAnimation(), "Duck L");
  release("Down");
  step();
  EXPECT_FALSE(flag(a, "Is Ducking?"));
  EXPECT_EQ(category(a), "");
}

TEST_F(KitDuckingSlowdown, EachStepMultipliesTheSideSpeedByTheFactorOfTheCase) {
  // Floating characters (no gravity, no contacts) with their values set by hand; "Right" is held,
  // so a character steers when its steering controls are "Right" and "Left". Every factor differs
  // from the others, so that each row names the one attribute that applies.
  const std::string factors = R"("Ground Slowdown": 0.9, "Air Slowdown": 0.99, "Ducking Slowdown": 0.8,
      "Moving Air Slowdown": 0.7, "Moving Ground Slowdown": 0.6)";
  struct Row {
    const char* what;
    bool ground, ducking, steered, slope;
    double speed, after;
  };
  const std::vector<Row> rows{
      {"ground", true, false, false, false, 10, 9},
      {"air", false, false, false, false, 10, 9.9},
      {"ducking on the ground", true, true, false, false, 10, 8},
      {"ducking on the ground, steered", true, true, true, false, 10, 8},
      {"ducking in the air", false, true, false, false, 10, 7},
      {"steered in the air", false, false, true, false, 10, 7},
      {"steered on the ground, under the walking limit", true, false, true, false, 20, 20},
      {"steered on the ground, over the walking limit", true, false, true, false, 30, 18},
      {"slope sliding", true, false, false, true, 10, 10},
  };
  std::string actors;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string keys = rows[i].steered ? "" : R"(, "Right Key": "Enter", "Left Key": "Esc")";
    actors += kitCharacter(int(i), 20 + 40 * int(i), 100,
                           {use("Walking", R"({ "Prevent Walking?": true })"),
                            use("Slowdown", "{ " + factors + keys + " }")});
  }
  start(kitGame(actors, "", "", 0));
  hold("Right");
  for (size_t i = 0; i < rows.size(); ++i) {
    const ActorPtr a = kid(int(i));
    a->setActorValue("On Ground?", Value(rows[i].ground));
    a->setActorValue("Is Ducking?", Value(rows[i].ducking));
    if (rows[i].slope) a->setActorValue("Is Slope Sliding?", Value("true"));
    a->setXVelocity(rows[i].speed);
  }
  step();
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(kid(int(i))->getXVelocity(), rows[i].after, 1e-4) << rows[i].what;
}

}  // namespace
}  // namespace scripttest
