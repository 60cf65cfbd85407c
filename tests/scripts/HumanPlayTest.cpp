// The human player model (HumanPlay.h) on small tables: its offsets and holds stay in their
// ranges, the plays repeat, and two presses of one key never overlap.
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "scripts/HumanPlay.h"
#include "scripts/LevelTables.h"

namespace scripttest {
namespace {

TEST(HumanPlayModel, PressesMoveAndHoldWithinTheirRangesAndPlaysRepeat) {
  const std::vector<ControlEvent> table = {{20, "Right", true}, {22, "Right", false}, {40, "Up", true},
                                           {70, "Up", false},   {90, "Left", true}};
  std::set<int> offsets, taps;
  for (int play = 0; play < 200; ++play) {
    const auto events = humanPlay(table, kCheckPlaysSalt, 14, play);
    EXPECT_EQ(formatControlTable(events), formatControlTable(humanPlay(table, kCheckPlaysSalt, 14, play)));
    const auto presses = pressesOf(events);
    ASSERT_EQ(presses.size(), 3u) << formatControlTable(events);
    for (const TablePress& p : presses) {
      if (p.control == "Right") {
        offsets.insert(p.down - 20);
        taps.insert(p.up - p.down);
      } else if (p.control == "Up") {
        EXPECT_EQ(p.up - p.down, 30) << "a hold longer than a tap is kept";
      } else {
        EXPECT_EQ(p.up, std::numeric_limits<int>::max()) << "a key the table never lets go stays held";
      }
    }
  }
  EXPECT_EQ(offsets, (std::set<int>{-3, -2, -1, 0, 1, 2, 3}));
  EXPECT_EQ(taps, (std::set<int>{6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  // another level, another play or the solver's salt: other plays
  std::set<std::string> differ;
  for (const auto& [salt, scene, play] : {std::tuple{kCheckPlaysSalt, 14, 0}, std::tuple{kCheckPlaysSalt, 15, 0},
                                          std::tuple{kCheckPlaysSalt, 14, 1}, std::tuple{kSolverPlaysSalt, 14, 0}}) {
    std::string plays;
    for (int i = 0; i < 4; ++i) plays += formatControlTable(humanPlay(table, salt, scene, play + 10 * i));
    differ.insert(plays);
  }
  EXPECT_EQ(differ.size(), 4u);
}

// Presses of one key that meet, and presses moved before the level's first step, as a person
// makes them: each key down and up in turn, nothing before step 1.
TEST(HumanPlayModel, PressesOfOneKeyComeInTurnAndNoneBeforeTheFirstStep) {
  struct Case {
    const char* table;
    int moved;  // steps every press is moved by first
    const char* played;
  };
  for (const Case& c : {
           // the first held into the second: let go a step before it
           Case{"controls: 10+Up 30-Up 20+Up 24-Up", 0, "controls: 10+Up 19-Up 20+Up 24-Up"},
           // moved onto one step: the second two steps after the first
           Case{"controls: 10+Up 12-Up 10+Up 12-Up", 0, "controls: 10+Up 11-Up 12+Up 14-Up"},
           // moved past each other: taken in the order they now come
           Case{"controls: 15+Up 17-Up 12+Up 20-Up", 0, "controls: 12+Up 14-Up 15+Up 17-Up"},
           // before the first step: at step 1, with its hold
           Case{"controls: 3+Right 9-Right 5+Up 8-Up", -5, "controls: 1+Right 1+Up 4-Up 7-Right"},
           // a key held to the end, pressed again: let go and pressed
           Case{"controls: 5+Left 40+Left 44-Left", 0, "controls: 5+Left 39-Left 40+Left 44-Left"},
       }) {
    const auto parsed = parseControlTable(c.table);
    ASSERT_TRUE(parsed.has_value());
    std::vector<TablePress> presses = pressesOf(*parsed);
    for (TablePress& p : presses) {
      p.down += c.moved;
      if (p.up != std::numeric_limits<int>::max()) p.up += c.moved;
    }
    EXPECT_EQ(formatControlTable(tableOfPresses(asAPersonPresses(presses))), c.played) << c.table;
  }
  // and in plays of a table whose presses crowd: a key's presses never overlap
  const auto crowded = *parseControlTable("controls: 1+Up 3-Up 3+Up 5-Up 4+Right 6-Right 5+Right 7-Right");
  for (int play = 0; play < 100; ++play) {
    const auto events = humanPlay(crowded, kCheckPlaysSalt, 99, play);
    std::map<std::string, bool> held;
    for (const ControlEvent& e : events) {
      EXPECT_GE(e.step, 1);
      EXPECT_NE(held[e.control], e.down) << formatControlTable(events);
      held[e.control] = e.down;
    }
  }
}

}  // namespace
}  // namespace scripttest
