#include "core/Random.h"

#include <random>

namespace core {
namespace {

constexpr uint64_t kStartSeed = 0x5EEDu;

std::mt19937_64& source() {
  static std::mt19937_64 generator(kStartSeed);
  return generator;
}

}  // namespace

double randomFloat() {
  // 53 random bits scaled into [0, 1): every value is exact and 1 is never reached.
  return double(source()() >> 11) * 0x1.0p-53;
}

void seedRandom(uint64_t seed) { source().seed(seed); }

void restartRandom() { source().seed(kStartSeed); }

}  // namespace core
