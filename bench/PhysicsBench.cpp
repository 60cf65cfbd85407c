// The engine's fixed step with 1000 normal-physics crates resting in a pile on terrain, against
// bare Box2D stepping copies of the same bodies in the same program. The game is packed from a
// description, started on the headless host and settled first; then the two sides are timed
// alternately, a batch of steps each. Prints the median time per step of each side and the
// median ratio of the pairs (engine / bare), and that ratio against the floor of 1.25.
//
// The engine's step is everything one fixed step costs: the screen pass, the world step with
// the contact listener and filter, contact filing, regions, every actor's update (the body's
// position copied back, animations, tweens) and the rest of the engine's step.
//
// Usage: bench_physics [rounds] [steps-per-batch]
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

packer::DescriptionFiles pileGame() {
  std::string actors;
  int id = 1;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (!actors.empty()) actors += ",";
      // Staggered rows so that the pile settles into a resting stack.
      actors += R"({ "type": "Crate", "layer": "Main", "x": )" + std::to_string(60 + c * 10 + (r % 2) * 3) +
                R"(, "y": )" + std::to_string(440 - (r + 1) * 11) + R"(, "id": )" + std::to_string(id++) + "}";
    }
  }
  return {
      {"game.json", R"({ "config": { "stageWidth": 640, "stageHeight": 480, "scaleMode": "NO_SCALING",
          "initSceneID": 0 }, "collisionPairs": [["Actors", "Terrain"], ["Actors", "Actors"]] })"},
      {"sprites/crate.png", packer::pngOf(platform::BitmapData(10, 10, true, 0xFFC08040u))},
      {"sprites/crate.json", R"({ "name": "Crate", "animations": [ { "name": "Still", "image": "crate.png",
          "shapes": [ { "box": [0, 0, 10, 10] } ] } ] })"},
      {"actors/crate.json", R"({ "id": 30, "name": "Crate", "sprite": "Crate", "group": "Actors" })"},
      {"scenes/pile.json", R"({ "id": 0, "name": "Pile", "width": 640, "height": 480, "tileWidth": 20,
          "tileHeight": 20, "gravity": [0, 10], "layers": [ { "name": "Main" } ],
          "terrainRegions": [ { "name": "Floor", "x": 0, "y": 440, "box": [640, 40], "group": "Terrain" } ],
          "actors": [ )" + actors + "] }"},
  };
}

// A bare Box2D world with copies of every body of the engine's world (fixtures, material,
// position and velocity), stepped as the engine steps its own.
std::unique_ptr<b2World> bareCopy(virelon::physics::PhysicsWorld& engineWorld) {
  auto bare = std::make_unique<b2World>(engineWorld.gravity());
  bare->SetAllowSleeping(false);
  bare->SetContinuousPhysics(engineWorld.continuousPhysics());
  for (b2Body* b = engineWorld.world().GetBodyList(); b != nullptr; b = b->GetNext()) {
    if (b->GetFixtureList() == nullptr) continue;
    b2BodyDef def;
    def.type = b->GetType();
    def.position = b->GetPosition();
    def.angle = b->GetAngle();
    def.linearVelocity = b->GetLinearVelocity();
    def.angularVelocity = b->GetAngularVelocity();
    def.fixedRotation = b->IsFixedRotation();
    def.gravityScale = b->GetGravityScale();
    def.allowSleep = false;
    def.enabled = b->IsEnabled();
    b2Body* copy = bare->CreateBody(&def);
    for (const b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      b2FixtureDef fd;
      fd.shape = f->GetShape();
      fd.density = f->GetDensity();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.isSensor = f->IsSensor();
      copy->CreateFixture(&fd);
    }
    b2MassData md;
    b->GetMassData(&md);
    copy->SetMassData(&md);
  }
  return bare;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const int batch = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;

  packer::PackedGame packed(pileGame());
  virelon::app::setProgramFolder(packed.out());
  auto host = std::make_unique<virelon::app::HeadlessHost>(packed.out());
  virelon::app::Universal::host = host.get();
  std::ifstream config(packed.out() / "config/game-config.json");
  std::stringstream text;
  text << config.rdbuf();
  virelon::Config::loadFromString(text.str());
  virelon::Input::loadInputConfig();
  virelon::app::ApplicationMain::installConfigHooks();
  virelon::models::Media::assets = host->assetsPtr();
  virelon::app::ApplicationMain::create(core::Value());
  virelon::Engine& engine = *virelon::Engine::engine;
  if (!engine.world) {
    std::fprintf(stderr, "the scene has no physics world\n");
    return 1;
  }
  int crates = 0;
  for (const auto& a : engine.actorList()) crates += a->body != nullptr && a->body->GetType() == b2_dynamicBody;
  // Settle the pile, then copy it.
  for (int i = 0; i < 400; ++i) engine.update(virelon::Engine::STEP_SIZE);
  std::unique_ptr<b2World> bare = bareCopy(*engine.world);

  std::vector<double> engineTimes, bareTimes, ratios;
  for (int r = 0; r < rounds; ++r) {
    const auto t0 = Clock::now();
    for (int i = 0; i < batch; ++i) engine.update(virelon::Engine::STEP_SIZE);
    const auto t1 = Clock::now();
    for (int i = 0; i < batch; ++i) bare->Step(virelon::physics::PhysicsWorld::kStep, 3, 3);
    const auto t2 = Clock::now();
    const double e = std::chrono::duration<double, std::micro>(t1 - t0).count() / batch;
    const double b = std::chrono::duration<double, std::micro>(t2 - t1).count() / batch;
    engineTimes.push_back(e);
    bareTimes.push_back(b);
    ratios.push_back(e / b);
  }
  int touching = 0;
  for (b2Contact* c = engine.world->world().GetContactList(); c != nullptr; c = c->GetNext()) touching += c->IsTouching();
  const double ratio = median(ratios);
  std::printf("physics pile: %d crates, %d touching contacts, %d rounds x %d steps\n", crates, touching, rounds, batch);
  std::printf("  engine step  %9.1f us (median)\n", median(engineTimes));
  std::printf("  bare Box2D   %9.1f us (median)\n", median(bareTimes));
  std::printf("  ratio %.3f (floor 1.25: %s)\n", ratio, ratio <= 1.25 ? "within" : "above");
  virelon::app::ApplicationMain::resetForTests();
  return 0;
}
