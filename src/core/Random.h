#pragma once
// The program's one source of uniform random numbers in [0, 1), shared by every part that draws
// random numbers. It starts from a fixed seed, so a run is repeatable; tests may seed it.
// Main thread only.
#include <cstdint>

namespace core {

double randomFloat();
void seedRandom(uint64_t seed);

}  // namespace core
