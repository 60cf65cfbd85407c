/*
 * Recycles small blocks through one free list per size class, and steers glibc's malloc so that
 * freed memory returns to the system. A request is rounded up to its class and served from that
 * list before operator new is asked; a returned block goes onto the list picked by the size its
 * caller names, so that size must match the request. Apart from the lists, the heap functions
 * share a low mark of free bytes, which trim() resets and trimIfGrown() measures growth against.
 */
#include "core/Pool.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <array>
#include <atomic>
#include <mutex>

#include "core/Sanitizers.h"

namespace core::pool {
namespace {

constexpr std::size_t kClasses = kLargest / kGrain;
// Sizes 1 to 16 give class 0, 17 gives 1 and 512 gives 31; a size of 0 would wrap round to a huge
// index.
std::size_t classOf(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain - 1; }

#if !CORE_ADDRESS_SANITIZER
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
  // The whole class size is allocated, since the block may later serve a larger request of its
  // class: 20 bytes take 32.
  const std::size_t size = (classOf(bytes) + 1) * kGrain;
#if !CORE_ADDRESS_SANITIZER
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
#if !CORE_ADDRESS_SANITIZER
  Lists& l = lists();
  const std::lock_guard<std::mutex> hold(l.lock);
  FreeBlock*& head = l.heads[classOf(bytes)];
  // The link is written into the block's own first bytes, so keeping it needs no further memory.
  head = new (block) FreeBlock{head};
#else
  (void)bytes;
  ::operator delete(block);
#endif
}

bool pooling() noexcept {
#if !CORE_ADDRESS_SANITIZER
  return true;
#else
  return false;
#endif
}

std::size_t release() noexcept {
#if !CORE_ADDRESS_SANITIZER
  std::array<FreeBlock*, kClasses> taken{};
  {
    Lists& l = lists();
    const std::lock_guard<std::mutex> hold(l.lock);
    // The lists are detached under the lock and freed after it, so other threads need not wait for
    // the walk.
    taken.swap(l.heads);
  }
  std::size_t bytes = 0;
  for (std::size_t c = 0; c < kClasses; ++c) {
    for (FreeBlock* block = taken[c]; block != nullptr;) {
      // Read before the block is freed, because the link lies inside it.
      FreeBlock* next = block->next;
      ::operator delete(block);
      bytes += (c + 1) * kGrain;
      block = next;
    }
  }
  return bytes;
#else
  return 0;
#endif
}

}  // namespace core::pool

namespace core::heap {
namespace {
// The fewest free bytes the heap was seen holding since the last collection.
std::atomic<std::size_t> lowestFree{0};
#if defined(__GLIBC__)
std::size_t freeBytes() noexcept { return mallinfo2().fordblks; }
#endif
}  // namespace

void keepLargeBlocksMapped() noexcept {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, int(kLargeBlock));
#endif
}

void shareOneArena() noexcept {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

void trim() noexcept {
#if defined(__GLIBC__)
  malloc_trim(0);
  lowestFree.store(freeBytes());
#endif
}

bool trimIfGrown(std::size_t bytes) noexcept {
#if defined(__GLIBC__)
  const std::size_t now = freeBytes();
  std::size_t lowest = lowestFree.load();
  // A new low becomes the mark, and returning here also keeps the unsigned subtraction below from
  // wrapping.
  if (now < lowest) {
    lowestFree.store(now);
    return false;
  }
  if (now - lowest < bytes) return false;
  trim();
  return true;
#else
  (void)bytes;
  return false;
#endif
}

}  // namespace core::heap
