#pragma once
// Storage for small blocks that are made and let go all the time (the nodes of small tables, shared
// records and their reference counts). A block let go is kept on a free list of its size class and
// handed out again, so that a steady state that keeps making and dropping such blocks takes nothing
// from the heap. The lists hold at most what was in use at once; release() gives every block
// on them back to the heap (the engine does so at a scene switch, before the heap's free pages
// go back to the system, so that what one scene used does not stay with the program).
//
// The lists are shared by every thread under one lock. Under the address sanitizer every block goes
// straight to and from the heap instead, so that a use after release is still caught there.
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace core {
namespace pool {

// Blocks of up to kLargest bytes are pooled, in classes of kGrain bytes.
inline constexpr std::size_t kGrain = 16;
inline constexpr std::size_t kLargest = 512;

// A block of at least `bytes` (1 to kLargest), aligned as operator new aligns.
void* take(std::size_t bytes);
// Gives back a block that take(bytes) handed out, with the same `bytes`.
void give(void* block, std::size_t bytes) noexcept;
// Gives every block on the free lists back to the heap; returns how many bytes they held.
std::size_t release() noexcept;
// False under the address sanitizer, where no block is kept.
bool pooling() noexcept;

}  // namespace pool

// The heap's free pages given back to the system (with glibc's malloc; elsewhere nothing is
// done). Blocks freed after a collection keep their pages until the next one: the GL driver, for
// one, frees the textures a scene switch deleted only once it reuses the frames that drew with
// them, some frames or seconds later, so the program also collects whenever the heap's free
// bytes have grown by a margin since it last looked.
namespace heap {

// Keeps every block of kLargeBlock bytes or more in a mapping of its own, which goes back to the
// system when the block is freed. glibc's malloc otherwise raises that limit to the size of each
// large block freed (up to 32 MiB) and serves later ones from the heap, where their pages stay
// resident after they are freed wherever a smaller live block was made after them (a scene's
// decoded images, the driver's texture storage). The program calls it once at start-up.
inline constexpr std::size_t kLargeBlock = 128 * 1024;
void keepLargeBlocksMapped() noexcept;
// Serves every thread from the main heap. glibc's malloc otherwise gives each thread an arena of
// its own on its first block (the GL driver's shader-cache writers, the sound worker), and trim()
// never gives back the free space at the end of such an arena: about 0.1 MB stays resident per
// thread. The driver's cache writer runs at the lowest priority and starts another writer when its
// queue fills, which on a busy machine can happen at any moment of a run, so the program's memory
// would grow by chance. A thread that took a block before the call keeps the arena it has: the
// program calls it first thing in main, before any other thread runs.
void shareOneArena() noexcept;
// Gives every whole free page back now.
void trim() noexcept;
// trim() when the heap holds at least `bytes` more free than at the lowest it was seen at since
// the last collection; true when it collected. Cheap enough to call every few frames.
bool trimIfGrown(std::size_t bytes) noexcept;

}  // namespace heap

// An allocator for containers and allocate_shared that serves small requests from the pool (larger
// or over-aligned ones go to the heap). All of them are interchangeable.
template <class T>
class PoolAllocator {
 public:
  using value_type = T;

  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (pooled(n)) return static_cast<T*>(pool::take(n * sizeof(T)));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (pooled(n)) {
      pool::give(p, n * sizeof(T));
    } else {
      std::allocator<T>().deallocate(p, n);
    }
  }

  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }

 private:
  static bool pooled(std::size_t n) noexcept {
    return alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && n <= pool::kLargest / sizeof(T);
  }
};

// A shared object whose block (the object with its reference counts) comes from the pool.
template <class T, class... Args>
std::shared_ptr<T> makePooled(Args&&... args) {
  return std::allocate_shared<T>(PoolAllocator<T>(), std::forward<Args>(args)...);
}

// An allocator for allocate_shared whose blocks start a line of memory (64 bytes): a shared
// object whose block is a few lines long (the object with its reference counts) then spans as
// few lines as it can, instead of one more about every other time. For objects that a walk over
// many of them reads whole, one cache miss a line.
template <class T>
class LineAllocator {
 public:
  using value_type = T;
  static constexpr std::size_t kLine = 64;

  LineAllocator() noexcept = default;
  template <class U>
  LineAllocator(const LineAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(kLine))); }
  void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, std::align_val_t(kLine)); }

  template <class U>
  bool operator==(const LineAllocator<U>&) const noexcept {
    return true;
  }
};

// A shared object whose block starts a line of memory (see LineAllocator).
template <class T, class... Args>
std::shared_ptr<T> makeLineAligned(Args&&... args) {
  return std::allocate_shared<T>(LineAllocator<T>(), std::forward<Args>(args)...);
}

}  // namespace core
