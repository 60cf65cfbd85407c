// The level check's rules (LevelRules.h), each on a small room laid here with its fault planted:
// the rule names the fault, and passes the same room without it. The sample game's levels hold
// none of these faults, so without these rooms a rule switched off would go unseen.
#include <gtest/gtest.h>

#include <functional>

#include "scripts/LevelRules.h"

namespace scripttest {
namespace {

using Seen = LevelRules::Seen;

// A room of 320 x 180 whose only stone is the cell (5, 5), pixels 100 to 120 across and down.
LevelRules roomWithOneStone() {
  LevelRules rules;
  rules.clearRoom(320, 180);
  rules.addSolidCell(5, 5);
  return rules;
}

TEST(LevelRules, AHazardInStoneWhereItShowsOrTwoStepsRunning) {
  LevelRules rules = roomWithOneStone();
  rules.startFollowing("planted");
  rules.follow(1, {{1, "Spike Ball", {100, 100, 20, 20}, true}, {2, "Drop", {85, 105, 10, 10}, true}});
  EXPECT_EQ(rules.solidFaults.size(), 1u);
  EXPECT_TRUE(rules.solidFaults.contains("Spike Ball from (100, 100) in the terrain"));
  // the drop falls into the stone: one step there is its landing, the second a fault
  rules.follow(2, {{2, "Drop", {101, 105, 10, 10}, true}});
  EXPECT_FALSE(rules.solidFaults.contains("Drop from (85, 105) in the terrain"));
  rules.follow(3, {{2, "Drop", {101, 106, 10, 10}, true}});
  EXPECT_TRUE(rules.solidFaults.contains("Drop from (85, 105) in the terrain"));
}

TEST(LevelRules, AMovingSolidThroughADoorOrTheExit) {
  LevelRules rules;
  rules.clearRoom(320, 180);
  rules.exit = {200, 60, 20, 40};
  rules.startFollowing("planted");
  const Seen door{2, "Door", {100, 80, 20, 40}, false, false, true};
  for (int t = 1; t <= 4; ++t) {
    rules.follow(t, {{1, "Slab", {20.0 * (t - 1), 100, 40, 10}, false, true}, door});
  }
  EXPECT_TRUE(rules.solidFaults.empty()) << ::testing::PrintToString(rules.solidFaults);
  rules.follow(5, {{1, "Slab", {80, 100, 40, 10}, false, true}, door});
  EXPECT_TRUE(rules.solidFaults.contains("Slab from (0, 100) through Door from (100, 80)"));
  // a lift rising into the exit's arch
  rules.follow(6, {{3, "Lift", {200, 110, 20, 10}, false, true}});
  rules.follow(7, {{3, "Lift", {200, 95, 20, 10}, false, true}});
  EXPECT_TRUE(rules.solidFaults.contains("Lift from (200, 110) over the exit"));
  EXPECT_EQ(rules.solidFaults.size(), 2u);
}

TEST(LevelRules, ASolidThingLaidIntoTheStoneOrIntoAnother) {
  LevelRules rules = roomWithOneStone();
  rules.startFollowing("planted");
  // a block standing on the stone, one sunk half into it, and two laid in one place; the one
  // standing clear touches the stone by less than the contact depth
  rules.follow(1, {{1, "Block A", {100, 60.5, 20, 40}, false, false, true},
                   {2, "Block B", {140, 100, 20, 40}, false, false, true},
                   {3, "Block C", {100, 90, 20, 40}, false, false, true},
                   {4, "Block D", {200, 40, 20, 40}, false, false, true},
                   {5, "Block E", {200, 40, 20, 40}, false, false, true}});
  EXPECT_EQ(rules.laidFaults, (std::set<std::string>{"Block C from (100, 90) in the terrain, cell (5, 5)",
                                                      "Block A from (100, 61) laid into Block C from (100, 90)",
                                                      "Block D from (200, 40) laid into Block E from (200, 40)"}))
      << ::testing::PrintToString(rules.laidFaults);
  // where they stand later (a block pushed, or fallen) is the moving rule's to judge
  rules.follow(2, {{1, "Block A", {100, 60.5, 20, 40}, false, false, true}, {2, "Block B", {116, 100, 20, 40}, false, false, true}});
  EXPECT_EQ(rules.laidFaults.size(), 3u);
}

TEST(LevelRules, ASolidThingLaidIntoAnotherThatTheWorldsFirstStepPushesClear) {
  LevelRules rules = roomWithOneStone();
  rules.startFollowing("planted");
  // a box laid half into the block standing over it and another sunk into the stone, a door laid
  // clear beside the stone: Box2D's first step pushes the boxes out, so that where they first
  // show they stand clear
  const Seen block{1, "Block", {40, 60, 20, 20}, false, false, true};
  const Seen door{4, "Door", {120, 60, 20, 40}, false, false, true};
  rules.lay({block, {2, "Box", {40, 70, 20, 20}, false, false, true, false, true},
             {3, "Box", {100, 90, 20, 20}, false, false, true, false, true}, door});
  rules.follow(1, {block, {2, "Box", {40, 80, 20, 20}, false, false, true, false, true},
                   {3, "Box", {100, 80, 20, 20}, false, false, true, false, true}, door});
  EXPECT_EQ(rules.laidFaults, (std::set<std::string>{"Block from (40, 60) laid into Box from (40, 70)",
                                                      "Box from (100, 90) in the terrain, cell (5, 5)"}))
      << ::testing::PrintToString(rules.laidFaults);
}

TEST(LevelRules, AColumnDrawnThroughByWhatMovesOrInADoorFrame) {
  LevelRules rules;
  rules.clearRoom(320, 180);
  rules.frames = {{"pillar tile at cell (5, 3)", {100, 60, 20, 20}, LevelRules::Frame::kColumn},
                  {"pillar tile at cell (9, 3)", {180, 60, 20, 20}, LevelRules::Frame::kColumn},
                  {"Door at (180, 40)", {180, 40, 20, 40}, LevelRules::Frame::kDoor}};
  rules.startFollowing("planted");
  // a slab going to and fro under the first column, then rising into it
  rules.follow(1, {{1, "Slab", {60, 82, 40, 10}, false, true}});
  rules.follow(2, {{1, "Slab", {80, 82, 40, 10}, false, true}});
  rules.checkFrames();
  EXPECT_EQ(rules.frameFaults, std::set<std::string>{"pillar tile at cell (9, 3) against Door at (180, 40)"});
  rules.follow(3, {{1, "Slab", {80, 70, 40, 10}, false, true}});
  rules.checkFrames();
  EXPECT_TRUE(rules.frameFaults.contains("pillar tile at cell (5, 3) drawn through by Slab from (60, 82)"));
}

TEST(LevelRules, SpikesOverAHoleTeethIntoStoneAndAPropAtAPitsEdge) {
  LevelRules rules;
  rules.clearRoom(320, 180);
  // a floor two cells deep over columns 0 to 5, a pit of spikes a cell lower in column 6, a
  // ceiling cell at (10, 3) over a spike block whose teeth point up
  for (int c = 0; c <= 6; ++c) rules.addSolidCell(c, 8);
  for (int c = 0; c <= 5; ++c) rules.addSolidCell(c, 7);
  rules.addSolidCell(10, 3);
  const SpikeBlockPicture teethUp{true, 0, 19, 0, 19};
  const LevelRules::Standing spikes{"Spike Trap", {120, 140, 20, 20}, LevelRules::Standing::kPit};
  rules.checkStanding({spikes, {"Torch", {20, 110, 20, 30}, LevelRules::Standing::kFloorProp},
                       {"Spike Block", {200, 100, 20, 20}, LevelRules::Standing::kSpikeBlock}},
                      teethUp);
  EXPECT_TRUE(rules.standFaults.empty()) << ::testing::PrintToString(rules.standFaults);
  rules.checkStanding({spikes, {"Spike Trap", {140, 140, 20, 20}, LevelRules::Standing::kPit},
                       {"Torch", {100, 110, 20, 30}, LevelRules::Standing::kFloorProp},
                       {"Spike Block", {200, 80, 20, 20}, LevelRules::Standing::kSpikeBlock}},
                      teethUp);
  EXPECT_EQ(rules.standFaults, (std::set<std::string>{"Spike Trap at (140, 140) over a hole", "Torch at a pit's edge",
                                                      "Spike Block at (200, 80) with its teeth into cell (10, 3)"}));
}

// A basin three cells wide in columns 6 to 8 over a floor in row 8, its walls in columns 5 and 9
// from row 6 down, its stone drawn on layer 1 (the middle one).
LevelRules roomWithABasin() {
  LevelRules rules;
  rules.clearRoom(320, 180);
  for (int col = 0; col < 16; ++col) rules.addSolidCell(col, 8, 1);
  for (const int col : {5, 9}) {
    rules.addSolidCell(col, 6, 1);
    rules.addSolidCell(col, 7, 1);
  }
  rules.startFollowing("planted");
  return rules;
}

TEST(LevelRules, WaterOverOpenAirBesideItOrInsideTheStone) {
  // in its basin, drawn behind the stone (layer 2) or in front of it: no fault; drained behind the
  // basin's floor, what shows of it is still in the basin
  LevelRules rules = roomWithABasin();
  rules.checkLiquids(1, {{"Water", {120, 120, 60, 40}, 2}, {"Water", {120, 120, 60, 40}, 0}});
  rules.checkLiquids(2, {{"Water", {120, 150, 60, 40}, 2}, {"Water", {120, 168, 60, 40}, 2}});
  EXPECT_TRUE(rules.liquidFaults.empty()) << ::testing::PrintToString(rules.liquidFaults);
  // a row taller it stands over the walls' tops, beside open air
  rules.checkLiquids(3, {{"Water", {120, 100, 60, 60}, 2}});
  EXPECT_TRUE(rules.liquidFaults.contains("Water in the planted run beside open air at cell (5, 5)"));
  EXPECT_TRUE(rules.liquidFaults.contains("Water in the planted run beside open air at cell (9, 5)"));
  EXPECT_EQ(rules.liquidFaults.size(), 2u) << ::testing::PrintToString(rules.liquidFaults);
  // drained in front of the stone it is drawn over the basin's floor
  rules = roomWithABasin();
  rules.checkLiquids(4, {{"Water", {120, 150, 60, 40}, 1}});
  EXPECT_TRUE(rules.liquidFaults.contains("Water in the planted run inside the solid cell (6, 8)"));
  // a free-standing block of water on the floor, and a pool hanging over a pit
  rules = roomWithABasin();
  rules.checkLiquids(5, {{"Water", {220, 120, 60, 40}, 2}});
  EXPECT_TRUE(rules.liquidFaults.contains("Water in the planted run beside open air at cell (10, 6)"));
  rules = roomWithABasin();
  rules.checkLiquids(6, {{"Water", {120, 100, 60, 20}, 2}});
  EXPECT_TRUE(rules.liquidFaults.contains("Water in the planted run over open air in column 7"));
  EXPECT_EQ(rules.liquidFaults.at("Water in the planted run over open air in column 7"), "from step 6 at (120, 100)");
}

TEST(LevelRules, ASwitchWithNothingUnderItABlockOverhangingAndASprouterUnderTheCeiling) {
  using Resting = LevelRules::Resting;
  LevelRules rules;
  rules.clearRoom(320, 180);
  for (int col = 0; col < 16; ++col) rules.addSolidCell(col, 0);  // the ceiling
  for (int col = 0; col < 5; ++col) rules.addSolidCell(col, 7);   // a floor, a pit right of it
  rules.addSolidCell(10, 4);                                      // a one-cell pillar
  rules.checkResting({{"switch", {60, 132, 20, 8}, Resting::kOnFloor},
                      {"cart", {80, 121, 20, 18}, Resting::kOnFloor},  // its middle over the floor's last cell
                      {"block", {200, 60, 20, 20}, Resting::kOnShelf},
                      {"sprouter", {100, 20, 20, 9}, Resting::kHanging}});
  EXPECT_TRUE(rules.restFaults.empty()) << ::testing::PrintToString(rules.restFaults);
  rules.checkResting({{"switch over the pit", {100, 132, 20, 8}, Resting::kOnFloor},
                      {"cart floating", {40, 117, 20, 20}, Resting::kOnFloor},
                      {"block overhanging", {200, 60, 32, 20}, Resting::kOnShelf},
                      {"sprouter hanging low", {140, 31, 20, 9}, Resting::kHanging}});
  EXPECT_TRUE(rules.restFaults.contains("switch over the pit with nothing under it at x 110 (its foot at y 140)"));
  EXPECT_TRUE(rules.restFaults.contains("cart floating with nothing under it at x 50 (its foot at y 137)"));
  EXPECT_TRUE(rules.restFaults.contains("block overhanging with nothing under it at x 229 (its foot at y 80)"));
  EXPECT_TRUE(rules.restFaults.contains("sprouter hanging low not against a ceiling over its middle (its top at y 31)"));
  EXPECT_EQ(rules.restFaults.size(), 4u) << ::testing::PrintToString(rules.restFaults);
}

TEST(LevelRules, TheIdleExplorerKilledEarlyNotStartedAgainOrOutOfTheRoom) {
  struct Run {
    int diedAt, startedAgainAt;  // -1: never
    std::string wrongFrom;       // what is wrong with him from step 300 on, while alive
    std::string fault;
  };
  const Run runs[] = {
      {-1, -1, "", ""},
      {500, 560, "", ""},
      {100, 160, "", "killed at step 100, within four seconds of the start"},
      {500, -1, "", "killed at step 500 and the level not started again"},
      {-1, -1, "alive outside the stage at (330, 40)", "alive outside the stage at (330, 40) at step 300"},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.fault);
    IdleJudge judge(0);
    for (int t = 1; t <= 1000; ++t) {
      const bool dead = run.diedAt >= 0 && t >= run.diedAt;
      const bool again = run.startedAgainAt >= 0 && t >= run.startedAgainAt;
      if (judge.step(t, false, dead ? 1 : 0, again, t >= 300 && !dead ? run.wrongFrom : "")) break;
    }
    EXPECT_EQ(judge.fault, run.fault);
  }
  IdleJudge won(0);
  EXPECT_TRUE(won.step(7, true, 0, false, ""));
  EXPECT_EQ(won.fault, "won with no input at step 7");
}

TEST(LevelRules, AWinningRunThatMeetsNoneOfItsObjects) {
  // the explorer runs right along y 100 at 2 px a step from x 0; each row is one object's place
  // at each step, and whether the run meets it
  struct Row {
    const char* what;
    bool hazard;
    std::function<SceneBox(int)> at;
    bool met;
  };
  const Row rows[] = {
      {"a plank he runs over", false, [](int) { return SceneBox{60, 118, 40, 10}; }, true},
      {"a plank 3 px under his way", false, [](int) { return SceneBox{60, 121, 40, 10}; }, false},
      {"spikes 8 px over his way", true, [](int) { return SceneBox{60, 72, 20, 20}; }, true},
      {"spikes 15 px over his way", true, [](int) { return SceneBox{60, 65, 20, 20}; }, false},
      // a drop falling through his row at 30 px a step, some steps after he was last within 10 px of
      // its column (at step 40): a little less than the steps a press may be off, and a little more
      {"a drop soon after him", true, [](int t) { return SceneBox{60, 100 + 30.0 * (t - 35 - LevelRules::kOffBy), 10, 10}; }, true},
      {"a drop later after him", true, [](int t) { return SceneBox{60, 100 + 30.0 * (t - 45 - LevelRules::kOffBy), 10, 10}; }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LevelRules rules;
    rules.startMeeting();
    for (int t = 1; t <= 160; ++t) rules.meet(t, {2.0 * t, 100, 10, 18}, {{1, row.what, row.at(t), row.hazard}});
    EXPECT_TRUE(rules.sawAny());
    EXPECT_EQ(rules.metAny(), row.met) << rules.closestApproaches();
  }
  LevelRules empty;
  empty.startMeeting();
  empty.meet(1, {0, 100, 10, 18}, {});
  EXPECT_FALSE(empty.metAny());
  EXPECT_EQ(empty.closestApproaches(), "none");
}

TEST(LevelRules, TheExplorerInsideTheStoneOrOutsideTheStage) {
  const LevelRules rules = roomWithOneStone();
  EXPECT_EQ(rules.explorerFault({60, 100, 10, 18}), "");
  EXPECT_EQ(rules.explorerFault({105, 100, 10, 18}), "alive inside the terrain at (105, 100) cell (5, 5)");
  EXPECT_EQ(rules.explorerFault({-30, 100, 10, 18}), "alive outside the stage at (-30, 100)");
}

}  // namespace
}  // namespace scripttest
