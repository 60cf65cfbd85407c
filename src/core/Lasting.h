#pragma once
// The lasting region: storage for objects that, once made, stay for the rest of the run, such as
// the game data registry's resources and behaviour definitions, each built the first time a scene
// asks for it and kept. Made in the heap among a scene's short-lived blocks, such an object and
// the strings, tables and records inside it end up spread over many pages, and each of those pages
// stays resident once the scene has let go of everything else on it. While a Scope lives on a
// thread, every block that thread takes with operator new comes from the region instead: pages of
// its own, filled densely in runs of blocks of one size. A block of the region that is let go (a
// temporary of the build, an object dropped after all) is kept for the next block of its size.
//
// Blocks of more than kLargest bytes, over-aligned blocks and every block taken outside a scope
// come from the heap as usual; operator delete tells the two apart by the block's address. Under
// the address sanitizer there is no region: every block goes to the sanitizer's heap.
#include <cstddef>

#include "core/Sanitizers.h"

#if !CORE_ADDRESS_SANITIZER && defined(__unix__)
#define CORE_LASTING_REGION 1
#else
#define CORE_LASTING_REGION 0
#endif

namespace core::lasting {

inline constexpr std::size_t kLargest = 4096;

// While alive, operator new on this thread takes from the region. Scopes nest.
class Scope {
 public:
  Scope() noexcept;
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

// While alive, operator new on this thread takes from the heap again, inside a scope too: for
// what a build makes that does not last, such as the graphics a resource loads when its atlas is
// active (they go with the scene). A scope opened within a pause holds again.
class Pause {
 public:
  Pause() noexcept;
  ~Pause();
  Pause(const Pause&) = delete;
  Pause& operator=(const Pause&) = delete;

 private:
  int depth_;
};

// Whether blocks come from the region inside a scope (false under the address sanitizer, or where
// the region's address space could not be reserved).
bool available() noexcept;
// Bytes in the region's blocks now handed out.
std::size_t bytesInUse() noexcept;
// Whether the block lies in the region.
bool owns(const void* block) noexcept;

namespace detail {
// The program's operator new and delete (LastingNew.cpp): a block from the region inside a scope,
// from the heap otherwise; a block goes back to where it came from.
void* newBlock(std::size_t bytes);
void deleteBlock(void* block) noexcept;
}  // namespace detail

}  // namespace core::lasting
