// Leaks on purpose, through frames of this program: a block of its own and a surface SDL makes
// for it. Run under the leak checker with the project's suppressions it must still be reported
// (see leaks_reported.sh).
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// The blocks leave through here, so that the optimiser keeps them, and are then dropped.
void* volatile lastBlock = nullptr;

[[gnu::noinline]] void leakOwnBlock() {
  char* block = new char[4321];
  std::memset(block, 1, 4321);
  lastBlock = block;
}

[[gnu::noinline]] void leakSurfaceMadeBySdl() {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 37, 13, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) std::fprintf(stderr, "no surface: %s\n", SDL_GetError());
  lastBlock = surface;
}

}  // namespace

int main() {
  // On a thread of their own, which ends before the check: no stale copy of an address left on
  // its stack or in its registers can keep a block reachable (the checker reads only the
  // stacks of running threads).
  std::thread([] {
    leakOwnBlock();
    leakSurfaceMadeBySdl();
    lastBlock = nullptr;
  }).join();
  return 0;
}
