#pragma once
// The program's one source of uniform random numbers in [0, 1), shared by every part that draws
// random numbers. It starts from a fixed seed, and every start of the engine puts it back there
// (restartRandom), so a run is repeatable whatever ran before it in the process; tests may seed it.
// Main thread only.
#include <cstdint>

namespace core {

double randomFloat();
void seedRandom(uint64_t seed);
// Back to the state the program started with.
void restartRandom();

}  // namespace core
