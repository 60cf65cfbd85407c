#include "core/Pool.h"

#include <array>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define CORE_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORE_POOL_BYPASS 1
#endif
#endif

namespace core::pool {
namespace {

constexpr std::size_t kClasses = kLargest / kGrain;
std::size_t classOf(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain - 1; }

#if !defined(CORE_POOL_BYPASS)
struct FreeBlock {
  FreeBlock* next;
};

// The free lists; never destroyed, since blocks may be let go while the program exits (a table
// held by a static, torn down after this file's objects would be).
struct Lists {
  std::mutex lock;
  std::array<FreeBlock*, kClasses> heads{};
};
Lists& lists() {
  static Lists* const instance = new Lists();
  return *instance;
}
#endif

}  // namespace

void* take(std::size_t bytes) {
  const std::size_t size = (classOf(bytes) + 1) * kGrain;
#if !defined(CORE_POOL_BYPASS)
  Lists& l = lists();
  {
    const std::lock_guard<std::mutex> hold(l.lock);
    FreeBlock*& head = l.heads[classOf(bytes)];
    if (FreeBlock* block = head) {
      head = block->next;
      return block;
    }
  }
#endif
  return ::operator new(size);
}

void give(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
#if !defined(CORE_POOL_BYPASS)
  Lists& l = lists();
  const std::lock_guard<std::mutex> hold(l.lock);
  FreeBlock*& head = l.heads[classOf(bytes)];
  head = new (block) FreeBlock{head};
#else
  (void)bytes;
  ::operator delete(block);
#endif
}

}  // namespace core::pool
