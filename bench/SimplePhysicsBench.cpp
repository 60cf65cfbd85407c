// Simple physics against floors of raw work: 1000 actors in simple physics falling and walking
// over a 200 x 100-tile scene (16-pixel tiles: a floor, ledges and walls), one fixed step of the
// engine at a time, against the same boxes moved by the same speeds and gravity through a plain
// cell array. Timed alternately, a batch of steps on each side (on the engine's side each step
// alone, without the bench turning its stopped walkers round between steps); prints the median
// time per fixed step of each side and the median ratio of the pairs, one row per floor.
//
// The plain floor is a box-against-cells test only: it keeps no collision records and does not
// stop a box flush against what it hit, so it does less than a move must. The second floor does
// the least a move is asked for (see RecordFloor): the stop flush against the cell, and every hit
// a record (its direction flags and the obstacle's bounds) found by its pair in the box's own
// table or filed there under a growing key, its mirror found by the pair in the terrain's table
// or filed there, and each move first dropping the records its previous move left stale and
// marking the rest. The engine is held to 4x of that row.
//
// Usage: bench_simple_physics [rounds] [steps-per-round] [--actors N]   (N actors, 1000 by default)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "Verdict.h"
#include "packer/Packer.h"
#include "platform/display/BitmapData.h"
#include "virelon/Config.h"
#include "virelon/Data.h"
#include "virelon/engine/Engine.h"
#include "virelon/input/Input.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/app/HeadlessHost.h"
#include "virelon/app/ProgramFolder.h"
#include "virelon/app/Universal.h"
#include "virelon/models/Media.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/ActorType.h"

namespace {

using namespace virelon;

constexpr int kColumns = 200, kRows = 100, kTile = 16;
int gActors = 1000;  // --actors N

bool solidCell(int c, int r) {
  if (r == kRows - 1) return true;                      // the floor
  if (r % 8 == 7 && c % 12 < 8) return true;            // ledges
  if (c % 25 == 24 && r % 8 >= 5) return true;          // walls on the ledges
  return false;
}

std::string png(int w, int h) { return packer::pngOf(*platform::BitmapData::create(w, h, true, 0xFF336699)); }

packer::DescriptionFiles game() {
  std::string rows;
  for (int r = 0; r < kRows; ++r) {
    std::string line;
    for (int c = 0; c < kColumns; ++c) line += solidCell(c, r) ? '#' : '.';
    rows += (r ? ",\"" : "\"") + line + "\"";
  }
  return {
      {"game.json", R"({"config": {"initSceneID": 0, "physicsMode": "SIMPLE_PHYSICS", "scaleMode": "NO_SCALING"},
                        "collisionPairs": [["Players", "Terrain"]],
                        "collisionShapes": [{"id": 0, "points": [[0,0],[16,0],[16,16],[0,16]]}]})"},
      {"tilesets/ground.json", R"({"name": "Ground", "image": "ground.png", "tileWidth": 16, "tileHeight": 16,
                                   "tiles": [{"id": 0, "collision": 0}]})"},
      {"tilesets/ground.png", png(16, 16)},
      {"sprites/box.json", R"({"name": "Box", "animations": [{"name": "Still", "image": "box.png",
                                                              "shapes": [{"box": [0, 0, 12, 12]}]}]})"},
      {"sprites/box.png", png(12, 12)},
      {"actors/walker.json", R"({"id": 20, "name": "Walker", "sprite": "Box", "group": "Players",
                                 "physicsMode": "simple"})"},
      {"scenes/level.json", R"({"id": 0, "name": "Level", "tileWidth": 16, "tileHeight": 16, "gravity": [0, 100],
          "legend": {"#": {"tileset": "Ground", "tile": 0}},
          "layers": [{"name": "Main", "rows": [)" + rows + R"(]}]})"},
  };
}

// Where actor i starts and how fast it walks (pixels per second / 10, as the engine's speeds).
void start(int i, double& x, double& y, double& vx) {
  x = 20 + (i * 37) % (kColumns * kTile - 40);
  y = 8 + ((i * 53) % (kRows - 2)) * kTile;
  vx = (i % 2 ? 1 : -1) * (20 + i % 30);
}

// The floor: plain boxes against the cell array, the same speeds and gravity, one axis at a time.
struct Floor {
  struct Box {
    double x, y, vx, vy;
  };
  std::vector<Box> boxes;
  std::vector<uint8_t> cells;
  Floor() : cells(size_t(kColumns) * kRows) {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) cells[size_t(r) * kColumns + c] = solidCell(c, r);
    }
    for (int i = 0; i < gActors; ++i) {
      Box b{};
      start(i, b.x, b.y, b.vx);
      boxes.push_back(b);
    }
  }
  bool blocked(double x, double y) const {
    const int c0 = std::max(0, int(std::floor(x / kTile))), c1 = std::min(kColumns - 1, int(std::floor((x + 11) / kTile)));
    const int r0 = std::max(0, int(std::floor(y / kTile))), r1 = std::min(kRows - 1, int(std::floor((y + 11) / kTile)));
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) {
        if (cells[size_t(r) * kColumns + c]) return true;
      }
    }
    return false;
  }
  void step() {
    for (Box& b : boxes) {
      b.vy += 10 * 100 * 0.001;
      const double dx = b.vx * 0.1, dy = b.vy * 0.1;
      if (!blocked(b.x + dx, b.y)) b.x += dx; else b.vx = -b.vx;
      if (!blocked(b.x, b.y + dy)) b.y += dy; else b.vy = 0;
    }
  }
};

// The second floor: the least a move is asked for, in flat arrays by index. Besides the plain
// floor's tests, made here at the whole pixel a move reaches (rounded outward), a blocked box
// stops flush against the cell it hit (so a box on the ground meets it at every step, as a
// resting actor does) and every hit becomes a record. Records of a box are
// all of one pair (the box and the terrain): the first of them decides, a side hit refreshing it
// and a hit from above or below being filed anew; a new record's mirror is looked for among the
// terrain's records of the pair, the first one found being refreshed from the hit (with the box's
// record it mirrored), and one is filed only when there is none. Each move first drops the
// records its previous move left stale (with their stale mirrors) and marks the rest stale.
struct RecordFloor {
  struct Record {
    int32_t key = 0;
    int32_t mirror = -1;  // a box's record: its mirror in the terrain's table; a mirror: the box's record
    int32_t slot = -1;    // a terrain record: its place in the terrain's table
    bool stale = false, fromLeft = false, fromRight = false, fromTop = false, fromBottom = false;
    double bx = 0, by = 0, bw = 0, bh = 0;
  };
  Floor floor;
  std::vector<Record> records;
  std::vector<int32_t> spare;
  std::vector<std::vector<int32_t>> own;      // each box's records in key order
  std::vector<std::vector<int32_t>> mirrors;  // each box's pair's records in the terrain's table, in key order
  std::vector<int32_t> terrain;               // the terrain's records in key order, -1 for a hole
  std::vector<int32_t> keys;                  // each box's next key
  int32_t terrainKey = 0;
  size_t terrainHoles = 0;
  RecordFloor() : own(floor.boxes.size()), mirrors(floor.boxes.size()), keys(floor.boxes.size(), 0) {}
  int32_t make() {
    if (spare.empty()) {
      records.emplace_back();
      return int32_t(records.size() - 1);
    }
    const int32_t i = spare.back();
    spare.pop_back();
    records[size_t(i)] = Record{};
    return i;
  }
  void dropTerrain(size_t b, int32_t m) {
    terrain[size_t(records[size_t(m)].slot)] = -1;
    ++terrainHoles;
    std::vector<int32_t>& list = mirrors[b];
    list.erase(std::find(list.begin(), list.end(), m));
    spare.push_back(m);
  }
  void fileTerrain(size_t b, int32_t m) {
    if (terrainHoles > terrain.size() / 2 + 8) {
      size_t n = 0;
      for (const int32_t r : terrain) {
        if (r < 0) continue;
        records[size_t(r)].slot = int32_t(n);
        terrain[n++] = r;
      }
      terrain.resize(n);
      terrainHoles = 0;
    }
    records[size_t(m)].key = terrainKey++;
    records[size_t(m)].slot = int32_t(terrain.size());
    terrain.push_back(m);
    mirrors[b].push_back(m);
  }
  // A move's start: stale records (and their stale mirrors) go, the rest become stale.
  void startMove(size_t b) {
    std::vector<int32_t>& mine = own[b];
    size_t n = 0;
    for (const int32_t r : mine) {
      Record& rec = records[size_t(r)];
      if (rec.stale) {
        const int32_t m = rec.mirror;
        if (m >= 0 && records[size_t(m)].stale && records[size_t(m)].mirror == r) dropTerrain(b, m);
        spare.push_back(r);
        continue;
      }
      rec.stale = true;
      if (rec.mirror >= 0) records[size_t(rec.mirror)].stale = true;
      mine[n++] = r;
    }
    mine.resize(n);
  }
  void fill(int32_t i, bool side, int dir, int col, int row) {
    Record& rec = records[size_t(i)];
    rec.stale = false;
    rec.fromLeft = side && dir < 0;
    rec.fromRight = side && dir > 0;
    rec.fromTop = !side && dir < 0;
    rec.fromBottom = !side && dir > 0;
    rec.bx = col * kTile;
    rec.by = row * kTile;
    rec.bw = rec.bh = kTile;
  }
  // A hit against the cell (col, row).
  void hit(size_t b, bool side, int dir, int col, int row) {
    std::vector<int32_t>& mine = own[b];
    if (!mine.empty() && (records[size_t(mine[0])].fromLeft || records[size_t(mine[0])].fromRight)) {
      const int32_t r = mine[0];
      fill(r, side, dir, col, row);
      if (records[size_t(r)].mirror >= 0) fill(records[size_t(r)].mirror, side, -dir, col, row);
      return;
    }
    const int32_t r = make();
    records[size_t(r)].key = keys[b]++;
    mine.push_back(r);
    fill(r, side, dir, col, row);
    int32_t m;
    if (!mirrors[b].empty()) {
      // The pair's first terrain record takes the hit; the box's record it mirrored is refreshed
      // with it and lets it go to the new one.
      m = mirrors[b].front();
      const int32_t older = records[size_t(m)].mirror;
      if (older >= 0 && older != r) {
        fill(older, side, dir, col, row);
        records[size_t(older)].mirror = -1;
      }
    } else {
      m = make();
      fileTerrain(b, m);
    }
    fill(m, side, -dir, col, row);
    records[size_t(m)].mirror = r;
    records[size_t(r)].mirror = m;
  }
  void step() {
    for (size_t i = 0; i < floor.boxes.size(); ++i) {
      Floor::Box& b = floor.boxes[i];
      b.vy += 10 * 100 * 0.001;
      const double dx = b.vx * 0.1, dy = b.vy * 0.1;
      startMove(i);
      // Tested at the whole pixel the move reaches, rounded outward, as a move is.
      const double tx = dx > 0 ? std::ceil(b.x + dx) : std::floor(b.x + dx);
      if (!floor.blocked(tx, b.y)) {
        b.x += dx;
      } else {
        // Flush against the cell met by the leading edge.
        const int col = int(std::floor((dx > 0 ? tx + 11 : tx) / kTile));
        hit(i, true, dx > 0 ? 1 : -1, col, int(std::floor(b.y / kTile)));
        b.x = dx > 0 ? col * kTile - 12 : (col + 1) * kTile;
        b.vx = -b.vx;
      }
      const double ty = dy > 0 ? std::ceil(b.y + dy) : std::floor(b.y + dy);
      if (!floor.blocked(b.x, ty)) {
        b.y += dy;
      } else {
        const int row = int(std::floor((dy > 0 ? ty + 11 : ty) / kTile));
        hit(i, false, dy > 0 ? 1 : -1, int(std::floor(b.x / kTile)), row);
        b.y = dy > 0 ? row * kTile - 12 : (row + 1) * kTile;
        b.vy = 0;
      }
    }
  }
  size_t held() const {
    size_t n = 0;
    for (const auto& mine : own) n += mine.size();
    return n;
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  long rounds = 9, steps = 50, actorCount = 1000;
  for (int i = 1, positional = 0; i < argc; ++i) {
    const std::string a = argv[i];
    bool ok;
    if (a == "--actors" && i + 1 < argc) ok = bench::countArgument(argv[++i], 1, 100000, "--actors", actorCount);
    else if (a.rfind("-", 0) != 0 && positional == 0) ok = bench::countArgument(argv[i], 1, 100000, "rounds", rounds), ++positional;
    else if (a.rfind("-", 0) != 0 && positional == 1) ok = bench::countArgument(argv[i], 1, 100000, "steps-per-round", steps), ++positional;
    else ok = false;
    if (!ok) {
      std::fprintf(stderr, "usage: bench_simple_physics [rounds] [steps-per-round] [--actors N]\n");
      return 2;
    }
  }
  gActors = int(actorCount);
  packer::PackedGame packed(game());
  const auto host = benchgame::startHeadless(packed.out());
  for (int i = 0; i < 50 && (Engine::engine == nullptr || Engine::engine->scene == nullptr); ++i) host->platform().frame(10);
  if (Engine::engine == nullptr || Engine::engine->scene == nullptr) {
    std::fprintf(stderr, "the scene did not start\n");
    return 1;
  }
  Engine& engine = *Engine::engine;
  // The whole scene counts as on screen, so every actor moves every step.
  Engine::screenWidth = kColumns * kTile;
  Engine::screenHeight = kRows * kTile;
  std::vector<models::ActorPtr> actors;
  const auto type = std::dynamic_pointer_cast<models::ActorType>(Data::get().resources.get(20));
  for (int i = 0; i < gActors; ++i) {
    double x, y, vx;
    start(i, x, y, vx);
    models::ActorPtr a = engine.createActorOfType(type, x, y, 0);
    a->setXVelocity(vx);
    actors.push_back(a);
  }
  Floor floor;
  RecordFloor recordFloor;
  // Walkers that a wall stopped turn round at their own speed, back the way they came, as the
  // floors' boxes do (a walker sent on into the wall again would meet it at every step).
  std::vector<double> walking(actors.size());
  for (size_t i = 0; i < actors.size(); ++i) walking[i] = actors[i]->getXVelocity();
  const auto turnRound = [&] {
    for (size_t i = 0; i < actors.size(); ++i) {
      const double v = actors[i]->getXVelocity();
      if (v == 0) actors[i]->setXVelocity(walking[i] = -walking[i]);
      else walking[i] = v;
    }
  };
  // Warm-up: actors land and the tables reach their steady size.
  for (int i = 0; i < 100; ++i) {
    turnRound();
    engine.update(Engine::STEP_SIZE);
    floor.step();
    recordFloor.step();
  }
  using Clock = std::chrono::steady_clock;
  std::vector<double> ours, base, ratios, withRecords, recordRatios;
  for (int r = 0; r < rounds; ++r) {
    // Each engine step is timed whole, on its own: the turning round between steps is the bench's
    // work, not the engine's (at 10,000 actors its walk over them cost about 6% of a step).
    Clock::duration engineTime{};
    for (int i = 0; i < steps; ++i) {
      turnRound();
      const auto s0 = Clock::now();
      engine.update(Engine::STEP_SIZE);
      engineTime += Clock::now() - s0;
    }
    auto t1 = Clock::now();
    for (int i = 0; i < steps; ++i) floor.step();
    auto t2 = Clock::now();
    for (int i = 0; i < steps; ++i) recordFloor.step();
    auto t3 = Clock::now();
    const double a = std::chrono::duration<double, std::micro>(engineTime).count() / steps;
    const double b = std::chrono::duration<double, std::micro>(t2 - t1).count() / steps;
    const double c = std::chrono::duration<double, std::micro>(t3 - t2).count() / steps;
    ours.push_back(a);
    base.push_back(b);
    ratios.push_back(a / b);
    withRecords.push_back(c);
    recordRatios.push_back(a / c);
  }
  size_t records = 0;
  for (const auto& a : actors) records += a->simpleCollisions.size();
  std::printf("%d simple-physics actors, 200 x 100 tiles, %ld rounds x %ld steps\n", gActors, rounds, steps);
  std::printf("%-44s %12s %13s %8s\n", "row", "ours us/step", "floor us/step", "ratio");
  std::printf("%-44s %12.1f %13.1f %8.1f\n", "one fixed step, plain boxes", median(ours), median(base), median(ratios));
  std::printf("%-44s %12.1f %13.1f %8.1f\n", "one fixed step, boxes keeping records", median(ours), median(withRecords),
              median(recordRatios));
  std::printf("records held after the run: %zu (%.2f per actor); the records floor holds %zu\n", records,
              double(records) / gActors, recordFloor.held());
  std::printf("per actor and step: ours %.3f us, the records floor %.3f us\n", median(ours) / gActors,
              median(withRecords) / gActors);
  app::ApplicationMain::resetForTests();
  Config::resetStatics();
  Input::joysticks = nullptr;
  app::setProgramFolder({});
  return bench::verdict({{std::to_string(gActors) + " actors, ratio to the records floor", median(recordRatios), 4}});
}
