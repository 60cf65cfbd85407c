// The program's replaceable operator new and delete, through which the blocks a lasting scope
// takes reach the lasting region (core/Lasting.h). Kept out of the library's combined sources:
// as an object file of its own in the archive, it is linked into a program only when nothing
// else in the program defines these functions (a test that counts its own allocations does).
// The aligned forms stay the standard library's: they never take from the region, and their
// blocks go back to the heap.
#include <new>

#include "core/Lasting.h"

#if CORE_LASTING_REGION
using core::lasting::detail::deleteBlock;
using core::lasting::detail::newBlock;

void* operator new(std::size_t bytes) { return newBlock(bytes); }
void* operator new[](std::size_t bytes) { return newBlock(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return newBlock(bytes);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept { return operator new(bytes, tag); }
void operator delete(void* block) noexcept { deleteBlock(block); }
void operator delete[](void* block) noexcept { deleteBlock(block); }
void operator delete(void* block, std::size_t) noexcept { deleteBlock(block); }
void operator delete[](void* block, std::size_t) noexcept { deleteBlock(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { deleteBlock(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { deleteBlock(block); }
#endif
