// Short-lived actors over a minute of play: the sample game's busiest lava level (sprouters
// dripping blobs, a vent sending rolling rocks) with four rubble chains pouring debris on top,
// run headless for 60 s of fixed steps. Prints the live actors, the actor objects ever made and
// the resident memory every 10 s, and the ratio of the memory at the end to the floor, the
// memory after the first 5 s (when the pools have filled): a flat run prints a ratio near 1.
// Last, the live actors by type, which shows where a growing count comes from.
//
// Usage: bench_debris [seconds]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "ResidentMemory.h"
#include "HeadlessGame.h"
#include "Verdict.h"
#include "packer/Packer.h"
#include "scripts/Scripts.h"
#include "virelon/Config.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/app/HeadlessHost.h"
#include "virelon/app/ProgramFolder.h"
#include "virelon/app/Universal.h"
#include "virelon/behavior/Script.h"
#include "virelon/engine/Engine.h"
#include "virelon/input/Input.h"
#include "virelon/models/Media.h"
#include "virelon/models/actor/Actor.h"

namespace {

using namespace virelon;
namespace fs = std::filesystem;

constexpr int kLevel = 158;

// The sample game starting on the lava level, whatever first scene it names.
packer::DescriptionFiles sampleGame() {
  packer::DescriptionFiles files = packer::readDescription(VIRELON_SAMPLE_GAME);
  std::string& game = files["game.json"];
  const std::string key = "\"initSceneID\":";
  if (const size_t at = game.find(key); at != std::string::npos) {
    const size_t number = game.find_first_not_of(" ", at + key.size());
    const size_t end = game.find_first_not_of("0123456789", number);
    game.replace(number, end - number, std::to_string(kLevel));
  } else {
    std::fprintf(stderr, "bench_debris: the sample's game.json names no first scene\n");
    std::exit(1);
  }
  return files;
}

using benchmem::residentKb;

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 60;
  packer::PackedGame packed(sampleGame());
  scripts::registerAll();
  const auto host = benchgame::startHeadless(packed.out());
  for (int i = 0; i < 50 && (Engine::engine == nullptr || Engine::engine->scene == nullptr); ++i) host->platform().frame(10);
  if (Engine::engine == nullptr || Engine::engine->scene == nullptr) {
    std::fprintf(stderr, "the level did not start\n");
    return 1;
  }
  if (behavior::Script::getCurrentScene() != kLevel) {
    std::fprintf(stderr, "the bench started on scene %d, not on the level %d\n", behavior::Script::getCurrentScene(), kLevel);
    return 1;
  }
  Engine& engine = *Engine::engine;
  // The character stands aside on his ledge; the rubble chains pour over the hall.
  for (int32_t emitter : {1214, 1218, 942, 1007}) {
    const auto a = behavior::Script::createRecycledActor(core::Value(behavior::Script::getActorType(emitter)), 0, 0, 1);
    if (a) a->shout("_customEvent_Rubble");
  }
  std::set<const models::Actor*> made;
  long floorKb = 0;
  std::printf("%8s %12s %14s %12s\n", "time s", "live actors", "actors made", "resident kB");
  for (int step = 1; step <= seconds * 100; ++step) {
    engine.update(Engine::STEP_SIZE);
    for (const auto& a : engine.actorList()) {
      if (a->isAlive()) made.insert(a.get());
    }
    if (step == 500) floorKb = residentKb();
    if (step % 1000 == 0 || step == 500) {
      size_t live = 0;
      for (const auto& a : engine.actorList()) live += a->isAlive();
      std::printf("%8d %12zu %14zu %12ld\n", step / 100, live, made.size(), residentKb());
    }
  }
  std::printf("resident memory at %d s against the floor at 5 s: ratio %.3f\n", seconds,
              double(residentKb()) / double(floorKb));
  // The live actors at the end by type: where a growing count comes from.
  std::map<std::string, int> byType;
  for (const auto& a : engine.actorList()) {
    if (a->isAlive() && a->getType()) ++byType[a->getType()->name + " (" + std::to_string(a->getType()->ID) + ")"];
  }
  for (const auto& [type, n] : byType) std::printf("%6d %s\n", n, type.c_str());
  app::ApplicationMain::resetForTests();
  Config::resetStatics();
  Input::joysticks = nullptr;
  app::setProgramFolder({});
  return bench::noGoal("live actors and memory over the run; a flat run gives a ratio near 1");
}
