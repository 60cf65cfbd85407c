#include "core/Lasting.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#if CORE_LASTING_REGION
#include <sys/mman.h>
#endif

namespace core::lasting {

#if CORE_LASTING_REGION
namespace {

// Address space reserved once; only the pages put to use become resident.
constexpr std::size_t kReserve = std::size_t{256} << 20;
// Blocks are carved from runs of this many bytes, each run holding blocks of one size class.
constexpr std::size_t kRun = 16384;
constexpr std::size_t kRuns = kReserve / kRun;
// Size classes: 16-byte steps up to 512 bytes, 128-byte steps above.
constexpr std::size_t kFineLimit = 512, kFineGrain = 16, kCoarseGrain = 128;
constexpr std::size_t kFineClasses = kFineLimit / kFineGrain;
constexpr std::size_t kClasses = kFineClasses + (kLargest - kFineLimit) / kCoarseGrain;

constexpr std::size_t classOf(std::size_t bytes) {
  if (bytes <= kFineLimit) return bytes == 0 ? 0 : (bytes + kFineGrain - 1) / kFineGrain - 1;
  return kFineClasses + (bytes - kFineLimit + kCoarseGrain - 1) / kCoarseGrain - 1;
}
constexpr std::size_t sizeOf(std::size_t c) {
  return c < kFineClasses ? (c + 1) * kFineGrain : kFineLimit + (c + 1 - kFineClasses) * kCoarseGrain;
}
static_assert(sizeOf(classOf(1)) == 16 && sizeOf(classOf(512)) == 512 && sizeOf(classOf(513)) == 640);
static_assert(sizeOf(classOf(kLargest)) == kLargest && classOf(kLargest) == kClasses - 1);

struct FreeBlock {
  FreeBlock* next;
};

// Never destroyed (constant-initialised, trivially destructible members): blocks may be let go
// while the program exits.
struct Region {
  std::mutex lock;
  std::atomic<std::byte*> base{nullptr};
  bool reserveFailed = false;
  std::size_t runsCarved = 0;
  std::size_t inUse = 0;
  std::array<FreeBlock*, kClasses> free{};
  std::array<std::byte*, kClasses> next{};  // the free end of each class's newest run
  std::array<std::byte*, kClasses> end{};
  std::array<uint8_t, kRuns> runClass{};
};
constinit Region region;
constinit thread_local int scopeDepth = 0;

// A block of the region for `bytes` (at most kLargest), or null when the region has no room.
void* take(std::size_t bytes) noexcept {
  const std::size_t c = classOf(bytes), size = sizeOf(c);
  const std::lock_guard<std::mutex> hold(region.lock);
  std::byte* base = region.base.load(std::memory_order_relaxed);
  if (base == nullptr) {
    if (region.reserveFailed) return nullptr;
    void* space = mmap(nullptr, kReserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (space == MAP_FAILED) {
      region.reserveFailed = true;
      return nullptr;
    }
    base = static_cast<std::byte*>(space);
    region.base.store(base, std::memory_order_release);
  }
  region.inUse += size;
  if (FreeBlock* block = region.free[c]) {
    region.free[c] = block->next;
    return block;
  }
  if (region.end[c] - region.next[c] < std::ptrdiff_t(size)) {
    if (region.runsCarved == kRuns) {
      region.inUse -= size;
      return nullptr;
    }
    region.runClass[region.runsCarved] = uint8_t(c);
    region.next[c] = base + region.runsCarved * kRun;
    region.end[c] = region.next[c] + kRun;
    ++region.runsCarved;
  }
  void* block = region.next[c];
  region.next[c] += size;
  return block;
}

void give(void* block) noexcept {
  const std::lock_guard<std::mutex> hold(region.lock);
  const auto offset = std::size_t(static_cast<std::byte*>(block) - region.base.load(std::memory_order_relaxed));
  const std::size_t c = region.runClass[offset / kRun];
  region.free[c] = new (block) FreeBlock{region.free[c]};
  region.inUse -= sizeOf(c);
}

// operator new's heap path: malloc, the new-handler while it has one, then std::bad_alloc.
void* heapBlock(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  for (;;) {
    if (void* block = std::malloc(bytes)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

namespace detail {

void* newBlock(std::size_t bytes) {
  if (scopeDepth > 0 && bytes <= kLargest) {
    if (void* block = take(bytes)) return block;
  }
  return heapBlock(bytes);
}

void deleteBlock(void* block) noexcept {
  if (owns(block)) give(block);
  else std::free(block);
}

}  // namespace detail

Scope::Scope() noexcept { ++scopeDepth; }
Scope::~Scope() { --scopeDepth; }
Pause::Pause() noexcept : depth_(scopeDepth) { scopeDepth = 0; }
Pause::~Pause() { scopeDepth = depth_; }

bool available() noexcept {
  const std::lock_guard<std::mutex> hold(region.lock);
  return !region.reserveFailed;
}
std::size_t bytesInUse() noexcept {
  const std::lock_guard<std::mutex> hold(region.lock);
  return region.inUse;
}
bool owns(const void* block) noexcept {
  const std::byte* base = region.base.load(std::memory_order_acquire);
  const auto* at = static_cast<const std::byte*>(block);
  return base != nullptr && at >= base && at < base + kReserve;
}

#else  // no region: scopes change nothing, and the standard library's operator new stays

Scope::Scope() noexcept {}
Scope::~Scope() {}
Pause::Pause() noexcept : depth_(0) {}
Pause::~Pause() {}
bool available() noexcept { return false; }
std::size_t bytesInUse() noexcept { return 0; }
bool owns(const void*) noexcept { return false; }

#endif

}  // namespace core::lasting
