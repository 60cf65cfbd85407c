// The running program's frame loop on the sample game: the real start-up and window (SDL's
// offscreen driver unless SDL_VIDEODRIVER names another) for a while, then a quit request as
// closing the window makes. Prints the frames shown, the main thread's CPU time per frame (the
// engine, the flattening and the GL calls; not the driver's own drawing threads), the whole
// process's CPU per frame, how far resident memory grew over the run and how long closing took.
// No floor: this row watches the loop's own cost and its bound on queued GL work.
//
// Built beside the program (the game's files are found in the program's folder).
// Usage: game/bench_frame_loop [seconds]
#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

#include "ResidentMemory.h"
#include "Verdict.h"
#include "core/Pool.h"
#include "scripts/Scripts.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/app/ProgramFolder.h"
#include "virelon/app/SdlHost.h"

namespace {

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

using benchmem::residentKb;

}  // namespace

int main(int argc, char** argv) {
  // As the program does.
  core::heap::shareOneArena();
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  using Clock = std::chrono::steady_clock;
  std::atomic<long> earlyKb{0}, lateKb{0};
  Clock::time_point quitAt;
  std::atomic<bool> quitSent{false};
  // Asks to quit after the run, as closing the window does; notes memory on the way.
  std::thread watcher([&] {
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(2.0, seconds / 4)));
    earlyKb = residentKb();
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
    lateKb = residentKb();
    quitAt = Clock::now();
    quitSent = true;
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  });
  // The game's scripts run as in the program.
  scripts::registerAll();
  uint64_t frames = 0;
  const double cpu0 = threadCpuSeconds(), all0 = processCpuSeconds();
  double cpu = 0, all = 0;
  int code = 0;
  Clock::time_point closed;
  {
    virelon::app::SdlHost host(virelon::app::programFolder());
    code = virelon::app::ApplicationMain::run(host);
    cpu = threadCpuSeconds() - cpu0;
    all = processCpuSeconds() - all0;
    if (auto* app = host.application(); app && app->glRenderer()) frames = app->glRenderer()->framesEnded();
  }
  closed = Clock::now();
  watcher.join();
  if (!quitSent || frames == 0) {
    std::fprintf(stderr, "the program ended early (exit code %d, %llu frames)\n", code,
                 static_cast<unsigned long long>(frames));
    return 1;
  }
  std::printf("frames %llu in %.1f s (%.1f per second)\n", static_cast<unsigned long long>(frames), seconds,
              double(frames) / seconds);
  std::printf("main thread CPU per frame %.3f ms; whole process %.3f ms\n", cpu * 1000 / double(frames),
              all * 1000 / double(frames));
  std::printf("resident memory %ld kB after the start, %ld kB at the end (%+.3f MB per second)\n", earlyKb.load(),
              lateKb.load(), double(lateKb - earlyKb) / 1024 / (seconds - std::min(2.0, seconds / 4)));
  std::printf("closing took %.3f s\n", std::chrono::duration<double>(closed - quitAt).count());
  return bench::noGoal("the loop's own cost, memory growth and closing time, no floor");
}
