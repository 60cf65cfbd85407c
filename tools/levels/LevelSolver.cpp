// level-solver: finds a control table that wins a level scene of the sample game, on the headless
// engine and with the harness the win test uses (tests/scripts/LevelTables.h). The command line,
// its exit codes and its output are those of kUsage below; the harness's test framework runs
// underneath, out of sight.
//
// For each scene it first plays the table the scene's description carries; when that wins (and
// the table cut short does not), the table is kept. Otherwise it searches: a decision point is a
// table and a later step; from each point it tries a press of Up, Right and Left (held two steps)
// and samples the character's state after it, best points (nearest the goal, soonest) first, a
// state seen before (position, speed, half-second of time) not again. A found table is shortened
// while a shorter one still wins. A table (the scene's own or a found one) is then made one for a
// person: each press held for a tap's length and put in the middle of the steps at which it
// wins; it is kept only when a person's replays of it (tests/scripts/HumanPlay.h, on the solver's
// own seeds) win in at least 8 of 10 (9 in the first ten levels of a temple) in each of four sets
// of ten, and it does not win with its last press cut. No table is written with a press let go
// sooner than a person's shortest tap (6 steps): the table as it stands is tried with its shorter
// presses held that long. --start searches only tables that begin with the presses given (for a
// level whose author wants the way to pass something the shortest way would miss, such as a floor
// switch by the start); --try plays the table given instead and traces the character's position
// and speed (for writing tables that must lose, such as a death); --routes plays each scene's own
// table and writes the 20-px cells the explorer's figure covers on the way (make_levels.py keeps
// the props off them); --plays plays the level check's ten human plays of each scene's own table
// (the same plays, on the check's seeds) and writes each with its outcome, for replaying one
// elsewhere, in a window say (with --wait, those of the table the check plays for a person who
// waits). --wait finds the table for a person who stands still that long at the start: the
// scene's table for that wait, or its own table moved later by the wait and then by up to three
// seconds more (a room that moves comes round to the same moment a period later), each made one
// for a person as above with no press before the wait; else a search that starts after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/Trace.h"
#include "scripts/HumanPlay.h"
#include "scripts/LevelTables.h"

namespace {

constexpr const char* kUsage =
    "usage: level-solver [--budget RUNS] [--start TABLE] [--wait SECONDS] [--out FILE] SCENE_ID...\n"
    "       level-solver --try TABLE [--limit SECONDS] [--out FILE] SCENE_ID...\n"
    "       level-solver --routes FILE SCENE_ID...\n"
    "       level-solver --plays [--wait SECONDS] [--out FILE] SCENE_ID...\n"
    "Plays level scenes of the sample game (scenes that carry the level behaviour) on the headless\n"
    "engine. A table is \"controls: <step>+<control> <step>-<control> ...\" (+ press, - release).\n"
    "  SCENE_ID         a level scene's id\n"
    "  --budget RUNS    the most runs the search takes for a scene (default 1500)\n"
    "  --start TABLE    searches only tables that begin with these presses\n"
    "  --wait SECONDS   finds the table for a person who stands still that long at the start (0.5,\n"
    "                   2): its line says \"<id> after <steps>: ...\", no press before that step\n"
    "  --out FILE       the results go to FILE instead of standard output, one line per scene:\n"
    "                   \"<id> controls: ...\" or \"<id> unsolved\" (with --try: \"<id> won at step N\",\n"
    "                   \"<id> lost (died at step N)\" or \"<id> lost\" when time ran out)\n"
    "  --try TABLE      plays TABLE on each scene instead of searching, tracing the explorer's\n"
    "                   position and speed on standard error\n"
    "  --limit SECONDS  the game time --try plays before the level counts as lost (default 15)\n"
    "  --routes FILE    plays each scene's own table and writes into FILE the 20-px cells the\n"
    "                   explorer covers: \"<id> <row>,<col> ...\", renewing those scenes' lines\n"
    "                   and keeping the other scenes' lines in FILE\n"
    "  --plays          plays the level check's ten human plays of each scene's own table, one line\n"
    "                   a play: \"<id> play <n> won at step N: controls: ...\" (or \"lost ...\");\n"
    "                   with --wait, those of the table the check plays for that wait\n"
    "  --trace          lets the engine's trace lines through to standard error\n"
    "Environment: LEVEL_SOLVER_TRIAL=1 plays --try as in a time trial.\n"
    "Exit code: 0 when every scene is solved (with --try: won; with --routes: won by its table;\n"
    "with --plays: every play won), 1 when one is not, 2 for a wrong call (an unknown option or\n"
    "scene, a missing value).\n";

std::vector<int32_t> gScenes;
int gBudget = 1500;
std::string gTry;
int gTrySteps = 1500;  // 15 s of game time
std::string gRoutes;
bool gPlays = false;
std::vector<scripttest::ControlEvent> gStart;
int gWait = 0;  // steps a waiting table makes no press before
// Where the result lines go, and whether every scene came out as asked (solved, won).
std::ostream* gResults = &std::cout;
bool gAllDone = true;

struct Point {
  double priority;
  int order;
  std::vector<scripttest::ControlEvent> table;
  int step;
  int mask;     // 1: an up dash can start, 2: a sideways dash can start
  int presses;  // presses in the table
  bool operator<(const Point& o) const { return priority != o.priority ? priority > o.priority : order > o.order; }
};

// How a run ended, as a result line says it.
std::string outcomeText(const scripttest::LevelOutcome& outcome) {
  if (outcome.wonAt > 0) return "won at step " + std::to_string(outcome.wonAt);
  if (outcome.died) return "lost (died at step " + std::to_string(outcome.steps) + ")";
  return "lost";
}

class Solver : public scripttest::LevelRunScenario {
 protected:
  static constexpr int32_t kGoal = 510;
  static constexpr const char* kController = "Vosk Controls 4 Swimming";

  std::vector<scripttest::ControlEvent> withPress(std::vector<scripttest::ControlEvent> table, int at,
                                                 const std::string& control) {
    table.push_back({at, control, true});
    table.push_back({at + 2, control, false});
    std::stable_sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.step < b.step; });
    return table;
  }

  bool wins(int32_t scene, const std::vector<scripttest::ControlEvent>& table) {
    return runLevel(scene, table).wonAt > 0;
  }

  // The human plays (HumanPlay.h, on the solver's own seeds, not the level check's) of a table
  // that win, of the first `plays`.
  int humanWins(int32_t scene, const std::vector<scripttest::ControlEvent>& table, int plays, int first = 0) {
    int won = 0;
    for (int play = first; play < first + plays; ++play) {
      scripttest::seedGameForPlay(scripttest::kSolverPlaysSalt, scene, play);
      won += wins(scene, scripttest::humanPlay(table, scripttest::kSolverPlaysSalt, scene, play));
    }
    return won;
  }
  // Whether a table is one to keep: won in at least 8 of 10 human plays on the solver's seeds,
  // in each of four sets of ten, and not won with its last press cut. Four sets because a table
  // a person wins only three times in four passes a set of ten about half the time, and the
  // check's ten plays as often: with two sets, about one such table in seven was kept and passed
  // the check. The sets also cover a level whose clock starts a step or two off the harness's
  // count, and a person's slower hand.
  static constexpr int kKeptSets = 4;
  bool keeps(int32_t scene, const std::vector<scripttest::ControlEvent>& table) {
    if (!wins(scene, table)) return false;
    // the first ten levels of a temple teach: they may lose only one play in ten
    const int needed = scripttest::kHumanWinsNeeded + ((int(levelNumber()) - 1) % 30 < 10 ? 1 : 0);
    for (int set = 0; set < kKeptSets; ++set)
      if (humanWins(scene, table, scripttest::kHumanPlays, set * scripttest::kHumanPlays) < needed) return false;
    return !wins(scene, scripttest::withoutLastPress(table));
  }

  // A table's presses with the given holds, as a table.
  static std::vector<scripttest::ControlEvent> tableOf(const std::vector<scripttest::TablePress>& presses) {
    return scripttest::tableOfPresses(presses);
  }
  // Presses `from` on moved by `by` steps (a later press keeps its time after the one before).
  static std::vector<scripttest::TablePress> movedFrom(std::vector<scripttest::TablePress> presses, size_t from,
                                                       int by) {
    for (size_t i = from; i < presses.size(); ++i) {
      presses[i].down += by;
      if (presses[i].up != std::numeric_limits<int>::max()) presses[i].up += by;
    }
    return presses;
  }

  // The table with its presses held for a person's length and each in the middle of the steps
  // at which it wins: press by press in order, the press (with the ones after it, which keep
  // their times after it) is moved a step at a time early and late until the table loses, and
  // put halfway between the last winning steps either side (looking no further than 16 steps
  // each way: wider than a person's offset needs). Each press first holds for a tap (10 steps);
  // where that window is narrow it also tries a long tap (15) and a quick one (6) and keeps the
  // hold with the widest window. Nothing when no hold of a press wins where the press stands.
  std::optional<std::vector<scripttest::ControlEvent>> centred(int32_t scene,
                                                              const std::vector<scripttest::ControlEvent>& table) {
    constexpr int kReach = 16, kWide = 2 * 8;
    std::vector<scripttest::TablePress> presses = scripttest::pressesOf(table);
    for (size_t i = 0; i < presses.size(); ++i) {
      int bestWidth = -1;
      std::vector<scripttest::TablePress> best;
      for (const int hold : {10, 15, 6}) {
        if (bestWidth >= kWide) break;
        std::vector<scripttest::TablePress> tried = presses;
        tried[i].up = tried[i].down + hold;
        auto winsBy = [&](int by) {
          if (tried[i].down + by < std::max(1, gWait)) return false;
          return wins(scene, tableOf(scripttest::asAPersonPresses(movedFrom(tried, i, by))));
        };
        if (!winsBy(0)) continue;
        int late = 0, early = 0;
        while (late < kReach && winsBy(late + 1)) ++late;
        while (early < kReach && winsBy(-(early + 1))) ++early;
        if (late + early > bestWidth) {
          bestWidth = late + early;
          best = movedFrom(tried, i, (late - early) / 2);
        }
      }
      if (bestWidth < 0) return std::nullopt;
      presses = scripttest::asAPersonPresses(best);
    }
    return tableOf(presses);
  }

  // The table with each press nudged (alone, up to four steps either way) and held (a quick, a
  // plain or a long tap) where that wins more human plays: a press whose window is lopsided, or
  // narrower with one hold than another, ends where a person's offsets land most often in it.
  // The plays scored are 40 of the solver's own that the keeping rule does not use, so a table is
  // not judged on the plays it was fitted to.
  std::vector<scripttest::ControlEvent> polished(int32_t scene, const std::vector<scripttest::ControlEvent>& table) {
    constexpr int kScored = 4 * scripttest::kHumanPlays, kFirstScored = kKeptSets * scripttest::kHumanPlays;
    std::vector<scripttest::TablePress> presses = scripttest::pressesOf(table);
    int best = humanWins(scene, table, kScored, kFirstScored);
    for (size_t i = 0; i < presses.size() && best < kScored; ++i) {
      std::vector<scripttest::TablePress> bestPresses = presses;
      for (const int by : {0, -2, 2, -4, 4}) {
        for (const int hold : {6, 10, 15}) {
          std::vector<scripttest::TablePress> tried = presses;
          if (tried[i].down + by < std::max(1, gWait)) continue;
          tried[i].down += by;
          tried[i].up = tried[i].down + hold;
          const auto candidate = tableOf(scripttest::asAPersonPresses(tried));
          const int won = humanWins(scene, candidate, kScored, kFirstScored);
          if (won > best) {
            best = won;
            bestPresses = tried;
          }
        }
      }
      presses = scripttest::asAPersonPresses(bestPresses);
    }
    return tableOf(presses);
  }

  // The table with every press it lets go held at least a person's shortest tap.
  static std::vector<scripttest::ControlEvent> heldForATap(const std::vector<scripttest::ControlEvent>& table) {
    std::vector<scripttest::TablePress> presses = scripttest::pressesOf(table);
    for (scripttest::TablePress& p : presses) {
      if (p.up != std::numeric_limits<int>::max()) p.up = std::max(p.up, p.down + scripttest::kHumanTapMin);
    }
    return tableOf(scripttest::asAPersonPresses(presses));
  }

  // The best of a table (its presses held for a tap at least), its centred form and (where the
  // better of those loses some of 40 human plays but wins at least 24) that polished for a person:
  // the one won in more of 40 human plays, when it is one to keep.
  std::optional<std::vector<scripttest::ControlEvent>> forAPerson(int32_t scene,
                                                                 const std::vector<scripttest::ControlEvent>& table) {
    constexpr int kPlays = 4 * scripttest::kHumanPlays;
    int bestWins = -1, bestAny = -1;
    std::optional<std::vector<scripttest::ControlEvent>> best;
    std::vector<scripttest::ControlEvent> bestTried = heldForATap(table);
    auto consider = [&](const std::vector<scripttest::ControlEvent>& candidate) {
      // a press a person cannot make so short is never written
      if (!scripttest::pressesShorterThanATap(candidate).empty()) return;
      const int won = humanWins(scene, candidate, kPlays);
      if (won > bestAny) {
        bestAny = won;
        bestTried = candidate;
      }
      if (won <= bestWins || !keeps(scene, candidate)) return;
      std::fprintf(stderr, "  %s: %d of %d human plays\n", scripttest::formatControlTable(candidate).c_str(), won, kPlays);
      bestWins = won;
      best = candidate;
    };
    consider(heldForATap(table));
    if (const auto c = centred(scene, table)) consider(*c);
    if (bestAny < kPlays && bestAny >= kPlays * 3 / 5) consider(polished(scene, bestTried));
    return best;
  }

  // The shortest prefix of presses (dropping presses from the end) that still wins; a table whose
  // cut-short form does not win.
  std::vector<scripttest::ControlEvent> shortened(int32_t scene, std::vector<scripttest::ControlEvent> table) {
    for (;;) {
      const auto cut = scripttest::withoutLastPress(table);
      if (cut.size() == table.size() || !wins(scene, cut)) return table;
      table = cut;
    }
  }

  // A table as it is written: the level's own ("controls: ..."), or one for the wait ("after
  // <steps>: ...").
  static std::string written(const std::vector<scripttest::ControlEvent>& table) {
    const std::string tokens = scripttest::formatControlTable(table);
    return gWait == 0 ? tokens : "after " + std::to_string(gWait) + ":" + tokens.substr(std::strlen("controls:"));
  }

  // The table for the wait made from the scene's own tables: the one it holds for the wait, then
  // its own table moved later by the wait and up to three seconds more. Every moved table that
  // wins is scored on ten human plays (of the solver's plays the keeping rule does not use); the
  // best few, the least moved first among equals, are made ones for a person.
  std::optional<std::string> waitingFromOwn(int32_t scene, const std::string& description) {
    if (const auto given = scripttest::parseWaitingTable(description, gWait); given && wins(scene, *given)) {
      if (const auto kept = forAPerson(scene, *given)) return written(*kept);
    }
    const auto own = scripttest::parseControlTable(description);
    if (!own || own->empty()) return std::nullopt;
    constexpr int kReach = 300, kTried = 4, kScoredFrom = 8 * scripttest::kHumanPlays;
    std::vector<std::pair<int, int>> scored;  // (-wins, later by)
    for (int later = 0; later <= kReach; ++later) {
      const auto moved = scripttest::shiftedTable(*own, gWait + later);
      if (!wins(scene, moved)) continue;
      scored.emplace_back(-humanWins(scene, moved, scripttest::kHumanPlays, kScoredFrom), later);
    }
    std::sort(scored.begin(), scored.end());
    for (size_t i = 0; i < scored.size() && i < size_t(kTried); ++i) {
      if (const auto kept = forAPerson(scene, scripttest::shiftedTable(*own, gWait + scored[i].second)))
        return written(*kept);
    }
    return std::nullopt;
  }

  std::string solve(int32_t scene, const std::string& description) {
    if (!gTry.empty()) {
      if (std::getenv("LEVEL_SOLVER_TRIAL")) {
        virelon::behavior::Script::setGameAttribute("Time Trial Mode", core::Value(1));
        virelon::behavior::Script::setGameAttribute("Collapse Counter On", core::Value(true));
      }
      const auto table = *scripttest::parseControlTable(gTry);
      const auto outcome = runLevel(scene, table, gTrySteps, [&](int t) {
        const scripttest::ActorPtr me = firstOfType(kCharacterType);
        if (me && (t % 5 == 0 || t > 40)) std::fprintf(stderr, "%d: %.1f %.1f v %.2f %.2f\n", t, me->getX(false), me->getY(false), me->getXVelocity(), me->getYVelocity());
        return false;
      });
      return outcomeText(outcome);
    }
    if (gWait > 0) {
      if (const auto kept = waitingFromOwn(scene, description)) return *kept;
    } else if (const auto given = scripttest::parseControlTable(description)) {
      const bool begins = given->size() >= gStart.size() && std::equal(gStart.begin(), gStart.end(), given->begin(), [](const auto& a, const auto& b) {
        return a.step == b.step && a.control == b.control && a.down == b.down;
      });
      if (begins && wins(scene, *given)) {
        if (const auto kept = forAPerson(scene, *given)) return written(*kept);
      }
    }
    if (wins(scene, {})) return "wins-with-no-input";
    std::priority_queue<Point> open;
    std::set<std::tuple<int, int, int, int, int, int>> seen;
    int order = 0;
    auto flagOf = [](const scripttest::ActorPtr& me, const char* field) {
      const core::Value v = me->getValue(kController, field);
      return v.isBool() && v.asBool();
    };
    // Runs the table; from the step after its last press (`from`) on, samples the character's
    // state and files each new one as a decision point with the presses that would start a dash
    // there. Answers whether the run won.
    auto sampleRun = [&](const std::vector<scripttest::ControlEvent>& table, int from, int presses) -> bool {
      int stillSince = -1;
      double lastX = 1e9, lastY = 1e9;
      const auto outcome = runLevel(scene, table, scripttest::kLevelStepLimit, [&](int t) {
        if (t <= from + 3) return false;
        const scripttest::ActorPtr me = firstOfType(kCharacterType);
        const scripttest::ActorPtr goal = firstOfType(kGoal);
        if (!me) return false;
        const double x = me->getX(false), y = me->getY(false);
        const bool still = std::abs(x - lastX) < 0.3 && std::abs(y - lastY) < 0.3;
        lastX = x;
        lastY = y;
        if (!still) stillSince = -1;
        else if (stillSince < 0) stillSince = t;
        const int since = t - from;
        const bool sample = since <= 60 ? since % 3 == 0 : since % 6 == 0;
        // Standing still (or stuck), a point at once and one every 24 steps of waiting.
        if (stillSince >= 0 ? (t - stillSince) % 24 == 0 : sample) {
          const bool up = !flagOf(me, "_CantDashUp");
          const bool side = !flagOf(me, "_DashingSideways") && !flagOf(me, "_DashCooldown") && !flagOf(me, "_WaterWasHit");
          const int mask = (up ? 1 : 0) | (side ? 2 : 0);
          const auto key = std::make_tuple(int(std::lround(x / 3)), int(std::lround(y / 3)),
                                           int(std::lround(me->getXVelocity() / 4)), int(std::lround(me->getYVelocity() / 4)),
                                           mask, t / 50);
          if (mask != 0 && seen.insert(key).second) {
            double dist = 0;
            if (goal) dist = std::hypot(goal->getXCenter() - me->getXCenter(), goal->getYCenter() - me->getYCenter());
            open.push({dist + 0.8 * t + 20.0 * presses, order++, table, t, mask, presses});
          }
        }
        return since > 300 || (stillSince >= 0 && t - stillSince > 75);
      });
      return outcome.wonAt > 0;
    };
    int startPresses = 0;
    for (const auto& e : gStart) startPresses += e.down;
    sampleRun(gStart, std::max(gWait, gStart.empty() ? 0 : gStart.back().step), startPresses);
    int runs = 0;
    while (!open.empty() && runs < gBudget) {
      const Point p = open.top();
      open.pop();
      for (const char* control : {"Up", "Right", "Left"}) {
        const bool isUp = std::string(control) == "Up";
        if (isUp ? !(p.mask & 1) : !(p.mask & 2)) continue;
        const auto table = withPress(p.table, p.step, control);
        ++runs;
        if (sampleRun(table, p.step, p.presses + 1)) {
          const auto found = shortened(scene, table);
          if (const auto kept = forAPerson(scene, found)) return written(*kept);
        }
      }
    }
    return "unsolved";
  }
};

TEST_F(Solver, Levels) {
  startPacked(scripttest::samplePackedGame());
  std::map<int32_t, std::string> descriptions;
  for (const auto& level : scripttest::levelScenesOf(scripttest::sampleDescription())) {
    descriptions[level.id] = level.description;
  }
  if (!gRoutes.empty()) {
    // The file holds every level's route; the scenes played renew their own lines and the
    // others' lines stay as they stand, so renewing one level never drops the rest.
    std::map<int32_t, std::string> lines;
    if (std::ifstream in(gRoutes); in) {
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty()) continue;
        char* end = nullptr;
        const long id = std::strtol(line.c_str(), &end, 10);
        if (end == line.c_str() || (*end != ' ' && *end != '\0') || id < INT32_MIN || id > INT32_MAX) {
          std::fprintf(stderr, "level-solver: %s:%d: not a route line (\"<id> <row>,<col> ...\"); the file is left as it is\n",
                       gRoutes.c_str(), number);
          gAllDone = false;
          return;
        }
        lines[int32_t(id)] = line;
      }
    }
    for (const int32_t scene : gScenes) {
      const std::vector<scripttest::ControlEvent> table =
          scripttest::parseControlTable(descriptions[scene]).value_or(std::vector<scripttest::ControlEvent>{});
      std::set<std::pair<int, int>> cells;
      const auto outcome = runLevel(scene, table, scripttest::kLevelStepLimit, [&](int) {
        if (const scripttest::ActorPtr me = firstOfType(kCharacterType)) {
          for (const auto& cell : scripttest::cellsUnder(scripttest::figureOf(me))) cells.insert(cell);
        }
        return false;
      });
      std::string line = std::to_string(scene);
      for (const auto& [row, col] : cells) line += " " + std::to_string(row) + "," + std::to_string(col);
      lines[scene] = line;
      if (outcome.wonAt <= 0) {
        std::fprintf(stderr, "level-solver: scene %d is not won by its table\n", scene);
        gAllDone = false;
      }
    }
    std::ofstream out(gRoutes);
    for (const auto& [id, line] : lines) out << line << "\n";
    if (!out.flush()) {
      std::fprintf(stderr, "level-solver: %s: can't be written (%s)\n", gRoutes.c_str(), std::strerror(errno));
      gAllDone = false;
    }
    return;
  }
  if (gPlays) {
    for (const int32_t scene : gScenes) {
      const std::vector<scripttest::ControlEvent> table =
          scripttest::tableAfterWait(descriptions[scene], gWait).value_or(std::vector<scripttest::ControlEvent>{});
      for (int play = 0; play < scripttest::kHumanPlays; ++play) {
        const auto events = scripttest::humanPlay(table, scripttest::kCheckPlaysSalt, scene, play);
        scripttest::seedGameForPlay(scripttest::kCheckPlaysSalt, scene, play);
        const auto outcome = runLevel(scene, events, scripttest::kLevelStepLimit + gWait);
        *gResults << scene << " play " << play << " " << outcomeText(outcome) << ": "
                  << scripttest::formatControlTable(events) << std::endl;
        if (outcome.wonAt <= 0) gAllDone = false;
      }
    }
    return;
  }
  for (const int32_t scene : gScenes) {
    const auto started = std::chrono::steady_clock::now();
    const std::string table = solve(scene, descriptions[scene]);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    *gResults << scene << " " << table << std::endl;
    std::fprintf(stderr, "%s %d in %.1f s: %s\n", gTry.empty() ? "solved" : "tried", scene, seconds, table.c_str());
    if (!table.starts_with(!gTry.empty() ? "won at" : gWait > 0 ? "after" : "controls:")) gAllDone = false;
  }
}

}  // namespace

namespace {

// A wrong call: what was wrong and the usage on standard error, exit code 2.
int wrongCall(const std::string& what) {
  std::fprintf(stderr, "level-solver: %s\n%s", what.c_str(), kUsage);
  return 2;
}

// A whole number from `text` within [low, high], or none.
std::optional<long> wholeNumber(const std::string& text, long low, long high) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < low || v > high) return std::nullopt;
  return v;
}

// Failures of the harness's checks (a scene that did not come up, say), in plain lines on
// standard error instead of the test framework's report.
class FailureLines : public ::testing::EmptyTestEventListener {
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (!result.failed()) return;
    std::fprintf(stderr, "level-solver: the run stopped: %s\n", result.message());
    gAllDone = false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  bool trace = false;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool takesValue = arg == "--budget" || arg == "--try" || arg == "--start" || arg == "--routes" ||
                            arg == "--out" || arg == "--limit" || arg == "--wait";
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (takesValue && i + 1 >= argc) return wrongCall(arg + " takes a value");
    if (arg == "--budget") {
      const auto runs = wholeNumber(argv[++i], 1, 100000000);
      if (!runs) return wrongCall("--budget takes a number of runs from 1 up");
      gBudget = int(*runs);
    } else if (arg == "--try" || arg == "--start") {
      const auto table = scripttest::parseControlTable(argv[++i]);
      if (!table) return wrongCall(arg + " takes a control table (\"controls: 5+Right 7-Right\")");
      if (arg == "--try") gTry = argv[i];
      else gStart = *table;
    } else if (arg == "--limit") {
      const auto seconds = wholeNumber(argv[++i], 1, 3600);
      if (!seconds) return wrongCall("--limit takes whole seconds from 1 to 3600");
      gTrySteps = int(*seconds) * 100;
    } else if (arg == "--wait") {
      // whole hundredths of a second: the steps
      const std::string text = argv[++i];
      char* end = nullptr;
      errno = 0;
      const double seconds = std::strtod(text.c_str(), &end);
      if (text.empty() || errno != 0 || *end != '\0' || !(seconds > 0 && seconds <= 60) ||
          std::abs(seconds * 100 - std::round(seconds * 100)) > 1e-6)
        return wrongCall("--wait takes seconds above 0 up to 60, in hundredths (0.5, 2)");
      gWait = int(std::lround(seconds * 100));
    } else if (arg == "--routes") {
      gRoutes = argv[++i];
    } else if (arg == "--out") {
      out = argv[++i];
    } else if (arg == "--plays") {
      gPlays = true;
    } else if (arg == "--trace") {
      trace = true;
    } else if (arg.starts_with("-")) {
      return wrongCall("unknown option " + arg);
    } else if (const auto id = wholeNumber(arg, 0, INT32_MAX)) {
      gScenes.push_back(int32_t(*id));
    } else {
      return wrongCall("\"" + arg + "\" is no scene id (a whole number)");
    }
  }
  if (gScenes.empty()) return wrongCall("no scene given");
  if (!gRoutes.empty() && (!gTry.empty() || !gStart.empty() || !out.empty()))
    return wrongCall("--routes goes with none of --try, --start and --out");
  if (gPlays && (!gTry.empty() || !gStart.empty() || !gRoutes.empty()))
    return wrongCall("--plays goes with none of --try, --start and --routes");
  if (!gTry.empty() && !gStart.empty()) return wrongCall("--try and --start do not go together");
  if (gWait > 0 && (!gTry.empty() || !gRoutes.empty())) return wrongCall("--wait goes with neither --try nor --routes");
  std::set<int32_t> levels;
  for (const auto& level : scripttest::levelScenesOf(scripttest::sampleDescription())) levels.insert(level.id);
  for (const int32_t scene : gScenes) {
    if (!levels.contains(scene)) {
      return wrongCall("scene " + std::to_string(scene) +
                       " is no level scene of the sample game (none of its scenes with that id carries the level "
                       "behaviour)");
    }
  }
  std::ofstream results;
  if (!out.empty()) {
    results.open(out, std::ios::trunc);
    if (!results) {
      std::fprintf(stderr, "level-solver: %s: can't be written (%s)\n", out.c_str(), std::strerror(errno));
      return 1;
    }
    gResults = &results;
  }
  // The engine's trace lines would mix with the results on standard output: off unless asked
  // for, and then on standard error.
  core::setTraceEnabled(trace);
  if (trace) {
    core::setTraceSink([](std::string_view file, int line, std::string_view message) {
      std::fprintf(stderr, "%.*s:%d: %.*s\n", int(file.size()), file.data(), line, int(message.size()), message.data());
    });
  }
  int frameworkArgc = 1;
  ::testing::InitGoogleTest(&frameworkArgc, argv);
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  delete listeners.Release(listeners.default_result_printer());
  listeners.Append(new FailureLines);
  const int status = RUN_ALL_TESTS();
  return status == 0 && gAllDone ? 0 : 1;
}
