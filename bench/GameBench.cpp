// The game itself, headless: the sample game started as the program starts it (the time to its
// first frame and to the first frame of the title scene), then taken to its busiest level and
// played by a fixed control table. Each frame runs one fixed step of the engine (the step) and
// then the program's frame around it (sounds, web replies, scene transitions, the actors'
// drawing transforms and the display list: the rest of a frame when no renderer is attached).
// Prints the CPU time of each per frame, the live actors, the bodies in the physics world and
// the resident memory at the start and the end.
//
// The floor is the level's physics world copied into a bare Box2D world at the start of the
// run and stepped once per frame, as many steps as the engine's: no honest hand-written floor
// exists for the rest of the game's step (its scripts) or for the frame, so those rows print
// their figures alone, with the machine's load.
//
// Allocation: every operator new of the program is counted, apart for the fixed step and for the
// rest of the frame. Over the last 1000 frames of the run (the steady state) the table prints the
// allocations per step and per frame and how the heap in use changed, over all of them and over
// the frames no scene change touched (a level that is reloaded after a death builds a new scene:
// that is no steady state). With "sites" as the third argument it also names the functions that
// allocated there, per step and per frame, and then frame by frame: each allocation's call chain,
// demangled, from the first function that is neither the allocator nor the standard library's.
//
// Usage: bench_game [level-scene] [frames] [sites]
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <box2d/box2d.h>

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
#include "virelon/physics/PhysicsWorld.h"

// ---- the counting allocator --------------------------------------------------------------------

namespace {

std::atomic<uint64_t> allocationCount{0};
// While set, each allocation's callers are noted (by the allocating thread, outside the noting),
// under the phase the frame is in.
bool noteSites = false;
int phase = 0;  // 0: the fixed step, 1: the rest of the frame, 2: neither (the bench's own work)
int frameNow = 0;
thread_local bool noting = false;
constexpr int kSiteDepth = 16;
struct Site {
  void* frames[kSiteDepth];
  int depth;
  int phase;
  int frame;
};
std::vector<Site>* sites = nullptr;

void* countedAllocation(std::size_t n) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (noteSites && phase < 2 && !noting && sites != nullptr) {
    noting = true;
    Site s{};
    s.depth = backtrace(s.frames, kSiteDepth);
    s.phase = phase;
    s.frame = frameNow;
    if (sites->size() < sites->capacity()) sites->push_back(s);
    noting = false;
  }
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// The demangled name of the function holding a return address, without its parameters; empty
// when the address has no symbol.
std::string functionAt(void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_sname == nullptr) return {};
  int status = 0;
  char* plain = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
  std::string name = status == 0 && plain != nullptr ? plain : info.dli_sname;
  std::free(plain);
  // Drop the parameter list (the outermost parenthesis at depth 0 of angle brackets).
  int angle = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<') ++angle;
    if (name[i] == '>') --angle;
    if (name[i] == '(' && angle == 0 && i > 0 && name.compare(0, 8, "operator") != 0) {
      name.resize(i);
      break;
    }
  }
  return name;
}

// Frames that only pass an allocation on: the counting allocator, operator new and the standard
// library's containers, strings and smart pointers.
bool passesOn(const std::string& name) {
  return name.empty() || name.rfind("std::", 0) == 0 || name.rfind("__gnu_cxx::", 0) == 0 ||
         name.rfind("operator new", 0) == 0 || name.find("countedAllocation") != std::string::npos ||
         name.rfind("void std::", 0) == 0;
}

// The site's call chain: up to three functions from the first that is the program's own.
std::string chainOf(const Site& s) {
  std::string where;
  int shown = 0;
  bool started = false;
  for (int i = 1; i < s.depth && shown < 3; ++i) {
    const std::string name = functionAt(s.frames[i]);
    if (!started && passesOn(name)) continue;
    started = true;
    if (name.empty()) continue;
    where += (shown > 0 ? " < " : "") + name;
    ++shown;
  }
  return where.empty() ? "(no symbol)" : where;
}

}  // namespace

// The whole set of the replaceable forms (the aligned ones aside), so that none of the engine's
// own (core/LastingNew.cpp) is linked beside them.
void* operator new(std::size_t n) { return countedAllocation(n); }
void* operator new[](std::size_t n) { return countedAllocation(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return countedAllocation(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace virelon;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int32_t kTitleScene = 45;
// The level with the most actors and bodies over a run of the table below (scene 129, in the
// fourth temple: 14 to 18 actors and 32 to 37 bodies; most levels hold 4 to 14 actors).
constexpr int32_t kBusiestLevel = 129;

packer::DescriptionFiles sampleGame() {
  packer::DescriptionFiles files;
  const fs::path root(VIRELON_SAMPLE_GAME);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    files[fs::relative(entry.path(), root).generic_string()] = text.str();
  }
  return files;
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

using benchmem::residentKb;

size_t heapInUse() { return mallinfo2().uordblks; }

std::string load() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// The control table, repeated every 400 steps: dash right, up, left, up, with pauses between
// (Vosk dashes while an arrow is held).
struct Control {
  int step;
  const char* control;
  bool down;
};
constexpr Control kTable[] = {{20, "Right", true},  {70, "Right", false}, {110, "Up", true},   {140, "Up", false},
                              {190, "Left", true},  {240, "Left", false}, {290, "Up", true},   {320, "Up", false}};

void applyControls(int step) {
  const int at = step % 400;
  for (const Control& c : kTable) {
    if (c.step != at) continue;
    if (c.down) {
      Input::simulateKeyPress(c.control);
    } else {
      Input::simulateKeyRelease(c.control);
    }
  }
}

size_t liveActors(Engine& engine) {
  size_t n = 0;
  for (const auto& [id, a] : engine.allActors) n += a && a->isAlive();
  return n;
}

int worldBodies(Engine& engine) { return engine.world ? engine.world->world().GetBodyCount() : 0; }

}  // namespace

int main(int argc, char** argv) {
  const int32_t level = argc > 1 ? std::atoi(argv[1]) : kBusiestLevel;
  const int frames = argc > 2 ? std::max(1500, std::atoi(argv[2])) : 3000;
  const bool wantSites = argc > 3 && std::string(argv[3]) == "sites";
  packer::PackedGame packed(sampleGame());
  scripts::registerAll();

  // Start-up, as the program starts: configuration, data files, the first scene; then frames of
  // 10 ms until the title scene has shown its first frame.
  const auto wall0 = Clock::now();
  const double cpu0 = threadCpuMs();
  const auto host = benchgame::startHeadless(packed.out());
  host->platform().frame(10);
  const double firstFrameCpu = threadCpuMs() - cpu0;
  const double firstFrameWall = std::chrono::duration<double, std::milli>(Clock::now() - wall0).count();
  int startFrames = 1;
  for (; startFrames < 3000 && behavior::Script::getCurrentScene() != kTitleScene; ++startFrames) {
    host->platform().frame(10);
  }
  host->platform().frame(10);  // the title's first frame
  ++startFrames;
  const double titleCpu = threadCpuMs() - cpu0;
  const double titleWall = std::chrono::duration<double, std::milli>(Clock::now() - wall0).count();
  const bool titleReached = behavior::Script::getCurrentScene() == kTitleScene;

  if (Engine::engine == nullptr) {
    std::fprintf(stderr, "the game did not start\n");
    return 1;
  }
  Engine& engine = *Engine::engine;
  // The title's own entry runs out, then the level is asked for (again if a transition was under way).
  for (int i = 0; i < 100; ++i) host->platform().frame(10);
  for (int i = 0; i < 600 && behavior::Script::getCurrentScene() != level; ++i) {
    if (i % 200 == 0) engine.switchScene(level);
    host->platform().frame(10);
  }
  if (behavior::Script::getCurrentScene() != level) {
    std::fprintf(stderr, "scene %d did not start (the game is on scene %d)\n", level,
                 behavior::Script::getCurrentScene());
    return 1;
  }
  // The level's entry transition runs out first.
  for (int i = 0; i < 100; ++i) host->platform().frame(10);
  std::unique_ptr<b2World> bare = engine.world ? benchgame::bareCopy(*engine.world) : nullptr;

  const long startKb = residentKb();
  const size_t startActors = liveActors(engine);
  const int startBodies = worldBodies(engine);
  std::vector<Site> siteList;
  if (wantSites) siteList.reserve(200000);
  sites = &siteList;
  double stepCpu = 0, frameCpu = 0, floorCpu = 0;
  size_t maxActors = 0;
  uint64_t stepAllocations = 0, frameAllocations = 0;
  int allocatingSteps = 0, allocatingFrames = 0;  // of the steady state's, those that allocated at all
  size_t steadyHeapStart = 0, steadyHeapEnd = 0, steadyHeapMost = 0;
  long steadyKbStart = 0;
  const int steadyFrom = frames - 1000;
  // Each steady frame's allocations and whether a scene change touched it (a transition running
  // at its start or end, or a new scene built in it: the camera actor is made anew by each load).
  struct FrameNote {
    uint64_t step, rest;
    bool changing;
  };
  std::vector<FrameNote> notes;
  notes.reserve(1000);
  std::weak_ptr<models::Actor> sceneCamera = engine.camera;
  for (int f = 0; f < frames; ++f) {
    frameNow = f;
    const bool steady = f >= steadyFrom;
    if (f == steadyFrom) {
      steadyHeapStart = heapInUse();
      steadyKbStart = residentKb();
      noteSites = wantSites;
    }
    const bool changingBefore = engine.isTransitioning();
    phase = 2;
    applyControls(f);
    // The fixed step, then the rest of the frame with no step of its own left to run.
    phase = 0;
    const uint64_t n0 = allocationCount.load();
    const double t0 = threadCpuMs();
    engine.update(Engine::STEP_SIZE);
    Input::update();
    const double t1 = threadCpuMs();
    const uint64_t n1 = allocationCount.load();
    phase = 1;
    engine.acc = 0;
    host->platform().frame(10);
    const double t2 = threadCpuMs();
    const uint64_t n2 = allocationCount.load();
    phase = 2;
    if (bare) bare->Step(physics::PhysicsWorld::kStep, 3, 3);
    const double t3 = threadCpuMs();
    stepCpu += t1 - t0;
    frameCpu += t2 - t1;
    floorCpu += t3 - t2;
    const bool reloaded = sceneCamera.expired() || sceneCamera.lock() != engine.camera;
    if (reloaded) sceneCamera = engine.camera;
    if (steady) {
      notes.push_back({n1 - n0, n2 - n1, changingBefore || reloaded || engine.isTransitioning()});
      stepAllocations += n1 - n0;
      frameAllocations += n2 - n1;
      allocatingSteps += n1 != n0;
      allocatingFrames += n2 != n1;
      steadyHeapMost = std::max(steadyHeapMost, heapInUse());
    }
    maxActors = std::max(maxActors, liveActors(engine));
  }
  noteSites = false;
  steadyHeapEnd = heapInUse();
  const long endKb = residentKb();

  std::printf("bench_game: scene %d, %d frames of one fixed step; load %s\n", level, frames, load().c_str());
  std::printf("start-up: first frame %.1f ms CPU (%.1f ms wall); title scene's first frame %.1f ms CPU (%.1f ms wall, "
              "%d frames of 10 ms)%s\n",
              firstFrameCpu, firstFrameWall, titleCpu, titleWall, startFrames, titleReached ? "" : " (not reached)");
  std::printf("actors live at the start %zu, at most %zu, at the end %zu; bodies in the world %d at the start, %d at "
              "the end\n",
              startActors, maxActors, liveActors(engine), startBodies, worldBodies(engine));
  std::printf("resident memory: %ld kB at the start, %ld kB at the end\n", startKb, endKb);
  std::printf("%-40s %12s %12s %8s\n", "row (per frame)", "ours ms", "floor ms", "ratio");
  if (bare) {
    std::printf("%-40s %12.4f %12.4f %8.2f\n", "fixed step / bare Box2D step", stepCpu / frames, floorCpu / frames,
                stepCpu / floorCpu);
  } else {
    std::printf("%-40s %12.4f %12s %8s\n", "fixed step (no physics world)", stepCpu / frames, "-", "-");
  }
  std::printf("%-40s %12.4f %12s %8s\n", "rest of the frame", frameCpu / frames, "-", "-");
  std::printf("%-40s %12.4f %12s %8s\n", "step and frame", (stepCpu + frameCpu) / frames, "-", "-");
  const long grew = long(steadyHeapEnd) - long(steadyHeapStart);
  std::printf("steady state, last 1000 frames: %.2f allocations per step, %.2f in the rest of the frame; heap in use "
              "%+ld bytes (at most %+ld above the start): %s; resident %+ld kB\n",
              double(stepAllocations) / 1000.0, double(frameAllocations) / 1000.0, grew,
              long(steadyHeapMost) - long(steadyHeapStart), grew > 0 ? "grew" : "no growth", endKb - steadyKbStart);
  std::printf("steps that allocated at all: %d of 1000; rests of the frame that did: %d of 1000\n", allocatingSteps,
              allocatingFrames);
  {
    int quiet = 0, quietSteps = 0, quietRests = 0;
    uint64_t quietStepAllocations = 0;
    for (const FrameNote& n : notes) {
      if (n.changing) continue;
      ++quiet;
      quietSteps += n.step != 0;
      quietRests += n.rest != 0;
      quietStepAllocations += n.step;
    }
    std::printf("outside scene changes (%d of the 1000 frames): steps that allocated %d, rests of the frame %d; %.2f "
                "allocations per step\n",
                quiet, quietSteps, quietRests, quiet > 0 ? double(quietStepAllocations) / quiet : 0.0);
  }
  if (wantSites && !siteList.empty()) {
    // Each phase's allocations, counted by call chain. A chain is symbolised once per distinct
    // list of return addresses.
    std::map<std::vector<void*>, std::string> chains;
    std::map<std::string, size_t> counts[2];
    for (const Site& s : siteList) {
      std::vector<void*> key(s.frames, s.frames + s.depth);
      auto it = chains.find(key);
      if (it == chains.end()) it = chains.emplace(std::move(key), chainOf(s)).first;
      ++counts[s.phase][it->second];
    }
    for (int p = 0; p < 2; ++p) {
      std::vector<std::pair<size_t, std::string>> ranked;
      for (const auto& [where, n] : counts[p]) ranked.emplace_back(n, where);
      std::sort(ranked.rbegin(), ranked.rend());
      std::printf("allocating call chains in the steady state, %s (per frame):\n",
                  p == 0 ? "the fixed step" : "the rest of the frame");
      for (size_t i = 0; i < ranked.size() && i < 20; ++i) {
        std::printf("  %7.2f  %s\n", double(ranked[i].first) / 1000.0, ranked[i].second.c_str());
      }
    }
    // Frame by frame: each allocating frame's chains in the order they first allocated.
    std::printf("allocating frames of the steady state (s: the fixed step, r: the rest of the frame; * during a scene "
                "change):\n");
    for (size_t i = 0; i < siteList.size();) {
      const int frame = siteList[i].frame;
      std::vector<std::pair<std::string, size_t>> inFrame;
      for (; i < siteList.size() && siteList[i].frame == frame; ++i) {
        const Site& s = siteList[i];
        const std::string& where = chains[std::vector<void*>(s.frames, s.frames + s.depth)];
        const std::string tagged = (s.phase == 0 ? "s " : "r ") + where;
        auto it = std::find_if(inFrame.begin(), inFrame.end(), [&](const auto& e) { return e.first == tagged; });
        if (it == inFrame.end()) {
          inFrame.emplace_back(tagged, 1);
        } else {
          ++it->second;
        }
      }
      const FrameNote& note = notes[size_t(frame - steadyFrom)];
      std::printf("  frame %d%s: %llu in the step, %llu in the rest\n", frame, note.changing ? " *" : "",
                  static_cast<unsigned long long>(note.step), static_cast<unsigned long long>(note.rest));
      for (size_t k = 0; k < inFrame.size() && k < 8; ++k) {
        std::printf("    %4zu  %s\n", inFrame[k].second, inFrame[k].first.c_str());
      }
    }
  }
  sites = nullptr;
  app::ApplicationMain::resetForTests();
  Config::resetStatics();
  Input::joysticks = nullptr;
  app::setProgramFolder({});
  return bench::noGoal("no hand-written floor for the game's scripts and frame; the step's ratio to bare Box2D is shown");
}
