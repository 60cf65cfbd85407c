// Every level of the sample game played the way a person replays its table (HumanPlay.h): each
// press up to five steps early or late and held for a tap's length. A level must be won in at least
// 8 of its 10 plays, and the first ten levels of a temple, which teach, in 9; one that falls short
// is named with its share and a losing play's table, ready for `level-solver --try "<table>"
// <scene>`, unless it stands on the list of levels still short, which are printed instead. Each run
// prints each temple's share of plays won. One test per temple, so the temples run side by side.
// Under the sanitizers a level gets only its first few plays, still allowed no more than the two
// losses the full count allows.
//
// Beside it, the model itself on small tables: its offsets and holds stay in their ranges, the
// plays repeat, and two presses of one key never overlap.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "scripts/HumanPlay.h"
#include "scripts/LevelTables.h"

#if defined(__SANITIZE_ADDRESS__)
#define VIRELON_HUMAN_PLAYS_FEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIRELON_HUMAN_PLAYS_FEW 1
#endif
#endif

namespace scripttest {
namespace {

#ifdef VIRELON_HUMAN_PLAYS_FEW
constexpr int kPlaysRun = 4;
#else
constexpr int kPlaysRun = kHumanPlays;
#endif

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
  EXPECT_EQ(offsets, (std::set<int>{-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5}));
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

// A description's tables: the level's own up to the first " | ", and one per wait after it; a
// wait with no table of its own has none, and a malformed token is an error in either.
TEST(HumanPlayModel, WaitingTablesStandAfterTheLevelsOwnTable) {
  const std::string text = "controls: 18+Right 28-Right | after 50: 70+Up 75-Up | after 200: 230+Right";
  EXPECT_EQ(formatControlTable(*parseControlTable(text)), "controls: 18+Right 28-Right");
  EXPECT_EQ(formatControlTable(*parseWaitingTable(text, 50)), "controls: 70+Up 75-Up");
  EXPECT_EQ(formatControlTable(*parseWaitingTable(text, 200)), "controls: 230+Right");
  EXPECT_FALSE(parseWaitingTable(text, 100).has_value());
  EXPECT_FALSE(parseWaitingTable("controls: 18+Right 28-Right", 50).has_value());
  EXPECT_THROW(parseWaitingTable("controls: 1+Up | after 50: 60+Up x", 50), std::runtime_error);
  EXPECT_EQ(formatControlTable(shiftedTable(*parseControlTable(text), 50)), "controls: 68+Right 78-Right");
}

// Levels (by scene id) not yet won in enough human plays since a person's offset grew to five
// steps, by the wait before the first press (0: the level's own table): rooms whose timing is too
// tight for that hand, or that a person who stands still a while at the start can no longer win,
// to be laid out wider or given a table for that wait. The list exists only until they are: its
// levels are printed with their shares on every run and do not fail it, every other level must
// pass, and a listed level that passes fails the run until it is taken off, so the list can only
// shrink.
const std::map<int, std::set<int32_t>> kStillShort = {
    {0,  // the level's own table
     {
         // temple 1
         // temple 2
         // temple 3
         // temple 4
         // temple 5
     }},
    {kHumanWaits[0],  // after 0.5 s
     {
         // temple 1
         // temple 2
         // temple 3
         // temple 4
         // temple 5
     }},
    {kHumanWaits[1],  // after 2 s
     {
         // temple 1
         // temple 2
         // temple 3
         // temple 4
         // temple 5
     }},
};

class HumanPlays : public LevelRunScenario, public ::testing::WithParamInterface<int> {};

TEST_P(HumanPlays, game_EveryLevelIsWonInMostHumanPlaysOfItsTable) {
  const int temple = GetParam();
  const std::string file = "scenes/temple" + std::to_string(temple) + "-levels.json";
  std::vector<LevelScene> levels;
  for (const LevelScene& level : levelScenesOf(sampleDescription())) {
    if (level.file == file) levels.push_back(level);
  }
  ASSERT_EQ(levels.size(), 30u) << file;
  startPacked(samplePackedGame());
  // plays won and played, by the wait before the first press
  std::map<int, std::pair<int, int>> share;
  std::vector<std::string> short_, listed;
  for (const LevelScene& level : levels) {
    for (const int wait : {0, kHumanWaits[0], kHumanWaits[1]}) {
      const std::string waited = wait == 0 ? "" : " after " + std::to_string(wait) + " steps";
      // (a malformed or missing table is the level win test's to report; here it wins no play)
      std::optional<std::vector<ControlEvent>> table;
      try {
        table = tableAfterWait(level.description, wait);
      } catch (const std::exception&) {
        table.reset();
      }
      // a table for a wait makes no press before it
      const bool early = table && std::any_of(table->begin(), table->end(),
                                              [&](const ControlEvent& e) { return e.down && e.step < wait; });
      if (!table || early) {
        short_.push_back("scene " + std::to_string(level.id) + waited +
                         (table ? ": its table presses before step " + std::to_string(wait) : ": no control table"));
        share[wait].second += kPlaysRun;
        continue;
      }
      int wins = 0;
      std::string lost;
      for (int play = 0; play < kPlaysRun; ++play) {
        const auto events = humanPlay(*table, kCheckPlaysSalt, level.id, play);
        seedGameForPlay(kCheckPlaysSalt, level.id, play);
        const LevelOutcome outcome = runLevel(level.id, events, kLevelStepLimit + wait);
        ASSERT_FALSE(HasFatalFailure());
        if (outcome.wonAt > 0) {
          ++wins;
        } else if (lost.empty()) {
          lost = "play " + std::to_string(play) + ": level-solver --try \"" + formatControlTable(events) + "\" " +
                 std::to_string(level.id);
        }
      }
      share[wait].first += wins;
      share[wait].second += kPlaysRun;
      // the first ten levels of a temple teach its objects: they may lose only one play in ten
      const bool teaches = (int(levelNumber()) - 1) % 30 < 10;
      const int needed = teaches ? kHumanWinsNeeded + 1 : kHumanWinsNeeded;
      const std::string named = "scene " + std::to_string(level.id) + " (level " +
                                std::to_string(int(levelNumber())) + ")" + waited + ": won " + std::to_string(wins) +
                                " of " + std::to_string(kPlaysRun);
      const bool listedShort = kStillShort.at(wait).contains(level.id);
      if (kPlaysRun - wins > kHumanPlays - needed) {
        (listedShort ? listed : short_)
            .push_back(named + ", needs " + std::to_string(needed) + " of " + std::to_string(kHumanPlays) + "; " +
                       lost);
      } else if (listedShort && kPlaysRun == kHumanPlays) {
        // judged on every play only: a shortened run may pass a level that the whole run does not
        short_.push_back(named + ": it passes now, take scene " + std::to_string(level.id) + waited +
                         " off the list of levels still short");
      }
    }
  }
  for (const auto& [wait, plays] : share) {
    std::printf("temple %d%s: %d of %d human plays won (%.2f)\n", temple,
                wait == 0 ? "" : (" after " + std::to_string(wait) + " steps").c_str(), plays.first, plays.second,
                double(plays.first) / plays.second);
  }
  std::printf("temple %d: %zu short (%zu of them listed as still short)\n", temple, short_.size() + listed.size(),
              listed.size());
  for (const std::string& line : listed) std::printf("  still short: %s\n", line.c_str());
  std::string report;
  for (const std::string& line : short_) report += "\n  " + line;
  EXPECT_TRUE(short_.empty()) << short_.size()
                              << " levels won in too few human plays, or passing but still listed as short:" << report;
}

INSTANTIATE_TEST_SUITE_P(Temples, HumanPlays, ::testing::Range(1, 6),
                         [](const ::testing::TestParamInfo<int>& info) { return "temple" + std::to_string(info.param); });

}  // namespace
}  // namespace scripttest
