#pragma once
// The rules the level check (LevelWinsTest.cpp) judges each level by, on what it reads of a room
// and of each step: the solid cells, the stage, the exit, the actors seen at a step. They take no
// engine, so each rule also judges a small room laid in a test of its own (LevelRulesTest.cpp)
// where it must find the fault planted there.
//
// - hazard in stone: nothing that kills is inside the solid cells where it shows, nor two steps
//   running (a drop that lands is in the stone for the one step before it leaves play);
// - moved through: no moving solid passes through stone, the exit or a solid thing, and nothing
//   that moves passes through a hazard, a moving solid or another solid thing;
// - laid into: no solid thing that stands still (a block, a door, a box) is laid inside the stone
//   or inside another one, where the scene places it (the world's first step pushes such bodies
//   apart) nor where it first shows;
// - drawn through: no column, door frame or statue lies within the box a moving, turning or
//   movable solid sweeps over a run, no column inside a door frame, no statue against either;
// - standing wrong: no spikes or lava over a hole, no spike block with its teeth into stone, no
//   prop standing on a floor cell at a pit's very edge;
// - the idle explorer: left alone from the start he stays alive in the stage and out of the stone,
//   or dies no sooner than four seconds in and the level starts again;
// - water out of its basin: what is drawn of a liquid (its frame less the solid cells drawn in
//   front of it) is inside no solid cell, over no open air and beside no open air;
// - resting wrong: a switch, a cart, a wagon or a spike block has a floor under the middle of what
//   is drawn of it (a spike block under the whole of it), and a lava sprouter a ceiling over it;
// - asks nothing of its objects: a room that places objects (movers, planks, blocks, switches,
//   traps) has a winning run that meets one of them: the explorer touches it (stands or rides on
//   it, pushes, breaks or presses it, swims in it) or passes that close to what kills.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scripts/LevelTables.h"

namespace scripttest {

// A box shrunk by `by` pixels on every side: Box2D lets bodies in contact sink into each other by
// a fraction of a pixel, which is contact, not overlap.
inline SceneBox inset(const SceneBox& b, double by) { return {b.x + by, b.y + by, b.w - 2 * by, b.h - 2 * by}; }

inline std::string at(const SceneBox& b) {
  return "(" + std::to_string(int(std::lround(b.x))) + ", " + std::to_string(int(std::lround(b.y))) + ")";
}

// Where the spike block's picture is drawn in its frame (its first and last opaque rows and
// columns), and which way it points its teeth.
struct SpikeBlockPicture {
  bool teethUp = false;
  int top = 0, bottom = 0, left = 0, right = 0;
};

class LevelRules {
 public:
  // ---- the room, noted on a level's first step
  // A solid cell, by column and row of 20 px cells.
  // `order` is that of the layer its tile is drawn on (the smaller, the more in front).
  void addSolidCell(int col, int row, int order = 0) {
    solidCells_.push_back({col * 20.0, row * 20.0, 20, 20});
    solidSet_.insert({col, row});
    const auto [it, fresh] = solidOrder_.try_emplace({col, row}, order);
    if (!fresh) it->second = std::min(it->second, order);
  }
  void clearRoom(double stageW, double stageH) {
    solidCells_.clear();
    solidSet_.clear();
    solidOrder_.clear();
    stageW_ = stageW;
    stageH_ = stageH;
  }
  bool solid(int col, int row) const { return solidSet_.contains({col, row}); }
  const std::vector<SceneBox>& solidCells() const { return solidCells_; }
  SceneBox exit;  // the goal's cell and the arch's upper cell above it

  // The first solid cell the box shares some area with, as " cell (col, row)"; empty for none.
  std::string terrainUnder(const SceneBox& box) const {
    for (const SceneBox& c : solidCells_) {
      if (c.overlaps(box)) return " cell (" + std::to_string(int(c.x) / 20) + ", " + std::to_string(int(c.y) / 20) + ")";
    }
    return {};
  }
  // What is wrong with an explorer alive with this body: out of the stage or inside the terrain
  // (empty when nothing is).
  std::string explorerFault(const SceneBox& body) const {
    const double cx = body.x + body.w / 2, cy = body.y + body.h / 2;
    const std::string where = " at (" + std::to_string(int(body.x)) + ", " + std::to_string(int(body.y)) + ")";
    if (cx < 0 || cy < 0 || cx > stageW_ || cy > stageH_) return "alive outside the stage" + where;
    if (const std::string cell = terrainUnder(inset(body, 2)); !cell.empty()) {
      return "alive inside the terrain" + where + cell;
    }
    return {};
  }

  // ---- what moves or stands solid, followed over one run
  // An actor seen at a step: a hazard (drawn, and kills), a moving solid, or another solid thing;
  // a flipper turns over, a movable solid can be pushed.
  struct Seen {
    int32_t id = 0;
    std::string type;  // its type's name, as the faults name it
    SceneBox box;
    bool hazard = false, mover = false, solid = false, flipper = false, movable = false;
  };
  // The actors as the scene places them, before a step of the world has moved any: Box2D pushes
  // the bodies laid into each other or into the stone apart in its first step, so that where they
  // first show they can stand clear of what they were laid into. Each standing solid among them is
  // judged where it is laid (what the room makes in play, where it first shows: follow).
  void lay(const std::vector<Seen>& placed) {
    std::vector<std::pair<std::string, const Seen*>> standing;
    for (const Seen& s : placed) {
      if (standsSolid(s)) standing.emplace_back(s.type + " from " + at(s.box), &s);
    }
    for (const auto& [name, a] : standing) {
      std::vector<std::pair<std::string, SceneBox>> later;
      for (const auto& [otherName, b] : standing) {
        if (a->id < b->id) later.emplace_back(otherName, b->box);
      }
      judgeLaid(name, a->box, later);
    }
  }
  void startFollowing(const char* run) {
    run_ = run;
    followed_.clear();
    together_.clear();
  }
  // Each actor from where it first showed. Two actors that already overlap where they first show
  // together are one piece (an owner and the companions it keeps on itself, such as the flipping
  // platforms' spikes) and are not a fault. The box each solid thing sweeps over the run is kept
  // too (`swept`), for the scenery behind.
  void follow(int t, const std::vector<Seen>& seen) {
    struct Body {
      int32_t id;
      Followed* who;
      SceneBox box;
      bool hazard, mover, solid, moved, fresh;
    };
    std::vector<Body> bodies;
    for (const Seen& s : seen) {
      const SceneBox& box = s.box;
      Followed& who = followed_[s.id];
      // one that shows again, or leaps, is a new piece (a drop or a rock used once more)
      const bool fresh = who.seen != t - 1 || std::abs(box.x - who.last.x) > 24 || std::abs(box.y - who.last.y) > 24;
      if (fresh) {
        who = {s.type + " from " + at(box), box, box, t, 0};
        const int32_t id = s.id;
        std::erase_if(together_, [id](const auto& p) { return p.first.first == id || p.first.second == id; });
      }
      who.seen = t;
      who.last = box;
      const bool moved = std::abs(box.x - who.first.x) > 0.5 || std::abs(box.y - who.first.y) > 0.5;
      bodies.push_back({s.id, &who, box, s.hazard, s.mover, s.solid, moved, fresh});
      if (s.mover || s.flipper) {
        sweep(who.name, s.flipper ? turned(box) : box);
      } else if (s.solid && s.movable) {
        sweep(who.name, {box.x, box.y - 2, box.w, box.h + 2});  // and what stands on it
      }
    }
    const std::string when = " at step " + std::to_string(t) + " of the " + run_ + " run";
    auto fault = [&](const std::string& what, const std::string& where) {
      if (!solidFaults.contains(what)) solidFaults[what] = where;
    };
    for (const Body& a : bodies) {
      // a solid thing that stands still shows clear of the stone and of the other standing solids
      // where it first shows, too
      if (standsSolid(a) && a.fresh) {
        std::vector<std::pair<std::string, SceneBox>> later;
        for (const Body& b : bodies) {
          if (standsSolid(b) && b.fresh && a.id < b.id) later.emplace_back(b.who->name, b.box);
        }
        judgeLaid(a.who->name, a.box, later);
      }
      if (a.mover || a.hazard) {
        // a body of Box2D's sinks a little into what it rests or lands on, a round hazard's frame
        // reaches up to three pixels past its shape, and a drop that lands is in the stone for the
        // one step before it leaves play: a fault is a hazard in stone where it shows, or one in
        // stone two steps running
        const std::string cell = terrainUnder(inset(a.box, a.mover ? 1 : 3));
        if (!cell.empty() && (a.fresh || a.who->inside == t - 1)) {
          fault(a.who->name + " in the terrain", when + " at " + at(a.box) + cell);
        }
        if (!cell.empty()) a.who->inside = t;
      }
      const SceneBox inner = inset(a.box, 1);
      if (a.mover && inner.overlaps(exit)) fault(a.who->name + " over the exit", when + " at " + at(a.box));
      for (const Body& b : bodies) {
        if (&a == &b) continue;
        const bool overlap = inner.overlaps(inset(b.box, 1));
        // two that overlap where they first show together are one piece (an owner and what it
        // keeps on itself, a trap and what it drops)
        const auto [known, added] = together_.try_emplace(std::minmax(a.id, b.id), overlap);
        if (!overlap || known->second) continue;
        // (two of one kind from one place are one stream: rocks a vent throws, drops a trap lets go)
        if (a.who->name == b.who->name) continue;
        // what moves (a moving solid, or a hazard that left its place) against the moving solids,
        // the hazards that move and the solid things
        const bool moves = a.mover || (a.hazard && a.moved);
        if (!moves || !(b.mover || b.solid || (b.hazard && b.moved))) continue;
        fault(a.who->name + " through " + b.who->name, when + " at " + at(a.box));
      }
    }
  }
  std::map<std::string, std::string> solidFaults;  // "moved through" and "in the terrain", with where
  std::set<std::string> laidFaults;                // a standing solid laid into the stone or another one
  std::map<std::string, SceneBox> swept;

  // ---- the scenery that shows a thing standing still: the Back layer's columns and door frames
  // (the exit's arch, the temple doors) and the jackal statues
  struct Frame {
    std::string what;
    SceneBox box;
    enum Kind { kColumn, kDoor, kStatue } kind;
  };
  std::vector<Frame> frames;
  void checkFrames() {
    for (const Frame& f : frames) {
      const SceneBox inner = inset(f.box, 1);
      for (const auto& [name, box] : swept) {
        if (inner.overlaps(box)) frameFaults.insert(f.what + " drawn through by " + name);
      }
      for (const Frame& g : frames) {
        if (&f != &g && f.kind < g.kind && inner.overlaps(g.box)) frameFaults.insert(f.what + " against " + g.what);
      }
    }
  }
  std::set<std::string> frameFaults;

  // ---- what stands, stands on something, and shows no hazard where it is harmless
  struct Standing {
    std::string what;  // its type's name, or the prop's words
    SceneBox box;
    enum Kind { kPit, kSpikeBlock, kFloorProp } kind;  // kPit: the spike trap and the lava heat
  };
  void checkStanding(const std::vector<Standing>& things, const SpikeBlockPicture& picture) {
    std::set<std::pair<int, int>> pitCells;  // cells of the spikes and the lava
    for (const Standing& s : things) {
      const int col = int(std::lround(s.box.x)) / 20, row = int(std::lround(s.box.y)) / 20;
      if (s.kind == Standing::kPit) {
        pitCells.insert({col, row});
        if (!solid(col, row + 1)) standFaults.insert(s.what + " at " + at(s.box) + " over a hole");
      } else if (s.kind == Standing::kSpikeBlock) {
        // the row of cells the teeth point into, over the columns the picture is drawn across
        const long top = std::lround(s.box.y), left = std::lround(s.box.x);
        const int teeth = int(picture.teethUp ? (top + picture.top - 1) / 20 : (top + picture.bottom + 1) / 20);
        for (int c = int((left + picture.left) / 20); c * 20 <= left + picture.right; ++c) {
          if (solid(c, teeth)) {
            standFaults.insert(s.what + " at " + at(s.box) + " with its teeth into cell (" + std::to_string(c) + ", " +
                               std::to_string(teeth) + ")");
          }
        }
      }
    }
    // a pit: an open cell whose column goes down to spikes, lava or the stage's bottom edge
    auto pit = [&](int col, int row) {
      for (int r = row; r * 20 < stageH_; ++r) {
        if (pitCells.contains({col, r})) return true;
        if (solid(col, r)) return false;
      }
      return true;
    };
    for (const Standing& s : things) {
      if (s.kind != Standing::kFloorProp) continue;
      const int col = int(s.box.x + s.box.w / 2) / 20, row = int(std::lround(s.box.y + s.box.h)) / 20;
      if (solid(col, row) && ((!solid(col - 1, row) && pit(col - 1, row)) || (!solid(col + 1, row) && pit(col + 1, row)))) {
        standFaults.insert(s.what + " at a pit's edge");
      }
    }
  }
  std::set<std::string> standFaults;

  // ---- the water: what of it is drawn lies in a basin of stone, at every step
  struct Liquid {
    std::string what;  // its type's name
    SceneBox box;      // its frame
    int order = 0;     // the order of the layer it is drawn on (the smaller, the more in front)
  };
  // In each column of 20 px it takes, the water shows from its frame's top down to the first solid
  // cell drawn in front of it (a pool drained behind its basin's floor shows nothing): no solid cell
  // drawn behind it or on its layer lies within what shows (inside solid cells), the cell under the
  // lowest pixel shown is stone or the stage's bottom (over open air), and the cells beside it on
  // both sides are stone over the rows it shows in (beside open air).
  void checkLiquids(int t, const std::vector<Liquid>& liquids) {
    for (const Liquid& l : liquids) {
      const double x = l.box.x, y = l.box.y, h = l.box.h;
      const std::string when = "from step " + std::to_string(t) + " at " + at(l.box);
      auto fault = [&](const std::string& where) { liquidFaults.try_emplace(l.what + " in the " + run_ + " run" + where, when); };
      const int c0 = int(std::floor((x + 1) / 20)), c1 = int(std::floor((x + l.box.w - 1) / 20));
      for (int col = c0; col <= c1; ++col) {
        double shown = y + h;
        for (int row = int(std::floor(y / 20)); row * 20 < y + h; ++row) {
          const int in = solidOrder(col, row);
          if (in == kOpen) continue;
          if (in < l.order) {
            shown = std::max(y, row * 20.0);
            break;
          }
          if (row * 20 + 20 > y + 1 && row * 20 < y + h - 1) {
            fault(" inside the solid cell (" + std::to_string(col) + ", " + std::to_string(row) + ")");
          }
        }
        if (shown <= y + 0.5) continue;  // nothing of this column shows
        if (shown < stageH_ - 0.5 && solidOrder(col, int(std::floor((shown + 0.5) / 20))) == kOpen) {
          fault(" over open air in column " + std::to_string(col));
        }
        for (const int side : {col - 1, col + 1}) {
          if (side != c0 - 1 && side != c1 + 1) continue;
          for (int row = int(std::floor(y / 20)); row * 20 < std::min(shown - 0.5, stageH_); ++row) {
            if (solidOrder(side, row) == kOpen) {
              fault(" beside open air at cell (" + std::to_string(side) + ", " + std::to_string(row) + ")");
            }
          }
        }
      }
    }
  }
  std::map<std::string, std::string> liquidFaults;  // what is wrong: from when

  // ---- what rests on a floor or hangs from a ceiling, where the level starts
  struct Resting {
    std::string what;
    SceneBox drawn;  // the box of what is drawn of it (its picture's opaque pixels)
    // on a floor under its middle; on a shelf under the whole of it; against a ceiling over its middle
    enum Kind { kOnFloor, kOnShelf, kHanging } kind;
  };
  // Within a pixel of the drawn box's lowest row (its highest, hanging) the top of a solid cell (the
  // bottom of one) in the column of its middle, and on a shelf in those of its ends too (3 px in).
  void checkResting(const std::vector<Resting>& things) {
    auto flush = [&](double x, double y, bool down) {
      const int col = int(std::floor(x / 20)), row = int(std::lround(y / 20));
      return std::abs(row * 20 - y) <= 1 && solid(col, down ? row : row - 1) && !solid(col, down ? row - 1 : row);
    };
    for (const Resting& r : things) {
      const SceneBox& d = r.drawn;
      if (r.kind == Resting::kHanging) {
        if (!flush(d.x + d.w / 2, d.y, false)) {
          restFaults.insert(r.what + " not against a ceiling over its middle (its top at y " +
                            std::to_string(int(std::lround(d.y))) + ")");
        }
        continue;
      }
      std::vector<double> under = {d.x + d.w / 2};
      // (a spike block's teeth may flare a few pixels past its stone)
      if (r.kind == Resting::kOnShelf) under = {d.x + 3, d.x + d.w / 2, d.x + d.w - 3};
      for (const double x : under) {
        if (!flush(x, d.y + d.h, true)) {
          restFaults.insert(r.what + " with nothing under it at x " + std::to_string(int(x)) + " (its foot at y " +
                            std::to_string(int(std::lround(d.y + d.h))) + ")");
          break;
        }
      }
    }
  }
  std::set<std::string> restFaults;

  // ---- what the winning run asks of the room's objects
  // How near the explorer's body comes to each object of the room over a run, by its type's name
  // (what an object drops, throws or sprays under the name of its own type). A thing he touches,
  // within kTouch px at a step (Box2D lets bodies in contact sink into each other a little), is
  // met: he stands or rides on it, pushes, breaks or presses it, swims in it. What kills is met
  // when it comes within kNearMiss px of where he is at a step no more than kOffBy steps (half a
  // second) before or after: a person who presses that much later or sooner, as one who looks at
  // the room a moment longer does (the check also plays every level after half a second's wait),
  // or whose dash lands a few pixels off, would have met it there, so the route asks him to time
  // or place his presses by it. A route that keeps farther from it asks nothing of the trap.
  static constexpr double kTouch = 1.5, kNearMiss = 10;
  static constexpr int kOffBy = 50;
  void startMeeting() {
    closest_.clear();
    recent_.clear();
  }
  // One step `t` of the run: the explorer's body and the objects in play.
  void meet(int t, const SceneBox& body, const std::vector<Seen>& objects) {
    auto note = [&](const Seen& o, double gap) {
      const auto [it, fresh] = closest_.try_emplace(o.type, Closest{gap, o.hazard});
      if (!fresh) it->second.gap = std::min(it->second.gap, gap);
    };
    std::erase_if(recent_, [&](const Step& s) { return s.t < t - kOffBy; });
    recent_.push_back({t, body, {}});
    for (const Seen& o : objects) {
      note(o, gapBetween(body, o.box));
      if (!o.hazard) continue;
      recent_.back().hazards.push_back(o);
      // the hazard now against where he was, and where he is now against the hazards before
      for (const Step& s : recent_) note(o, gapBetween(s.body, o.box));
    }
    for (const Step& s : recent_) {
      for (const Seen& h : s.hazards) note(h, gapBetween(body, h.box));
    }
  }
  // Whether the run met one of the objects it saw (a run that saw none met none).
  bool metAny() const {
    return std::any_of(closest_.begin(), closest_.end(),
                       [](const auto& o) { return o.second.gap <= (o.second.hazard ? kNearMiss : kTouch); });
  }
  bool sawAny() const { return !closest_.empty(); }
  // Each object seen with the nearest the explorer came to it, as "name 12 px" (touched: 0 px).
  std::string closestApproaches() const {
    std::string out;
    for (const auto& [name, c] : closest_) {
      out += (out.empty() ? "" : ", ") + name + (c.hazard ? " (kills) " : " ") + std::to_string(int(std::lround(c.gap))) +
             " px";
    }
    return out.empty() ? "none" : out;
  }

 private:
  // The order of the layer whose solid tile takes the cell, or kOpen for an open cell.
  static constexpr int kOpen = std::numeric_limits<int>::min();
  int solidOrder(int col, int row) const {
    const auto it = solidOrder_.find({col, row});
    return it == solidOrder_.end() ? kOpen : it->second;
  }
  template <class Thing>
  static bool standsSolid(const Thing& s) {
    return s.solid && !s.mover && !s.hazard;
  }
  // A standing solid thing `name` at `box` is clear of the stone and of each of `others` (Box2D's
  // contact depth aside).
  void judgeLaid(const std::string& name, const SceneBox& box, const std::vector<std::pair<std::string, SceneBox>>& others) {
    const SceneBox inner = inset(box, 1.5);
    if (const std::string cell = terrainUnder(inner); !cell.empty()) laidFaults.insert(name + " in the terrain," + cell);
    for (const auto& [other, where] : others) {
      if (inner.overlaps(inset(where, 1.5))) laidFaults.insert(name + " laid into " + other);
    }
  }
  struct Followed {
    std::string name;
    SceneBox first, last;
    int seen = 0;    // the last step it showed at
    int inside = 0;  // the last step it was found in stone at
  };
  // The square a box sweeps turning about its centre.
  static SceneBox turned(const SceneBox& b) {
    const double r = std::hypot(b.w, b.h) / 2;
    return {b.x + b.w / 2 - r, b.y + b.h / 2 - r, 2 * r, 2 * r};
  }
  void sweep(const std::string& name, const SceneBox& box) {
    const auto [it, fresh] = swept.try_emplace(name, box);
    if (fresh) return;
    SceneBox& s = it->second;
    const double x1 = std::max(s.x + s.w, box.x + box.w), y1 = std::max(s.y + s.h, box.y + box.h);
    s.x = std::min(s.x, box.x);
    s.y = std::min(s.y, box.y);
    s.w = x1 - s.x;
    s.h = y1 - s.y;
  }

  std::vector<SceneBox> solidCells_;
  std::set<std::pair<int, int>> solidSet_;          // (col, row)
  std::map<std::pair<int, int>, int> solidOrder_;  // (col, row): the order of the frontmost layer
  double stageW_ = 0, stageH_ = 0;
  std::map<int32_t, Followed> followed_;
  std::map<std::pair<int32_t, int32_t>, bool> together_;
  const char* run_ = "";
  struct Closest {
    double gap;
    bool hazard;
  };
  std::map<std::string, Closest> closest_;
  struct Step {
    int t;
    SceneBox body;
    std::vector<Seen> hazards;
  };
  std::vector<Step> recent_;  // the last kOffBy steps and this one
  // The distance between two boxes (0 when they touch or overlap).
  static double gapBetween(const SceneBox& a, const SceneBox& b) {
    const double dx = std::max({0.0, b.x - (a.x + a.w), a.x - (b.x + b.w)});
    const double dy = std::max({0.0, b.y - (a.y + a.h), a.y - (b.y + b.h)});
    return std::hypot(dx, dy);
  }
};

// The explorer left alone from the start, judged a step at a time: won with no input, killed
// within his first four seconds (`kIdleLife` steps of 10 ms), killed and the level not started
// again within four seconds more, or alive where he cannot be.
class IdleJudge {
 public:
  static constexpr int kIdleLife = 400;
  explicit IdleJudge(double deathsAtStart) : deaths_(deathsAtStart) {}
  // One step: `won` the level is won, `deaths` the death counter, `startedAgain` a new explorer is
  // alive at the start, `wrong` what is wrong with the live explorer (LevelRules::explorerFault).
  // Whether the run is over.
  bool step(int t, bool won, double deaths, bool startedAgain, const std::string& wrong) {
    if (won) {
      fault = "won with no input at step " + std::to_string(t);
      return true;
    }
    if (diedAt_ < 0 && deaths > deaths_) {
      diedAt_ = t;
      if (t < kIdleLife) {
        fault = "killed at step " + std::to_string(t) + ", within four seconds of the start";
        return true;
      }
    }
    if (diedAt_ >= 0) {
      if (startedAgain) return true;
      if (t > diedAt_ + kIdleLife) {
        fault = "killed at step " + std::to_string(diedAt_) + " and the level not started again";
        return true;
      }
      return false;
    }
    if (!wrong.empty()) fault = wrong + " at step " + std::to_string(t);
    return !fault.empty();
  }
  std::string fault;

 private:
  double deaths_;
  int diedAt_ = -1;
};

}  // namespace scripttest
