// The moving and vanishing level objects of the bundled sample game, each met in a level that
// places it: the level is entered afresh, the character runs the level's own table (or, where the
// object stands off the winning route, is put next to it and given a few controls), and the run,
// step by step, must show the object doing its own part: carrying him, letting him through from
// below and holding him from above, sinking under him, turning at his dash, moving as its mover
// says, shoving him, stopping the wagon, lowering the spike balls with the draining water, or
// giving way only once its delay has passed.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "scripts/LevelTables.h"

namespace scripttest {
namespace {

// The bottom edge of the character's box, below the top of his frame.
constexpr double kMetFeet = 29;

// One actor as a step of the run left it.
struct MetLook {
  double x = 0, y = 0, vx = 0, vy = 0;
  std::string animation;
  bool alive = false;
};
struct MetMoment {
  MetLook object, other, hero;
};
// The run, one moment per level step (the moment of step t at index t - 1).
using MetRun = std::vector<MetMoment>;

MetLook metLookOf(const ActorPtr& a) {
  if (!a) return {};
  return {a->getX(false), a->getY(false), a->getXVelocity(), a->getYVelocity(), a->getAnimation(), a->isAlive()};
}

// The first level step in [from, to] whose moment fails `holds` (0 when every one holds).
template <class Holds>
int metFailsAt(const MetRun& run, int from, int to, Holds holds) {
  for (int t = std::max(from, 1); t <= std::min<int>(to, int(run.size())); ++t) {
    if (!holds(run[t - 1], t)) return t;
  }
  return 0;
}
// The first level step from `from` on whose moment satisfies `holds` (0 when none).
template <class Holds>
int metFirstAt(const MetRun& run, int from, Holds holds) {
  for (int t = std::max(from, 1); t <= int(run.size()); ++t) {
    if (holds(run[t - 1], t)) return t;
  }
  return 0;
}
double metFeet(const MetLook& hero) { return hero.y + kMetFeet; }

// One object met in a level: where, with what, and what the run must show.
struct Met {
  const char* name;
  int32_t scene;
  int32_t type;       // the object (its first actor in the level)
  int32_t otherType;  // another actor its part moves or that stops it (0: none)
  // Where the character is put at the level's first step (NaN: where the level starts him), and
  // the controls (a table; "" none; null: the level's own table).
  double heroX, heroY;
  const char* controls;
  int steps;
  std::function<void(const MetRun&)> check;
  std::vector<int32_t> sounds;  // heard during the run
  // Whether heroX and heroY are taken from the object's own place at the first step (heroY 0: his
  // feet on its top), so that a row keeps meeting a mover wherever the level lays it out.
  bool onObject = false;
};

void PrintTo(const Met& m, std::ostream* os) { *os << m.name; }

constexpr double kMetOwnStart = std::numeric_limits<double>::quiet_NaN();

// The character stands on the object and is carried by it: from step `from` to `to` his metFeet stay
// on its top (`top` below its y) and his x keeps its offset from the object's.
void expectMetCarried(const MetRun& run, int from, int to, double top = 0) {
  const double offset = run[from - 1].hero.x - run[from - 1].object.x;
  EXPECT_EQ(metFailsAt(run, from, to,
                    [&](const MetMoment& m, int) {
                      return std::abs(m.hero.x - m.object.x - offset) < 0.01 &&
                             std::abs(metFeet(m.hero) - (m.object.y + top)) < 0.5;
                    }),
            0)
      << "not carried on the object";
}

// The object's x or y changes by `dx`, `dy` every step from `from` to `to`.
void expectMetSteady(const MetRun& run, int from, int to, double dx, double dy) {
  EXPECT_EQ(metFailsAt(run, from + 1, to,
                    [&](const MetMoment& m, int t) {
                      const MetLook& before = run[t - 2].object;
                      return std::abs(m.object.x - before.x - dx) < 1e-3 && std::abs(m.object.y - before.y - dy) < 1e-3;
                    }),
            0)
      << "not moving by (" << dx << ", " << dy << ") a step";
}

// A platform turned over by his dash into its side: it shows `turning` (its spikes "3") for the
// 300 ms of the turn and then `after` (its spikes the same), and his dash ends there: he drops.
void expectMetTurned(const MetRun& run, const char* before, const char* turning, const char* after) {
  const int hit = metFirstAt(run, 1, [&](const MetMoment& m, int) { return m.object.animation != before; });
  ASSERT_GT(hit, 0) << "never turned";
  EXPECT_EQ(metFailsAt(run, hit, hit + 28,
                    [&](const MetMoment& m, int) { return m.object.animation == turning && m.other.animation == "3"; }),
            0);
  EXPECT_EQ(metFailsAt(run, hit + 31, int(run.size()),
                    [&](const MetMoment& m, int) { return m.object.animation == after && m.other.animation == after; }),
            0);
  EXPECT_EQ(run[hit - 1].hero.vx, 0) << "the dash went on";
  EXPECT_GT(run.back().hero.y, run[hit - 1].hero.y + 3) << "he did not drop";
}

// His sideways dash, begun at step `dash` while touching a pusher, is stopped by it in the next
// step (no dash speed left) and he is pushed back against his way by some pixels.
void expectMetShoved(const MetRun& run, int dash) {
  const MetMoment& at = run[dash];
  const double way = run[dash - 1].hero.vx;
  ASSERT_NE(way, 0) << "no dash began";
  EXPECT_EQ(at.hero.vx, 0) << "the dash went on";
  EXPECT_LT((run.back().hero.x - at.hero.x) * (way > 0 ? 1 : -1), -3) << "not pushed back";
}

// A timed block he stands on from the first step: there until step `delay` - 2 (it was made
// before the level's first step) and gone by step `delay` + 1; he then falls.
void expectMetGivesWayAfter(const MetRun& run, int delay) {
  EXPECT_EQ(metFailsAt(run, 1, delay - 2,
                       [](const MetMoment& m, int) { return m.object.alive && std::abs(metFeet(m.hero) - m.object.y) < 0.5; }),
            0)
      << "gave way before its delay";
  EXPECT_FALSE(run[delay].object.alive) << "still there after its delay";
  EXPECT_GT(run.back().hero.y, run[delay].hero.y + 5) << "he did not fall";
}

const std::vector<Met>& metRows() {
  static const std::vector<Met> rows = {
      // Level 31: standing on the temple mover he goes right with it and back, through its turn,
      // and it keeps over its pit (the room lays it over five cells: 60 px of travel).
      {"RidingPlatform", 56, 1279, 0, 4, 0, "", 200,
       [](const MetRun& r) {
         expectMetCarried(r, 3, 200);
         double lo = 1e9, hi = -1e9;
         for (const MetMoment& m : r) lo = std::min(lo, m.object.x), hi = std::max(hi, m.object.x);
         EXPECT_NEAR(hi - lo, 60, 0.6);
         EXPECT_LT(r.back().object.x, hi - 10) << "it never turned back";
       },
       {}, true},
      // Level 32: from the floor under the plank his up dash takes him through it; he lands on it
      // and stands there.
      {"OneWayPlatform", 60, 1281, 0, 145, 111, "controls: 5+Up 7-Up", 120,
       [](const MetRun& r) {
         const double top = r[0].object.y - 3;
         const int above = metFirstAt(r, 1, [&](const MetMoment& m, int) { return metFeet(m.hero) < top; });
         ASSERT_GT(above, 10) << "never rose above it";
         EXPECT_EQ(metFailsAt(r, 6, above - 3, [&](const MetMoment& m, int) { return m.object.animation == "Pass"; }), 0);
         EXPECT_EQ(metFailsAt(r, 80, 120,
                           [&](const MetMoment& m, int) {
                             return m.object.animation == "Solid" && std::abs(metFeet(m.hero) - top) < 0.5 &&
                                    m.hero.vy == 0;
                           }),
                   0)
             << "not standing on it";
       },
       {}},
      // Level 33: put on the sinking platform, 300 ms later it sinks at 4.5 with him on it.
      {"SinkingPlatform", 61, 1022, 0, 165, 51, "", 120,
       [](const MetRun& r) {
         const double y0 = r[0].object.y;
         EXPECT_EQ(metFailsAt(r, 1, 29, [&](const MetMoment& m, int) { return m.object.y == y0 && m.object.animation == "1"; }),
                   0);
         EXPECT_EQ(metFailsAt(r, 33, 120, [&](const MetMoment& m, int) { return m.object.vy == 4.5 && m.object.animation == "2"; }),
                   0);
         expectMetSteady(r, 33, 120, 0, 0.45);
         expectMetCarried(r, 60, 120);
         EXPECT_GE(r.back().object.y - y0, 35);
       },
       {1024}},
      // Level 34: his dash into the side of the flipping platform turns it over, spikes up, and
      // he drops.
      {"FlippingPlatform", 62, 1255, 1257, 60, 85, "controls: 3+Right 5-Right", 80,
       [](const MetRun& r) { expectMetTurned(r, "1", "flip1", "2"); }, {503}},
      // Level 36: dashing left into its right side turns the side-flipping one from facing down
      // to facing up, showing the side it was hit on.
      {"SideFlippingPlatform", 64, 1265, 1263, 230, 85, "controls: 3+Left 5-Left", 80,
       [](const MetRun& r) { expectMetTurned(r, "2", "FlipLeft1", "1"); }, {503}},
      // Level 35: riding the path mover, its centre goes from its first node up to the second,
      // down to the third and straight back towards the first.
      {"PathMover", 63, 1283, 0, 4, 0, "", 260,
       [](const MetRun& r) {
         const auto near = [](const MetLook& o, double x, double y) {
           return std::hypot(o.x + 20 - x, o.y + 5 - y) < 1.5;
         };
         const int second = metFirstAt(r, 1, [&](const MetMoment& m, int) { return near(m.object, 190, 95); });
         ASSERT_GT(second, 0) << "never at its second node";
         const int third = metFirstAt(r, second, [&](const MetMoment& m, int) { return near(m.object, 200, 125); });
         ASSERT_GT(third, 0) << "never at its third node";
         EXPECT_GT(metFirstAt(r, third, [&](const MetMoment& m, int) { return near(m.object, 180, 125); }), 0)
             << "never back at its first node";
         // between the second node and the third it keeps to the straight line
         EXPECT_EQ(metFailsAt(r, second + 10, third - 10,
                              [](const MetMoment& m, int) {
                                const double cx = m.object.x + 20 - 190, cy = m.object.y + 5 - 95;
                                return std::abs(cx * 30 - cy * 10) / std::hypot(10, 30) < 1.5;
                              }),
                   0);
         expectMetCarried(r, 3, 120);
       },
       {}, true},
      // Level 52: the spike ball turns round its point at 60 degrees a second (0.6 a step,
      // clockwise on the screen), keeping its radius, while he runs the level.
      {"CircleMover", 80, 1285, 0, kMetOwnStart, 0, nullptr, 150,
       [](const MetRun& r) {
         const auto angle = [](const MetLook& o) { return std::atan2(o.y + 10 - 55, o.x + 10 - 210) * 180 / M_PI; };
         EXPECT_EQ(metFailsAt(r, 2, 150,
                              [](const MetMoment& m, int) {
                                return std::abs(std::hypot(m.object.x + 10 - 210, m.object.y + 10 - 55) - 25) < 0.01;
                              }),
                   0);
         EXPECT_EQ(metFailsAt(r, 3, 150,
                              [&](const MetMoment& m, int t) {
                                return std::abs(std::remainder(angle(m.object) - angle(r[t - 2].object), 360) - 0.6) < 1e-3;
                              }),
                   0);
       },
       {}},
      // Level 46: the slab mover drifts left at 0.6 px a step, through the room's left wall,
      // and once wholly past the 16-px margin comes in again at the right edge (320 - 16).
      {"WrapAroundMover", 74, 876, 0, kMetOwnStart, 0, "", 200,
       [](const MetRun& r) {
         const int wrapped = metFirstAt(r, 2, [&](const MetMoment& m, int t) { return m.object.x > r[t - 2].object.x + 100; });
         ASSERT_GT(wrapped, 0) << "never came in at the other edge";
         // the margin is tested on the whole pixels of where it stood before that step's move
         EXPECT_NEAR(r[wrapped - 2].object.x + 40, 16, 0.61);
         EXPECT_NEAR(r[wrapped - 1].object.x, 304, 1);
         expectMetSteady(r, 2, wrapped - 1, -0.6, 0);
         expectMetSteady(r, wrapped, 200, -0.6, 0);
       },
       {}},
      // Level 38: the drifting slab drifts right at 0.5 px a step and never turns, carrying him.
      {"DriftingSlab", 66, 1287, 0, 4, 0, "", 120,
       [](const MetRun& r) {
         expectMetSteady(r, 2, 120, 0.5, 0);
         expectMetCarried(r, 3, 60);
       },
       {}, true},
      // The four slab movers, each carrying him as its script or its type says: left at 0.6,
      // right at 0.2 and 0.1 px a step, and the swinging one down its pit's diagonal and back.
      {"SlabMoverLeft", 68, 876, 0, 4, 0, "", 100,
       [](const MetRun& r) {
         expectMetSteady(r, 2, 100, -0.6, 0);
         expectMetCarried(r, 3, 90);
       },
       {}, true},
      {"SlabMoverSlow", 69, 1160, 0, 4, 0, "", 100,
       [](const MetRun& r) {
         expectMetSteady(r, 2, 100, 0.2, 0);
         expectMetCarried(r, 3, 100);
       },
       {}, true},
      {"SlabMoverCrawl", 70, 1162, 0, 4, 0, "", 100,
       [](const MetRun& r) {
         expectMetSteady(r, 2, 100, 0.1, 0);
         expectMetCarried(r, 3, 100);
       },
       {}, true},
      // The pushers: his dash into one (begun on its top, so that it touches him as the dash
      // starts) is stopped at once and he is pushed back off his way (Level 69, 098, 099).
      {"PusherLeft", 99, 844, 0, 195, 80, "controls: 30+Right 32-Right", 45,
       [](const MetRun& r) { expectMetShoved(r, 30); }, {}},
      {"PusherLeft2", 134, 856, 0, 115, 80, "controls: 30+Right 32-Right", 45,
       [](const MetRun& r) { expectMetShoved(r, 30); }, {}},
      {"PusherRight2", 135, 862, 0, 95, 80, "controls: 30+Left 32-Left", 45,
       [](const MetRun& r) { expectMetShoved(r, 30); }, {}},
      // Level 70: the right pusher stands on the floor under a ledge, so he meets it from its
      // side. Dashing left through the air into its right side (along the floor, the floor would
      // end the dash itself), he is stopped there and pushed back right; standing against that
      // side he is shoved right at 6 (0.6 px a step) and goes on gliding that way along the floor.
      {"PusherRight", 101, 846, 0, 170, 90, "controls: 3+Left 5-Left", 25,
       [](const MetRun& r) { expectMetShoved(r, 4); }, {}},
      {"PusherRightStanding", 101, 846, 0, 169, 91, "", 20,
       [](const MetRun& r) {
         EXPECT_EQ(metFailsAt(r, 2, 20, [](const MetMoment& m, int) { return m.hero.vx == 6; }), 0) << "not shoved right";
         EXPECT_EQ(metFailsAt(r, 3, 20,
                              [&](const MetMoment& m, int t) { return std::abs(m.hero.x - r[t - 2].hero.x - 0.6) < 1e-3; }),
                   0);
       },
       {}},
      // Level 097: put in the air at the ore wagon's left, his dash into its side sends it sliding
      // right at 3 px a step (the level's own route glides him into it along the floor, no longer
      // dashing, and he only shoves it by his body). At the cart stop it drops (no sideways speed, down at 30) the pixel
      // onto the floor (top at y 140; its body is 13 px tall, its wheels' lowest row) and rests there, still pressing down, its right side at the
      // stop's left. Held only by the stop's body it would stay sliding, up in the air.
      {"CartStop", 132, 1273, 1269, 40, 100, "controls: 3+Right 5-Right", 60,
       [](const MetRun& r) {
         const int hit = metFirstAt(r, 1, [](const MetMoment& m, int) { return m.object.animation == "Slide"; });
         ASSERT_GT(hit, 0) << "the wagon never slid";
         const int stopped = metFirstAt(r, hit, [](const MetMoment& m, int) { return m.object.animation != "Slide"; });
         ASSERT_GT(stopped, 0) << "the wagon never stopped sliding";
         expectMetSteady(r, hit, stopped - 1, 3, 0);
         const MetLook& dropped = r[stopped - 1].object;
         EXPECT_EQ(dropped.animation, "Fall");
         EXPECT_EQ(dropped.vx, 0);
         EXPECT_EQ(dropped.vy, 30);
         EXPECT_NEAR(dropped.x + 72, r[stopped - 1].other.x, 0.5) << "not stopped at the stop";
         EXPECT_EQ(metFailsAt(r, stopped + 5, 60,
                              [](const MetMoment& m, int) {
                                return m.object.animation == "Idle" && m.object.vy == 30 &&
                                       std::abs(m.object.x + 72 - m.other.x) < 0.5 && std::abs(m.object.y + 13 - 140) < 0.5;
                              }),
                   0)
             << "not resting on the floor at the stop";
       },
       {}},
      // Level 68: a short dash from the start presses the water switch; the pool sinks 48 px
      // over 2 s, and the spike ball over it comes down at 0.4 px a step for those 2 s, then stays.
      {"SpikeBallsOverTheDrainingPool", 98, 850, 921, kMetOwnStart, 0, "controls: 5+Left 7-Left", 240,
       [](const MetRun& r) {
         const int down = metFirstAt(r, 1, [&](const MetMoment& m, int) { return m.object.vy != 0; });
         ASSERT_GT(down, 0) << "the ball never moved";
         const double ball0 = r[0].object.y, pool0 = r[0].other.y;
         expectMetSteady(r, down + 1, down + 190, 0, 0.4);
         EXPECT_NEAR(r[down + 99].other.y - pool0, 24, 1) << "the pool is not half drained in a second";
         EXPECT_NEAR(r.back().other.y - pool0, 48, 0.01);
         EXPECT_NEAR(r.back().object.y - ball0, 80, 0.5);
         EXPECT_EQ(r.back().object.vy, 0);
         EXPECT_EQ(metFailsAt(r, 1, 240, [](const MetMoment& m, int) { return m.object.x == m.other.x + 22; }), 0);
       },
       {503, 927}},
      // Level 64 and 67: standing on a timed block from the level's first step, it holds him
      // until its delay (200 or 500 ms) has passed, then vanishes at once and he falls.
      {"TimedBlock1041", 94, 1041, 0, 114, 11, "", 40,
       [](const MetRun& r) { expectMetGivesWayAfter(r, 20); }, {605}},
      {"TimedBlock1053", 97, 1053, 0, 114, 51, "", 70,
       [](const MetRun& r) { expectMetGivesWayAfter(r, 50); }, {605}},
      // Level 43: the swinging slab goes down its pit's diagonal at 0.5 px a step each way for
      // 1.2 s (the room lays it over five cells: 60 px across and down, from (60, 60)), then back
      // up it, carrying him both ways.
      {"SlabMoverSwing", 71, 1164, 0, 4, 0, "", 200,
       [](const MetRun& r) {
         const int turn = metFirstAt(r, 3, [&](const MetMoment& m, int t) { return m.object.y < r[t - 2].object.y; });
         EXPECT_NEAR(turn, 121, 1);
         expectMetSteady(r, 2, turn - 1, 0.5, 0.5);
         expectMetSteady(r, turn + 1, 200, -0.5, -0.5);
         EXPECT_NEAR(r[turn - 2].object.x, 120, 1) << "not across its pit by its turn";
         EXPECT_NEAR(r[turn - 2].object.y, 120, 1) << "not down at the floor's height by its turn";
         // put on it at its top, he falls behind it for a while before he lands
         expectMetCarried(r, 30, turn - 1);
         expectMetCarried(r, turn + 5, 200);
       },
       {}, true},
  };
  return rows;
}

class LevelObjectMet : public LevelRunScenario, public ::testing::WithParamInterface<Met> {};

TEST_P(LevelObjectMet, DoesItsPartWhenTheCharacterMeetsIt) {
  const Met& row = GetParam();
  startPacked(samplePackedGame());
  const std::vector<ControlEvent> table = row.controls == nullptr ? sampleTableOf(row.scene)
                                          : *row.controls           ? *parseControlTable(row.controls)
                                                                    : std::vector<ControlEvent>{};
  const size_t heard = soundsPlayed().size();
  MetRun run;
  ActorPtr object, other, hero;
  runLevel(row.scene, table, row.steps, [&](int t) {
    if (t == 1) {
      object = firstOfType(row.type);
      other = row.otherType ? firstOfType(row.otherType) : nullptr;
      hero = firstOfType(kCharacterType);
      if (row.onObject && object) {
        hero->setX(object->getX(false) + row.heroX);
        hero->setY(object->getY(false) + row.heroY - kMetFeet);
      } else if (!std::isnan(row.heroX)) {
        hero->setX(row.heroX);
        hero->setY(row.heroY);
      }
    }
    run.push_back({metLookOf(object), metLookOf(other), metLookOf(hero)});
    return false;
  });
  ASSERT_TRUE(object) << "the level places no actor of type " << row.type;
  ASSERT_TRUE(hero);
  if (row.otherType) {
    ASSERT_TRUE(other) << "the level places no actor of type " << row.otherType;
  }
  ASSERT_EQ(int(run.size()), row.steps) << "the run ended early (won or died)";
  row.check(run);
  const auto played = soundsPlayed();
  for (const int32_t id : row.sounds) {
    EXPECT_TRUE(std::any_of(played.begin() + long(heard), played.end(), [id](auto p) { return p.first == id; }))
        << "sound " << id << " not heard";
  }
}

INSTANTIATE_TEST_SUITE_P(game_LevelObjects, LevelObjectMet, ::testing::ValuesIn(metRows()),
                         [](const ::testing::TestParamInfo<Met>& info) { return std::string(info.param.name); });

// Level 102: the dash along the floor into the ore wagon's side shoves it on and leaves him alive,
// however far into its side the step he meets it on takes him (a dash covers 2.1 px a step, so he
// is put a quarter pixel further each run). The wagon's spike traps kill what it falls on: they
// hang under the floor it stands on, out of reach of his feet beside it on that floor.
class OreWagonPushed : public LevelRunScenario {};

TEST_F(OreWagonPushed, game_ItsSpikesSpareHimShovingItAlongTheFloor) {
  constexpr int32_t kScene = 138, kWagon = 1273;
  startPacked(samplePackedGame());
  const std::vector<ControlEvent> dash = *parseControlTable("controls: 3+Right 9-Right");
  for (int k = 0; k <= 8; ++k) {
    const double x = 100 + 0.25 * k;
    SCOPED_TRACE("put at x " + std::to_string(x));
    ActorPtr wagon;
    double wagonX = 0;
    const LevelOutcome out = runLevel(kScene, dash, 60, [&](int t) {
      if (t == 1) {
        wagon = firstOfType(kWagon);
        firstOfType(kCharacterType)->setX(x);
        if (wagon) wagonX = wagon->getX(false);
      }
      return false;
    });
    ASSERT_TRUE(wagon) << "the level places no ore wagon";
    EXPECT_FALSE(out.died);
    EXPECT_GT(wagon->getX(false) - wagonX, 10) << "the wagon was not shoved";
  }
}

}  // namespace
}  // namespace scripttest
