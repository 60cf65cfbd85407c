// The engine's fixed step with 1000 normal-physics crates resting in a pile on terrain, against
// bare Box2D stepping copies of the same bodies in the same program. The game is packed from a
// description, started on the headless host and settled first; then the two sides are timed
// alternately, a batch of steps each. Prints the median time per step of each side and the
// median ratio of the pairs (engine / bare), and the resting pile's ratio against the floor of 1.15.
//
// The engine's step is everything one fixed step costs: the screen pass, the world step with
// the contact listener and filter, contact filing, regions, every actor's update (the body's
// position copied back, animations, tweens) and the rest of the engine's step.
//
// Usage: bench_physics [rounds] [steps-per-batch] [resting]   (resting: that row alone, for profiles)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "HeadlessGame.h"
#include "Verdict.h"
#include "packer/Packer.h"
#include "platform/display/BitmapData.h"
#include "virelon/Config.h"
#include "virelon/engine/Engine.h"
#include "virelon/input/Input.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/app/HeadlessHost.h"
#include "virelon/app/ProgramFolder.h"
#include "virelon/app/Universal.h"
#include "virelon/models/Media.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/physics/PhysicsWorld.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kColumns = 50, kRows = 20;

// The pile: 1000 crates in staggered rows on a floor. The resting pile gives the crates friction
// and stands them between two walls, so it stays a pile on screen and both worlds keep the same
// bodies and contacts for the whole run. The loose pile (frictionless crates, no walls) slides
// apart as it runs: the engine disables crates that leave the screen while the bare copy keeps
// stepping them, so its row compares different work; it is kept to show that drift.
packer::DescriptionFiles pileGame(bool resting) {
  std::string actors;
  int id = 1;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (!actors.empty()) actors += ",";
      actors += R"({ "type": "Crate", "layer": "Main", "x": )" + std::to_string(60 + c * 10 + (r % 2) * 3) +
                R"(, "y": )" + std::to_string(440 - (r + 1) * 11) + R"(, "id": )" + std::to_string(id++) + "}";
    }
  }
  std::string terrain = R"({ "name": "Floor", "x": 0, "y": 440, "box": [640, 40], "group": "Terrain" })";
  if (resting) {
    terrain += R"(, { "name": "Left wall", "x": 40, "y": 0, "box": [20, 440], "group": "Terrain" })"
               R"(, { "name": "Right wall", "x": 566, "y": 0, "box": [20, 440], "group": "Terrain" })";
  }
  return {
      {"game.json", R"({ "config": { "stageWidth": 640, "stageHeight": 480, "scaleMode": "NO_SCALING",
          "initSceneID": 0 }, "collisionPairs": [["Actors", "Terrain"], ["Actors", "Actors"]] })"},
      {"sprites/crate.png", packer::pngOf(platform::BitmapData(10, 10, true, 0xFFC08040u))},
      {"sprites/crate.json", R"({ "name": "Crate", "animations": [ { "name": "Still", "image": "crate.png",
          "shapes": [ { "box": [0, 0, 10, 10], "friction": )" + std::string(resting ? "0.6" : "0") + R"( } ] } ] })"},
      {"actors/crate.json", R"({ "id": 30, "name": "Crate", "sprite": "Crate", "group": "Actors", "friction": )" +
                                std::string(resting ? "0.6" : "0") + " }"},
      {"scenes/pile.json", R"({ "id": 0, "name": "Pile", "width": 640, "height": 480, "tileWidth": 20,
          "tileHeight": 20, "gravity": [0, 10], "layers": [ { "name": "Main" } ],
          "terrainRegions": [ )" + terrain + R"( ], "actors": [ )" + actors + "] }"},
  };
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct PileRow {
  int crates = 0;
  int engineTouching = 0, bareTouching = 0;  // touching contacts at the end of the run
  int engineEnabled = 0, bareEnabled = 0;    // dynamic bodies still stepped at the end
  double engineUs = 0, bareUs = 0, ratio = 0;
};

int touchingContacts(b2World& world) {
  int n = 0;
  for (b2Contact* c = world.GetContactList(); c != nullptr; c = c->GetNext()) n += c->IsTouching() && c->IsEnabled();
  return n;
}

int enabledDynamicBodies(b2World& world) {
  int n = 0;
  for (b2Body* b = world.GetBodyList(); b != nullptr; b = b->GetNext()) {
    n += b->GetType() == b2_dynamicBody && b->IsEnabled();
  }
  return n;
}

// Packs and starts one pile, settles it, copies it into a bare world and times the two sides
// alternately, `batch` steps each, `rounds` times.
bool measurePile(bool resting, int rounds, int batch, PileRow& row) {
  packer::PackedGame packed(pileGame(resting));
  auto host = benchgame::startHeadless(packed.out());
  virelon::Engine* engine = virelon::Engine::engine;
  const bool started = engine != nullptr && engine->world != nullptr;
  if (started) {
    for (const auto& a : engine->actorList()) row.crates += a->body != nullptr && a->body->GetType() == b2_dynamicBody;
    // Settle the pile, then copy it.
    for (int i = 0; i < 400; ++i) engine->update(virelon::Engine::STEP_SIZE);
    std::unique_ptr<b2World> bare = benchgame::bareCopy(*engine->world);
    std::vector<double> engineTimes, bareTimes, ratios;
    for (int r = 0; r < rounds; ++r) {
      const auto t0 = Clock::now();
      for (int i = 0; i < batch; ++i) engine->update(virelon::Engine::STEP_SIZE);
      const auto t1 = Clock::now();
      for (int i = 0; i < batch; ++i) bare->Step(virelon::physics::PhysicsWorld::kStep, 3, 3);
      const auto t2 = Clock::now();
      const double e = std::chrono::duration<double, std::micro>(t1 - t0).count() / batch;
      const double b = std::chrono::duration<double, std::micro>(t2 - t1).count() / batch;
      engineTimes.push_back(e);
      bareTimes.push_back(b);
      ratios.push_back(e / b);
    }
    row.engineTouching = touchingContacts(engine->world->world());
    row.bareTouching = touchingContacts(*bare);
    row.engineEnabled = enabledDynamicBodies(engine->world->world());
    row.bareEnabled = enabledDynamicBodies(*bare);
    row.engineUs = median(engineTimes);
    row.bareUs = median(bareTimes);
    row.ratio = median(ratios);
  }
  virelon::app::ApplicationMain::resetForTests();
  virelon::Config::resetStatics();
  virelon::app::setProgramFolder({});
  return started;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const int batch = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
  const bool restingOnly = argc > 3 && std::string(argv[3]) == "resting";
  PileRow resting, loose;
  if (!measurePile(true, rounds, batch, resting) || (!restingOnly && !measurePile(false, rounds, batch, loose))) {
    std::fprintf(stderr, "the scene has no physics world\n");
    return 1;
  }
  std::printf("physics pile, %d rounds x %d steps; bodies and touching contacts at the end (engine / bare)\n", rounds,
              batch);
  std::printf("%-36s %7s %13s %15s %11s %11s %7s\n", "row", "crates", "bodies", "contacts", "engine us", "bare us",
              "ratio");
  for (const auto& [name, row] : {std::pair<const char*, const PileRow&>{"resting pile (friction, walls)", resting},
                                  {"loose pile (no friction, no walls)", loose}}) {
    if (row.crates == 0) continue;
    std::printf("%-36s %7d %6d/%-6d %7d/%-7d %11.1f %11.1f %7.3f\n", name, row.crates, row.engineEnabled,
                row.bareEnabled, row.engineTouching, row.bareTouching, row.engineUs, row.bareUs, row.ratio);
  }
  return bench::verdict({{"resting pile, engine / bare Box2D", resting.ratio, 1.15}});
}
