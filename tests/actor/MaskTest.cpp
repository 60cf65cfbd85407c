// Collision masks on plain boxes: the dispatch of every pair of mask kinds, what a hit leaves
// behind, box edges, the tile grid's cells and scans, the mask list's group filter and member
// operations, the pixel mask and the small info pool.
#include <gtest/gtest.h>

#include <optional>

#include "core/ScriptError.h"
#include "core/Trace.h"
#include "platform/display/BitmapData.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/collision/Grid.h"
#include "virelon/models/collision/Masklist.h"
#include "virelon/models/collision/Pixelmask.h"
#include "virelon/utils/Utils.h"

namespace {

using namespace virelon::models::collision;
using virelon::models::CollisionMap;
using virelon::models::GameModel;

// A parent that is only a collision box.
struct Box final : MaskHost {
  double x = 0, y = 0, w = 10, h = 10;
  int32_t group = 3;
  platform::Point offset{0, 0};
  Box() = default;
  Box(double px, double py, double pw, double ph) : x(px), y(py), w(pw), h(ph) {}
  double maskColX() const override { return x; }
  double maskColY() const override { return y; }
  double maskWidth() const override { return w; }
  double maskHeight() const override { return h; }
  platform::Point maskOffset() const override { return offset; }
  int32_t maskGroupID() const override { return group; }
};

// Every group meets every other in 0..5, unless a test says otherwise.
CollisionMap allMeet() {
  CollisionMap map(6);
  for (int a = 0; a < 6; ++a) {
    for (int b = 0; b < 6; ++b) map.set(a, b);
  }
  return map;
}

class Masks : public ::testing::Test {
 protected:
  void SetUp() override { GameModel::collisionMap = allMeet(); }
  void TearDown() override {
    GameModel::collisionMap = CollisionMap();
    GameModel::install(nullptr);
  }
};

// One mask of each kind, 10 x 10 at the parent's corner; the grid's cell (0, 0) is solid.
MaskPtr makeKind(MaskClass kind, MaskHost* parent) {
  MaskPtr m;
  switch (kind) {
    case MaskClass::Mask:
      m = std::make_shared<Mask>();
      break;
    case MaskClass::Hitbox:
      m = std::make_shared<Hitbox>(10, 10);
      break;
    case MaskClass::Grid: {
      auto g = std::make_shared<Grid>(40, 40, 10, 10);
      g->setTile(0, 0);
      m = g;
      break;
    }
    case MaskClass::Pixelmask:
      m = std::make_shared<Pixelmask>(platform::BitmapData::create(10, 10));
      break;
    case MaskClass::Masklist:
      m = std::make_shared<Masklist>(std::vector<MaskPtr>{std::make_shared<Hitbox>(10, 10)}, parent);
      break;
  }
  m->assignTo(parent);
  return m;
}

// Which mask a hit names as the last checked one: none, the mask itself, its list member.
enum Lcm { N, Self, Member };

TEST_F(Masks, DispatchMatrixOfEveryPair) {
  constexpr MaskClass kinds[] = {MaskClass::Mask, MaskClass::Hitbox, MaskClass::Grid, MaskClass::Pixelmask,
                                 MaskClass::Masklist};
  struct Expect {
    bool hit;
    Lcm onThis, onOther;
  };
  // Rows: the mask whose collide is called; columns: the argument. Coinciding boxes, so every
  // test that exists hits, except the pixel mask's and grid against grid.
  const Expect table[5][5] = {
      /* Mask      */ {{true, Self, N}, {true, N, Self}, {true, N, N}, {false, N, N}, {true, N, Member}},
      /* Hitbox    */ {{true, Self, N}, {true, Self, N}, {true, N, N}, {false, N, N}, {true, N, Member}},
      /* Grid      */ {{true, N, N}, {true, N, N}, {false, N, N}, {false, N, N}, {true, N, Member}},
      /* Pixelmask */ {{false, N, N}, {false, N, N}, {false, N, N}, {false, N, N}, {false, N, N}},
      /* Masklist  */ {{true, Member, N}, {true, Member, N}, {true, Member, N}, {false, N, N}, {true, Member, Member}},
  };
  core::TraceCapture traces;
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      Box p, q;
      MaskPtr a = makeKind(kinds[i], &p), b = makeKind(kinds[j], &q);
      const Expect& e = table[i][j];
      const std::string where = a->className() + " vs " + b->className();
      EXPECT_EQ(a->collide(*b), e.hit) << where;
      auto named = [](const MaskPtr& m, Lcm lcm) -> const Mask* {
        if (lcm == N) return nullptr;
        if (lcm == Self) return m.get();
        return static_cast<Masklist&>(*m).getMask(0).get();
      };
      EXPECT_EQ(a->lastCheckedMask, named(a, e.onThis)) << where;
      EXPECT_EQ(b->lastCheckedMask, named(b, e.onOther)) << where;
    }
  }
}

TEST_F(Masks, WhatAHitLeavesBehindAndAMissLeavesAlone) {
  Box p(5, 6, 10, 10), q(8, 8, 10, 10);
  Mask plain;
  plain.assignTo(&p);
  Mask other;
  other.assignTo(&q);
  ASSERT_TRUE(plain.collide(other));
  EXPECT_EQ(plain.lastBounds.x, 5);  // the parent box
  EXPECT_EQ(plain.lastBounds.y, 6);
  EXPECT_EQ(other.lastCheckedMask, nullptr);

  // A box hit by a grid: the cell in the grid's bounds, the grid's group in the box's lastColID.
  Box origin(0, 0, 1, 1), mover(17, 16, 16, 16);
  Grid grid(100, 50, 16, 16);
  grid.assignTo(&origin);
  grid.setTile(2, 1);
  Hitbox box(16, 16);
  box.assignTo(&mover);
  ASSERT_TRUE(box.collide(grid));
  EXPECT_EQ(grid.lastBounds.x, 32);
  EXPECT_EQ(grid.lastBounds.y, 16);
  EXPECT_EQ(grid.lastBounds.width, 16);
  EXPECT_EQ(box.lastColID, 1);

  // A miss writes nothing: the values of the hit stay.
  mover.x = 200;
  box.lastColID = 9;
  EXPECT_FALSE(box.collide(grid));
  EXPECT_EQ(grid.lastBounds.x, 32);
  EXPECT_EQ(box.lastColID, 9);

  // Unattached masks.
  Mask loose;
  EXPECT_THROW(
      {
        try {
          loose.collide(other);
        } catch (const core::ScriptError& e) {
          EXPECT_EQ(e.text(), "Mask must be attached to a parent Entity");
          throw;
        }
      },
      core::ScriptError);
  EXPECT_FALSE(other.collide(loose));  // the argument's missing parent meets nothing
}

TEST_F(Masks, BoxEdgesAndOffsets) {
  struct Case {
    double px, qx;
    int32_t aw, ax, bx;
    bool hit;
  } cases[] = {
      {0, 10, 10, 0, 0, false},  // edges touch
      {0, 9, 10, 0, 0, true},
      {0, 0, 10, 0, 10, false},  // offsets (0, 0) and (10, 0) on one spot
      {0, 0, 10, 0, 9, true},
      {5, 0, 0, 0, 0, true},     // width 0 strictly inside the other's span
      {0, 0, 0, 0, 0, false},    // width 0 on the other's left edge
      {10, 0, 0, 0, 0, false},   // width 0 on its right edge
  };
  for (const Case& c : cases) {
    Box p(c.px, 0, 10, 10), q(c.qx, 0, 10, 10);
    Hitbox a(c.aw, 10, c.ax, 0), b(10, 10, c.bx, 0);
    a.assignTo(&p);
    b.assignTo(&q);
    EXPECT_EQ(a.collide(b), c.hit) << c.px << " " << c.qx << " w" << c.aw << " ox" << c.bx;
  }
  Box p(0, 0, 10, 10), q(10, 0, 10, 10);
  Mask a, b;
  a.assignTo(&p);
  b.assignTo(&q);
  EXPECT_FALSE(a.collide(b));  // plain boxes sharing an edge
}

TEST_F(Masks, GridCellsSizesAndPositions) {
  Grid g(100, 50, 16, 16);
  EXPECT_EQ(g.columns, 6);
  EXPECT_EQ(g.rows, 3);
  EXPECT_EQ(g.groupID, 1);
  g.setTile(6, 0);
  EXPECT_FALSE(g.getTile(6, 0));
  g.setTile(3, 1);
  EXPECT_TRUE(g.getTile(3, 1));
  g.clearTile(3, 1);
  EXPECT_FALSE(g.getTile(3, 1));
  g.setRect(1, 1, 2, 3);  // rows 1..2 exist, row 3 is outside
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 6; ++c) EXPECT_EQ(g.getTile(c, r), r >= 1 && c >= 1 && c <= 2) << c << "," << r;
  }
  g.clearRect(1, 1);
  EXPECT_FALSE(g.getTile(1, 1));
  EXPECT_TRUE(g.getTile(2, 1));
  g.setRect(-1000000, -1000000, 2000000, 0);  // height 0 changes nothing
  EXPECT_FALSE(g.getTile(0, 0));
  EXPECT_FALSE(g.checkTile(-1, 0));
  EXPECT_FALSE(g.checkTile(6, 0));
  EXPECT_TRUE(g.checkTile(0, 0));

  Grid p(100, 50, 16, 16);
  p.usePositions = true;
  p.setTile(40, 20);
  EXPECT_TRUE(p.getTile(40, 20));
  p.usePositions = false;
  EXPECT_TRUE(p.getTile(2, 1));
  p.usePositions = true;
  p.setRect(0, 0, 32, 16);
  p.usePositions = false;
  EXPECT_TRUE(p.getTile(0, 0));
  EXPECT_TRUE(p.getTile(1, 0));
  EXPECT_FALSE(p.getTile(2, 0));
  p.usePositions = true;
  EXPECT_FALSE(p.getTile(-5, 0));  // a negative position is left of the grid, not cell 0

  struct Bad {
    int32_t w, h, tw, th;
    const char* message;
  } bad[] = {
      {100, 50, 0, 16, "Illegal Grid, sizes cannot be 0."},
      {0, 50, 16, 16, "Illegal Grid, sizes cannot be 0."},
      {-100, 50, 16, 16, "Illegal Grid, sizes out of range."},
      {100, 50, 16, -16, "Illegal Grid, sizes out of range."},
      {1 << 30, 1 << 30, 1, 1, "Illegal Grid, sizes out of range."},
  };
  for (const Bad& b : bad) {
    try {
      Grid(b.w, b.h, b.tw, b.th);
      ADD_FAILURE() << "accepted " << b.w << "x" << b.h << " by " << b.tw << "x" << b.th;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), b.message);
    }
  }
}

TEST_F(Masks, GridScansTheCellsABoxCovers) {
  struct Case {
    double x, y;
    int32_t w;
    int32_t solidColumn, solidRow;
    bool hit;
  } cases[] = {
      {16, 16, 16, 1, 1, true},   {16, 16, 16, 2, 1, false},  // exactly cell (1, 1)
      {17, 16, 16, 2, 1, true},                                // reaches into (2, 1)
      {0, 0, 16, 1, 0, false},    {0, 0, 17, 1, 0, true},      // the right edge on a cell boundary
      {-20, 0, 10, 0, 0, false},                               // ends at -10: left of the grid
      {-5, 0, 10, 0, 0, true},                                 // overlaps column 0
      {0, -20, 10, 0, 0, false},
      {90, 40, 30, 5, 2, true},                                // runs off the far corner
      {1e9, 1e9, 16, 5, 2, false},  {-1e9, -1e9, 16, 0, 0, false},
      {-0.5, 0, 1, 0, 0, false},                               // a fraction left of the grid: cell -1
      {15.5, 0, 1, 0, 0, true},   {15.5, 0, 1, 1, 0, false},   // a fraction inside cell 0
  };
  Box origin(0, 0, 1, 1);
  for (const Case& c : cases) {
    Grid g(100, 50, 16, 16);
    g.assignTo(&origin);
    g.setTile(c.solidColumn, c.solidRow);
    Box at(c.x, c.y, c.w, 10);
    Hitbox box(c.w, 10);
    box.assignTo(&at);
    Mask whole;
    whole.assignTo(&at);
    EXPECT_EQ(g.collide(box), c.hit) << c.x << "," << c.y << " w" << c.w;
    EXPECT_EQ(g.collide(whole), c.hit) << "whole box " << c.x << "," << c.y;
  }
  // Tiles whose size is no power of two: cells from the same floored quotients.
  struct Odd {
    double x, y;
    bool hit;
  } odd[] = {{29.99, 12, true}, {30, 12, false}, {20, 23.99, true}, {20, 24, false}, {19.99, 12, false}};
  for (const Odd& c : odd) {
    Grid g(100, 60, 10, 12);
    g.assignTo(&origin);
    g.setTile(2, 1);
    Box at(c.x, c.y, 1, 1);
    Hitbox box(1, 1);
    box.assignTo(&at);
    EXPECT_EQ(g.collide(box), c.hit) << "10 x 12 tiles at " << c.x << "," << c.y;
  }
  // An empty grid, and one smaller than a tile (no cell at all), meet nothing.
  for (auto size : {std::pair{100, 50}, {10, 10}}) {
    Grid g(size.first, size.second, 16, 16);
    g.assignTo(&origin);
    Box at(0, 0, 50, 50);
    Hitbox box(50, 50);
    box.assignTo(&at);
    EXPECT_FALSE(g.collide(box));
  }
}

// A wide grid (its rows longer than a word of cells): a hit reports the first solid cell in
// row order, then column order, wherever the box's columns start and end against the byte and
// word boundaries of the rows.
TEST_F(Masks, AWideGridReportsTheFirstSolidCellOfTheBox) {
  constexpr int kColumns = 131, kRows = 4;
  Grid g(kColumns * 2, kRows * 2, 2, 2);  // 2-pixel tiles: a cell's corner is twice its index
  Box origin(0, 0, 1, 1);
  g.assignTo(&origin);
  const std::pair<int, int> solid[] = {{0, 1}, {7, 1}, {8, 1}, {55, 1}, {56, 1}, {57, 1}, {63, 1},
                                       {64, 1}, {120, 1}, {130, 1}, {66, 0}, {3, 3}, {127, 3}, {129, 3}};
  bool isSolid[kRows][kColumns] = {};
  for (const auto& [c, r] : solid) {
    g.setTile(c, r);
    isSolid[r][c] = true;
  }
  // The first solid cell (row by row) of the cells a box covers, or none.
  const auto expected = [&](int c0, int c1, int r0, int r1) -> std::optional<std::pair<int, int>> {
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) {
        if (isSolid[r][c]) return std::pair{c, r};
      }
    }
    return std::nullopt;
  };
  int hits = 0;
  for (int r0 = 0; r0 < kRows; ++r0) {
    for (int r1 = r0; r1 < kRows; ++r1) {
      for (int c0 = 0; c0 < kColumns; ++c0) {
        for (int c1 : {c0, c0 + 1, c0 + 6, c0 + 7, c0 + 8, c0 + 55, c0 + 56, c0 + 57, c0 + 64, kColumns - 1}) {
          if (c1 >= kColumns || c1 < c0) continue;
          Box at(2.0 * c0, 2.0 * r0, 2.0 * (c1 - c0 + 1), 2.0 * (r1 - r0 + 1));
          Hitbox box(2 * (c1 - c0 + 1), 2 * (r1 - r0 + 1));
          box.assignTo(&at);
          const auto want = expected(c0, c1, r0, r1);
          ASSERT_EQ(g.collide(box), want.has_value()) << c0 << ".." << c1 << " x " << r0 << ".." << r1;
          if (!want) continue;
          ++hits;
          EXPECT_EQ(g.lastBounds.x, 2.0 * want->first) << c0 << ".." << c1 << " x " << r0 << ".." << r1;
          EXPECT_EQ(g.lastBounds.y, 2.0 * want->second) << c0 << ".." << c1 << " x " << r0 << ".." << r1;
        }
      }
    }
  }
  EXPECT_GT(hits, 1000);
  // Cells read back one by one, and cleared ones stop hitting.
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) EXPECT_EQ(g.getTile(c, r), expected(c, c, r, r).has_value()) << c << "," << r;
  }
  g.clearRect(0, 0, kColumns, kRows);
  Box all(0, 0, 2.0 * kColumns, 2.0 * kRows);
  Hitbox whole(2 * kColumns, 2 * kRows);
  whole.assignTo(&all);
  EXPECT_FALSE(g.collide(whole));
}

TEST_F(Masks, MasklistFiltersMembersByTheGroupTable) {
  CollisionMap map(6);
  map.set(4, 5);
  map.set(5, 4);
  GameModel::collisionMap = map;
  Box p(0, 0, 10, 10), q(0, 0, 10, 10);
  auto a = std::make_shared<Hitbox>(10, 10, 0, 0, true, 3);
  auto b = std::make_shared<Hitbox>(10, 10, 0, 0, true, 4);
  Masklist list({a, b}, &p);
  Hitbox target(10, 10, 0, 0, true, 5);
  target.assignTo(&q);
  ASSERT_TRUE(list.collide(target));
  EXPECT_EQ(list.lastCheckedMask, b.get());
  EXPECT_EQ(list.lastColID, 5);

  target.groupID = -2;  // a region's mask: no filter, the first member hits
  ASSERT_TRUE(list.collide(target));
  EXPECT_EQ(list.lastCheckedMask, a.get());

  // Groups outside the table (negative, beyond its size) meet nothing, on either side.
  for (int32_t g : {-1, 6, 1000000}) {
    target.groupID = g;
    EXPECT_FALSE(list.collide(target)) << g;
    a->groupID = g;
    b->groupID = g;
    target.groupID = 5;
    EXPECT_FALSE(list.collide(target)) << "member group " << g;
    a->groupID = 3;
    b->groupID = 4;
  }
}

// A list tests its boxes against a grid without the double dispatch; it must leave exactly what
// the dispatch leaves. The reference walks the members as the list does, each through the dispatch.
bool listThroughTheDispatch(Masklist& list, Mask& other) {
  for (const MaskPtr& mp : list.members()) {
    Mask& m = *mp;
    if (m.groupID == kParentGroup && m.parent != nullptr) m.groupID = m.parent->maskGroupID();
    if (other.groupID != kRegionGroup && !GameModel::collisionMap.get(m.groupID, other.groupID)) continue;
    if (m.Mask::collide(other)) {
      list.lastBounds = m.lastBounds;
      list.lastCheckedMask = &m;
      list.lastColID = other.groupID;
      return true;
    }
  }
  return false;
}

TEST_F(Masks, AListAgainstAGridLeavesWhatTheDispatchLeaves) {
  struct Member {
    int32_t w, h, x, y, group;
    bool attached = true;
  };
  struct Case {
    const char* name;
    Box at;
    int32_t gridGroup;
    std::vector<Member> members;
  };
  // A 4 x 4 grid of 16-pixel cells at the origin; cells (1, 1) and (3, 2) are solid.
  const Case cases[] = {
      {"one box on a solid cell", Box(20, 20, 8, 8), 1, {{8, 8, 0, 0, 3}}},
      {"one box over empty cells", Box(0, 0, 8, 8), 1, {{8, 8, 0, 0, 3}}},
      {"flush against a cell's edges", Box(32, 0, 16, 16), 1, {{16, 16, 0, 0, 3}, {16, 16, -32, 16, 3}}},
      {"the first misses, the second hits", Box(0, 0, 8, 8), 1, {{8, 8, 0, 0, 3}, {8, 8, 50, 36, 4}}},
      {"a member outside the group table is skipped", Box(20, 20, 8, 8), 1, {{8, 8, 0, 0, 7}, {8, 8, 2, 2, 4}}},
      {"a member of the parent's group", Box(20, 20, 8, 8), 1, {{8, 8, 0, 0, kParentGroup}}},
      {"an unattached member throws", Box(20, 20, 8, 8), 1, {{8, 8, 0, 0, 3, false}, {8, 8, 0, 0, 3}}},
      {"an unattached member filtered out does not", Box(20, 20, 8, 8), 1,
       {{8, 8, 0, 0, 7, false}, {8, 8, 0, 0, 3}}},
      {"a region's grid is not filtered", Box(20, 20, 8, 8), kRegionGroup, {{8, 8, 0, 0, 7}}},
      {"partly outside the grid", Box(-10, -10, 30, 30), 1, {{40, 40, 0, 0, 3}}},
      {"no members", Box(20, 20, 8, 8), 1, {}},
  };

  struct Marks {
    bool hit = false;
    std::string error;
    platform::Rectangle listBounds, gridBounds;
    int listLast = -9, gridLast = -9;  // a member's index; -1 none, -2 another mask
    int32_t listColID = 0, gridColID = 0;
    std::vector<platform::Rectangle> bounds;
    std::vector<int32_t> colIDs;
    std::vector<int> lasts;
    bool operator==(const Marks&) const = default;
  };
  // The list's own test, the dispatch's, or the mover's second test through the one box its
  // first test found (when it found one; else the list's own test).
  enum Way { Direct, Dispatched, AgainThroughTheOneBox };
  auto run = [](const Case& c, Way way, bool* foundOneBox = nullptr) {
    Box origin(0, 0, 64, 64), at = c.at;
    at.group = 5;
    auto grid = std::make_shared<Grid>(64, 64, 16, 16);
    grid->setTile(1, 1);
    grid->setTile(3, 2);
    grid->groupID = c.gridGroup;
    grid->assignTo(&origin);
    grid->lastBounds = {1, 2, 3, 4};
    std::vector<MaskPtr> boxes;
    Masklist list({}, &at);
    for (const Member& m : c.members) {
      MaskPtr box = std::make_shared<Hitbox>(m.w, m.h, m.x, m.y, true, m.group);
      list.add(box);
      box->groupID = m.group;  // a parent's group resolved by the test, not when added
      if (!m.attached) box->parent = nullptr;
      boxes.push_back(box);
    }
    Hitbox* oneBox = nullptr;
    if (way == AgainThroughTheOneBox) {
      try {
        list.collideGridFrom(*grid, GameModel::collisionMap, &at, at.x, at.y, &oneBox);
      } catch (const core::ScriptError&) {
      }
      *foundOneBox = oneBox != nullptr;
      grid->lastBounds = {1, 2, 3, 4};
      list.lastCheckedMask = nullptr;
    }
    for (const MaskPtr& b : boxes) {
      b->lastBounds = {9, 9, 9, 9};
      b->lastColID = 42;
    }
    list.lastBounds = {5, 6, 7, 8};
    list.lastColID = 43;
    auto indexOf = [&](const Mask* m) {
      for (size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].get() == m) return int(i);
      }
      return m == nullptr ? -1 : -2;
    };
    Marks k;
    try {
      k.hit = way == Dispatched ? listThroughTheDispatch(list, *grid)
              : oneBox != nullptr   ? list.collideGridOnly(*oneBox, *grid, at.x, at.y)
                                    : list.collide(*grid);
    } catch (const core::ScriptError& e) {
      k.error = e.what();
    }
    k.listBounds = list.lastBounds;
    k.gridBounds = grid->lastBounds;
    k.listLast = indexOf(list.lastCheckedMask);
    k.gridLast = indexOf(grid->lastCheckedMask);
    k.listColID = list.lastColID;
    k.gridColID = grid->lastColID;
    for (const MaskPtr& b : boxes) {
      k.bounds.push_back(b->lastBounds);
      k.colIDs.push_back(b->lastColID);
      k.lasts.push_back(indexOf(b->lastCheckedMask));
    }
    return k;
  };
  int hits = 0, errors = 0, oneBoxes = 0;
  for (const Case& c : cases) {
    bool foundOneBox = false;
    const Marks direct = run(c, Direct), dispatched = run(c, Dispatched);
    const Marks again = run(c, AgainThroughTheOneBox, &foundOneBox);
    EXPECT_TRUE(direct == dispatched) << c.name;
    EXPECT_TRUE(again == dispatched) << c.name;
    oneBoxes += foundOneBox;
    EXPECT_EQ(direct.hit, dispatched.hit) << c.name;
    EXPECT_EQ(direct.error, dispatched.error) << c.name;
    EXPECT_EQ(direct.listLast, dispatched.listLast) << c.name;
    EXPECT_EQ(direct.listColID, dispatched.listColID) << c.name;
    EXPECT_EQ(direct.colIDs, dispatched.colIDs) << c.name;
    hits += direct.hit;
    errors += !direct.error.empty();
  }
  // The table reaches hits, misses and the error.
  EXPECT_EQ(hits, 7);
  EXPECT_EQ(errors, 1);
  // The one box is found for the lists of one member that the table lets through (a region's
  // grid lets every member through), and for no list of two.
  EXPECT_EQ(oneBoxes, 5);
}

TEST_F(Masks, MasklistMembersGroupsAndUnion) {
  auto model = std::make_unique<GameModel>(false);
  model->groupsCollidesWith[3] = {0, 1, 3};
  GameModel::install(std::move(model));
  Box p;
  p.group = 3;
  Masklist list({}, &p);
  EXPECT_FALSE(list.solid);
  auto inherit = std::make_shared<Hitbox>(4, 4, 0, 0, false, kParentGroup);
  auto solidBox = std::make_shared<Hitbox>(4, 4, 0, 0, true, kParentGroup);
  list.add(inherit);
  EXPECT_FALSE(list.solid);
  list.add(solidBox);
  EXPECT_EQ(inherit->groupID, 3);
  EXPECT_EQ(std::vector<int32_t>(list.collideTypes.begin(), list.collideTypes.end()), (std::vector<int32_t>{0, 1, 3}));
  EXPECT_TRUE(list.solid);
  list.remove(solidBox);
  EXPECT_TRUE(list.solid);  // stays
  EXPECT_EQ(solidBox->list, nullptr);
  EXPECT_EQ(solidBox->parent, nullptr);
  auto stranger = std::make_shared<Hitbox>();
  EXPECT_EQ(list.remove(stranger), stranger);
  EXPECT_EQ(list.get_count(), 1);

  // A plain mask, the list itself and a list holding it are refused.
  EXPECT_EQ(list.add(std::make_shared<Mask>())->list, nullptr);
  auto outer = std::make_shared<Masklist>();
  auto self = std::shared_ptr<Masklist>(&list, [](Masklist*) {});
  outer->add(self);
  list.add(outer);
  EXPECT_EQ(list.get_count(), 1);
  outer->removeAll();

  // Positions by modulo: removeAt reverses the members left.
  auto A = std::make_shared<Hitbox>(), B = std::make_shared<Hitbox>(), C = std::make_shared<Hitbox>();
  struct Case {
    int32_t index;
    std::vector<MaskPtr> left;
  } cases[] = {{1, {C, A}}, {-1, {C, B, A}}, {4, {C, A}}};
  for (const Case& c : cases) {
    Masklist abc({A, B, C}, &p);
    abc.removeAt(c.index);
    EXPECT_EQ(abc.members(), c.left) << c.index;
    EXPECT_EQ(abc.get_count(), int32_t(c.left.size()));
  }
  Masklist abc({A, B, C}, &p);
  EXPECT_EQ(abc.getMask(4), B);
  EXPECT_EQ(abc.getMask(-1), nullptr);
  abc.removeAll();
  EXPECT_EQ(abc.get_count(), 0);
  EXPECT_EQ(abc._x, 100000);
  EXPECT_EQ(abc._width, -100000);
  EXPECT_EQ(abc.getMask(0), nullptr);  // empty: no member, no division by zero
  abc.removeAt(3);
  EXPECT_EQ(abc.get_count(), 0);

  Masklist u({std::make_shared<Hitbox>(10, 10, -5, -5), std::make_shared<Hitbox>(4, 4, 20, 0)}, &p);
  EXPECT_EQ((std::array{u._x, u._y, u._width, u._height}), (std::array{-5, -5, 29, 10}));
  Masklist single({std::make_shared<Hitbox>(4, 4, -10, -10)}, &p);
  EXPECT_EQ((std::array{single._x, single._y, single._width, single._height}), (std::array{-10, -10, 10, 10}));
  // A member moved while in the list moves the union.
  auto moving = std::make_shared<Hitbox>(4, 4);
  Masklist follows({moving}, &p);
  EXPECT_EQ(moving->set_x(6), 6);
  EXPECT_EQ(follows._x, 6);
  EXPECT_EQ(follows.set_x(0), 6);  // recomputed from the members at once
  auto copy = moving->clone();
  EXPECT_EQ(copy->parent, nullptr);
  EXPECT_EQ(copy->list, nullptr);
  EXPECT_EQ(copy->_x, 6);
  EXPECT_EQ(copy->lastBounds.width, 4);
}

TEST_F(Masks, PixelMasksNeverHitButLeaveTheirPositions) {
  Box p(10, 20, 40, 30), q(10, 20, 40, 30);
  Pixelmask pm(platform::BitmapData::create(40, 30), 2, 3);
  pm.assignTo(&p);
  EXPECT_EQ(pm._width, 40);
  Hitbox box(40, 30, 1, 1);
  box.assignTo(&q);
  EXPECT_FALSE(pm.collide(box));
  EXPECT_EQ(virelon::utils::Utils::point.x, 12);
  EXPECT_EQ(virelon::utils::Utils::point.y, 23);
  EXPECT_EQ(virelon::utils::Utils::rect.x, 11);
  EXPECT_EQ(virelon::utils::Utils::rect.width, 40);
  EXPECT_FALSE(box.collide(pm));
  pm.set_data(platform::BitmapData::create(10, 5));
  EXPECT_EQ(pm._width, 10);
  EXPECT_EQ(pm._height, 5);
  EXPECT_THROW(Pixelmask(nullptr), core::ScriptError);
  EXPECT_THROW(pm.set_data(nullptr), core::ScriptError);

  Grid grid(40, 40, 10, 10);
  grid.assignTo(&p);
  core::TraceCapture traces;
  EXPECT_FALSE(grid.collide(pm));
  ASSERT_EQ(traces.lines().size(), 1u);
  EXPECT_NE(traces.lines()[0].find("Pixelmasks will not work in targets other than flash"), std::string::npos);
}

TEST_F(Masks, ProjectionAndTheInfoPool) {
  Box p(0, 0, 0, 0);
  p.offset = {3, 4};
  Mask m;
  m.assignTo(&p);
  CollisionInfo info;
  m.projectMask({2, 1}, info);
  EXPECT_EQ(info.min, -10);
  EXPECT_EQ(info.max, -10);

  CollisionInfo::resetStatics();
  auto fresh = CollisionInfo::getCollisionInfo();
  EXPECT_TRUE(fresh->solidCollision);
  EXPECT_EQ(fresh->maskA, nullptr);
  fresh->solidCollision = false;
  fresh->min = 7;
  CollisionInfo* raw = fresh.get();
  CollisionInfo::recycle(std::move(fresh));
  auto back = CollisionInfo::getCollisionInfo();
  EXPECT_EQ(back.get(), raw);  // the same record, not reset
  EXPECT_FALSE(back->solidCollision);
  EXPECT_EQ(back->min, 7);
  CollisionInfo::recycle(std::move(back));
  CollisionInfo::resetStatics();
  EXPECT_TRUE(CollisionInfo::infoArray.empty());
}

}  // namespace
