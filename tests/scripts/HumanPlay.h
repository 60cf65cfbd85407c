#pragma once
// How a person replays a level's control table: one who has seen the route and presses the same
// keys in the same order, but neither at the exact step nor for the exact time. Each press comes
// by its own offset of up to five steps (50 ms) early or late, and is held for as long as a tap lasts
// (6 to 15 steps) or the table's own hold where that is longer. The level check and the level
// solver (tools/levels) both play levels through this one model, so a table the solver keeps is
// one the check's plays can win.
//
// The plays are deterministic: a play is drawn from a small generator of our own, seeded by a
// salt (one for the check, another for the solver, so that the solver cannot tune a table to the
// check's plays), the level's scene id and the play's number, with integer arithmetic only.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/Random.h"
#include "scripts/GameScenario.h"

namespace scripttest {

// The model's figures: the offset range of a press, the range of a tap's hold, the plays a level
// gets and the share of them it must win.
inline constexpr int kHumanJitter = 5;
inline constexpr int kHumanTapMin = 6, kHumanTapMax = 15;
inline constexpr int kHumanPlays = 10;
inline constexpr int kHumanWinsNeeded = 8;
// A person looks at a room before the first press: the waits, in steps (0.5 s and 2 s), after
// which every level must still be won.
inline constexpr int kHumanWaits[] = {50, 200};
// The seeds' salts: the check's plays and the solver's own.
inline constexpr uint64_t kCheckPlaysSalt = 0x5eed'c4ec'0001ull;
inline constexpr uint64_t kSolverPlaysSalt = 0x5eed'501e'0002ull;

// A 64-bit generator (the splitmix step): the same numbers on every platform and library.
class PlayRandom {
 public:
  explicit PlayRandom(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi] (hi >= lo): the high 32 bits scaled to the range by a multiply and shift.
  int between(int lo, int hi) {
    const uint64_t span = uint64_t(int64_t(hi) - lo + 1);
    return lo + int(((next() >> 32) * span) >> 32);
  }

 private:
  uint64_t state_;
};

// The seed of play `play` of the level in scene `scene` under `salt`.
inline uint64_t humanPlaySeed(uint64_t salt, int32_t scene, int play) {
  PlayRandom mix(salt ^ (uint64_t(uint32_t(scene)) << 32) ^ uint64_t(uint32_t(play)));
  mix.next();
  return mix.next();
}

// The game's own random numbers (falling debris, sparkles and the like) put, before a play, in a
// state of the play's own, so that a play meets the same room whatever ran before it in the
// process and each play meets it a little differently, as a person's tries do.
inline void seedGameForPlay(uint64_t salt, int32_t scene, int play) {
  core::seedRandom(humanPlaySeed(salt ^ 0x9a3e'0000'0000ull, scene, play));
}

// One press of a table: its key, the step it goes down and the step it comes up (none: held to
// the end of the run).
struct TablePress {
  std::string control;
  int down = 0;
  int up = std::numeric_limits<int>::max();
};

// The table's presses in order, each with the first release of its key after it. A release
// with no press before it is left out (nothing to let go).
inline std::vector<TablePress> pressesOf(const std::vector<ControlEvent>& table) {
  std::vector<TablePress> out;
  std::map<std::string, size_t> open;
  for (const ControlEvent& e : table) {
    if (e.down) {
      // a second press of a key still held lets it go first
      if (auto it = open.find(e.control); it != open.end()) out[it->second].up = e.step;
      open[e.control] = out.size();
      out.push_back({e.control, e.step});
    } else if (auto it = open.find(e.control); it != open.end()) {
      out[it->second].up = e.step;
      open.erase(it);
    }
  }
  return out;
}

// The presses of a table that a person's hand cannot make so short: those let go sooner than the
// shortest tap (kHumanTapMin steps) after they went down. A press the table never lets go is none
// of them. A window reads its keys once a frame, about every 1.5 steps, so a press of two steps
// lands in the game as one or two as it falls between frames; a tap's length barely moves.
inline std::vector<TablePress> pressesShorterThanATap(const std::vector<ControlEvent>& table) {
  std::vector<TablePress> out;
  for (const TablePress& p : pressesOf(table)) {
    if (p.up != std::numeric_limits<int>::max() && p.up - p.down < kHumanTapMin) out.push_back(p);
  }
  return out;
}

// The table of a set of presses: every press and its release, by step, a release before a press
// of the same step.
inline std::vector<ControlEvent> tableOfPresses(const std::vector<TablePress>& presses) {
  std::vector<ControlEvent> out;
  for (const TablePress& p : presses) {
    out.push_back({p.down, p.control, true});
    if (p.up != std::numeric_limits<int>::max()) out.push_back({p.up, p.control, false});
  }
  std::stable_sort(out.begin(), out.end(), [](const ControlEvent& a, const ControlEvent& b) {
    return a.step != b.step ? a.step < b.step : (!a.down && b.down);
  });
  return out;
}

// The presses as a person makes them, one key at a time: a key cannot go down again while it is
// held, so where two presses of one key meet (moved onto each other, or the first held into the
// second) the first is let go a step before the second, and a second press that would come at or
// right after the first comes two steps after it (one step down, one up). Nothing is pressed
// before the level's first step: a press moved earlier comes at step 1.
inline std::vector<TablePress> asAPersonPresses(std::vector<TablePress> presses) {
  for (TablePress& p : presses) {
    const int held = p.up == std::numeric_limits<int>::max() ? 0 : std::max(1, p.up - p.down);
    p.down = std::max(1, p.down);
    if (held > 0) p.up = p.down + held;
  }
  // each key's presses in the order they now come (the table's order where two tie)
  std::stable_sort(presses.begin(), presses.end(),
                   [](const TablePress& a, const TablePress& b) { return a.down < b.down; });
  std::map<std::string, size_t> last;
  for (size_t i = 0; i < presses.size(); ++i) {
    TablePress& p = presses[i];
    const auto it = last.find(p.control);
    if (it != last.end()) {
      TablePress& before = presses[it->second];
      if (p.down < before.down + 2) {
        const int held = p.up == std::numeric_limits<int>::max() ? 0 : p.up - p.down;
        p.down = before.down + 2;
        if (held > 0) p.up = p.down + held;
      }
      before.up = std::min(before.up, p.down - 1);
    }
    last[p.control] = i;
  }
  return presses;
}

// Play `play` of the table: each press moved by its own offset in [-5, +5] steps and held for
// max(its own hold, a tap of 6 to 15 steps); a press the table never lets go stays held.
inline std::vector<ControlEvent> humanPlay(const std::vector<ControlEvent>& table, uint64_t salt, int32_t scene,
                                           int play) {
  PlayRandom random(humanPlaySeed(salt, scene, play));
  std::vector<TablePress> presses = pressesOf(table);
  for (TablePress& p : presses) {
    const int offset = random.between(-kHumanJitter, kHumanJitter);
    const int tap = random.between(kHumanTapMin, kHumanTapMax);
    const bool released = p.up != std::numeric_limits<int>::max();
    const int hold = released ? std::max(p.up - p.down, tap) : 0;
    p.down += offset;
    if (released) p.up = p.down + hold;
  }
  // (moved, a press may now come before another of its key that the table pressed earlier)
  std::vector<TablePress> sorted = asAPersonPresses(std::move(presses));
  return tableOfPresses(sorted);
}

}  // namespace scripttest
